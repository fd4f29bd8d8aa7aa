/*
 * Fuzz target that hands each input to OpenStore, without extra set-up.
 */
#include "fuzz/support/fuzz_main.h"

VV_FUZZ_TARGET(OpenStore, (void)0)
