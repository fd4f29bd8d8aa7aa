#include "app/autoplay_planner.h"

#include <iterator>
#include <limits>

#include "app/autoplay_cannons.h"
#include "app/autoplay_economy.h"
#include "app/autoplay_devices.h"
#include "app/level_rules.h"

namespace app {

namespace {

using engine::vec3;

struct Way {
    GoalKind goal;
    int rank;
};
// How the bot takes from each kind of source, in SourceKind order. When several sources could
// give a kind, the lowest rank goes first: what lies ready beats what must be paid for, which
// beats what must be made to appear.
constexpr Way kWays[] = {
    {GoalKind::Harvest, 0},  // Object
    {GoalKind::Step, 2},     // Pad
    {GoalKind::Pay, 1},      // Factory
    {GoalKind::Turn, 2},     // Handle
    {GoalKind::Ride, 1},     // Horn
};
static_assert(std::size(kWays) == static_cast<size_t>(SourceKind::Horn) + 1);

constexpr int kChainDepth = 3;  // factories feeding factories, and no further (a loop ends here)

float Flat(vec3 a, vec3 b) {
    a.y = b.y = 0;
    return glm::length(a - b);
}

class Planner {
public:
    Planner(const LevelSnapshot& s, const PlanMemory& m)
        : s(s), m(m), level(s.vacuumLevel), scope{Scope::Now, m.blocked} {
        AvailableAt(s, level, scope, now);
        for (size_t i = 0; i < s.points.size(); ++i)
            if (s.points[i].listed && s.points[i].kind != PointKind::Factory) targets.push_back(static_cast<int>(i));
    }

    Goal Run(std::string* unfed) {
        if (!s.watching.empty()) return Watching();
        const int chosen = Choose();
        if (unfed) *unfed = Unfed();
        Goal g;
        if (chosen < 0) return Idle();
        const DeliveryPoint& t = s.points[static_cast<size_t>(chosen)];
        g.point = chosen;
        g.target = t.ref;
        const std::string forWhom = "for " + PointName(t.name);
        if (t.kind == PointKind::Round) return RoundGoal(s, t, std::move(g));

        // Deliver once every need is covered, or once the rest cannot be gathered right now.
        bool covered = true, holdingUseful = false;
        const Need* gather = nullptr;
        for (const Need& n : t.needs) {
            if (n.Missing() == 0) continue;
            const int held = s.HeldOf(n.kind);
            holdingUseful = holdingUseful || held > 0;
            if (held >= n.Missing()) continue;
            covered = false;
            if (!gather && Best(n.kind, 0) >= 0) gather = &n;
        }
        if (covered || (!gather && holdingUseful)) {
            g.kind = GoalKind::Deliver;
            g.what = t.ref;
            g.spot = t.volume;
            g.arrive = 0.35f;
            g.text = std::string(t.kind == PointKind::Shop ? "buying the next vacuum at " : "delivering to ") +
                     PointName(t.name) + " (needs " + MissingText(t) + ")";
            EconomyGoal(s, t, g);
            return g;
        }
        if (!gather) return WaitForRestock(t, std::move(g), forWhom);
        const int more = gather->Missing() - s.HeldOf(gather->kind);
        Take(gather->kind, more, forWhom, true, 0, g);
        return g;
    }

private:
    bool Blocked(const engine::Ref<engine::Component>& ref) const {
        const engine::Component* c = ref.Get();
        if (!c) return false;
        for (const engine::Component* b : m.blocked)
            if (b == c) return true;
        return false;
    }

    bool Obtainable(const Need& n) const {
        const int held = s.HeldOf(n.kind);
        return held >= n.Missing() || now.Beyond(n.kind, held);
    }

    bool Feasible(const DeliveryPoint& p) const {
        if (Blocked(p.ref)) return false;
        for (const Need& n : p.needs)
            if (n.Missing() > 0 && !Obtainable(n)) return false;
        return true;
    }

    // A need that only a stronger vacuum could gather: what makes buying the next one a must.
    bool TooStrong(const DeliveryPoint& p) const {
        for (const Need& n : p.needs) {
            if (n.Missing() == 0 || Obtainable(n)) continue;
            if (GatheringLevelsOf(s, n.kind, Scope{Scope::Now, {}}).highest > level) return true;
        }
        return false;
    }

