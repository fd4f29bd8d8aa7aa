/*
 * Passes one type registry through the registration function of each engine module in turn. A new
 * module needs its call added here, or hosts that register through this function leave its types
 * unknown to data files.
 */
#include "engine/app/engine_registration.h"

#include "engine/anim/anim_registration.h"
#include "engine/audio/audio_registration.h"
#include "engine/nav/nav_registration.h"
#include "engine/physics/physics_registration.h"
#include "engine/render/render_registration.h"
#include "engine/ui/ui_registration.h"
#include "engine/vcam/vcam_registration.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    RegisterPhysicsTypes(registry);
    RegisterNavTypes(registry);
    RegisterAnimTypes(registry);
    RegisterAudioTypes(registry);
    RegisterRenderTypes(registry);
    RegisterUITypes(registry);
    RegisterVcamTypes(registry);
}

}  // namespace engine
