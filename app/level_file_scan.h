#pragma once
#include <string>
#include <vector>

#include "app/level_checker.h"

namespace app {

// File references the loader cannot see: sprites, fonts, sounds and models are named by plain
// paths and only opened when drawn or played, so one on a hidden panel would fail in silence.
// Scans `file` and every template and data file it names, each once, and adds a Reference issue
// of `scene` for every such path that is not in the assets folder.
void ScanFileReferences(const std::string& scene, const std::string& file, std::vector<LevelIssue>& issues);

}  // namespace app
