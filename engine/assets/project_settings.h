#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct InputAxisSettings {
    std::string name;
    std::vector<std::string> positive;  // key names
    std::vector<std::string> negative;
    float gravity = 3;      // units per second back toward 0
    float sensitivity = 3;  // units per second toward the target
    float dead = 0.001f;
    bool snap = true;       // jump to 0 when the opposite key is pressed
};

// assets/project.json: scene list by build index, layers, collision matrix, physics, input
// axes and the per-type execution order.
struct ProjectSettings {
    std::vector<std::string> scenes;
    std::array<std::string, 32> layers;
    std::array<uint32_t, 32> collisionMatrix;  // bit j of entry i: layers i and j collide
    float fixedStep = 0.02f;
    int maxStepsPerFrame = 8;
    vec3 gravity{0, -9.81f, 0};
    std::vector<InputAxisSettings> axes;
    std::vector<std::pair<std::string, int>> executionOrder;

    ProjectSettings();
    bool LayersCollide(int a, int b) const;
    const InputAxisSettings* FindAxis(std::string_view name) const;

    static ProjectSettings& Instance();
    // Reads project.json from the asset folder; errors are logged and defaults kept.
    static bool Load();
    // Pushes layer names and execution order into the engine.
    void Apply() const;
};

}  // namespace engine
