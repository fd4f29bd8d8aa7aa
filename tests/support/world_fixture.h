#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/engine_host.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"

namespace testsupport {

// Hook calls recorded by the probe components, in order.
std::vector<std::string>& Journal();
std::vector<std::string> TakeJournal();

// A headless engine with a fixed frame time, a temporary assets folder and store, a seeded
// random and captured log lines. `options` says which systems beyond the world, scenes,
// physics and navigation it builds (by default none: no renderer, UI, input or audio).
class WorldTest : public ::testing::Test {
protected:
    explicit WorldTest(const engine::HostOptions& options = Bare());
    ~WorldTest() override;

    static engine::HostOptions Bare();
    // Bare, with the silent audio system.
    static engine::HostOptions WithAudio();
    // The systems of a game run, headless.
    static engine::HostOptions Full();

    engine::World& World() { return *world; }
    engine::EngineHost& Host() { return *host; }
    void Frame(float dt = 1.0f / 60.0f) { host->Frame(dt); }
    // After copying the game's project.json into the assets folder: loads it and applies it.
    void UseProjectSettings();
    // Runs whole frames of `dt` until `seconds` of game time have passed.
    void Step(float seconds, float dt = 1.0f / 60.0f);

    // Writes a file under the temporary assets folder.
    void WriteAsset(const std::string& relative, const std::string& text);
    // Builds a scene from JSON text (as if loaded from `file`) and starts it.
    std::vector<engine::SceneObject*> LoadSceneText(const std::string& json,
                                                    const std::string& file = "test.json");
    // Builds objects from JSON text into the current scene (nothing is unloaded) and starts them.
    std::vector<engine::SceneObject*> SpawnText(const std::string& json,
                                                const std::string& file = "spawn.json");
    engine::SceneObject* Find(const std::string& name) { return world->FindObject(name); }

    std::filesystem::path tempDir;
    std::filesystem::path assetsDir;
    engine::LogCapture log;
    std::unique_ptr<engine::EngineHost> host;
    // The host's own, for the tests' convenience.
    engine::World* world = nullptr;
    engine::SceneManager* scenes = nullptr;
    engine::PhysicsSystem* physics = nullptr;
    engine::NavSystem* nav = nullptr;
};

}  // namespace testsupport
