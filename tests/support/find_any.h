#pragma once
#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace testsupport {

// The first live object of this name in any scene, active or not (hidden popups are inactive).
inline engine::SceneObject* FindAny(engine::World& world, std::string_view name) {
    for (auto& scene : world.Scenes())
        for (auto& root : scene->Roots()) {
            engine::SceneObject* found = nullptr;
            root->VisitSubtree([&](engine::SceneObject& o) {
                if (!found && !o.IsDestroyed() && o.name == name) found = &o;
            });
            if (found) return found;
        }
    return nullptr;
}

}  // namespace testsupport
