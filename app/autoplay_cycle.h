#pragma once
#include <string>
#include <vector>

namespace app {

// Watches the bot play the whole level cycle from a fresh store: start-up, intro, tutorial, every
// themed level, and the first themed level again. Prints one line per scene with the stored level
// keys and the vacuum level it starts with; done once the cycle is back at the first themed level
// with the vacuum reset to its first upgrade, failed when it comes back with another.
class AutoplayCycle {
public:
    AutoplayCycle(int firstThemedLevel, int lastLevel);

    // Called once per frame.
    void Update();
    bool Done() const { return done; }
    bool Failed() const { return !failure.empty(); }
    const std::string& Failure() const { return failure; }
    // Game seconds spent in each scene, in the order played: "Grass 97.2 s, Snow 412.0 s, ...".
    std::string Summary() const;

private:
    struct Visit {
        int scene = -1;
        std::string name;
        double start = 0;
        double end = -1;
    };
    void OnSceneChanged(int index);

    int firstThemed;
    int last;
    int scene = -1;
    int themedSeen = 0;
    bool done = false;
    std::string failure;
    std::vector<Visit> visits;
};

}  // namespace app
