#pragma once
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"

namespace game {

// The look of a building going up: a builder walks between build points, with cloud particles
// and a sound, while the construction runs. Started and stopped by events in the level.
class ConstructableBuilding : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ConstructableBuilding>& type);

    engine::Ref<engine::Animator> builderAnimator;  // designer-set: its object is the builder
    engine::Ref<engine::ParticleSystem> cloud_VFX;  // designer-set
    engine::Ref<engine::AudioSource> sfxSource;     // designer-set
    std::vector<engine::Ref<engine::SceneObject>> buildPoints;  // designer-set, visited in order
    float builderTransitionTime = 1.0f;             // designer-set, seconds at each point

    // `seconds` long; 0 or less builds until ForceStopConstruction.
    void StartConstruction(float seconds);
    void ForceStopConstruction();
    bool IsConstructing() const { return isConstructing; }
    int CurrentBuildPointIndex() const { return currentBuildPointIndex; }

protected:
    void OnCreate() override;

private:
    engine::Routine Constructing(float duration);
    void MoveToNextPoint();
    void EndConstruction();
    engine::SceneObject* Builder() const;

    int isBuildingHash = 0;
    engine::vec3 initialPosition{0.0f};
    engine::quat initialRotation{1, 0, 0, 0};
    bool poseTaken = false;
    int currentBuildPointIndex = -1;
    bool isConstructing = false;
    engine::RoutineHandle constructing;
};

}  // namespace game
