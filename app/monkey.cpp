/*
 * Plays the game with seeded random input until a rule breaks. Update takes one frame: it notices
 * a scene change, mixes the player's position into a trace, checks the rules, then either takes
 * the level's end or carries on the current act. An act holds a direction, key or touch for some
 * frames; RunAct ends it through EndAct and draws another in NextAct. Acts and the stillness rule
 * share a record of the directions and buttons tried since the player last moved, so a soft lock
 * is declared only once these are used up. Error lines in the log break a rule too.
 */
#include "app/monkey.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "engine/assets/scene_manager.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_system.h"
#include "game/common/custom_trigger.h"
#include "game/common/save_keys.h"
#include "game/flow/level_floor.h"
#include "game/flow/level_manager.h"
#include "game/flow/level_trigger.h"
#include "game/player/rigid_player_controller.h"
#include "game/ui/pause_menu.h"
#include "game/ui/popup_queue.h"

namespace app {

using engine::vec2;
using engine::vec3;

namespace {

// At 60 frames a second this is one check in 20 seconds.
constexpr long kStoreCheckFrames = 1200;
// The player counts as moving once this far from where it stood still.
constexpr float kMoveDistance = 1.0f;
// Still this long, the monkey turns to what it has not tried yet.
constexpr double kTryTheRestAfter = 15;
// A direction counts as tried once held this long.
constexpr double kWalkTried = 0.5;
// Pressed singly by the Key act; walks go through the steering instead.
constexpr const char* kKeys[] = {"space", "escape", "return", "tab", "backspace", "m", "p", "w", "a", "s", "d"};

// The eight directions as arrow keys: right, up-right, up, up-left, left, ...
void HoldDirection(KeySteering& steer, int d) {
    // The arguments are right, left, up and down. A diagonal falls into two of the ranges: 3 holds
    // left and up, 7 holds right and down.
    steer.Hold(d == 7 || d == 0 || d == 1, d >= 3 && d <= 5, d >= 1 && d <= 3, d >= 5 && d <= 7);
}

// A missing scene manager counts as loading, so the bounds rule and the level's end wait for it.
// The level manager is asked as well, as it can be loading when the scene manager is not.
bool Loading() {
    auto* scenes = engine::SceneManager::Instance();
    if (!scenes || scenes->IsLoading()) return true;
    const game::LevelManager* levels = game::LevelManager::Instance.Get();
    return levels && levels->IsLoading();
}

std::string Where(vec3 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return text;
}

// Feeds the value in byte by byte, lowest first, multiplying after each one, so the order of the
// values matters as well as their content.
void Mix(uint64_t& h, int64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
}

}  // namespace

// The monkey's own choices and the engine's random numbers start from the same seed, so a run can
// be repeated from it.
Monkey::Monkey(const MonkeyOptions& o) : options(o), rng(o.seed) {
    engine::Random::Seed(o.seed);
    // The lambda keeps `this`, so the object must stay at its address until the destructor puts
    // the old sink back.
    previousSink = engine::Log::SetSink(
        [this](engine::LogLevel level, std::string_view text) { OnLog(level, text); });
}

Monkey::~Monkey() {
    // The sink points at this object: give the log its old one back first.
    engine::Log::SetSink(std::move(previousSink));
}

// Writes the progress a player would have on reaching this scene. Index 5 sets both flags,
// LevelIndex 5 and CurrentLevel 3; index 2 sets only the cinematic flag; 0 and 1 set nothing.
void Monkey::PrepareStore(int buildIndex) {
    using game::SaveKeys;
    if (buildIndex >= 2) engine::Store::SetInt(SaveKeys::WatchedCinematic, 1);
    if (buildIndex >= 3) {
        engine::Store::SetInt(SaveKeys::FinishedTutorialLevel, 1);
        engine::Store::SetInt(SaveKeys::LevelIndex, buildIndex);
        engine::Store::SetInt(SaveKeys::CurrentLevel, buildIndex - 2);
    }
    engine::Store::Flush();
}

void Monkey::OnLog(engine::LogLevel level, std::string_view text) {
    // Lines still reach the sink that was there before, or stderr if there was none. The length is
    // passed along because a string_view need not end in a zero.
    if (previousSink) previousSink(level, text);
    else
        std::fprintf(stderr, "[%s] %.*s\n", engine::LogLevelName(level), static_cast<int>(text.size()),
                     text.data());
    if (level == engine::LogLevel::Error) Break("error line", std::string(text));
}

void Monkey::Break(const std::string& rule, const std::string& what) {
    // The first break wins: later ones are often its consequences and would hide the cause.
    if (Failed()) return;
    brokenRule = rule;
    detail = what;
    brokenAt = frame;
}

std::string Monkey::Failure() const {
    return brokenRule + " at frame " + std::to_string(brokenAt) + ": " + detail;
}

std::string Monkey::Summary(long frames) const {
    std::string scenes;
    // Scenes appear in the order they were entered, repeats included.
    for (int s : visited) scenes += (scenes.empty() ? "" : " ") + std::to_string(s);
    char text[512];
    std::snprintf(text, sizeof text,
                  "seed %u, %ld frames; scenes %s; %ld walks, %ld drags, %ld taps, %ld button taps, "
                  "%ld keys; %d falls caught; %ld store checks (%zu rows); trace %016" PRIx64,
                  options.seed, frames, scenes.c_str(), walks, drags, taps, buttons, keys, fallsCaught,
                  storeChecks, storeRows, trace);
    return text;
}

float Monkey::Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
// With nothing to choose from, returns 0 without drawing from the generator.
int Monkey::Below(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); }

