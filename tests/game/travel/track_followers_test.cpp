/*
 * Checks two ways of moving an object along a path: a cart that rides a closed loop of scene
 * points at a set speed, and a follower that crosses a Bezier spline in a set time. Both fixtures
 * assemble scene text, start the ride with MovePath and step frames while they compare world
 * positions. The cart tests also count depart and arrive events, which shows whether a ride began,
 * was restarted or was finished. The spline tests query the curve directly as well, so the
 * follower can be measured against it.
 */
#include "game/travel/cart_track_follower.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "game/travel/bezier_spline.h"
#include "game/travel/spline_follower.h"
#include "tests/support/world_fixture.h"

using engine::vec3;

namespace {

std::string At(vec3 p) {
    return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "]";
}

class TrackFollowersTest : public testsupport::WorldTest {
protected:
    // A cart at `cart` and a track of `points` named "1", "2", ..., each turned to face along +X
    // (so its right axis is -Z) unless `yaw` says otherwise.
    game::CartTrackFollower* LoadTrack(const std::vector<vec3>& points, vec3 cart, float speed = 4,
                                       const std::string& more = "") {
        std::string objects = R"({ "id": "cart", "name": "Cart", "position": )" + At(cart) + " }";
        std::string refs;
        // Point i gets the id "p" plus i + 1 for references and the bare number as its name, so
        // index 2 is the point named "3".
        for (size_t i = 0; i < points.size(); ++i) {
            const std::string id = "p" + std::to_string(i + 1);
            objects += R"(, { "id": ")" + id + R"(", "name": ")" + std::to_string(i + 1) + R"(", "position": )" +
                       At(points[i]) + R"(, "rotation": [0, 90, 0] })";
            refs += (i ? ", " : "") + std::string("\"#") + id + "\"";
        }
        // `more` is pasted right after the speed value, so it has to begin with a comma.
        objects += R"(, { "name": "Track", "components": [ { "type": "CartTrackFollower", "cart": "#cart",
                      "trackPoints": [)" + refs + R"(], "speed": )" + std::to_string(speed) + more + " } ] }";
        LoadSceneText(R"({ "objects": [ )" + objects + " ] }");
        auto* f = Find("Track")->GetComponent<game::CartTrackFollower>();
        f->OnDepart.AddListener([this] { ++departs; });
        f->OnArrive.AddListener([this] { ++arrivals; });
        // Lets one frame pass before the tests read the start index and the track or start a ride.
        Frame();
        return f;
    }
    vec3 CartAt() { return Find("Cart")->transform.Position(); }
    // The points the cart stands on, in order, while it rides for up to `seconds`.
    std::vector<std::string> Visits(const std::vector<vec3>& points, float seconds) {
        std::vector<std::string> seen;
        // Positions are sampled once a frame. At 8 m/s the cart covers about 0.13 m in a frame,
        // far more than the 1 mm allowed, so a point is listed only if the cart stops exactly on
        // it. Staying there for several frames adds it once.
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            Frame();
            for (size_t i = 0; i < points.size(); ++i)
                if (glm::distance(CartAt(), points[i]) < 1e-3f && (seen.empty() || seen.back() != std::to_string(i + 1)))
                    seen.push_back(std::to_string(i + 1));
        }
        return seen;
    }
    static std::vector<std::string> Names(const game::CartTrackFollower& f) {
        std::vector<std::string> out;
        for (const auto& p : f.ActualTrack()) out.push_back(p->name);
        return out;
    }
    int departs = 0;
    int arrivals = 0;
};

// A loop whose legs measure 8, 8, about 5.7, about 5.7 and 8 m. The points are indexed from 0 but
// named from 1.
const std::vector<vec3> kFive = {{0, 0, 0}, {8, 0, 0}, {8, 0, 8}, {4, 0, 12}, {0, 0, 8}};

