// The frame statistics the host keeps: what the overlay and the --stats line say is what the
// frame drew.
#include <gtest/gtest.h>

#include "engine/app/engine_host.h"
#include "engine/render/render_system.h"
#include "tests/support/world_fixture.h"

namespace engine {
namespace {

// Starts from the bare host options with rendering switched on, so the host's own sample can be
// compared with the backend's counts.
class FrameStatsTest : public testsupport::WorldTest {
protected:
    FrameStatsTest() : WorldTest(Drawing()) {}
    // Static, because it supplies the base class's constructor argument, before this object is
    // built.
    static HostOptions Drawing() {
        HostOptions o = Bare();
        o.render = true;
        return o;
    }
};

TEST_F(FrameStatsTest, TheOverlayAndTheLogLineCountWhatTheFrameDrew) {
    LoadSceneText(R"({ "objects": [
        { "name": "Camera", "position": [0, 3, -8], "rotation": [15, 0, 0], "components": [ { "type": "Camera" } ] },
        { "name": "Sun", "rotation": [50, 30, 0], "components": [ { "type": "Light", "lightType": "Directional", "shadows": true } ] },
        { "name": "Small", "components": [ { "type": "MeshRenderer", "mesh": "sphere", "size": [1, 1, 1] } ] },
        { "name": "Big", "position": [3, 0, 0], "components": [ { "type": "MeshRenderer", "mesh": "sphere", "size": [3, 3, 3] } ] },
        { "name": "Crate", "position": [-3, 0, 0], "components": [ { "type": "MeshRenderer", "mesh": "box", "castShadows": false } ] },
        { "name": "Glass", "position": [0, 1, -2], "components": [ { "type": "MeshRenderer", "mesh": "box", "color": [1, 1, 1, 0.5] } ] },
        { "name": "Sparks", "components": [ { "type": "ParticleSystem", "emissionRate": 0, "looping": false,
            "bursts": [ { "time": 0, "count": 10 } ] } ] }
    ] })");
    // The burst at time 0 gives the ten sparks, which are drawn as a single batch.
    Frame();
    Frame();
    const RenderStats& drawn = Host().Render()->Backend().Stats();
    const FrameSample& sample = Host().LastFrameSample();
    // Four meshes, a particle batch; two casters into the shadow map.
    EXPECT_EQ(drawn.drawCalls, 5);
    // Small and Big cast shadows; Crate has them switched off and the half transparent Glass is
    // not drawn into the map. The sample adds both passes: 5 + 2 = 7.
    EXPECT_EQ(drawn.shadowDrawCalls, 2);
    EXPECT_EQ(sample.drawCalls, 7);
    EXPECT_EQ(sample.triangles, drawn.triangles + drawn.shadowTriangles);
    EXPECT_GT(sample.triangles, 0);
    EXPECT_GE(sample.frame, sample.render);

    Host().ShowStatsOverlay(true);
    Frame();
    // The leading space keeps a count such as 17 from matching. A frame has to run after the
    // overlay is switched on, to fill in its text.
    EXPECT_NE(Host().Render()->OverlayText().find(" 7 draw calls, "), std::string::npos)
        << Host().Render()->OverlayText();
    Host().ShowStatsOverlay(false);
    EXPECT_TRUE(Host().Render()->OverlayText().empty());

    // So short an interval has passed by the next frame, which therefore writes one line.
    Host().SetStatsLogInterval(1e-6);
    Frame();
    ASSERT_EQ(log.Count(LogLevel::Information, "Frame stats: "), 1);
    EXPECT_EQ(log.Count(LogLevel::Information, " 7 draw calls, "), 1);
    Host().SetStatsLogInterval(0);
}

}  // namespace
}  // namespace engine
