/*
 * Gives the cannon tests a level with player, camera rig and scripted input, and small builders
 * that return JSON for cannons, panels, boards and rounds. A test joins the builders' text with
 * commas and passes it to Load, which has to come before any use of the rig or of the lookups. The
 * builders derive the ids of child objects from the id they are given, so several cannons or
 * boards can share a scene and still be referred to one by one. The remaining helpers find objects
 * by name, aim a cannon directly and step time until a condition holds.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_text.h"
#include "engine/vcam/virtual_camera.h"
#include "game/camera/camera_rig.h"
#include "game/minigames/cannon_bullet.h"
#include "game/minigames/cannon_target.h"
#include "game/minigames/cannon_controller.h"
#include "game/minigames/cannon_targets_manager.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/find_any.h"

namespace testsupport {

// A level with the game's player and camera rig, input from a script, and pieces of the cannon
// games written as small JSON: a cannon at (0, 0, 0) facing +Z that fires the game's own
// cannon ball, boards down range, a round.
class CannonWorldTest : public PlayerWorldTest {
protected:
    // Static because the result is passed to the base constructor, at which point this object's
    // own members do not exist yet.
    static engine::HostOptions WithInput() {
        engine::HostOptions o = Bare();
        o.ui = true;
        o.input = true;
        return o;
    }
    // The input source is set in the body rather than earlier, since script is built only after
    // the base class; by now its address refers to a finished object.
    CannonWorldTest() : PlayerWorldTest(WithInput()) { Host().Input()->SetSource(&script); }

    // A cannon with its panels. `fields` are added to its component (a leading comma each).
    static std::string Cannon(const std::string& id, const std::string& kind, const std::string& fields = "",
                              engine::vec3 at = {0, 0, 0}) {
        const std::string p = id;
        auto pos = [](engine::vec3 v) {
            return "[" + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) + "]";
        };
        // The kind decides which fields are written: a SnowCannonController gets none of the
        // charge, layer or hint fields, and only a CannonController gets the countdown. The panels
        // and their contents are created for each kind even where nothing refers to them. The
        // muzzle hangs on the pivot, 1.2 m along its Z axis, so turning the pivot swings the
        // muzzle too; for a cannon at the origin it starts at (0, 1, 1.2).
        return R"(
          { "id": ")" + p + R"(", "name": ")" + p + R"(", "position": )" + pos(at) + R"(, "components": [
              { "type": ")" + kind + R"(", "vCam": "#)" + p + R"(_cam:VirtualCamera", "cannonTransform": "#)" + p +
               R"(_pivot", "shootMuzzle": "#)" + p + R"(_muzzle", "bulletsPool": { "pooledObject": "CannonBall" },
                "minRot": [-30, -60, 0], "maxRot": [20, 60, 0], "rotSpeed": 90, "shotForce": 20 )" +
               (kind == "SnowCannonController" ? std::string() : R"(, "shootingLayers": ["Targets"],
                "shootingFireRate": 1, "beforeChargeDelay": 0.5,
                "shootingProgressImg": "#)" + p + R"(_fill:UIImage", "shootingUIE": "#)" + p + R"(_charge:UIElement",
                "inputTutorialUIE": "#)" + p + R"(_hint:UIElement" )") +
               (kind == "CannonController" ? R"(, "roundStartCountDownUIE": "#)" + p + R"(_countdown:UIElement",
                "roundStartCountDownText": "#)" + p + R"(_digit:UIText" )" : std::string()) +
               fields + R"( } ] },
          { "id": ")" + p + R"(_pivot", "name": "Pivot", "parent": ")" + p + R"(", "position": [0, 1, 0] },
          { "id": ")" + p + R"(_muzzle", "name": "Muzzle", "parent": ")" + p + R"(_pivot", "position": [0, 0, 1.2] },
          { "id": ")" + p + R"(_cam", "name": ")" + p + R"(_cam", "parent": ")" + p + R"(", "components": [
              { "type": "VirtualCamera", "priority": 0 } ] },
          { "id": ")" + p + R"(_ui", "name": ")" + p + R"( UI", "components": [ { "type": "RectTransform" },
              { "type": "Canvas" } ] },)" +
               Panel(p + "_countdown", p + "_ui") + "," + Panel(p + "_charge", p + "_ui") + "," +
               Panel(p + "_hint", p + "_ui") + R"(,
          { "id": ")" + p + R"(_digit", "name": "Digit", "parent": ")" + p + R"(_countdown", "components": [
              { "type": "RectTransform" }, { "type": "UIText" } ] },
          { "id": ")" + p + R"(_fill", "name": "Fill", "parent": ")" + p + R"(_charge", "components": [
              { "type": "RectTransform" }, { "type": "UIImage", "imageType": "Filled", "raycastTarget": false } ] })";
    }

    // A hidden panel with instant show and hide.
    static std::string Panel(const std::string& id, const std::string& parent) {
        // The panel starts inactive, and with fading off in both directions a test can check it
        // straight after a show or hide.
        return R"({ "id": ")" + id + R"(", "name": ")" + id + R"(", "parent": ")" + parent +
               R"(", "active": false, "components": [ { "type": "RectTransform" },
                 { "type": "UIElement", "showAnimation": { "fade": false }, "hideAnimation": { "fade": false } } ] })";
    }

    // A board whose hit volume is `thickness` deep along Z, `z` metres down range (+Z).
    static std::string Board(const std::string& id, engine::vec3 at, const std::string& fields = "",
                             float thickness = 0.1f) {
        // The objects are nested as board, pivot and zone. The board animates by rotating the
        // pivot, so the hit volume has to sit below it to turn along. The zone reacts only to the
        // CannonBall object type. Extra fields go in after showMotionType and need a leading
        // comma.
        return R"(
          { "id": ")" + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(at.x) + "," +
               std::to_string(at.y) + "," + std::to_string(at.z) + R"(], "components": [
              { "type": "BullseyeTarget", "trigger": "#)" + id + R"(_zone:CustomObjectTypeTrigger",
                "targetPivotTransform": "#)" + id + R"(_pivot", "animationType": "Rotation",
                "showAnimationDuration": 0.4, "hideAnimationDuration": 0.3, "score": 1,
                "showMotionType": "Linear" )" + fields + R"( } ] },
          { "id": ")" + id + R"(_pivot", "name": "Pivot", "parent": ")" + id + R"(" },
          { "id": ")" + id + R"(_zone", "name": "Zone", "parent": ")" + id + R"(_pivot", "layer": "Targets",
            "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, )" +
               std::to_string(thickness) + R"(] },
              { "type": "CustomObjectTypeTrigger", "objectTypes": ["CannonBall"] } ] })";
    }

    static std::string Round(const std::string& id, const std::vector<std::string>& targets,
                             const std::string& fields = "") {
        std::string list;
        // Targets "a" and "b" become "#a:CannonTarget", "#b:CannonTarget". The comma is written
        // before each entry but the first, so an empty list gives a valid empty array.
        for (const auto& t : targets) list += (list.empty() ? "\"#" : ", \"#") + t + ":CannonTarget\"";
        return R"(
          { "id": ")" + id + R"(", "name": ")" + id + R"(", "components": [
              { "type": "CannonTargetsManager", "targets": [)" + list + R"(], "roundStartTimer": false )" +
               fields + R"( } ] })";
    }

    void Load(const std::string& objects) {
        LoadLevel(objects, {-3, 1.1f, -2}, "LevelCamera");
        // Read after the level is loaded, because the rig comes with it; the frame that follows
        // lets the new objects start before the test touches them.
        rig = game::CameraRig::Instance.Get();
        Frame();
    }

    template <class T>
    T* Get(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        // A missing object fails the test but does not stop it, so null is still returned. An
        // object without the component also gives null, and that case adds no failure.
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<T>() : nullptr;
    }
    engine::SceneObject* Any(const std::string& name) { return testsupport::FindAny(World(), name); }
    engine::VirtualCamera* Cam(const std::string& name) { return Get<engine::VirtualCamera>(name); }
    // A name that matches nothing counts as a failure through Get, and the panel is then taken as
    // not up.
    bool PanelUp(const std::string& name) {
        auto* e = Get<engine::UIElement>(name);
        return e && e->IsVisible();
    }
    // Balls of every pool that are out in the world now.
    int BallsOut() {
        std::vector<game::CannonBullet*> balls;
        World().FindAllOfType(balls);
        int n = 0;
        // A ball counts until it is released, so one that has hit something and is waiting out its
        // impact effect is still included.
        for (auto* b : balls) n += !b->IsReleased();
        return n;
    }
    // Turns the pivot itself, without going through input or the cannon's turning speed. The aim
    // is taken from the pivot, and as the muzzle lies on the pivot's forward axis, the line to the
    // target passes through both. The target must not be the pivot's own position, which would
    // leave no direction to look in.
    void PointAt(const std::string& cannon, engine::vec3 target) {
        auto* c = Get<game::CannonBase>(cannon);
        engine::SceneObject* pivot = c->cannonTransform.Get();
        pivot->transform.SetRotation(engine::LookRotation(target - pivot->transform.Position()));
    }
    // Steps until `done` holds or `limit` seconds pass; the time it took, or -1.
    template <class F>
    double TimeUntil(F done, float limit, float dt = 1.0f / 60.0f) {
        const double start = engine::Time::Now();
        while (engine::Time::Now() - start < limit) {
            Frame(dt);
            if (done()) return engine::Time::Now() - start;
        }
        return -1;
    }

    engine::ScriptedInput script;
    // Null until Load has run.
    game::CameraRig* rig = nullptr;
};

}  // namespace testsupport
