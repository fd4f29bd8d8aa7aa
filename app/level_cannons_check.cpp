/*
 * Judges cannon rounds and ticket counters from the rows of the level snapshot, without touching
 * the world. Each finding becomes a Requirement issue under the row's path, or its name when the
 * path is empty.
 */
#include "app/level_cannons_check.h"

namespace app {

void CheckRounds(const LevelSnapshot& level, const std::string& scene, std::vector<LevelIssue>& issues) {
    for (const Round& r : level.rounds) {
        const std::string where = r.path.empty() ? r.name : r.path;
        auto report = [&](const std::string& detail) {
            issues.push_back({LevelIssue::Kind::Requirement, scene, where, detail});
        };
        // A negative most switches the limit off. A goal of 10 with at most 10 points passes,
        // while 12 is reported.
        if (r.targets == 0) report("the round has no targets: it can never be won");
        else if (r.most >= 0 && r.goal > r.most)
            report("the round asks for " + std::to_string(r.goal) + " points but its targets can score at most " +
                   std::to_string(r.most) + ": it can never be won");
        // This chain is separate from the one above, so a round can get one issue for its score
        // and another for its cannon or seat.
        if (r.played && !r.hasCannon)
            report("the level listens to the round's win but no cannon starts the round");
        else if (r.played && !r.hasSeat)
            report("the level listens to the round's win but no volume seats the player at its cannon");
    }
    for (const Tickets& t : level.tickets) {
        const std::string where = t.path.empty() ? t.name : t.path;
        auto report = [&](const std::string& detail) {
            issues.push_back({LevelIssue::Kind::Requirement, scene, where, detail});
        };
        const std::string asks = "the tickets counter asks for " + std::to_string(t.required) + " tickets";
        // The first reason found ends the chain, so a counter gets at most one issue. As with
        // rounds, a negative most means no upper limit is tested.
        if (t.required <= 0) report(asks + ": it can never be collected");
        else if (!t.fed) report("no cannon round's hits or win give the tickets counter tickets: it can never be collected");
        else if (t.most >= 0 && t.required > t.most)
            report(asks + " but one round of its gallery gives at most " + std::to_string(t.most));
    }
}

}  // namespace app
