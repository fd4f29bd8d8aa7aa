/*
 * Fuzz target for ReadAnimation, with the animation types registered at start-up.
 */
#include "fuzz/support/fuzz_main.h"
#include "engine/anim/anim_registration.h"
#include "engine/reflect/type_registry.h"

VV_FUZZ_TARGET(ReadAnimation, engine::RegisterAnimTypes(engine::TypeRegistry::Instance()))
