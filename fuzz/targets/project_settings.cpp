/*
 * Fuzz target that hands each input to ReadProjectSettings, without extra set-up.
 */
#include "fuzz/support/fuzz_main.h"

VV_FUZZ_TARGET(ReadProjectSettings, (void)0)
