#pragma once
// The libFuzzer side of a target: quiet logs (VV_FUZZ_LOG=1 shows them, to see why an input
// failed) and one entry per input.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "fuzz/entries/fuzz_entries.h"

namespace fuzzing {

inline void QuietLog() {
    const char* show = std::getenv("VV_FUZZ_LOG");
    if (!show || std::string_view(show) != "1") engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
}

}  // namespace fuzzing

#define VV_FUZZ_TARGET(entry, ...)                                                    \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                              \
        fuzzing::QuietLog();                                                          \
        __VA_ARGS__;                                                                  \
        return 0;                                                                     \
    }                                                                                 \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        fuzzing::entry(fuzzing::Bytes(data, size));                                   \
        return 0;                                                                     \
    }