// ---------------------------------------------------------------------------------------------

void Monkey::Update(long f) {
    frame = f;
    if (Failed()) return;
    auto* scenes = engine::SceneManager::Instance();
    // Compared only when no load is running, so a scene is entered once its load is over. This
    // comes before the rules so that they work with the new scene's counters.
    if (scenes && !scenes->IsLoading() && scenes->ActiveBuildIndex() != scene)
        OnSceneChanged(scenes->ActiveBuildIndex());
    ++sceneFrames;

    game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    // Sampled once in 60 frames. Positions are rounded to hundredths, so 1.234 goes in as 123; two
    // runs with equal traces very likely went the same way.
    if (player && frame % 60 == 0) {
        const vec3 p = player->transform.Position();
        Mix(trace, frame);
        Mix(trace, scene);
        for (float c : {p.x, p.y, p.z}) Mix(trace, static_cast<int64_t>(std::lround(c * 100)));
    }
    if (const game::LevelFloor* floor = game::LevelFloor::Instance.Get()) {
        // The floor keeps a running count, so only the rise since the last look is added: from 2
        // to 3 adds one fall.
        if (floor->PlayerFalls() > lastFalls) {
            fallsCaught += floor->PlayerFalls() - lastFalls;
            std::printf("monkey: frame %ld: the player fell off scene %d and was put back at %s\n", frame, scene,
                        player ? Where(player->transform.Position()).c_str() : "?");
            std::fflush(stdout);
        }
        lastFalls = floor->PlayerFalls();
    }

    CheckBounds();
    CheckStillness();
    if (frame % kStoreCheckFrames == 0) CheckStore();
    // A rule may have broken just above; no further input is given after that.
    if (Failed()) return;

    // Happens once per scene, and not at all when `levelFrames` is 0 or less. During a load it
    // waits and is tried again on later frames.
    if (player && !endTaken && options.levelFrames > 0 && sceneFrames >= options.levelFrames && !Loading()) {
        TakeLevelEnd();
        return;
    }
    RunAct();
}

void Monkey::Finish(long frames) {
    // Set first, so that a break found by this last store check carries the final frame number.
    frame = frames;
    CheckStore();
}

void Monkey::OnSceneChanged(int index) {
    scene = index;
    sceneFrames = 0;
    endTaken = false;
    // A new scene's floor counts its falls from the start, so the old count must not be carried
    // over.
    lastFalls = 0;
    visited.push_back(index);
    std::printf("monkey: scene %d at frame %ld\n", index, frame);
    std::fflush(stdout);
    // Ends the act before the reset: EndAct may mark a direction or button as tried, and that mark
    // belongs to the old scene.
    EndAct();
    ResetStillness(vec3(0));
}

