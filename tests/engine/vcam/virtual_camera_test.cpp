/*
 * Checks how VirtualCamera finds its pose from a body and an aim, and how CameraBrain picks a
 * camera and shows it. The tests create targets, cameras and tracks in the fixture's world, run
 * frames, and then read the camera's state or the brain's transform. They cover damping that does
 * not depend on frame rate, warps of the target, each placement mode, and loading from scene text.
 * Tests that loop over cases destroy their objects after each round, so that nothing left over
 * takes part in the next one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/vcam/camera_brain.h"
#include "engine/vcam/dolly_track.h"
#include "engine/vcam/virtual_camera.h"
#include "tests/support/world_fixture.h"

using engine::CameraAim;
using engine::CameraBody;
using engine::SceneObject;
using engine::VirtualCamera;
using engine::vec3;

namespace {

class VirtualCameraTest : public testsupport::WorldTest {
protected:
    SceneObject& Target(vec3 position) {
        SceneObject& t = World().CreateObject("Target");
        t.transform.SetPosition(position);
        return t;
    }
    // A follow camera that looks at the target it follows.
    VirtualCamera& FollowCamera(SceneObject& target, float damping, float aimDamping) {
        // The same target serves both follow and lookAt. The body damping applies to all three
        // axes alike, while the aim has its own, so a test can let one settle faster than the
        // other.
        auto* cam = World().CreateObject("Follow Cam").AddComponent<VirtualCamera>();
        cam->follow = &target;
        cam->lookAt = &target;
        cam->body = CameraBody::Follow;
        cam->followBody.offset = {0, 2, -5};
        cam->followBody.damping = vec3(damping);
        cam->aim = CameraAim::LookAt;
        cam->aimSettings.damping = aimDamping;
        return *cam;
    }
};

TEST_F(VirtualCameraTest, FollowDampingConvergesTheSameAtAnyFrameRate) {
    // The target runs 10 units in 1 s and stops; the camera trails it and settles.
    struct Sample {
        vec3 atStop, later, settled;
    };
    // Plays the same four second scene at a given frame rate and samples it at equal times, so
    // that the results can be compared directly.
    auto run = [&](float fps) {
        SceneObject& target = Target({0, 0, 0});
        VirtualCamera& cam = FollowCamera(target, 0.5f, 0.5f);
        // A frame of zero length gives the camera its starting pose before the target moves.
        Frame(0);
        Sample s;
        const int frames = static_cast<int>(fps * 4.0f + 0.5f);
        for (int i = 1; i <= frames; ++i) {
            const float t = static_cast<float>(i) / fps;
            target.transform.SetPosition({10.0f * std::min(t, 1.0f), 0, 0});
            Frame(1.0f / fps);
            // The frame that ends at 1 s is number 30 at 30 fps and number 120 at 120 fps. The
            // target stops at that moment, so the lag is at its steady value.
            if (i == static_cast<int>(fps)) {
                s.atStop = cam.State().position;
                // A frame of no time neither moves the camera nor breaks it.
                Frame(0);
                // Exact equality is meant: with no time passed, the damping must not shift the
                // position at all.
                EXPECT_EQ(cam.State().position, s.atStop);
            }
            if (i == static_cast<int>(fps * 1.5f)) s.later = cam.State().position;
        }
        s.settled = cam.State().position;
        World().DestroyImmediate(&cam.sceneObject);
        World().DestroyImmediate(&target);
        return s;
    };
    const Sample slow = run(30), fast = run(120);
    // Trailing: a steady chase at 10 units/s with 0.5 s damping lags by 10 * 0.5 / ln(100).
    EXPECT_NEAR(slow.atStop.x, 10.0f - 10.0f * 0.5f / 4.60517f, 0.02f);
    EXPECT_NEAR(glm::length(slow.atStop - fast.atStop), 0.0f, 2e-3f);
    EXPECT_NEAR(glm::length(slow.later - fast.later), 0.0f, 2e-3f);
    // By now the target has stood still for 3 s, six damping times, so what is left of the lag is
    // far below the tolerance.
    EXPECT_NEAR(glm::length(slow.settled - vec3(10, 2, -5)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(fast.settled - vec3(10, 2, -5)), 0.0f, 1e-3f);
}

TEST_F(VirtualCameraTest, WarpNoticeMovesTheCameraWithItsTargetWithoutLag) {
    const vec3 jump{100, 0, 40};
    for (bool notice : {true, false}) {
        SCOPED_TRACE(notice ? "with notice" : "without notice");
        SceneObject& target = Target({0, 0, 0});
        // The aim settles faster than the body, so a glide would also turn the camera.
        VirtualCamera& cam = FollowCamera(target, 0.5f, 0.1f);
        auto* brain = World().CreateObject("Brain").AddComponent<engine::CameraBrain>();
        // The camera has to be at rest first, or leftover damping would mix with the movement
        // measured below.
        Step(3.0f);
        const engine::CameraState before = cam.State();
        target.transform.SetPosition(jump);
        // The notice comes after the target has moved and before the next frame, with the same
        // displacement the target made.
        if (notice) cam.OnTargetObjectWarped(&target, jump);
        Frame();
        const vec3 moved = brain->transform.Position() - before.position;
        const float turned = engine::Angle(brain->transform.Rotation(), before.rotation);
        if (notice) {
            // The shown pose must shift by the whole jump within a single frame and keep its
            // direction.
            EXPECT_NEAR(glm::length(moved - jump), 0.0f, 1e-3f);
            EXPECT_LT(turned, 0.01f);
        } else {
            // Without a notice the jump is ordinary movement. One frame at 60 fps closes only
            // about 14% of the gap with 0.5 s damping, well under half.
            EXPECT_LT(glm::length(moved), 0.5f * glm::length(jump));
            // The camera has hardly moved while its target is far off to the side, so the aim
            // swings round to find it.
            EXPECT_GT(turned, 5.0f);
        }
        // Notices about other objects change nothing.
        cam.OnTargetObjectWarped(&brain->sceneObject, vec3(5, 0, 0));
        // A null object must be accepted and ignored too.
        cam.OnTargetObjectWarped(nullptr, vec3(5, 0, 0));
        Step(5.0f);
        // Either way the camera ends at the target plus its offset, (100, 2, 35). The notice
        // changes how it gets there, not where it settles.
        EXPECT_NEAR(glm::length(cam.State().position - (jump + vec3(0, 2, -5))), 0.0f, 1e-3f);
        for (SceneObject* o : {&cam.sceneObject, &target, &brain->sceneObject})
            World().DestroyImmediate(o);
    }
}

TEST_F(VirtualCameraTest, BodiesAndAimsPlaceTheCamera) {
    struct Case {
        const char* name;
        // Runs after the shared setup, so each case changes only the settings it is about.
        std::function<void(VirtualCamera&, SceneObject& target, engine::DollyTrack& track)> setUp;
        vec3 position, forward;
    };
    // The target stands at (4, 0, 0) facing +x; the camera's own object at (0, 1, 0) facing +z.
    const Case cases[] = {
        {"fixed keeps its own pose", [](auto&, auto&, auto&) {}, {0, 1, 0}, {0, 0, 1}},
        {"world offset",
         [](VirtualCamera& c, SceneObject&, auto&) {
             // The world offset ignores the target's turn: (4, 0, 0) plus (0, 0, -5) is (4, 0,
             // -5). The aim is left alone, so the camera still faces +z.
             c.body = CameraBody::Follow;
             c.followBody.offset = {0, 0, -5};
         },
         {4, 0, -5}, {0, 0, 1}},
        {"target-local offset turns with the target",
         [](VirtualCamera& c, SceneObject&, auto&) {
             // The target's 90 degree yaw turns its local +z into world +x. Five units behind it
             // is therefore (4 - 5, 0, 0), or (-1, 0, 0).
             c.body = CameraBody::Follow;
             c.followBody.space = engine::FollowSpace::TargetLocal;
             c.followBody.offset = {0, 0, -5};
             c.aim = CameraAim::SameAsFollowTarget;
         },
         {-1, 0, 0}, {1, 0, 0}},
        {"looks at its look-at target plus the aim offset",
         [](VirtualCamera& c, SceneObject&, auto&) {
             // The offset raises the aimed point to (4, 1, 0), level with the camera at (0, 1, 0),
             // so the view runs straight along +x.
             c.aim = CameraAim::LookAt;
             c.aimSettings.offset = {0, 1, 0};
         },
         {0, 1, 0}, {1, 0, 0}},
        {"dolly keeps to the track point nearest the target",
         [](VirtualCamera& c, SceneObject&, engine::DollyTrack& track) {
             // The target at x = 4 is nearest to (4, 0, 8) on the track, which starts at x = -10.
             // That is 14 units along it.
             c.body = CameraBody::TrackedDolly;
             c.trackedDolly.track = &track;
             c.trackedDolly.autoDolly = true;
             c.trackedDolly.units = engine::DollyUnits::Distance;
         },
         {4, 0, 8}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& target = Target({4, 0, 0});
        target.transform.SetEulerAngles({0, 90, 0});
        auto* track = World().CreateObject("Track").AddComponent<engine::DollyTrack>();
        track->waypoints = {{-10, 0, 8}, {0, 0, 8}, {10, 0, 8}};
        auto* cam = World().CreateObject("Cam").AddComponent<VirtualCamera>();
        cam->transform.SetPosition({0, 1, 0});
        // Both targets are set in every case, so the first one also shows that a target has no
        // effect until a body or aim mode uses it.
        cam->follow = &target;
        cam->lookAt = &target;
        // Without damping, one frame is enough to reach the final pose.
        cam->followBody.damping = vec3(0);
        cam->aimSettings.damping = 0;
        c.setUp(*cam, target, *track);
        Frame();
        EXPECT_NEAR(glm::length(cam->State().position - c.position), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::length(cam->State().rotation * engine::axis::Forward - c.forward), 0.0f, 1e-3f);
        if (cam->body == CameraBody::TrackedDolly) {
            // Auto dolly writes the place it found back into pathPosition, in the chosen units,
            // here a distance.
            EXPECT_NEAR(cam->trackedDolly.pathPosition, 14.0f, 1e-3f);
        }
        for (SceneObject* o : {&cam->sceneObject, &target, &track->sceneObject})
            World().DestroyImmediate(o);
    }
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(VirtualCameraTest, CamerasLoadFromSceneFilesAndReportAuthoringFaultsOnce) {
    // A reference such as "#player" names an object by id, and "#track:DollyTrack" names a
    // component on it. 'Broken' and 'Lost' carry faults on purpose, while 'Lost' gives no priority
    // and so gets the default.
    LoadSceneText(R"({ "objects": [
        { "id": "player", "name": "Player", "position": [3, 0, 0] },
        { "id": "track", "name": "Track", "position": [0, 0, 10],
          "components": [ { "type": "DollyTrack", "waypoints": [[0, 0, 0], [10, 0, 0]] } ] },
        { "name": "Brain", "components": [ { "type": "CameraBrain",
            "defaultBlend": { "style": "Linear", "time": 0.5 }, "impulseGain": 2 } ] },
        { "name": "Follow", "components": [ { "type": "VirtualCamera", "priority": 3,
            "follow": "#player", "lookAt": "#player", "body": "Follow", "aim": "LookAt",
            "followBody": { "offset": [0, 2, -6], "space": "TargetLocal", "damping": [0, 0, 0] },
            "aimSettings": { "damping": 0 },
            "lens": { "fieldOfView": 50, "nearClip": 0.3, "farClip": 300 } } ] },
        { "name": "Dolly", "components": [ { "type": "VirtualCamera", "priority": 1,
            "body": "TrackedDolly", "trackedDolly": { "track": "#track:DollyTrack", "pathPosition": 0.5 } } ] },
        { "name": "Broken", "components": [ { "type": "VirtualCamera", "priority": 0,
            "body": "Follow", "aim": "LookAt", "followBody": { "damping": [-1, 0, 0] },
            "lens": { "fieldOfView": 0, "nearClip": 1, "farClip": 0.5 } } ] },
        { "name": "Lost", "components": [ { "type": "VirtualCamera", "body": "TrackedDolly" } ] }
    ] })");
    // Loading must give no errors, since the lookups below use the objects without checking for
    // null.
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << log.Lines()[0].text;
    Step(0.2f);
    auto* brain = Find("Brain")->GetComponent<engine::CameraBrain>();
    EXPECT_EQ(brain->defaultBlend.style, engine::BlendStyle::Linear);
    EXPECT_EQ(brain->defaultBlend.time, 0.5f);
    EXPECT_EQ(brain->impulseGain, 2.0f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), Find("Lost")->GetComponent<VirtualCamera>());  // default priority 10
    // With 'Lost' switched off, the highest priority left among 3, 1 and 0 belongs to 'Follow'.
    Find("Lost")->SetActive(false);
    // One second outlasts the 0.5 s blend, so the brain shows the new camera's pose and lens
    // unmixed.
    Step(1.0f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), Find("Follow")->GetComponent<VirtualCamera>());
    // The player at (3, 0, 0) is not turned, so its local offset (0, 2, -6) adds up directly to
    // (3, 2, -6).
    EXPECT_NEAR(glm::length(brain->transform.Position() - vec3(3, 2, -6)), 0.0f, 1e-3f);
    EXPECT_EQ(brain->CurrentLens().fieldOfView, 50.0f);
    EXPECT_EQ(brain->CurrentLens().farClip, 300.0f);
    // A camera that is not shown still keeps its state up to date. Position 0.5 means half of the
    // 10 unit path, which starts at (0, 0, 10), so the camera is at (5, 0, 10).
    EXPECT_NEAR(glm::length(Find("Dolly")->GetComponent<VirtualCamera>()->State().position - vec3(5, 0, 10)),
                0.0f, 1e-3f);

    // Each fault is one warning, however many frames go by, and the camera stays usable.
    const auto* broken = Find("Broken")->GetComponent<VirtualCamera>();
    // A field of view of 0 is replaced by 60, and the far plane, authored nearer than the near
    // plane, is moved beyond it.
    EXPECT_EQ(broken->State().lens.fieldOfView, 60.0f);
    EXPECT_GT(broken->State().lens.farClip, broken->State().lens.nearClip);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "'Broken' follows nothing"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "'Broken' looks at nothing"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "'Broken' has an unusable lens"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "'Lost' rides no dolly track"), 1);
    // The four warnings above make up the whole total, so the negative damping in 'Broken' brings
    // none of its own.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 4);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
