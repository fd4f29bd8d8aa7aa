/*
 * Writes the result of the level checks as text and reduces it to 0 or 1. CheckLevels runs the
 * checks, hands their result to WriteLevelReport and returns 1 when the result did not pass. The
 * report goes scene by scene in the order of the checked list, then shows issues tied to another
 * name, and ends with the total.
 */
#include "app/level_checker.h"

#include <algorithm>
#include <ostream>

#include "engine/assets/asset_database.h"

namespace app {

using Kind = LevelIssue::Kind;

const char* LevelIssueKindName(LevelIssue::Kind kind) {
    switch (kind) {
        case Kind::Log: return "log";
        case Kind::Reference: return "reference";
        case Kind::Requirement: return "requirement";
        case Kind::Travel: return "travel";
        case Kind::Floor: return "floor";
        case Kind::LevelEnd: return "level end";
        case Kind::Placement: return "placement";
        case Kind::Device: return "device";
        case Kind::Guidance: return "guidance";
        case Kind::Scenery: return "scenery";
    }
    // A value that matches no case still gives printable text rather than a null pointer.
    return "?";
}

void WriteLevelReport(const LevelCheckResult& result, std::ostream& out) {
    out << "Level check of " << engine::AssetDatabase::Instance().Root().string() << "\n";
    for (const std::string& scene : result.checked) {
        // Counted ahead of printing because the scene's headline comes before its issues and
        // already says FAIL or ok.
        int count = 0;
        for (const LevelIssue& issue : result.issues)
            if (issue.scene == scene) ++count;
        out << (count ? "FAIL " : "ok   ") << scene;
        if (auto it = result.summaries.find(scene); it != result.summaries.end())
            out << " [" << it->second << "]";
        if (count) out << " (" << count << (count == 1 ? " problem)" : " problems)");
        out << "\n";
        for (const LevelIssue& issue : result.issues) {
            if (issue.scene != scene) continue;
            out << "  [" << LevelIssueKindName(issue.kind) << "] ";
            if (!issue.object.empty()) out << issue.object << ": ";
            out << issue.detail << "\n";
        }
    }
    // Problems outside the scenes (the project file itself).
    for (const LevelIssue& issue : result.issues) {
        // The loop above shows issues only under a checked scene; without this pass the others
        // would be in the total but appear nowhere.
        if (std::find(result.checked.begin(), result.checked.end(), issue.scene) != result.checked.end())
            continue;
        out << "FAIL " << issue.scene << "\n  [" << LevelIssueKindName(issue.kind) << "] "
            << (issue.object.empty() ? "" : issue.object + ": ") << issue.detail << "\n";
    }
    const size_t n = result.issues.size();
    if (n == 0) out << "All levels pass.\n";
    else out << n << (n == 1 ? " problem" : " problems") << " found.\n";
}

int CheckLevels(std::ostream& report) {
    const LevelCheckResult result = RunLevelChecks();
    WriteLevelReport(result, report);
    return result.Passed() ? 0 : 1;
}

}  // namespace app