// ---------------------------------------------------------------------------------------------
// The rules

void Monkey::CheckBounds() {
    const game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    if (!player || Loading()) return;
    const game::LevelFloor* floor = game::LevelFloor::Instance.Get();
    if (!floor) {
        Break("floor", "scene " + std::to_string(scene) + " has a player but no floor under its level");
        return;
    }
    // Until the floor has measured the level there is no box to compare with.
    if (!floor->Measured()) return;
    const game::FloorBox& v = floor->Volume();
    const vec3 p = player->transform.Position();
    // Up to a good jump above the highest ground, down to the floor's bottom.
    const float top = floor->GroundBounds().max.y + 50;
    // The sides and bottom get the margin, while the top is the limit computed above: ground up to
    // 12 allows a height of 62. A NaN position fails these comparisons and so counts as outside.
    const bool inside = p.x >= v.min.x - kBoundsMargin && p.x <= v.max.x + kBoundsMargin &&
                        p.z >= v.min.z - kBoundsMargin && p.z <= v.max.z + kBoundsMargin &&
                        p.y >= v.min.y - kBoundsMargin && p.y <= top && std::isfinite(p.x + p.y + p.z);
    if (!inside)
        Break("bounds", "the player is at " + Where(p) + " in scene " + std::to_string(scene) +
                            ", outside the level's floor " + Where(v.min) + " to " + Where(v.max));
}

// Starts a new spell of stillness. The tried directions and buttons are cleared with the clock,
// because what had no effect before may work from here.
void Monkey::ResetStillness(vec3 at) {
    anchor = at;
    stillSince = engine::Time::UnscaledTime();
    directionsTried = 0;
    buttonsTried.clear();
}

bool Monkey::Tapped(const engine::UIButton* b) const {
    for (const auto& t : buttonsTried)
        if (t.Get() == b) return true;
    return false;
}

void Monkey::CheckStillness() {
    const double now = engine::Time::UnscaledTime();
    const game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    if (Loading()) {
        // Restarts the clock on the first frame of a load, so that only loading time counts
        // towards the limit below.
        if (!wasLoading) ResetStillness(anchor);
        wasLoading = true;
        // A load that never ends is a lock of its own.
        if (now - stillSince >= kStillSeconds)
            Break("soft lock", "scene " + std::to_string(scene) + " has been loading for " +
                                   std::to_string(static_cast<int>(kStillSeconds)) + " s");
        // Follows the player without touching the clock, so being moved about during a load does
        // not hide one that hangs.
        if (player) anchor = player->transform.Position();
        return;
    }
    if (wasLoading) {
        wasLoading = false;
        // The time spent loading must not count as standing still in the scene that follows.
        ResetStillness(player ? player->transform.Position() : vec3(0));
        return;
    }
    if (!player) {
        // No direction or button has to be tried here: without a player, time alone decides.
        if (now - stillSince >= kStillSeconds)
            Break("soft lock", "scene " + std::to_string(scene) + " has shown no player and not moved on for " +
                                   std::to_string(static_cast<int>(kStillSeconds)) + " s");
        return;
    }
    const vec3 p = player->transform.Position();
    // The game stopping or starting again (a menu or popup opened or closed) is the game
    // answering: stillness before it says nothing of a lock after it.
    const bool stopped = engine::Time::TimeScale() == 0;
    // So is another set of buttons on screen (a menu opened over another, one closed).
    bool screenChanged = false;
    // Looked at once in 30 checks, as it walks the whole list of drawn graphics.
    if (++screenLook % 30 == 0) {
        VisibleButtons(spots);
        screenChanged = spots.size() != shown.size();
        // Compares in drawing order, so the same buttons in another order also count as a change.
        // The pointers in `shown` are only compared, never followed, since a button may be gone by
        // now.
        for (size_t i = 0; !screenChanged && i < spots.size(); ++i) screenChanged = spots[i].button.Get() != shown[i];
        shown.clear();
        for (const ButtonSpot& s : spots) shown.push_back(s.button.Get());
    }
    // Distance is taken from the anchor, not from the last frame. Creeping 0.3 at a time passes
    // the limit on the fourth step (1.2), while trembling on the spot does not.
    if (glm::distance(p, anchor) > kMoveDistance || stopped != wasStopped || screenChanged) {
        wasStopped = stopped;
        ResetStillness(p);
        return;
    }
    // Time alone is not enough: all eight direction bits must be set, and below each button now on
    // screen must have been pressed. Until then NextAct keeps working through the untried ones.
    if (now - stillSince < kStillSeconds || directionsTried != 0xff) return;
    VisibleButtons(spots);
    for (const ButtonSpot& s : spots)
        if (!Tapped(s.button.Get())) return;
    Break("soft lock", "the player has stood at " + Where(p) + " in scene " + std::to_string(scene) + " for " +
                           std::to_string(static_cast<int>(now - stillSince)) +
                           " s though every direction and every button on screen (" +
                           std::to_string(spots.size()) + ") was tried");
}

