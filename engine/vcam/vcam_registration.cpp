/*
 * Hands the registry four component classes, each with its name as text; the enums that
 * VirtualCamera's fields use are registered in its own Describe instead.
 */
#include "engine/vcam/vcam_registration.h"

#include "engine/reflect/type_registry.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/dolly_track.h"
#include "engine/vcam/impulse_source.h"
#include "engine/vcam/virtual_camera.h"

namespace engine {

void RegisterVcamTypes(TypeRegistry& registry) {
    registry.Register<DollyTrack>("DollyTrack");
    registry.Register<ImpulseSource>("ImpulseSource");
    registry.Register<CameraBrain>("CameraBrain");
    registry.Register<VirtualCamera>("VirtualCamera");
}

}  // namespace engine
