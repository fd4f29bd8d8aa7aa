#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

namespace game {

class CustomTrigger;
class FadebleObject;

// The camera's detection volume: every fadeble piece of scenery that comes between the camera and
// the player fades out while it is in the way and back in once it is not. Each frame the volume is
// stretched from the camera to just short of the player, so the ground the player stands on and
// what stands beside them stay solid.
class CameraCollisionFader : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CameraCollisionFader>& type);

    engine::Ref<CustomTrigger> trigger;  // designer-set; its layer mask picks the scenery layers
    // designer-set, may be empty: then the game camera and the player of the level
    engine::Ref<engine::SceneObject> cameraTransform;
    engine::Ref<engine::SceneObject> target;
    float volumeWidth = 0.9f;   // designer-set, metres across the line of sight
    float targetMargin = 1.0f;  // designer-set, metres the volume stops short of the player
    float nearMargin = 0.3f;    // designer-set, metres it starts in front of the camera

    // A fadeble object is faded while at least one of its colliders is in the volume.
    struct FadedObject {
        engine::Ref<FadebleObject> object;
        int contacts = 0;
    };
    const std::vector<FadedObject>& FadedObjects() const { return fadedObjects; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    void Entered(engine::Collider* other);
    void Left(engine::Collider* other);
    void Stretching();
    engine::SceneObject* Camera() const;
    engine::SceneObject* Target() const;

    std::vector<FadedObject> fadedObjects;
    engine::Ref<CustomTrigger> listening;
};

}  // namespace game