    // The one already worked for while it can still be fed, else the nearest feedable one; a
    // shop only when some need is too strong for this vacuum.
    int Choose() const {
        for (int i : targets) {
            const DeliveryPoint& t = s.points[static_cast<size_t>(i)];
            if (t.open && t.ref.Get() && t.ref.Get() == m.target && Feasible(t)) return i;
        }
        int chosen = Nearest([&](const DeliveryPoint& t) { return t.kind != PointKind::Shop; });
        if (chosen >= 0) return chosen;
        bool must = false;
        for (int i : targets) {
            const DeliveryPoint& t = s.points[static_cast<size_t>(i)];
            must = must || (t.open && t.kind != PointKind::Shop && TooStrong(t));
        }
        if (!must) return -1;
        return Nearest([&](const DeliveryPoint& t) { return t.kind == PointKind::Shop; });
    }

    template <class Pick>
    int Nearest(Pick pick) const {
        int chosen = -1;
        float best = std::numeric_limits<float>::max();
        for (int i : targets) {
            const DeliveryPoint& t = s.points[static_cast<size_t>(i)];
            if (!t.open || !pick(t) || !Feasible(t)) continue;
            const float d = Flat(s.player, t.volume);
            if (d < best) best = d, chosen = i;
        }
        return chosen;
    }

    std::string Unfed() const {
        std::string out;
        for (int i : targets) {
            const DeliveryPoint& t = s.points[static_cast<size_t>(i)];
            if (!t.open) continue;
            for (const Need& n : t.needs) {
                if (n.Missing() == 0 || Obtainable(n)) continue;
                out += (out.empty() ? "" : "; ") + PointName(t.name) + " needs " + std::to_string(n.Missing()) +
                       " " + KindName(n.kind) +
                       (TooStrong(t) ? ", too strong for vacuum level " + std::to_string(level)
                                     : ", which the level does not offer now");
            }
        }
        return out;
    }

    // The map or a cutscene plays: stand still until it hands back (the map ends the level).
    Goal Watching() const {
        Goal g;
        g.kind = GoalKind::Wait;
        g.go = false;
        g.text = s.watching;
        return g;
    }

    Goal Idle() const {
        Goal g;
        if (m.settling) {
            g.kind = GoalKind::Wait;
            g.go = false;
            g.text = "waiting for the level to open up";
            return g;
        }
        // Puzzles open ways and rewards: solved before the level is left.
        if (const Puzzle* p = NextPuzzle(s, m.blocked)) return SolveGoal(*p);
        if (!s.hasLevelEnd) {
            g.kind = GoalKind::Wait;
            g.go = false;
            g.text = "nothing to do: no delivery point can be fed and no level end";
            return g;
        }
        int complete = 0, open = 0;
        for (int i : targets) {
            complete += s.points[static_cast<size_t>(i)].complete;
            open += s.points[static_cast<size_t>(i)].open;
        }
        g.kind = GoalKind::LevelEnd;
        g.spot = s.levelEnd;
        g.arrive = 0.3f;
        g.text = "heading for the level end (" + std::to_string(complete) + " of " +
                 std::to_string(targets.size()) + " delivery points complete, " + std::to_string(open) + " open)";
        return g;
    }

    // Everything needed is restocking: wait by the nearest source of it.
    Goal WaitForRestock(const DeliveryPoint& t, Goal g, const std::string& forWhom) const {
        g.kind = GoalKind::Wait;
        g.text = "waiting for resources to restock " + forWhom;
        g.go = false;
        float best = std::numeric_limits<float>::max();
        for (size_t i = 0; i < s.sources.size(); ++i) {
            const Source& r = s.sources[i];
            bool wanted = false;
            for (const Need& n : t.needs) wanted = wanted || (n.Missing() > 0 && n.kind == r.kind);
            if (!wanted || !Lasting(s, r, level)) continue;
            const float d = Flat(s.player, r.point);
            if (d < best) {
                best = d;
                g.spot = r.point - s.nozzle;
                g.what = r.ref;
                g.source = static_cast<int>(i);
                g.go = true;
            }
        }
        return g;
    }

    // Can be taken from now for what it gives.
    bool Usable(const Source& src, int depth) const {
        if (!scope.Counts(src)) return false;
        if (!TakesInput(src)) return Ripe(s, src, level);
        if (!Gathers(YieldOf(s, src), level)) return false;
        const Need& in = src.input;
        return in.kind && in.required > 0 && depth < kChainDepth &&
               (now.Renewable(in.kind) || now.Stock(in.kind) >= in.required || src.queued > 0);
    }

