#include <gtest/gtest.h>

#include "engine/app/engine_registration.h"
#include "engine/reflect/type_registry.h"
#include "game/game_registration.h"
#include "tests/support/probe.h"

// Read by the leak checker of sanitizer builds: the session bus client that the window opens
// keeps its buffers for the life of the process; nothing of ours.
extern "C" [[gnu::used]] const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    engine::TypeRegistry& types = engine::TypeRegistry::Instance();
    engine::RegisterEngineTypes(types);
    game::RegisterGameTypes(types);
    game::RegisterGameStartup();
    testsupport::RegisterSupportTypes(types);
    return RUN_ALL_TESTS();
}
