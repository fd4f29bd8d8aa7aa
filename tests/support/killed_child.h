#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// Runs `work` in a forked child on a real store file at `storePath` (installed as the child's
// store) and kills the child with SIGKILL the moment `work` reports success, as a phone would
// when the game is swiped away. Returns an empty string when the child got there, else what
// went wrong. The parent's own store is untouched.
std::string RunThenKill(const std::filesystem::path& storePath, const std::function<bool()>& work);

}  // namespace testsupport
