#pragma once
#include <cstdint>
#include <string>

namespace engine {

// What one frame cost in wall-clock seconds, and what it drew.
struct FrameSample {
    double frame = 0;    // input, world and presenting together
    double logic = 0;    // components, routines, camera and UI layout
    double physics = 0;  // simulation and navigation steps
    double render = 0;   // gathering the picture and submitting it
    double present = 0;  // handing the picture to the window, which waits for the drawing
    int drawCalls = 0;   // every pass, the shadow map's included
    int64_t triangles = 0;
};

// Averages over the frames added since the last Reset.
class FrameStatistics {
public:
    // `wallSeconds`: time since the previous frame began, pacing sleeps included.
    void Add(const FrameSample& sample, double wallSeconds);
    void Reset() { *this = FrameStatistics(); }

    long Frames() const { return frames; }
    double WallSeconds() const { return wall; }
    double FramesPerSecond() const { return wall > 0 ? static_cast<double>(frames) / wall : 0.0; }
    FrameSample Mean() const;
    // "60.0 fps, 16.4 ms a frame (logic 0.4, physics 0.3, render 3.1, present 12.3 ms), 231 draw
    // calls, 60.2k triangles"
    std::string Describe() const;

private:
    FrameSample sum;
    long frames = 0;
    double wall = 0;
};

}  // namespace engine
