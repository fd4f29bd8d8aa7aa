#pragma once
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/creatures/ai_controller.h"
#include "game/creatures/ai_navigation.h"
#include "game/creatures/proximity_sensor.h"
#include "tests/game/player/player_fixture.h"

namespace testsupport {

inline std::string Vec(engine::vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// How a test creature is put together. The extra texts are JSON, each starting with a comma.
struct CreatureRecipe {
    std::string id = "c";
    engine::vec3 at{0, 0, 5};
    std::string idle = "None";
    std::string alert = "Flee";
    std::string nav;         // more AI_Navigation fields
    std::string controller;  // more AI_Controller fields
    std::string agent;       // more NavMeshAgent fields
    std::string sensorFields;  // more ProximitySensor fields
    float sensorRadius = 3;
    float alertRadius = 6;
    bool sensor = true;
    std::string components;  // more components on the creature
};

// A creature of the game's own make: a kinematic body on the Creatures layer walked by its
// agent, a sensor child on the Player layer's trail and a model child with a "Move Blend"
// animator, on a 40 x 40 m baked floor beside the game's real player (at the origin unless moved).
class CreatureTest : public PlayerWorldTest {
protected:
    CreatureTest() {
        WriteAsset("anim/still.json", R"({ "type": "AnimationClip", "length": 1, "loop": true, "tracks": [] })");
        WriteAsset("anim/creature.json", R"({ "type": "AnimatorController",
            "parameters": [ { "name": "Move Blend", "type": "Float" } ],
            "states": [ { "name": "Move", "clip": "@anim/still.json" } ], "defaultState": "Move" })");
    }

    static std::string Creature(const CreatureRecipe& s) {
        const std::string& id = s.id;
        std::string sensor;
        if (s.sensor)
            sensor = R"(, { "id": ")" + id + R"(/sensor", "name": ")" + id + R"( sensor", "layer": "Sensors", "position": [0, 0.5, 0],
                "components": [ { "type": "SphereCollider", "isTrigger": true, "radius": )" +
                     std::to_string(s.sensorRadius) + R"( },
                  { "type": "ProximitySensor", "layers": ["Player"], "alertSensorRadius": )" +
                     std::to_string(s.alertRadius) + s.sensorFields + R"( } ] })";
        return R"({ "id": ")" + id + R"(", "name": ")" + id + R"(", "layer": "Creatures", "position": )" +
               Vec(s.at) + R"(, "components": [
              { "type": "NavMeshAgent", "radius": 0.3, "height": 1, "stoppingDistance": 0.1 )" + s.agent + R"( },
              { "type": "RigidBody", "isKinematic": true, "useGravity": false },
              { "type": "SphereCollider", "radius": 0.3, "center": [0, 0.3, 0] },
              { "type": "AI_Navigation", "idleMovement": ")" + s.idle + R"(", "alertMovement": ")" + s.alert +
               R"(" )" + s.nav + R"( },
              { "type": "AI_Controller", "movementBlendTime": 0.25, "visionLayers": ["Player", "Props"] )" +
               s.controller + " }" + s.components + R"( ],
            "children": [ { "id": ")" + id + R"(/model", "name": ")" + id + R"( model", "components": [
                { "type": "Animator", "controller": "@anim/creature.json" } ] } )" + sensor + " ] }";
    }

    // The floor with its surface and `objects` (creatures, zones, walls), the player at `playerAt`.
    void Load(const std::string& objects, engine::vec3 playerAt = {0, 1.1f, -15}) {
        LoadLevel(R"({ "name": "Navigation", "components": [ { "type": "NavMeshSurface",
            "layerMask": ["Ground", "Props"], "agentRadius": 0.3, "agentHeight": 1.6 } ] })" +
                      (objects.empty() ? "" : "," + objects),
                  playerAt);
        Frame();
    }

    engine::SceneObject& Obj(const std::string& name) {
        engine::SceneObject* o = Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    game::AI_Controller& Ctrl(const std::string& id = "c") { return *Obj(id).GetComponent<game::AI_Controller>(); }
    game::AI_Navigation& Nav(const std::string& id = "c") { return *Obj(id).GetComponent<game::AI_Navigation>(); }
    engine::NavMeshAgent& Agent(const std::string& id = "c") { return *Obj(id).GetComponent<engine::NavMeshAgent>(); }
    game::ProximitySensor& Sensor(const std::string& id = "c") { return *Ctrl(id).Sensor(); }
    engine::vec3 Pos(const std::string& id = "c") { return Obj(id).transform.Position(); }
    float MoveBlend(const std::string& id = "c") {
        return Obj(id + " model").GetComponent<engine::Animator>()->GetFloat("Move Blend");
    }
    game::AwarnessState State(const std::string& id = "c") { return Ctrl(id).states.CurrentAwarnessState(); }

    // Puts the player down at once (on the ground, hovering as it does).
    void PlacePlayer(engine::vec3 at) {
        player->transform.SetPosition({at.x, 1.1f, at.z});
        if (body) body->SetVelocity(engine::vec3(0));
    }
    // Frames until `done` holds or `seconds` pass; whether it held.
    template <class F>
    bool StepUntil(F done, float seconds, float dt = 1.0f / 60.0f) {
        for (int i = 0; i * dt < seconds; ++i) {
            Frame(dt);
            if (done()) return true;
        }
        return false;
    }
};

// Horizontal distance.
inline float FlatDistance(engine::vec3 a, engine::vec3 b) {
    return glm::distance(engine::vec2(a.x, a.z), engine::vec2(b.x, b.z));
}

}  // namespace testsupport
