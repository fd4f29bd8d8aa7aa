#pragma once
#include <cstdint>

namespace engine {

// The game clock: scaled seconds driven by the frame loop. Nothing in game code reads the wall
// clock. Inside physics steps, DeltaTime() is the step time.
class Time {
public:
    static double Now() { return time; }                 // scaled seconds since start
    static float TimeF() { return static_cast<float>(time); }
    static float DeltaTime() { return inPhysicsStep ? fixedDeltaTime : deltaTime; }
    static float FrameDeltaTime() { return deltaTime; }
    static float UnscaledDeltaTime() { return unscaledDeltaTime; }
    static double UnscaledTime() { return unscaledTime; }
    static float FixedDeltaTime() { return fixedDeltaTime; }
    static double FixedTime() { return fixedTime; }
    static float TimeScale() { return timeScale; }
    static void SetTimeScale(float scale) { timeScale = scale < 0 ? 0 : scale; }
    static uint64_t FrameCount() { return frameCount; }
    static bool InPhysicsStep() { return inPhysicsStep; }

private:
    friend class World;
    static void Reset(float fixedStep);
    static inline double time = 0;
    static inline double unscaledTime = 0;
    static inline double fixedTime = 0;
    static inline float deltaTime = 0;
    static inline float unscaledDeltaTime = 0;
    static inline float fixedDeltaTime = 0.02f;
    static inline float timeScale = 1;
    static inline uint64_t frameCount = 0;
    static inline bool inPhysicsStep = false;
};

}  // namespace engine
