/*
 * Keeps one live component per type T, where T derives from Singleton<T>. The first OnCreate
 * searches the world, makes the first match the instance and destroys the objects of the rest;
 * components created later find the place taken and destroy their own object. When the holder is
 * destroyed it clears the reference, so the next OnCreate searches again. A class that overrides
 * OnCreate or OnDestroy has to call the base version to keep this working.
 */
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {

// Base of single-instance components: the first instance found wins, later ones destroy their
// own scene object. With keepAcrossLevels the instance's object survives level changes.
template <class T>
class Singleton : public engine::Component {
public:
    bool keepAcrossLevels = false;  // designer-set

    // Only looks the instance up and never creates one, so it is null until an OnCreate has
    // claimed the place and again after the holder is destroyed.
    static T* Instance() { return instance.Get(); }

    static void Describe(engine::TypeBuilder<T>& type) {
        // The member belongs to the base class, so its pointer is cast to one of T to match the
        // builder.
        type.Field("keepAcrossLevels", static_cast<bool T::*>(&Singleton::keepAcrossLevels));
    }

protected:
    void OnCreate() override {
        Initialize();
        // Tested after Initialize, so an object that lost the contest is not kept across loads.
        if (keepAcrossLevels && Instance() == this)
            GetWorld().KeepAcrossLoads(sceneObject.Root());
    }

    void OnDestroy() override {
        // Duplicates pass through here too and must not clear the reference to the surviving
        // instance.
        if (instance.Get() != static_cast<T*>(this)) return;
        instance.Reset();
        engine::Log::Warning("A singleton of type " + TypeLabel() +
                             " has been destroyed! This may cause errors if it was kept across "
                             "level changes and something still uses it.");
    }

private:
    static std::string TypeLabel() { return engine::TypeOf<T>().name; }

    void Initialize() {
        if (!instance) {
            std::vector<T*> found;
            GetWorld().template FindAllOfType<T>(found, true);
            if (found.empty()) {
                engine::SceneObject& holder = GetWorld().CreateObject(TypeLabel());
                instance = holder.AddComponent<T>();
                return;
            }
            if (found.size() > 1) {
                engine::Log::Warning("More than one singleton of type: " + TypeLabel() +
                                     "found. Destroying all but first instance.");
                for (size_t i = 1; i < found.size(); ++i)
                    GetWorld().Destroy(&found[i]->sceneObject);
            }
            instance = found.front();
            if (found.front() != this && std::find(found.begin(), found.end(), this) != found.end())
                return;  // this one was among the duplicates destroyed above
        } else if (instance.Get() != static_cast<T*>(this)) {
            // The whole scene object goes, including its other components.
            GetWorld().Destroy(&sceneObject);
        }
    }

    // Each T gets its own copy of this static, so different singleton types do not compete.
    static inline engine::Ref<T> instance;
};

}  // namespace game