TEST_F(TrackFollowersTest, ACartNearestTheThirdOfFivePointsRidesFromThereRoundAndBack) {
    game::CartTrackFollower* track = LoadTrack(kFive, {7.5f, 0, 7.6f}, 8, R"(, "lookForward": true)");
    // The cart is 0.5 and 0.4 m off (8, 0, 8), about 0.64 m away, and the other points are several
    // metres off.
    EXPECT_EQ(track->StartIndex(), 2);
    // The track is rotated to begin at the nearest point and closed by repeating it, so five
    // points give six entries.
    EXPECT_EQ(Names(*track), (std::vector<std::string>{"3", "4", "5", "1", "2", "3"}));
    track->MovePath();
    EXPECT_EQ(departs, 1);
    // From where it stands (by the third point) on to the fourth, round the loop of about 37 m at
    // 8 m/s, and back to the third.
    EXPECT_EQ(Visits(kFive, 6), (std::vector<std::string>{"4", "5", "1", "2", "3"}));
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(track->IsRiding());
    // Exact equality: the cart has to be set onto the last point, not merely come near it.
    EXPECT_EQ(CartAt(), kFive[2]);
    // It ends facing along the last point's right axis.
    const vec3 right = Find("3")->transform.Right();
    // Both vectors have unit length, so a dot product of 1 means they point the same way.
    EXPECT_NEAR(glm::dot(Find("Cart")->transform.Forward(), right), 1, 1e-3f);
}

TEST_F(TrackFollowersTest, TracksThatCannotCarryTheCartLeaveItWhereItIs) {
    struct Case { const char* name; std::vector<vec3> points; float speed; int warnings; };
    const Case cases[] = {
        {"one point", {{6, 0, 0}}, 4, 0},
        {"no points", {}, 4, 0},
        {"no speed", kFive, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the counters carry over unless they are reset.
        departs = arrivals = 0;
        game::CartTrackFollower* track = LoadTrack(c.points, {1, 0, 1}, c.speed);
        // Cleared after loading so that what is counted comes from the two MovePath calls and the
        // steps after them. The case without speed expects one warning from two calls, so the
        // second must stay silent.
        log.Clear();
        track->MovePath();
        track->MovePath();
        Step(2);
        EXPECT_EQ(CartAt(), vec3(1, 0, 1));
        EXPECT_EQ(departs, 0);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.warnings);
    }
}

TEST_F(TrackFollowersTest, MovePathDuringARideStartsAgainFromWhereTheCartIs) {
    game::CartTrackFollower* track = LoadTrack(kFive, {0, 0, 0}, 4);
    track->MovePath();
    // 1.2 s at 4 m/s is 4.8 m of the 8 m leg, which the bounds 3 and 6 enclose.
    Step(1.2f);  // half-way along the first leg, from point 1 to point 2
    ASSERT_GT(CartAt().x, 3);
    ASSERT_LT(CartAt().x, 6);
    track->MovePath();
    EXPECT_EQ(departs, 2);
    // The list begins with "2", so the restart does not take the cart back to point 1. About 30 m
    // remain, under 8 s at this speed. The abandoned ride adds a departure but no arrival.
    EXPECT_EQ(Visits(kFive, 12), (std::vector<std::string>{"2", "3", "4", "5", "1"}));
    EXPECT_EQ(arrivals, 1);
}

class SplineTest : public testsupport::WorldTest {
protected:
    // Two curves (seven points) on a spline turned a quarter about Y, scaled by 2 and moved.
    void Load(const std::string& followerParent = R"(, "position": [3, 1, -2], "rotation": [0, 45, 0])") {
        // The rider hangs under a holder that is itself moved and turned, so a follower that wrote
        // world points as local ones would end up elsewhere.
        LoadSceneText(R"({ "objects": [
          { "id": "spline", "name": "Spline", "position": [10, 0, 5], "rotation": [0, 90, 0], "scale": 2,
            "components": [ { "type": "BezierSpline", "points": [[0,0,0], [1,0,0], [2,1,0], [3,1,0],
                                                                 [4,1,0], [5,0,0], [6,0,0]] } ] },
          { "id": "holder", "name": "Holder")" + followerParent + R"( },
          { "name": "Rider", "parent": "holder", "position": [1, 0, 0], "components": [
              { "type": "SplineFollower", "spline": "#spline:BezierSpline", "duration": 1, "lookForward": true } ] }
        ] })");
        spline = Find("Spline")->GetComponent<game::BezierSpline>();
        rider = Find("Rider")->GetComponent<game::SplineFollower>();
    }
    // Applies scale, then rotation, then position. The quarter turn takes +X to -Z, so the last
    // point (6, 0, 0) becomes (10, 0, 5 - 12) = (10, 0, -7).
    vec3 World(vec3 local) { return spline->transform.TransformPoint(local); }
    game::BezierSpline* spline = nullptr;
    game::SplineFollower* rider = nullptr;
};

