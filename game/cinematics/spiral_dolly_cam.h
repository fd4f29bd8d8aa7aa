#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class DollyTrack;
class VirtualCamera;
}  // namespace engine

namespace game {

// A camera riding a spiral track round a climb: the higher its follow target, the further along
// the track it sits, from the track's start at the foot to its end at the top.
class SpiralDollyCam : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SpiralDollyCam>& type);

    engine::Ref<engine::VirtualCamera> vCam;      // designer-set
    engine::Ref<engine::DollyTrack> dollyPath;    // designer-set; its waypoints rise with their index

    float MaxPathHeight() const { return maxPathHeight; }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    float maxPathHeight = 0;
};

}  // namespace game
