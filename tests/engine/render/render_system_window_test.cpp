// The real render and UI systems drawing a scene loaded from JSON into a window on a private
// X server (Mesa's software renderer); skipped when no X server can be started.
#include <filesystem>
#include <iostream>
#include <set>

#include <gtest/gtest.h>

#include "engine/app/window.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/image_io.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/support/world_fixture.h"
#include "tests/support/xvfb.h"

namespace engine {
namespace {

// The positions are chosen so the checks can work out where things land. The ground's top is at y
// = 0 (-0.5 plus half its height of 1), the box rests on it, and the canvas reference size equals
// the window size, so canvas units are pixels. Magenta is kept for the label so its pixels can be
// told apart by colour.
constexpr const char* kScene = R"({ "objects": [
  { "name": "Camera", "position": [0, 4.5, -9], "rotation": [22, 0, 0],
    "components": [ { "type": "Camera", "fieldOfView": 50, "backgroundColor": "#9fd3f5" } ] },
  { "name": "Sun", "rotation": [45, 150, 0],
    "components": [ { "type": "Light", "lightType": "Directional", "color": "#fff3d6", "intensity": 1.1,
                      "shadows": true } ] },
  { "name": "Ground", "position": [0, -0.5, 4],
    "components": [ { "type": "MeshRenderer", "mesh": "box", "size": [30, 1, 30], "color": "#7cc66b" } ] },
  { "name": "Box", "position": [-1.8, 1, 1], "rotation": [0, 30, 0],
    "components": [ { "type": "MeshRenderer", "mesh": "box", "size": [2, 2, 2], "color": "#f29e52" } ] },
  { "name": "Bubble", "position": [2.2, 1.2, -2],
    "components": [ { "type": "MeshRenderer", "mesh": "sphere", "size": [1.8, 1.8, 1.8],
                      "color": [0.2, 0.4, 1.0, 0.5] } ] },
  { "name": "Sparks", "position": [0.4, 3.4, 0],
    "components": [ { "type": "ParticleSystem", "looping": false, "duration": 5, "emissionRate": 0,
                      "bursts": [ { "time": 0, "count": 60 } ], "startLifetime": [10, 10],
                      "startSpeed": [0.05, 0.1], "startSize": [0.25, 0.35], "shape": "Sphere",
                      "shapeRadius": 0.4, "startColor": "#ffe070", "endColor": "#ffe070",
                      "additive": true } ] },
  { "name": "HUD",
    "components": [ { "type": "RectTransform" },
                    { "type": "Canvas", "referenceResolution": [960, 540], "matchWidthOrHeight": 0 } ],
    "children": [
      { "name": "Label",
        "components": [
          { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
            "anchoredPosition": [40, -30], "sizeDelta": [440, 80] },
          { "type": "UIText", "text": "<b>Vacuum Valley</b>", "fontSize": 48, "alignment": "MiddleLeft",
            "color": "#ff00ff" } ] } ] } ] })";

// A screenshot as tightly packed RGBA bytes. Callers index it with screen coordinates measured
// from the bottom, so row 0 has to be the bottom row. A default Image has size 0, which is how a
// failed load shows up.
struct Image {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    glm::vec3 At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]);
    }
    // Averages a square of 2r + 1 pixels a side, 7 x 7 by default, so a single odd pixel cannot
    // decide a check. Pixels outside the image are left out of both sum and count; if none remain
    // the result is black, not a division by zero.
    glm::vec3 Patch(vec2 c, int r = 3) const {
        glm::vec3 sum(0.0f);
        int n = 0;
        for (int y = int(c.y) - r; y <= int(c.y) + r; ++y)
            for (int x = int(c.x) - r; x <= int(c.x) + r; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height) sum += At(x, y), ++n;
        return n ? sum / float(n) : sum;
    }
};