void Monkey::CheckStore() {
    if (options.storePath.empty()) return;
    std::string error;
    size_t rows = 0;
    // Counted before the file is read, so a failing check is in the total too; `storeRows` keeps
    // the count of the last good one.
    ++storeChecks;
    if (!engine::SettingsStore::CheckFile(options.storePath, &error, &rows)) {
        Break("store", "the store file " + options.storePath.string() + " does not read: " + error);
        return;
    }
    storeRows = rows;
}

// ---------------------------------------------------------------------------------------------
// Moving on

void Monkey::TakeLevelEnd() {
    // Set whatever happens below, so a scene whose end does not lead on is played further rather
    // than ended again each frame.
    endTaken = true;
    // Lifts any held touch or key first, so it does not act on the menus closed below.
    EndAct();
    game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    std::vector<game::CustomTrigger*> triggers;
    engine::World::Instance().FindAllOfType(triggers, true);
    game::CustomTrigger* end = nullptr;
    for (game::CustomTrigger* t : triggers)
        if (t->sceneObject.name == "Level End" && (!end || t->sceneObject.ActiveInHierarchy())) end = t;
    std::string how;
    // The game stands still under the pause menu or a popup: back to playing first, as a player would.
    if (game::PopupQueue* popups = game::PopupQueue::Instance.Get()) popups->CloseCurrent();
    if (game::PauseMenu* menu = game::PauseMenu::Instance.Get(); menu && menu->IsPaused()) menu->Resume();
    engine::Collider* volume = end ? end->GetCollider() : nullptr;
    engine::RigidBody* body = player ? player->Body() : nullptr;
    if (end && volume && end->sceneObject.ActiveInHierarchy() && body) {
        // Through the arch: its own volume reports the player.
        const vec3 at = volume->transform.TransformPoint(volume->center);
        // Speed is cleared so that the player does not carry a fall or a run into the volume.
        body->SetVelocity(vec3(0));
        body->Teleport(at, body->Rotation());
        how = "walked through its arch";
    } else if (end && player) {
        // The end stands on ground not open yet: it is told the player arrived, as if walked.
        engine::Collider* own = player->sceneObject.GetComponent<engine::Collider>();
        // An inactive trigger cannot report a touch, so its listeners are called directly with the
        // player's collider.
        end->OnEnter.Invoke(own);
        how = "reached its closed end";
    } else if (game::LevelTrigger* level = engine::World::Instance().FindFirstOfType<game::LevelTrigger>()) {
        level->LevelCompleted();
        how = "completed it";
    } else {
        how = "found no end to take";
    }
    // From here the level's end holds the player (the map, then the load): standing still is no
    // lock, whatever came before.
    ResetStillness(player ? player->transform.Position() : anchor);
    std::printf("monkey: frame %ld: scene %d played for %ld frames; %s\n", frame, scene, sceneFrames,
                how.c_str());
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------
// Acting

void Monkey::VisibleButtons(std::vector<ButtonSpot>& out) const {
    out.clear();
    engine::UISystem* ui = engine::UISystem::Instance();
    if (!ui) return;
    // Walks what is drawn, not the scene's objects, so a button without a drawn graphic on its own
    // object is not found.
    for (const engine::UIDrawNode& node : ui->DrawNodes()) {
        engine::UIGraphic* g = node.graphic.Get();
        if (!g || node.alpha < 0.05f || !node.interactable || !node.blocksRaycasts) continue;
        engine::UIButton* b = g->sceneObject.GetComponent<engine::UIButton>();
        if (!b || !b->IsActiveAndEnabled() || !b->IsInteractable()) continue;
        // Quitting from the pause menu ends the run rather than breaking a rule.
        if (const game::PauseMenu* menu = game::PauseMenu::Instance.Get(); menu && menu->quitButton.Get() == b) continue;
        vec2 at(0);
        // The mean of the four corners, which is the middle of the graphic even when it is turned.
        for (const vec2& c : node.corners) at += c * 0.25f;
        // Only what a finger reaches: on screen and not under another graphic.
        const vec2 screen = ui->ScreenSize();
        if (at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y) continue;
        engine::UIGraphic* top = ui->RaycastGraphic(at);
        // Looks up through the parents, because the topmost graphic is often a label or icon
        // inside the button.
        if (!top || top->sceneObject.GetComponentInParent<engine::UIButton>() != b) continue;
        bool seen = false;
        // Several draw nodes can lead to the same button; it is listed once, at the first point
        // that passed.
        for (const ButtonSpot& s : out) seen = seen || s.button.Get() == b;
        if (!seen) out.push_back({b, at});
    }
}

namespace {

// A touch at `at` would press the pause menu's quit button, which ends the run.
bool OnQuit(vec2 at) {
    const game::PauseMenu* menu = game::PauseMenu::Instance.Get();
    engine::UISystem* ui = engine::UISystem::Instance();
    if (!menu || !ui || !menu->quitButton.Get()) return false;
    // Asks what lies on top at the point, so a quit button covered by another graphic does not
    // count.
    engine::UIGraphic* top = ui->RaycastGraphic(at);
    return top && top->sceneObject.GetComponentInParent<engine::UIButton>() == menu->quitButton.Get();
}

}  // namespace

// A random point of the screen, anywhere but on the quit button.
vec2 Monkey::RandomPoint(vec2 screen) {
    vec2 at{Uniform(0, screen.x), Uniform(0, screen.y)};
    // At most eight new draws, so a quit button filling the screen cannot hang the loop; the
    // corner (0, 0) is then used.
    for (int i = 0; i < 8 && OnQuit(at); ++i) at = {Uniform(0, screen.x), Uniform(0, screen.y)};
    return OnQuit(at) ? vec2(0) : at;
}

void Monkey::NextAct() {
    game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    // Counts from the last reset, so it falls back to zero as soon as the player moves off or the
    // screen changes.
    const double still = engine::Time::UnscaledTime() - stillSince;
    // Stuck a while: the untried directions first, then the untried buttons.
    if (player && still >= kTryTheRestAfter && !Loading()) {
        for (int d = 0; d < 8; ++d)
            if (!(directionsTried & (1u << d))) {
                act = Act::Walk;
                direction = d;
                // About a second at 60 frames a second, well over the half second EndAct asks for
                // before it marks the direction.
                actFrames = 60;
                walkStart = engine::Time::UnscaledTime();
                HoldDirection(steer, d);
                ++walks;
                return;
            }
        VisibleButtons(spots);
        for (const ButtonSpot& s : spots)
            if (!Tapped(s.button.Get())) {
                act = Act::Button;
                target = s.button;
                pointer = s.at;
                actFrames = 2;
                input.PointerDown(pointer);
                pointerDown = true;
                ++buttons;
                return;
            }
    }
    const vec2 screen = engine::UISystem::Instance() ? engine::UISystem::Instance()->ScreenSize() : vec2(1280, 720);
    // Out of 100: 35 walks, 25 drags, 10 taps, 18 buttons, 7 keys, 1 release of all input and 4
    // idle spells.
    const int roll = Below(100);
    if (roll < 35) {
        act = Act::Walk;
        direction = Below(8);
        // Between 18 and 180 frames. At 60 frames a second, walks under 30 frames are too short to
        // mark their direction as tried.
        actFrames = static_cast<long>(Uniform(0.3f, 3.0f) * 60);
        walkStart = engine::Time::UnscaledTime();
        HoldDirection(steer, direction);
        ++walks;
    } else if (roll < 60) {
        act = Act::Drag;
        pointer = RandomPoint(screen);
        const float angle = Uniform(0, 6.2831853f);
        // A step per frame in a random direction, 2 to 12 units long; nothing stops the pointer at
        // the screen's edge.
        dragStep = vec2(std::cos(angle), std::sin(angle)) * Uniform(2, 12);
        actFrames = static_cast<long>(Uniform(0.2f, 3.0f) * 60);
        input.PointerDown(pointer);
        pointerDown = true;
        ++drags;
    } else if (roll < 70) {
        act = Act::Tap;
        pointer = RandomPoint(screen);
        actFrames = 2;
        input.PointerDown(pointer);
        pointerDown = true;
        ++taps;
    } else if (roll < 88) {
        VisibleButtons(spots);
        if (spots.empty()) {
            // With no button to press, a short rest is taken so that the next roll is not put off
            // for long.
            act = Act::Idle;
            actFrames = 10;
            return;
        }
        const ButtonSpot& s = spots[static_cast<size_t>(Below(static_cast<int>(spots.size())))];
        act = Act::Button;
        target = s.button;
        pointer = s.at;
        actFrames = 2;
        input.PointerDown(pointer);
        pointerDown = true;
        ++buttons;
    } else if (roll < 95) {
        act = Act::Key;
        key = kKeys[Below(static_cast<int>(std::size(kKeys)))];
        // The added frame keeps even the shortest press above zero: 0.05 gives 3 + 1 = 4 frames.
        actFrames = static_cast<long>(Uniform(0.05f, 1.0f) * 60) + 1;
        input.PressKey(key);
        ++keys;
    } else if (roll < 96) {
        // As when the phone takes the game away mid-touch.
        input.ReleaseAll();
        steer.Release();
        act = Act::Idle;
        actFrames = 5;
    } else {
        act = Act::Idle;
        actFrames = static_cast<long>(Uniform(0.2f, 2.0f) * 60);
    }
}

void Monkey::RunAct() {
    // The frame that ends an act also starts the next. A tap with 2 frames goes down in frame 10,
    // counts down in 10 and 11, and lifts at the start of 12.
    if (actFrames <= 0) {
        EndAct();
        NextAct();
    }
    --actFrames;
    if (act == Act::Drag && pointerDown) {
        pointer += dragStep;
        input.PointerMove(pointer);
    }
}

// Lets go of whatever the act holds and notes what it tried. It leaves the act idle, so calling it
// again does no harm.
void Monkey::EndAct() {
    switch (act) {
        case Act::Walk:
            // A walk begun before the last reset does not count: with stillness since second 10, a
            // walk from 9.8 to 10.9 is ignored, as the player moved or the screen changed during
            // it.
            if (engine::Time::UnscaledTime() - walkStart >= kWalkTried && walkStart >= stillSince)
                directionsTried |= static_cast<uint8_t>(1u << direction);
            steer.Release();
            break;
        case Act::Button:
            // The button may have been destroyed by its own press; then there is nothing to note.
            if (engine::UIButton* b = target.Get(); b && !Tapped(b)) buttonsTried.emplace_back(b);
            [[fallthrough]];
        case Act::Drag:
        case Act::Tap:
            // The pause menu may have come up (or grown) under a touch begun elsewhere: it lifts
            // off the quit button, never on it.
            if (pointerDown && OnQuit(pointer)) {
                // The pointer is moved before it is lifted, so that the release below happens at
                // the new point.
                const vec2 screen = engine::UISystem::Instance() ? engine::UISystem::Instance()->ScreenSize() : vec2(1280, 720);
                pointer = RandomPoint(screen);
                input.PointerMove(pointer);
            }
            if (pointerDown) input.PointerUp(pointer);
            pointerDown = false;
            break;
        case Act::Key:
            input.ReleaseKey(key);
            break;
        case Act::Idle:
            break;
    }
    act = Act::Idle;
    actFrames = 0;
    // Dropped so that a later act cannot mark this button by mistake.
    target.Reset();
}

}  // namespace app
