/*
 * Plays the look of a construction and puts everything back afterwards. StartConstruction switches
 * on the animation, particles and sound, then starts a routine that places the builder at one
 * build point after another. A run that reaches its duration, finds no build points or is stopped
 * by ForceStopConstruction goes through EndConstruction, which restores the pose taken in
 * OnCreate. isConstructing ties these together: a start is ignored while it is set, a stop while
 * it is clear.
 */
#include "game/construction/constructable_building.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "game/common/ostrig_utilities.h"

namespace game {

void ConstructableBuilding::Describe(engine::TypeBuilder<ConstructableBuilding>& type) {
    type.Field("builderAnimator", &ConstructableBuilding::builderAnimator)
        .Field("cloud_VFX", &ConstructableBuilding::cloud_VFX)
        .Field("sfxSource", &ConstructableBuilding::sfxSource)
        .Field("buildPoints", &ConstructableBuilding::buildPoints)
        .Field("builderTransitionTime", &ConstructableBuilding::builderTransitionTime)
        .Method("StartConstruction", &ConstructableBuilding::StartConstruction)
        .Method("ForceStopConstruction", &ConstructableBuilding::ForceStopConstruction);
}

void ConstructableBuilding::OnCreate() {
    isBuildingHash = engine::Animator::StringToHash("Is Building");
    if (engine::SceneObject* builder = Builder()) {
        initialPosition = builder->transform.Position();
        initialRotation = builder->transform.Rotation();
        // Without a builder at creation the stored pose is just the default one, and
        // EndConstruction must not move a builder there.
        poseTaken = true;
    }
}

engine::SceneObject* ConstructableBuilding::Builder() const {
    engine::Animator* animator = builderAnimator.Get();
    return animator ? &animator->sceneObject : nullptr;
}

void ConstructableBuilding::StartConstruction(float seconds) {
    // A second start during a run is dropped along with its duration; the first run keeps its own.
    if (isConstructing) return;
    // Checked before isConstructing is set, so a refused start does not block later ones.
    if (!sceneObject.ActiveInHierarchy()) {
        engine::Log::Warning("ConstructableBuilding on " + sceneObject.Path() +
                             " cannot build while its object is inactive.");
        return;
    }
    // Set before the routine starts, because the routine may call EndConstruction, which clears
    // it.
    isConstructing = true;
    if (engine::Animator* animator = builderAnimator.Get()) animator->SetBool(isBuildingHash, true);
    if (engine::ParticleSystem* vfx = cloud_VFX.Get()) vfx->Play();
    if (engine::AudioSource* source = sfxSource.Get()) source->Play();
    StopRoutine(constructing);
    constructing = StartRoutine(Constructing(seconds));
}

void ConstructableBuilding::ForceStopConstruction() {
    if (!isConstructing) return;
    // The routine is stopped first, so it cannot move the builder again after the pose is
    // restored.
    StopRoutine(constructing);
    EndConstruction();
}

engine::Routine ConstructableBuilding::Constructing(float duration) {
    if (buildPoints.empty()) {
        engine::Log::Error(
            "No transforms were assigned to the build points array! The build animation cannot "
            "play properly without assigning at least one transform and will be terminated "
            "immediately");
        EndConstruction();
        co_return;
    }
    MoveToNextPoint();
    // This loop has no exit of its own; ForceStopConstruction ends it by stopping the routine.
    if (duration <= 0.0f) {
        for (;;) {
            co_await OstrigUtilities::GetWaitForSeconds(builderTransitionTime);
            MoveToNextPoint();
        }
    }
    float timer = 0.0f;
    float remainder = 0.0f;
    for (;;) {
        if (timer >= duration) {
            EndConstruction();
            co_return;
        }
        // A wrap of the time spent at the current point means the next point is due.
        if (builderTransitionTime > 0.0f) {
            // With 1 second per point, a timer going from 0.9 to 1.1 drops the remainder from 0.9
            // to 0.1, which triggers a move. A frame makes one move at most, however long it
            // lasts.
            const float r = std::fmod(timer, builderTransitionTime);
            if (r < remainder) MoveToNextPoint();
            remainder = r;
        }
        timer += engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
}

void ConstructableBuilding::MoveToNextPoint() {
    const int count = static_cast<int>(buildPoints.size());
    if (count == 0) return;
    // From -1 the first move goes to point 0; with three points the order is 0, 1, 2, 0. A point
    // whose Ref is empty still takes its turn, and the builder stays where it was.
    currentBuildPointIndex = (currentBuildPointIndex + 1) % count;
    engine::SceneObject* point = buildPoints[static_cast<size_t>(currentBuildPointIndex)].Get();
    engine::SceneObject* builder = Builder();
    if (point && builder)
        builder->transform.SetPositionAndRotation(point->transform.Position(), point->transform.Rotation());
}

void ConstructableBuilding::EndConstruction() {
    isConstructing = false;
    if (engine::ParticleSystem* vfx = cloud_VFX.Get(); vfx && vfx->IsPlaying()) vfx->Stop();
    if (engine::AudioSource* source = sfxSource.Get(); source && source->IsPlaying()) source->Stop();
    // Back to -1, so that the next run begins at point 0 again.
    currentBuildPointIndex = -1;
    if (engine::Animator* animator = builderAnimator.Get()) animator->SetBool(isBuildingHash, false);
    if (engine::SceneObject* builder = Builder(); builder && poseTaken)
        builder->transform.SetPositionAndRotation(initialPosition, initialRotation);
}

}  // namespace game