TEST_F(SplineTest, PointsAndDirectionsFollowTheCurvesInWorldSpace) {
    Load();
    // Each curve takes half of t, so 0.25 is the middle of the first: x = (0 + 3 + 6 + 3) / 8 =
    // 1.5 and y = (0 + 0 + 3 + 1) / 8 = 0.5. At 0.5 the curves meet in their shared fourth point.
    // Values beyond 0 and 1 are held at the ends.
    struct Case { float t; vec3 local; };
    // Ends of the curves, and the middle of the first: (p0 + 3 p1 + 3 p2 + p3) / 8.
    const Case cases[] = {{0, {0, 0, 0}}, {0.25f, {1.5f, 0.5f, 0}}, {0.5f, {3, 1, 0}}, {1, {6, 0, 0}},
                          {1.5f, {6, 0, 0}}, {-1, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        const vec3 got = spline->GetPoint(c.t);
        const vec3 want = World(c.local);
        EXPECT_NEAR(glm::distance(got, want), 0, 1e-4f);
    }
    // Along the first control leg at the start, along the last one at the end, unit length.
    const vec3 start = glm::normalize(World({1, 0, 0}) - World({0, 0, 0}));
    // Subtracting two transformed points cancels the spline's position, and normalizing removes
    // its scale, leaving the turned direction.
    const vec3 end = glm::normalize(World({6, 0, 0}) - World({5, 0, 0}));
    EXPECT_NEAR(glm::dot(spline->GetDirection(0), start), 1, 1e-4f);
    EXPECT_NEAR(glm::dot(spline->GetDirection(1), end), 1, 1e-4f);
    EXPECT_NEAR(glm::length(spline->GetDirection(0.3f)), 1, 1e-4f);
}

TEST_F(SplineTest, AFollowerUnderAParentRidesTheSplinesWorldPoints) {
    Load();
    rider->MovePath();
    // Near the middle t covers 12 m per second: 3 times a 1 m control leg, times two curves, times
    // the scale of 2. The 0.15 m allowed below is thus about 0.0125 s of travel.
    Step(0.5f);
    // Half-way through its time it stands on the spline's middle, whatever its parent does.
    EXPECT_NEAR(glm::distance(rider->transform.Position(), spline->GetPoint(0.5f)), 0, 0.15f);
    // 1.1 s in all is past the duration of 1 s, so the rider must have stopped exactly on the end,
    // still facing along the curve.
    Step(0.6f);
    EXPECT_FALSE(rider->IsMoving());
    EXPECT_NEAR(glm::distance(rider->transform.Position(), spline->GetPoint(1)), 0, 1e-4f);
    EXPECT_NEAR(glm::dot(rider->transform.Forward(), spline->GetDirection(1)), 1, 1e-3f);
}

TEST_F(SplineTest, ASplineOfTooFewPointsGivesItsFirstPointAndOneWarning) {
    LoadSceneText(R"({ "objects": [ { "name": "Spline", "position": [1, 2, 3], "components": [
        { "type": "BezierSpline", "points": [[1, 0, 0], [2, 0, 0]] } ] } ] })");
    spline = Find("Spline")->GetComponent<game::BezierSpline>();
    log.Clear();
    // A cubic curve needs four points and this spline has two. Whatever t is, the answer is the
    // first point in world space: (1, 0, 0) + (1, 2, 3) = (2, 2, 3).
    EXPECT_EQ(spline->GetPoint(0.7f), vec3(2, 2, 3));
    EXPECT_EQ(spline->GetPoint(1), vec3(2, 2, 3));
    // Even here the direction has unit length, so callers can turn an object along it. This third
    // query must not add a warning either.
    EXPECT_NEAR(glm::length(spline->GetDirection(0.5f)), 1, 1e-4f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

}  // namespace
