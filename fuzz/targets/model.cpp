/*
 * Fuzz target that hands each input to ReadModel, without extra set-up.
 */
#include "fuzz/support/fuzz_main.h"

VV_FUZZ_TARGET(ReadModel, (void)0)
