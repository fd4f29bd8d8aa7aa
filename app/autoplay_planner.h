#pragma once
// The autoplay bot looks at its level four times a game second, in four steps:
//   read     LevelReader fills a LevelSnapshot from the live world (level_reader.cpp);
//   plan     PlanGoal below picks one Goal from that snapshot and the bot's small memory; it
//            touches no world, so it can be tried on hand-made snapshots;
//   route    RouteGoal (autoplay_travel.h) puts what must come first before the goal: getting
//            on or off a mount, or a station's or balloon's trip to where it can be walked to;
//   perform  AutoplayExecutor walks to the goal's spot and runs the action for its goal kind
//            (autoplay_executor.cpp), every frame until the next look.
// The level checker judges the same snapshot with the same rules (level_rules.h).
//
// Teaching the bot a new mechanic takes one reader and one action:
//   1. a reader in kReaders (level_reader.cpp) adds the mechanic's rows to the snapshot: a
//      delivery point (a PointKind) for what the level asks of the player, or a source (a
//      SourceKind) for what hands out resources. Rows are judged by their fields (their own
//      stock or a spawnable, whether they restock), so the checker and the rules take them as
//      they are, unless the source is paid with another kind (TakesInput, level_rules.h);
//   2. a GoalKind below and its action in kActions (autoplay_executor.cpp); a new SourceKind
//      also gets its row in kWays (autoplay_planner.cpp): the goal that takes from it and how
//      soon it is tried.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/level_model.h"

namespace app {

enum class GoalKind : uint8_t {
    None,      // nothing to do: stand still
    Harvest,   // stand with the vacuum at a resource object
    Deliver,   // stand in a delivery point's volume until it has taken what it needs
    Pay,       // tap a factory's price button
    Step,      // step on a pad, then off again
    Wait,      // stand by a source (or where the player is) until something changes
    LevelEnd,  // walk into the level end
    Claim,     // touch a gold chest and claim its coins
    Trade,     // tap a trader's trade button
    Visit,     // walk into the volume that completes an event quest
    BuyHat,    // buy a hat in the hat shop
    Cannon,    // take a cannon and win its round (autoplay_cannons.h)
    Turn,      // walk round a capstan until it drops something
    Solve,     // step on a puzzle's pieces in the solution's order
    Ride,      // get on a mount and ride it into a resource its horn harvests
    Dismount,  // get off the mount
    Travel,    // take a station or a balloon to where the goal after it can be walked to
};
constexpr size_t kGoalKinds = 17;

struct Goal {
    GoalKind kind = GoalKind::None;
    int point = -1;   // the delivery point it works for, a row of the snapshot's points
    int source = -1;  // the source it works on, a row of the snapshot's sources
    engine::Ref<engine::Component> what;    // the component worked on
    engine::Ref<engine::Component> target;  // the delivery point's component
    engine::Ref<engine::Component> via;     // riding: the mount; travelling: the station to go to
    const game::Resource* resource = nullptr;  // the kind gathered or paid
    engine::vec3 spot{0};  // where to stand
    float arrive = 0.4f;   // metres from the spot, on the ground
    bool go = true;        // false: stay where the player is
    std::string text;      // what the progress line says
};

// The memory the planner reads: what not to try for now and what it works on, for one call.
struct PlanMemory {
    std::span<const engine::Component* const> blocked;
    const engine::Component* target = nullptr;  // the delivery point worked for
    const engine::Component* what = nullptr;    // the thing worked on
    bool settling = false;  // something just completed: its new ground is still growing
};

// Which delivery point to work for and what to do for it. `unfed`, when given, gets the open
// delivery points' needs that cannot be gathered, for the reason the bot gives when it gives up.
Goal PlanGoal(const LevelSnapshot& level, const PlanMemory& memory, std::string* unfed = nullptr);

// The needs still missing, as the progress lines print them ("3 Grass, 2 Sand").
std::string MissingText(const DeliveryPoint& point);
std::string PointName(const std::string& name);

// What the bot remembers between looks.
class BotMemory {
public:
    void Block(const engine::Component* what, double until);
    void Clear() { blocked.clear(); }
    // The planner's view at `now`; valid until the next call.
    PlanMemory View(double now, const Goal& current, bool settling);

private:
    struct Blocking {
        engine::Ref<engine::Component> what;
        double until = 0;
    };
    std::vector<Blocking> blocked;
    std::vector<const engine::Component*> live;
};

}  // namespace app
