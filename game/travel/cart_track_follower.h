#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

// Drives a cart round a loop of track points at a steady speed when the level asks (MovePath):
// from the point nearest to where the cart stands, round the loop and back to that point.
class CartTrackFollower : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CartTrackFollower>& type);

    engine::Ref<engine::SceneObject> cart;                      // designer-set
    std::vector<engine::Ref<engine::SceneObject>> trackPoints;  // designer-set, in driving order
    float speed = 3;                                            // designer-set, m/s
    bool lookForward = false;  // designer-set: turn the cart along the track (each point's right axis)
    engine::Event<> OnDepart;
    engine::Event<> OnArrive;

    void MovePath();
    bool IsRiding() const { return IsRunning(riding); }
    int StartIndex() const { return startIndex; }
    // The ride: the loop from the start point, back to it.
    const std::vector<engine::Ref<engine::SceneObject>>& ActualTrack() const { return actualTrack; }

protected:
    void OnStart() override;

private:
    void BuildTrack();
    engine::Routine RidingTrack();

    engine::RoutineHandle riding;
    int startIndex = -1;
    std::vector<engine::Ref<engine::SceneObject>> actualTrack;
    bool warnedSpeed = false;
};

}  // namespace game
