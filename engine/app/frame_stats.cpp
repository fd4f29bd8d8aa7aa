/*
 * Sums the cost of frames and turns the sums into averages and a line of text, in which seconds
 * become milliseconds and triangles thousands.
 */
#include "engine/app/frame_stats.h"

#include <cstdio>

namespace engine {

void FrameStatistics::Add(const FrameSample& s, double wallSeconds) {
    sum.frame += s.frame;
    sum.logic += s.logic;
    sum.physics += s.physics;
    sum.render += s.render;
    sum.present += s.present;
    sum.drawCalls += s.drawCalls;
    sum.triangles += s.triangles;
    ++frames;
    // Zero or negative time adds nothing, so a first frame without a predecessor counts as a frame
    // but not as time.
    wall += wallSeconds > 0 ? wallSeconds : 0;
}

FrameSample FrameStatistics::Mean() const {
    // Avoids dividing by zero before the first Add.
    if (frames == 0) return {};
    const double n = static_cast<double>(frames);
    FrameSample m;
    m.frame = sum.frame / n;
    m.logic = sum.logic / n;
    m.physics = sum.physics / n;
    m.render = sum.render / n;
    m.present = sum.present / n;
    // Adding half the count rounds to the nearest whole number: 11 calls over 3 frames give (11 +
    // 1) / 3 = 4, where plain division gives 3.
    m.drawCalls = static_cast<int>((sum.drawCalls + frames / 2) / frames);
    m.triangles = (sum.triangles + frames / 2) / frames;
    return m;
}

std::string FrameStatistics::Describe() const {
    const FrameSample m = Mean();
    char text[256];
    std::snprintf(text, sizeof text,
                  "%.1f fps, %.1f ms a frame (logic %.1f, physics %.1f, render %.1f, present %.1f ms), "
                  "%d draw calls, %.1fk triangles",
                  FramesPerSecond(), m.frame * 1e3, m.logic * 1e3, m.physics * 1e3, m.render * 1e3,
                  m.present * 1e3, m.drawCalls, static_cast<double>(m.triangles) / 1e3);
    return text;
}

}  // namespace engine
