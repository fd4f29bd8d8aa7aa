/*
 * Fuzz target that hands each input to ReadFont, without extra set-up.
 */
#include "fuzz/support/fuzz_main.h"

VV_FUZZ_TARGET(ReadFont, (void)0)
