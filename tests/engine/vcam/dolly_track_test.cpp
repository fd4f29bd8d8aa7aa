/*
 * Checks DollyTrack, a path through waypoints that is addressed by a normalised position from 0 to
 * 1. Each test builds its tracks through the fixture's helper and then queries them in world
 * space. A straight track gives answers that can be worked out by hand, uneven curves test
 * smoothness and even pacing, and tiny or odd inputs test the fallbacks. Warnings are counted
 * through the log that the world fixture supplies.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/vcam/dolly_track.h"
#include "tests/support/world_fixture.h"

using engine::DollyTrack;
using engine::vec3;

namespace {

class DollyTrackTest : public testsupport::WorldTest {
protected:
    // The component belongs to the world, so the reference lasts only until the track's object is
    // destroyed. The waypoints arrive after AddComponent, so the track has to take its path from
    // fields set later.
    DollyTrack& Track(std::vector<vec3> waypoints, bool looped = false) {
        auto* t = World().CreateObject("Track").AddComponent<DollyTrack>();
        t->waypoints = std::move(waypoints);
        t->looped = looped;
        return *t;
    }
    static float Gap(vec3 a, vec3 b) { return glm::length(a - b); }
};

TEST_F(DollyTrackTest, EndsPositionsAndNearestPointFollowTheTrackInTheWorld) {
    // A straight, evenly spaced track is its own straight line, evenly paced.
    DollyTrack& track = Track({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    track.transform.SetPosition({0, 2, 0});
    track.transform.SetEulerAngles({0, -90, 0});  // local +x runs along world +z
    EXPECT_NEAR(track.PathLength(), 10.0f, 1e-3f);
    struct Case {
        float normalised;
        vec3 position;
    };
    // On an open track, values outside 0 to 1 stop at the ends: -1 gives the start and 7 gives the
    // end. Inside the range the value scales the 10 unit length, so 0.25 lies 2.5 along z.
    const Case cases[] = {{0, {0, 2, 0}},      {1, {0, 2, 10}},  {0.25f, {0, 2, 2.5f}},
                          {0.5f, {0, 2, 5}},   {0.9f, {0, 2, 9}}, {-1, {0, 2, 0}},
                          {7, {0, 2, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normalised);
        EXPECT_NEAR(Gap(track.EvaluatePosition(c.normalised), c.position), 0.0f, 1e-3f);
        EXPECT_NEAR(Gap(track.EvaluateTangent(c.normalised), {0, 0, 1}), 0.0f, 1e-3f);
    }
    // The closest path point to (3, 7, 3) is (0, 2, 3), which is 3 units along a path of 10, hence
    // 0.3. The sideways and vertical distances do not count.
    EXPECT_NEAR(track.FindNearestNormalised({3, 7, 3}), 0.3f, 1e-3f);
    EXPECT_NEAR(track.FindNearestNormalised({0, 0, -4}), 0.0f, 1e-6f);
    EXPECT_NEAR(track.FindNearestNormalised({0, 0, 40}), 1.0f, 1e-6f);
    EXPECT_NEAR(track.DistanceToNormalised(2.5f), 0.25f, 1e-4f);
    EXPECT_NEAR(track.NormalisedToDistance(0.6f), 6.0f, 1e-4f);
    // Moving the track object moves the path.
    track.transform.SetPosition({0, 0, 0});
    // Only the position was reset, so the rotation still sends the far end along +z.
    EXPECT_NEAR(Gap(track.EvaluatePosition(1), {0, 0, 10}), 0.0f, 1e-3f);
}

TEST_F(DollyTrackTest, PathIsSmoothThroughEveryWaypoint) {
    struct Case {
        bool looped;
        std::vector<vec3> waypoints;
    };
    // Legs of uneven length, which is where a naive curve kinks.
    const Case cases[] = {{false, {{0, 0, 0}, {4, 0, 3}, {5, 1, 0}, {12, 0, 5}}},
                          {true, {{0, 0, 0}, {6, 0, -2}, {7, 1, 3}, {6, 0, 9}, {0, 0, 7}}}};
    for (const Case& c : cases) {
        const bool looped = c.looped;
        const std::vector<vec3>& zigzag = c.waypoints;
        SCOPED_TRACE(looped ? "looped" : "open");
        DollyTrack& track = Track(zigzag, looped);
        const float length = track.PathLength();
        // Longer than the straight legs, as a curve through the same points must be.
        float legs = 0;
        for (size_t i = 1; i < zigzag.size(); ++i) legs += glm::length(zigzag[i] - zigzag[i - 1]);
        if (looped) legs += glm::length(zigzag.front() - zigzag.back());
        EXPECT_GT(length, legs);
        // The upper bound catches a curve that overshoots or loops between waypoints.
        EXPECT_LT(length, legs * 1.2f);
        // Every waypoint lies on the path, the first at 0.
        for (vec3 w : zigzag) {
            const float n = track.FindNearestNormalised(w);
            EXPECT_NEAR(Gap(track.EvaluatePosition(n), w), 0.0f, 0.02f);
        }
        EXPECT_NEAR(Gap(track.EvaluatePosition(0), zigzag.front()), 0.0f, 1e-4f);
        // On a looped track, 1 is the first waypoint again, because the closing leg is part of the
        // path.
        EXPECT_NEAR(Gap(track.EvaluatePosition(1), looped ? zigzag.front() : zigzag.back()), 0.0f, 1e-4f);
        // Equal steps along the path are equal distances, and the direction never jumps.
        const int steps = 400;
        const float step = length / steps;
        vec3 last = track.EvaluatePosition(0), lastTangent = track.EvaluateTangent(0);
        for (int i = 1; i <= steps; ++i) {
            const float n = static_cast<float>(i) / steps;
            const vec3 p = track.EvaluatePosition(n), tangent = track.EvaluateTangent(n);
            // The chord between neighbouring samples stands in for the arc. With 400 steps the two
            // are nearly equal, so 1% leaves room for bends but not for uneven pacing.
            EXPECT_NEAR(glm::length(p - last), step, step * 0.01f) << "at " << n;
            EXPECT_LT(engine::Angle(tangent, lastTangent), 10.0f) << "at " << n;
            // The tangent must also agree with the way the position really moves, not just change
            // smoothly.
            EXPECT_GT(glm::dot(glm::normalize(p - last), tangent), 0.99f) << "at " << n;
            last = p;
            lastTangent = tangent;
        }
        // Each case removes its own track object, after which the reference must not be used.
        World().DestroyImmediate(&track.sceneObject);
    }
}

TEST_F(DollyTrackTest, LoopedTrackWrapsAndShortTracksAreSafe) {
    DollyTrack& loop = Track({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    // A loop wraps instead of stopping at an end: 1.25 is the same place as 0.25, and -0.25 the
    // same as 0.75.
    EXPECT_NEAR(Gap(loop.EvaluatePosition(1.25f), loop.EvaluatePosition(0.25f)), 0.0f, 1e-4f);
    EXPECT_NEAR(Gap(loop.EvaluatePosition(-0.25f), loop.EvaluatePosition(0.75f)), 0.0f, 1e-4f);
    // The four corners of the square sit at quarters of the loop. The point lies just outside the
    // fourth corner, (0, 0, 10), so the answer is 0.75.
    EXPECT_NEAR(loop.FindNearestNormalised({-1, 0, 11}), 0.75f, 0.01f);

    DollyTrack& single = Track({{1, 2, 3}});
    EXPECT_EQ(single.EvaluatePosition(0.7f), vec3(1, 2, 3));
    EXPECT_EQ(single.PathLength(), 0.0f);
    DollyTrack& empty = Track({});
    empty.transform.SetPosition({4, 0, 0});
    // Without waypoints the track falls back to its object's own position.
    EXPECT_EQ(empty.EvaluatePosition(0.5f), vec3(4, 0, 0));
    EXPECT_EQ(empty.FindNearestNormalised({9, 9, 9}), 0.0f);
    EXPECT_EQ(empty.EvaluatePosition(0.2f), vec3(4, 0, 0));
    // Three queries were made on the empty track, yet the warning may appear only once.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "has no waypoints"), 1);
    // NaN is treated as 0, so the result is the start of the loop.
    EXPECT_EQ(loop.EvaluatePosition(std::numeric_limits<float>::quiet_NaN()), loop.EvaluatePosition(0));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "not a number"), 1);
}

}  // namespace