    // The source to take `kind` from: the lowest rank, then the nearest (the one worked on
    // counts as a little nearer, so the bot keeps at it rather than dither between equals).
    int Best(const game::Resource* kind, int depth) const {
        int chosen = -1, rank = std::numeric_limits<int>::max();
        float best = std::numeric_limits<float>::max();
        for (size_t i = 0; i < s.sources.size(); ++i) {
            const Source& src = s.sources[i];
            if (!kind || src.kind != kind || !Usable(src, depth)) continue;
            const int r = kWays[static_cast<size_t>(src.how)].rank;
            float d = Flat(s.player, src.point);
            if (src.ref.Get() && src.ref.Get() == m.what) d -= 1.5f;
            if (r < rank || (r == rank && d < best)) rank = r, best = d, chosen = static_cast<int>(i);
        }
        return chosen;
    }

    // A goal that takes `more` of `kind` towards `purpose` ("for 'Orchard'", "to pay 'Mill' for
    // Sand"); false when nothing gives it now.
    bool Take(const game::Resource* kind, int more, const std::string& purpose, bool direct, int depth,
              Goal& g) const {
        const int i = Best(kind, depth);
        if (i < 0) return false;
        const Source& src = s.sources[static_cast<size_t>(i)];
        g.source = i;
        g.what = src.ref;
        g.resource = kind;
        if (TakesInput(src)) {
            Feed(src, kind, more, purpose, depth, g);
            return true;
        }
        g.kind = kWays[static_cast<size_t>(src.how)].goal;
        g.spot = src.point;
        const std::string name = PointName(src.name);
        switch (g.kind) {
            case GoalKind::Harvest:
                g.spot -= s.nozzle;
                g.arrive = 0.3f;
                g.text = "gathering " + KindName(kind) + " " + purpose +
                         (direct ? " (" + std::to_string(more) + " more)" : "");
                break;
            case GoalKind::Step: g.text = "stepping on " + name + " for " + KindName(kind) + " " + purpose; break;
            case GoalKind::Turn:
                g.spot = HandleSpot(s, src);
                g.arrive = 0.6f;
                g.text = "turning " + name + " for " + KindName(kind) + " " + purpose;
                break;
            default: g.text = "using " + name + " for " + KindName(kind) + " " + purpose; break;
        }
        return true;
    }

    // A factory: wait for what is paid for, pay when the batch is held, else gather the batch.
    void Feed(const Source& f, const game::Resource* kind, int more, const std::string& purpose, int depth,
              Goal& g) const {
        const game::Resource* input = f.input.kind;
        const int batch = f.input.required;
        const int perBatch = f.perBatch > 0 ? f.perBatch : 1;
        const int held = s.HeldOf(input);
        const std::string name = PointName(f.name);
        if (f.queued * perBatch >= more || (f.queued > 0 && held < batch)) {
            g.kind = GoalKind::Wait;
            g.spot = f.output - s.nozzle;
            g.text = "waiting for " + name + " to make " + KindName(kind) + " " + purpose;
            return;
        }
        if (held >= batch) {
            g.kind = GoalKind::Pay;
            g.resource = input;
            g.spot = f.point;
            g.arrive = 0.35f;
            g.text = "paying " + name + " " + std::to_string(batch) + " " + KindName(input) + " for " + KindName(kind) +
                     " " + purpose;
            return;
        }
        if (Take(input, batch - held, "to pay " + name + " for " + KindName(kind), false, depth + 1, g)) return;
        g.kind = GoalKind::Wait;
        g.go = false;
        g.text = "waiting for " + KindName(input) + " to restock to pay " + name;
    }

    const LevelSnapshot& s;
    const PlanMemory& m;
    const int level;
    const Scope scope;
    Availability now;
    std::vector<int> targets;  // the delivery points the bot plays: listed, no factory panels
};

}  // namespace

Goal PlanGoal(const LevelSnapshot& level, const PlanMemory& memory, std::string* unfed) {
    return Planner(level, memory).Run(unfed);
}

std::string PointName(const std::string& name) {
    return "'" + name + "'";
}

std::string MissingText(const DeliveryPoint& point) {
    std::string s;
    for (const Need& n : point.needs) {
        if (n.Missing() == 0) continue;
        if (!s.empty()) s += ", ";
        s += std::to_string(n.Missing()) + " " + KindName(n.kind);
    }
    return s.empty() ? "nothing" : s;
}

void BotMemory::Block(const engine::Component* what, double until) {
    blocked.push_back({engine::Ref<engine::Component>(const_cast<engine::Component*>(what)), until});
}

PlanMemory BotMemory::View(double now, const Goal& current, bool settling) {
    std::erase_if(blocked, [&](const Blocking& b) { return b.until <= now || !b.what.Get(); });
    live.clear();
    for (const Blocking& b : blocked) live.push_back(b.what.Get());
    return {live, current.target.Get(), current.what.Get(), settling};
}

}  // namespace app
