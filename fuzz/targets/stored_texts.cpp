/*
 * Fuzz target for ReadStoredTexts, with engine and game types registered first.
 */
#include "fuzz/support/fuzz_main.h"
#include "fuzz/support/game_types.h"

VV_FUZZ_TARGET(ReadStoredTexts, fuzzing::RegisterAllTypes())
