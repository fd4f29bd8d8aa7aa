#pragma once
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace app {

// One fault the level checker found.
struct LevelIssue {
    enum class Kind {
        Log,          // an error or warning line while loading or running a scene
        Reference,    // a file or mesh named in a data file that does not exist
        Requirement,  // a consumer whose needs the level's resources cannot meet
        Travel,       // a station, balloon, mount or track that cannot be used as placed
        Floor,        // a level with a player and no floor, or a spawn point the floor cannot use
        LevelEnd,     // a level whose end wipes registries it does not hold
        Placement,    // a creature's waiting point or zone off the walkable surface
        Device,       // a puzzle that cannot be solved, a device that cannot be worked
        Guidance,     // a hint, the intro or a level's script that cannot do its part
        Scenery,      // an end-of-level map, cutscene or see-through piece missing its parts
    };
    Kind kind = Kind::Log;
    std::string scene;   // scene file, or the GlobalManager template
    std::string object;  // object path, or the data file, when known
    std::string detail;
};

struct LevelCheckResult {
    std::vector<std::string> checked;  // the GlobalManager template, then each scene file
    std::vector<LevelIssue> issues;
    std::map<std::string, std::string> summaries;  // per scene: what the requirement check saw
    bool Passed() const { return issues.empty(); }
};

struct LevelCheckOptions {
    int frames = 20;  // frames run after each load (under the level manager's half-second wait)
    float frameTime = 1.0f / 60.0f;
};

const char* LevelIssueKindName(LevelIssue::Kind kind);

// Loads the GlobalManager template and every scene of project.json in the current assets folder,
// each in a fresh headless world with the runner's systems and an in-memory store, and checks
// log lines, file references and whether every consumer's needs can be met by its level. The
// stored settings, project settings and log sink in place before the call are restored after it.
LevelCheckResult RunLevelChecks(const LevelCheckOptions& options = {});
void WriteLevelReport(const LevelCheckResult& result, std::ostream& out);

// `vacuum-valley --check-levels`: runs the checks, writes the report; 0 when all pass, else 1.
int CheckLevels(std::ostream& report);

}  // namespace app
