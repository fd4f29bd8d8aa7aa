/*
 * Checks that what leads the player through a level is wired up: hints, the boat rides of the
 * tutorial and the arrival, and the intro timeline. CheckGuidance runs three independent passes
 * over the same world, and each adds Guidance issues with the path of the object at fault. The
 * passes only look at references and settings; they play nothing and move nothing.
 */
#include "app/level_guidance_check.h"

#include <algorithm>

#include "engine/anim/timeline.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_image.h"
#include "engine/vcam/virtual_camera.h"
#include "game/cinematics/intro_controller.h"
#include "game/creatures/ai_controller.h"
#include "game/creatures/wait_at_point_behaviour.h"
#include "game/devices/platforms.h"
#include "game/hints/hint_pointer.h"
#include "game/hints/hint_property_holder.h"
#include "game/hints/hints_manager.h"
#include "game/scenarios/grass_intro.h"
#include "game/scenarios/tutorial_level_manager.h"

namespace app {

namespace {

using Kind = LevelIssue::Kind;

// The word is spliced into the "names no ..." message of CheckHints. The "?" after the switch
// answers a value outside the four conditions.
const char* ConditionName(game::HintPropertyHolder::Conditions c) {
    switch (c) {
        case game::HintPropertyHolder::Conditions::UnlockArea:
            return "area";
        case game::HintPropertyHolder::Conditions::Quest:
            return "quest";
        case game::HintPropertyHolder::Conditions::VacuumUpgrade:
            return "vacuum shop";
        case game::HintPropertyHolder::Conditions::ResourceCollection:
            return "resource";
    }
    return "?";
}

// Works in two steps whose order matters: the managers are read first to collect the hints they
// list, then every holder in the world is held against that collection. With no manager at all,
// each holder is reported as unlisted.
void CheckHints(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues) {
    std::vector<game::HintsManager*> managers;
    std::vector<game::HintPropertyHolder*> holders;
    world.FindAllOfType(managers, true);
    world.FindAllOfType(holders, true);
    auto report = [&](const engine::SceneObject& o, std::string detail) {
        issues.push_back({Kind::Guidance, scene, o.Path(), std::move(detail)});
    };
    std::vector<const game::HintPropertyHolder*> listed;
    for (const game::HintsManager* manager : managers) {
        const game::HintPointer* pointer = manager->hintPointer.Get();
        if (!pointer)
            report(manager->sceneObject, "has no hint arrow to show");
        else if (!pointer->pointerIMG)
            report(pointer->sceneObject, "the hint arrow has no image");
        // The number in the message is the position in the manager's list, counted from 0: an
        // empty second entry reads "hint 1 is missing". Empty entries stay out of the collection,
        // so it holds no null.
        for (size_t i = 0; i < manager->hints.size(); ++i) {
            const game::HintPropertyHolder* hint = manager->hints[i].Get();
            if (!hint)
                report(manager->sceneObject, "hint " + std::to_string(i) + " is missing");
            else
                listed.push_back(hint);
        }
    }
    // The three tests are independent, so one hint can add up to three issues. Listing is matched
    // by object identity, not by name.
    for (const game::HintPropertyHolder* hint : holders) {
        if (std::find(listed.begin(), listed.end(), hint) == listed.end())
            report(hint->sceneObject, "no hints manager lists this hint: it never starts");
        if (!hint->targetTransform) report(hint->sceneObject, "the hint has no target to point at");
        const bool collects =
            hint->triggerCondition == game::HintPropertyHolder::Conditions::ResourceCollection;
        // A resource hint is judged by the resource its element gives, the other conditions by the
        // hint's Subject.
        if (collects ? !hint->t_resourceElement.GetResource() : !hint->Subject(false))
            report(hint->sceneObject, std::string("the hint's trigger condition names no ") +
                                          ConditionName(hint->triggerCondition) +
                                          ": it never shows");
    }
}

// A boat (or any one-way ride) that can sail: a body to move and two ends.
bool CanSail(const game::MovablePlatform* boat) {
    // A null boat fails first, so callers can pass an unset reference straight in.
    return boat && boat->platform && boat->startPos && boat->endPos;
}

void CheckScenarios(engine::World& world, const std::string& scene,
                    std::vector<LevelIssue>& issues) {
    std::vector<game::TutorialLevelManager*> tutorials;
    std::vector<game::GrassIntro*> arrivals;
    world.FindAllOfType(tutorials, true);
    world.FindAllOfType(arrivals, true);
    for (const game::TutorialLevelManager* t : tutorials) {
        auto report = [&](std::string detail) {
            issues.push_back({Kind::Guidance, scene, t->sceneObject.Path(), std::move(detail)});
        };
        if (!CanSail(t->boat.Get()))
            report("the tutorial's boat cannot sail: it needs a platform, a start and an end");
        const game::AI_Controller* ai = t->playerAIController.Get();
        // The walking behaviour is looked up on the controller's own object. Without a controller
        // the walker is null too, so the controller is tested first below and only one of the two
        // issues is added.
        const auto* walker =
            ai ? ai->sceneObject.GetComponent<game::WaitAtPointBehaviour>() : nullptr;
        if (!ai)
            report("the tutorial has no creature controller to walk the character onto the boat");
        else if (!walker || !walker->waitingPoint)
            report(
                "the character has no WaitAtPointBehaviour with a spot to walk to: it never "
                "boards");
    }
    // The arrival's three needs are tested separately, so each one lacking gets its own issue.
    for (const game::GrassIntro* g : arrivals) {
        auto report = [&](std::string detail) {
            issues.push_back({Kind::Guidance, scene, g->sceneObject.Path(), std::move(detail)});
        };
        if (!CanSail(g->boat.Get()))
            report("the arrival's boat cannot sail: it needs a platform, a start and an end");
        if (!g->boatVCam) report("the arrival has no boat camera");
        if (!g->boatSeat) report("the arrival has no seat on the boat for the character");
    }
}

void CheckIntro(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues) {
    std::vector<game::CinematicIntroController*> intros;
    world.FindAllOfType(intros, true);
    for (const game::CinematicIntroController* intro : intros) {
        auto report = [&](const engine::SceneObject& o, std::string detail) {
            issues.push_back({Kind::Guidance, scene, o.Path(), std::move(detail)});
        };
        const engine::TimelinePlayer* player = intro->timeline.Get();
        // An intro with no player assigned falls back to one on its own object.
        if (!player) player = intro->sceneObject.GetComponent<engine::TimelinePlayer>();
        if (!player || !player->timeline) {
            report(intro->sceneObject, "the intro has no timeline to play");
            // The marker and track tests below read the timeline, so this intro ends here and the
            // loop goes on with the next.
            continue;
        }
        const engine::Timeline& timeline = *player->timeline;
        // Stays false until a marker is found that really ends the intro; it is read once all
        // markers have been seen.
        bool handsOver = false;
        for (const engine::TimelineMarker& m : timeline.markers) {
            const engine::SceneObject* o = player->Find(m.path);
            // A marker is answered when its path leads to an object and some component there has a
            // method of the marker's name. The null test comes first because the path may find
            // nothing.
            const bool answered =
                o && std::any_of(
                         o->Components().begin(), o->Components().end(),
                         [&](const auto& c) { return c->Type().FindMethod(m.method) != nullptr; });
            if (!answered)
                report(player->sceneObject,
                       timeline.path + ": nothing at \"" + m.path + "\" answers " + m.method);
            // The method name alone is not enough: the object must also hold a
            // CinematicIntroController, so a FinishCinematic on some other object does not count.
            // Testing `answered` first also keeps a null object from being used.
            if (answered && m.method == "FinishCinematic" &&
                o->GetComponent<game::CinematicIntroController>())
                handsOver = true;
        }
        if (!handsOver)
            report(player->sceneObject,
                   timeline.path + " never calls FinishCinematic: the intro never hands over");
        // Tracks need only an existing object at their path, since they call no method. Each
        // unresolved track is its own issue.
        for (const engine::ClipTrack& t : timeline.tracks)
            if (!player->Find(t.path))
                report(player->sceneObject,
                       timeline.path + ": the track of \"" + t.path + "\" names no object");
    }
}

}  // namespace

// The order of the passes only decides the order of the issues: none of them reads what another
// has added.
void CheckGuidance(engine::World& world, const std::string& scene,
                   std::vector<LevelIssue>& issues) {
    CheckHints(world, scene, issues);
    CheckScenarios(world, scene, issues);
    CheckIntro(world, scene, issues);
}

}  // namespace app
