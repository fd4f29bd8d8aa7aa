/*
 * Gives the fuzz entries a place on disk and a way to stop on a broken promise. The two folders
 * are built on first use and kept in function statics, with the assets overlay inside the scratch
 * folder.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/entries/fuzz_entries.h"

namespace fuzzing {

namespace fs = std::filesystem;

namespace {
// Removes the scratch folder when the process ends normally.
struct ScratchOwner {
    fs::path folder;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    ~ScratchOwner() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};
}  // namespace

const fs::path& ScratchFolder() {
    static ScratchOwner owner;
    static const fs::path folder = [] {
        // Memory-backed when the machine has it: the store and loaders write on every input.
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path f = base / ("vv-fuzz-" + std::to_string(::getpid()));
        // An earlier process with the same id may have left its folder behind, and create_symlink
        // in AssetsOverlay fails on a link that already exists.
        fs::remove_all(f, ec);
        fs::create_directories(f);
        owner.folder = f;
        return f;
    }();
    return folder;
}

void WriteFile(const fs::path& path, Bytes bytes) {
    // Callers may name a folder that does not exist yet, as OpenStore does after removing its own.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) Violated("the scratch folder takes the input file");
}

const fs::path& AssetsOverlay() {
    static const fs::path folder = [] {
        const fs::path shipped = fs::path(VV_SOURCE_DIR) / "assets";
        const fs::path overlay = ScratchFolder() / "assets";
        fs::create_directories(overlay / "fuzz");
        for (const auto& entry : fs::directory_iterator(shipped))
            fs::create_symlink(entry.path(), overlay / entry.path().filename());
        return overlay;
    }();
    return folder;
}

void Violated(std::string_view promise) {
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::fprintf(stderr, "fuzz: broken promise: %.*s\n", static_cast<int>(promise.size()), promise.data());
    // abort runs no static destructors, so the scratch folder stays on disk after a broken
    // promise.
    std::abort();
}

}  // namespace fuzzing
