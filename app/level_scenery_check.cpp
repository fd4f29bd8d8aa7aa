/*
 * Looks through the live world for presentation objects whose references are not set up, and adds
 * one Scenery issue per fault with the object's path. Maps are checked against the trigger
 * volumes, because a map counts as shown only when some trigger's enter event calls it. Cutscenes,
 * fadeble objects and camera faders are each checked on their own. The world is only read, and
 * earlier issues in the list are kept.
 */
#include "app/level_scenery_check.h"

#include "engine/core/runtime_type.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_image.h"
#include "engine/vcam/virtual_camera.h"
#include "game/flow/level_trigger.h"
#include "game/camera/camera_collision_fader.h"
#include "game/camera/fadeble_object.h"
#include "game/cinematics/cutscene.h"
#include "game/common/custom_trigger.h"
#include "game/map/game_map.h"

namespace app {

namespace {

// Compares the listener's target by address, so a trigger that shows a different map does not
// count for this one.
bool ShowsMap(const game::CustomTrigger& t, const game::GameMap& map) {
    for (const engine::PersistentCall& call : t.OnEnter.PersistentListeners())
        if (call.target.Get() == &map && call.method && call.method->name == "ShowMap") return true;
    return false;
}

}  // namespace

void CheckScenery(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues) {
    auto report = [&](const engine::Component& c, const std::string& detail) {
        issues.push_back({LevelIssue::Kind::Scenery, scene, c.sceneObject.Path(), detail});
    };
    std::vector<game::GameMap*> maps;
    world.FindAllOfType(maps, true);
    std::vector<game::CustomTrigger*> triggers;
    world.FindAllOfType(triggers, true);
    for (const game::GameMap* map : maps) {
        // The names are collected so that a map with several gaps gets a single issue listing them
        // together.
        std::string missing;
        if (!map->levelTrigger) missing += " levelTrigger";
        if (!map->mapUIE) missing += " mapUIE";
        if (!map->pathIMG) missing += " pathIMG";
        if (!map->playerIconUIE) missing += " playerIconUIE";
        if (!map->nextLandMark) missing += " nextLandMark";
        if (!missing.empty()) report(*map, "the end-of-level map lacks its" + missing);
        // Written as the negation of the valid case so that a NaN, which fails each comparison, is
        // reported as well. Start 0.2 and end 0.9 pass; 0.9 and 0.2 are backwards.
        if (!(map->lineStartValue >= 0 && map->lineEndValue <= 1 && map->lineStartValue <= map->lineEndValue))
            report(*map, "the map's path runs outside 0..1 or backwards");
        // Stays false when the level has no triggers at all, which is then reported too.
        bool shown = false;
        for (const game::CustomTrigger* t : triggers) shown = shown || ShowsMap(*t, *map);
        if (!shown) report(*map, "no trigger volume shows the end-of-level map: the level cannot end through it");
    }
    std::vector<game::Cutscene*> cutscenes;
    world.FindAllOfType(cutscenes, true);
    for (const game::Cutscene* c : cutscenes)
        if (!c->cutsceneVCam) report(*c, "the cutscene has no camera");
    std::vector<game::FadebleObject*> fadeables;
    world.FindAllOfType(fadeables, true);
    for (const game::FadebleObject* f : fadeables) {
        std::vector<engine::Collider*> colliders;
        // Searches the children as well, so a collider on a child object is enough.
        f->sceneObject.GetComponentsInChildren(colliders, true);
        if (colliders.empty()) report(*f, "a fadeble object without a collider is never seen by the camera's volume");
    }
    std::vector<game::CameraCollisionFader*> faders;
    world.FindAllOfType(faders, true);
    for (const game::CameraCollisionFader* f : faders)
        if (!f->trigger) report(*f, "the camera's occlusion volume has no trigger");
}

}  // namespace app
