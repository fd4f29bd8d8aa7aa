/*
 * Fuzz target that hands each input to ReadSound, without extra set-up.
 */
#include "fuzz/support/fuzz_main.h"

VV_FUZZ_TARGET(ReadSound, (void)0)
