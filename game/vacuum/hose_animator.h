#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/deformers.h"

namespace game {

// Runs the bulge along the vacuum's hose: toward the tank while sucking, toward the nozzle while
// spitting. Needs a hose deformer on the same object.
class HoseAnimator : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HoseAnimator>& type);

    float animationDuration = 0.5f;  // designer-set, seconds for the bulge to run the whole hose

    void PlaySuckingAnimation(bool loop);
    void PlaySpittingAnimation(bool loop);
    void StopAnimation();

    bool IsAnimating() const { return animating; }
    bool IsSucking() const { return isSucking; }
    bool IsSettling() const { return IsRunning(settling); }
    engine::HoseDeformer* Hose() const { return hose.Get(); }

protected:
    void OnStart() override;
    void OnDisable() override;

private:
    void Play(bool sucking, bool loop);
    void SetBulge(float position);
    engine::Routine RunningBulge(bool sucking, bool loop);
    engine::Routine SettlingBulge(float from, float to);

    engine::Ref<engine::HoseDeformer> hose;
    bool animating = false;
    bool isSucking = false;
    float bulge = -1;  // last position set, also without a deformer
    engine::RoutineHandle running;
    engine::RoutineHandle settling;
};

}  // namespace game
