#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct RunOptions {
    bool headless = false;
    std::optional<double> seconds;   // game seconds to run, then quit
    std::optional<long> frames;      // frames to run, then quit
    std::string storePath;           // empty: the user's data folder
    std::string assetsPath;          // empty: the built-in assets folder
    std::string screenshotPath;      // write a PNG of frame `screenshotFrame`
    long screenshotFrame = 60;
    bool autoplayWalk = false;       // walk the level cycle by itself and exit
    bool autoplay = false;           // play by itself until a themed level is complete
    bool autoplayCycle = false;      // play by itself round the whole level cycle and exit
    bool skipIntro = false;          // the bot skips the cinematic intro with a key
    bool checkLevels = false;        // check every scene and exit with the result
    bool stats = false;              // log the frame statistics every few seconds
    std::string quality;             // "low", "medium" or "high": picked and stored; empty keeps the stored one
    std::optional<uint32_t> monkey;  // play by itself at random with this seed, checking the rules
    int monkeyStart = 0;             // build index the monkey's store leads to; 0: where it leads
    long monkeyLevelFrames = 18000;  // frames in each level before the monkey takes its end
    float headlessFrameTime = 1.0f / 60.0f;
};

// Parses the command line; prints the problem and returns nullopt on a bad option.
std::optional<RunOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string Usage();

// Runs the game until it quits or the run limit is reached. Returns the process exit status.
int Run(const RunOptions& options);

}  // namespace app
