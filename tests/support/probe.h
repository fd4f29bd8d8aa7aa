#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "tests/support/world_fixture.h"

namespace engine {
class TypeRegistry;
}

namespace testsupport {

// Writes each hook it receives to the journal as "<hook> <label>".
class Probe : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Probe>& type);

    std::string label = "?";
    int counter = 0;
    float amount = 0;
    engine::Ref<Probe> other;
    engine::Ref<engine::SceneObject> target;
    engine::Event<int> OnPinged;
    engine::Event<> OnTouched;

    void Ping() {
        ++counter;
        Journal().push_back("ping " + label);
        OnPinged.Invoke(counter);
    }
    void Add(int n) { counter += n; }
    void Say(std::string text) { Journal().push_back(label + " says " + text); }

protected:
    void OnCreate() override { Journal().push_back("create " + label); }
    void OnEnable() override { Journal().push_back("enable " + label); }
    void OnStart() override { Journal().push_back("start " + label); }
    void OnUpdate() override {
        if (logUpdates) Journal().push_back("update " + label);
    }
    void OnPhysicsStep() override {
        if (logUpdates) Journal().push_back("step " + label);
    }
    void OnDisable() override { Journal().push_back("disable " + label); }
    void OnDestroy() override { Journal().push_back("destroy " + label); }

public:
    bool logUpdates = true;
};

// A component with hooks that only run what the test gives it.
class Scripted : public engine::Component {
public:
    std::function<void(Scripted&)> onUpdate, onCreate, onEnable, onDisable;

protected:
    void OnCreate() override {
        if (onCreate) onCreate(*this);
    }
    void OnEnable() override {
        if (onEnable) onEnable(*this);
    }
    void OnDisable() override {
        if (onDisable) onDisable(*this);
    }
    void OnUpdate() override {
        if (onUpdate) onUpdate(*this);
    }
};

// Ordered before the default types.
class EarlyProbe : public Probe {
public:
    static void Describe(engine::TypeBuilder<EarlyProbe>& type);
};

// Registers the probe components, as the tests' data files name them.
void RegisterSupportTypes(engine::TypeRegistry& registry);

}  // namespace testsupport