// Weights the channels by perceived brightness with the Rec. 709 factors. They add up to 1, so the
// result stays on the 0 to 255 scale of the input.
float Luma(glm::vec3 c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

class RenderSystemWindowTest : public testsupport::WorldTest {
protected:
    // One X server serves the whole suite, while the window and the systems are made anew for each
    // test.
    static void SetUpTestSuite() { server = new testsupport::PrivateDisplay(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        // The skip returns from SetUp at once and the test body does not run, but TearDown still
        // does. It then meets null pointers, which reset accepts.
        if (!server->Ready()) GTEST_SKIP() << server->SkipReason();
        WindowSettings settings;
        settings.width = 960;
        settings.height = 540;
        window = Window::Create(settings);
        ASSERT_NE(window, nullptr);
        // The GL backend needs a current context, so the window has to exist before this line.
        render = std::make_unique<RenderSystem>(World(), MakeGlRenderBackend());
        render->SetViewport(window->DrawableSize());
        // The scene checks use fixed pixel positions, so a drawable of another size has to stop
        // the test here.
        ASSERT_EQ(render->Viewport(), glm::ivec2(960, 540));
        ui = std::make_unique<UISystem>(World());
        // The fixture's asset directory gets its own copy of the font before a scene is loaded.
        // copy_file throws if the target exists, so the directory must not already hold one.
        std::filesystem::create_directories(assetsDir / "fonts");
        std::filesystem::copy_file(VV_SOURCE_DIR "/assets/fonts/DejaVuSans.ttf",
                                   assetsDir / "fonts/DejaVuSans.ttf");
    }
    void TearDown() override {
        // Reverse order of creation: the GL backend has to release its objects while the window's
        // context still exists.
        ui.reset();
        render.reset();
        window.reset();
    }

    // Renders the next frame into a PNG and reads it back.
    Image Shoot(const std::filesystem::path& path) {
        // The request comes before Frame because the picture is taken while that frame is
        // rendered; the file is then ready to load below.
        render->RequestScreenshot(path);
        Frame();
        window->SwapBuffers();
        Image image;
        if (auto loaded = LoadImageRgba(path)) {
            image.rgba = std::move(loaded->rgba);
            image.width = loaded->width;
            image.height = loaded->height;
        }
        return image;
    }

    static testsupport::PrivateDisplay* server;
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> render;
    std::unique_ptr<UISystem> ui;
};
testsupport::PrivateDisplay* RenderSystemWindowTest::server = nullptr;

TEST_F(RenderSystemWindowTest, LoadedSceneDrawsLitShadowedAndLabelledWhereItWasPlaced) {
    LoadSceneText(kScene, "scenes/window.json");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // Long enough for the burst at time 0 to fire, and far short of the 10 s lifetime, so all 60
    // sparks are still there to count.
    Step(0.25f);
    const std::filesystem::path png = testing::TempDir() + "/vv_render_system_scene.png";
    const Image image = Shoot(png);
    // A screenshot that could not be loaded has width 0 and stops here, before the pixel reads
    // below.
    ASSERT_EQ(image.width, 960);
    ASSERT_EQ(image.height, 540);
    std::cout << "scene written to " << png.string() << "\n";

    // Every part went through the frame: shadows, the blended sphere, the burst, the label.
    const RenderFrame& frame = render->LastFrame();
    // Ground and Box; Bubble has alpha 0.5 and goes to the transparent list.
    EXPECT_EQ(frame.opaque.size(), 2u);
    EXPECT_EQ(frame.transparent.size(), 1u);
    EXPECT_EQ(frame.particles.size(), 60u);
    EXPECT_GT(render->Backend().Stats().shadowDrawCalls, 0);
    EXPECT_GT(render->Backend().Stats().uiVertices, 0);

    std::set<uint32_t> colours;
    // Looks at one pixel in five and keeps the top 5 bits of each channel, so tiny differences
    // mostly fall together. More than 40 distinct results then mean real shading, which a blank or
    // flat picture would not give.
    for (size_t i = 0; i < image.rgba.size(); i += 4 * 5)
        colours.insert(uint32_t(image.rgba[i] >> 3) << 10 | uint32_t(image.rgba[i + 1] >> 3) << 5 |
                       uint32_t(image.rgba[i + 2] >> 3));
    EXPECT_GT(colours.size(), 40u);

    // The box is drawn in its own colour, and its faces are shaded by how squarely they face
    // the sun.
    SceneObject* box = Find("Box");
    const vec3 sun = Find("Sun")->transform.Forward();
    const vec3 eye = Find("Camera")->transform.Position();
    // A dot product of unit vectors lies between -1 and 1, so -2 and 2 guarantee that the first
    // visible face replaces both.
    float mostLit = -2, leastLit = 2, brightest = 0, darkest = 0;
    int faces = 0;
    // The bottom face is left out, as it rests on the ground.
    for (vec3 n : {vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1), vec3(0, 0, -1)}) {
        const vec3 normal = box->transform.Rotation() * n;
        // The box is 2 wide, so one unit along the turned normal reaches the centre of the face.
        const vec3 centre = box->transform.Position() + normal;
        // Skips faces turned away from the camera or seen so edge-on that the sampled patch could
        // spill over onto something else.
        if (glm::dot(normal, eye - centre) <= 0.2f) continue;
        const glm::vec3 c = image.Patch(vec2(ui->WorldToScreenPoint(centre)));
        SCOPED_TRACE(testing::Message() << "face " << n.x << "," << n.y << "," << n.z);
        EXPECT_GT(c.x, c.z + 40.0f);  // orange, not ground, sky or shadow grey
        // sun is the direction the light travels, so it is negated to point from the face towards
        // the light.
        const float lit = glm::dot(normal, -sun);
        if (lit > mostLit) mostLit = lit, brightest = Luma(c);
        if (lit < leastLit) leastLit = lit, darkest = Luma(c);
        ++faces;
    }
    ASSERT_GE(faces, 2);
    // Without a clear difference in angle to the sun, the brightness comparison below would mean
    // little.
    ASSERT_GT(mostLit, leastLit + 0.3f);
    EXPECT_GT(brightest, darkest + 25.0f);

    // Ground in the box's shadow is darker than open ground beside it.
    const vec3 shadowed = box->transform.Position() + vec3(0, 0.6f, 0) + sun * (1.6f / -sun.y);
    // Four units to the side is twice the box's width, enough to leave its shadow while staying on
    // the 30-wide ground.
    const vec3 open = shadowed + vec3(-4.0f, 0, 0);
    EXPECT_LT(Luma(image.Patch(vec2(ui->WorldToScreenPoint(shadowed)))),
              0.75f * Luma(image.Patch(vec2(ui->WorldToScreenPoint(open)))));

    // The sphere lets the ground through: bluer than the ground, greener than its own blue.
    const glm::vec3 bubble = image.Patch(vec2(ui->WorldToScreenPoint(Find("Bubble")->transform.Position())), 2);
    EXPECT_GT(bubble.z, bubble.x + 30.0f);
    // The sphere's own green is 0.4 of its blue, so a larger share has to come from the ground
    // behind it.
    EXPECT_GT(bubble.y, 0.4f * bubble.z);

    // The label's colour lies inside the rectangle it was anchored to, and nowhere else.
    const RectF label = Find("Label")->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(label.x, 40.0f, 0.5f);
    // The label hangs 30 below the top of a 540-high screen and y grows upwards, so its top edge
    // is at 510.
    EXPECT_NEAR(label.y + label.height, 540.0f - 30.0f, 0.5f);
    // The limits leave some room around pure magenta for blended glyph edges, but fainter edge
    // pixels fall out and are not counted on either side.
    auto magenta = [](glm::vec3 c) { return c.x > 200 && c.y < 90 && c.z > 200; };
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (!magenta(image.At(x, y))) continue;
            (label.Contains(vec2(x + 0.5f, y + 0.5f)) ? inside : outside)++;
        }
    // Large enough that a few stray pixels cannot pass for a drawn line of text.
    EXPECT_GT(inside, 800);
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace engine
