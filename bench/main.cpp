/*
 * Registers the engine's and the game's types and startup, then runs the benchmarks the command
 * line selects. Registration comes first because scenes name their components by type.
 */
#include <benchmark/benchmark.h>

#include "engine/app/engine_registration.h"
#include "engine/reflect/type_registry.h"
#include "game/game_registration.h"

int main(int argc, char** argv) {
    engine::TypeRegistry& types = engine::TypeRegistry::Instance();
    engine::RegisterEngineTypes(types);
    game::RegisterGameTypes(types);
    game::RegisterGameStartup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
