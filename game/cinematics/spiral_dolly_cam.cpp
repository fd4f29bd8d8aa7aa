/*
 * Turns the height of the camera's follow target into a place on a dolly track. OnCreate measures
 * the track's top once; OnUpdate divides the target's height by it, and does nothing while that
 * top is not above zero, as after a failed setup.
 */
#include "game/cinematics/spiral_dolly_cam.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/vcam/dolly_track.h"
#include "engine/vcam/virtual_camera.h"

namespace game {

void SpiralDollyCam::Describe(engine::TypeBuilder<SpiralDollyCam>& type) {
    type.Field("vCam", &SpiralDollyCam::vCam).Field("dollyPath", &SpiralDollyCam::dollyPath);
}

void SpiralDollyCam::OnCreate() {
    engine::VirtualCamera* cam = vCam.Get();
    engine::DollyTrack* track = dollyPath.Get();
    if (!cam || !track || track->waypoints.empty()) {
        engine::Log::Warning("Spiral dolly camera '" + sceneObject.Path() + "' needs a camera and a track with waypoints.");
        return;
    }
    // OnUpdate writes a fraction from 0 to 1, which needs normalised units.
    cam->trackedDolly.units = engine::DollyUnits::Normalised;
    if (!cam->trackedDolly.track) cam->trackedDolly.track = track;
    maxPathHeight = track->transform.TransformPoint(track->waypoints.back()).y;
    if (!(maxPathHeight > 0))
        engine::Log::Warning("Spiral dolly camera '" + sceneObject.Path() +
                             "': its track's last waypoint is not above the ground; the camera stays at the start.");
}

void SpiralDollyCam::OnUpdate() {
    engine::VirtualCamera* cam = vCam.Get();
    if (!cam || !(maxPathHeight > 0)) return;
    engine::SceneObject* target = cam->follow.Get();
    if (!target) return;
    // Heights count from world y 0: with a top at 20, a target at 5 gives 0.25, and one below 0
    // stays at 0.
    const float position = std::clamp(target->transform.Position().y / maxPathHeight, 0.0f, 1.0f);
    // std::clamp lets NaN through, so it is caught here.
    cam->trackedDolly.pathPosition = std::isfinite(position) ? position : 0.0f;
}

}  // namespace game
