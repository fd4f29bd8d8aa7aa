/*
 * Draws real frames through OpenGL into a window on a private X display and judges them by the
 * pixels read back. The drawing tests fill a RenderFrame with camera, lights and items, call
 * Draw(), and look at chosen spots, often found by projecting world points with ToPixel(). The
 * frame persists within a test, so a later draw can change one thing and be compared with an
 * earlier one. Opening a window without a display and storing PNG files are tested apart from that
 * fixture.
 */
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/app/window.h"
#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/image_io.h"
#include "tests/support/xvfb.h"

namespace engine {
namespace {

using testsupport::PrivateDisplay;
using testsupport::ScopedEnv;

// A frame read back as RGBA bytes, bottom row first. Colours come out as floats from 0 to 255 and
// alpha is dropped. At() and Count() do no bounds check, so the caller must stay inside the image;
// Patch() skips pixels outside it.
struct Pixels {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    glm::vec3 At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]);
    }
    // Mean colour of a square around a pixel (origin bottom-left).
    glm::vec3 Patch(glm::ivec2 c, int r = 3) const {
        // Only pixels inside the image are summed and counted, so a patch over the edge still
        // gives a true mean; one wholly outside gives black.
        glm::vec3 sum(0.0f);
        int n = 0;
        for (int y = c.y - r; y <= c.y + r; ++y)
            for (int x = c.x - r; x <= c.x + r; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height) sum += At(x, y), ++n;
        return n ? sum / float(n) : sum;
    }
    template <class Pred>
    int Count(const UiRect& r, Pred pred) const {
        int n = 0;
        for (int y = int(r.y); y < int(r.y + r.height); ++y)
            for (int x = int(r.x); x < int(r.x + r.width); ++x)
                if (pred(At(x, y))) ++n;
        return n;
    }
};

float Luma(glm::vec3 c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

// One X server serves the whole suite, while each test gets its own window, backend and frame, so
// no draw items or quality settings carry over.
class GlRenderWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new PrivateDisplay(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        // The skip returns from SetUp with window and backend still null; TearDown runs all the
        // same, and resetting null pointers does nothing.
        if (!server->Ready()) GTEST_SKIP() << server->SkipReason();
        WindowSettings settings;
        settings.width = 960;
        settings.height = 540;
        window = Window::Create(settings);
        ASSERT_NE(window, nullptr);
        backend = MakeGlRenderBackend();
        ASSERT_NE(backend, nullptr);
        frame.viewport = window->DrawableSize();
        ASSERT_EQ(frame.viewport, glm::ivec2(960, 540));
        aspect = float(frame.viewport.x) / float(frame.viewport.y);
    }

    void TearDown() override {
        // Reverse order of creation: the backend's GL objects have to be freed while the window
        // they were made for is alive.
        backend.reset();
        window.reset();
    }

    Pixels Draw() {
        backend->Render(frame);
        Pixels p;
        // Read before the swap, since the back buffer's content is undefined afterwards.
        EXPECT_TRUE(backend->ReadPixels(p.rgba, p.width, p.height));
        window->SwapBuffers();
        return p;
    }

    // Projects to clip space, divides by w to get -1..1, and scales to the viewport: 0 lands on
    // (480, 270) at 960 x 540. The point must lie in front of the camera, or the division mirrors
    // it.
    glm::ivec2 ToPixel(glm::vec3 world) const {
        glm::vec4 clip = frame.camera.projection * frame.camera.view * glm::vec4(world, 1.0f);
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return glm::ivec2((ndc * 0.5f + 0.5f) * glm::vec2(frame.viewport));
    }

    static PrivateDisplay* server;

    std::unique_ptr<Window> window;
    std::unique_ptr<RenderBackend> backend;
    RenderFrame frame;
    float aspect = 1.0f;
};
PrivateDisplay* GlRenderWindowTest::server = nullptr;

TEST_F(GlRenderWindowTest, SceneWithShadowsTransparencyParticlesAndHudLooksRight) {
    auto font = Font::Load(VV_SOURCE_DIR "/assets/fonts/DejaVuSans-Bold.ttf");
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->CreateTexture(*backend));
    const MeshHandle ground = backend->CreateMesh(MakePlane({240, 240}, 8));
    const MeshHandle box = backend->CreateMesh(MakeBox({2, 2, 2}));
    const MeshHandle sphere = backend->CreateMesh(MakeSphere(0.9f, 32, 20));

    frame.camera = RenderCamera::LookingAt({0, 4.5f, -9}, {0, 0.8f, 0}, 50.0f, aspect, 0.1f, 150.0f);
    frame.fogStart = 25.0f;
    frame.fogEnd = 70.0f;
    const glm::vec3 sun = glm::normalize(glm::vec3(0.8f, -0.6f, 0.35f));
    frame.directionalLights.push_back({sun, {1.0f, 0.96f, 0.88f}, 1.1f, true});
    frame.pointLights.push_back({{3.5f, 0.8f, -3.5f}, {1.0f, 0.7f, 0.4f}, 0.8f, 3.5f});

    const glm::vec3 boxCentre(-1.8f, 1.0f, 1.0f);
    const glm::mat4 boxModel =
        glm::rotate(glm::translate(glm::mat4(1.0f), boxCentre), glm::radians(30.0f), glm::vec3(0, 1, 0));
    frame.opaque.push_back({ground, glm::mat4(1.0f), {0.52f, 0.78f, 0.42f, 1.0f}});
    frame.opaque.push_back({box, boxModel, {0.95f, 0.62f, 0.32f, 1.0f}});
    const glm::vec3 sphereCentre(1.9f, 1.1f, -2.2f);
    frame.transparent.push_back(
        {sphere, glm::translate(glm::mat4(1.0f), sphereCentre), {0.35f, 0.65f, 1.0f, 0.5f}});

    // A burst of sparks above the box, brightest in the middle.
    const glm::vec3 burst(-0.2f, 3.2f, 0.0f);
    frame.particles.push_back({burst, 0.6f, {1.0f, 0.92f, 0.3f, 1.0f}});
    for (int i = 0; i < 40; ++i) {
        // Steps of about 137.5 degrees spread the sparks evenly around while the radius grows from
        // 0.25 to 1.03.
        const float a = float(i) * 2.399963f, r = 0.25f + 0.02f * float(i);
        frame.particles.push_back({burst + glm::vec3(std::cos(a) * r, std::sin(a) * r * 0.8f, 0.0f),
                                   0.18f, {1.0f, 0.75f, 0.25f, 0.85f}});
    }
    frame.particleBatches.push_back({0, static_cast<uint32_t>(frame.particles.size())});

    // y counts from the bottom: 540 - 30 - 64 = 446 puts the label's top edge 30 pixels under the
    // window's.
    const UiRect label{30, 540 - 30 - 64, 420, 64};
    frame.ui.AddQuad({label.x - 10, label.y - 6, label.width + 20, label.height + 12}, {0.05f, 0.1f, 0.2f, 0.35f});
    TextStyle style;
    style.size = 48.0f;
    style.verticalAlign = TextVerticalAlign::Middle;
    font->AppendText(frame.ui, "Vacuum <color=#ffd24a>Valley</color>", label, style);

    const Pixels image = Draw();
    const std::string png = testing::TempDir() + "/vv_render_scene.png";
    ASSERT_TRUE(WritePng(png, image.width, image.height, image.rgba.data()));
    std::cout << "scene written to " << png << "\n";
    EXPECT_GT(backend->Stats().drawCalls, 4);
    // Matches the two opaque items, ground and box; the transparent sphere adds none.
    EXPECT_EQ(backend->Stats().shadowDrawCalls, 2);

    std::set<uint32_t> colours;
    // Looks at every seventh pixel and keeps 5 bits per channel, so shades that differ by a few
    // steps mostly count as one colour.
    for (size_t i = 0; i < image.rgba.size(); i += 4 * 7)
        colours.insert(uint32_t(image.rgba[i] >> 3) << 10 | uint32_t(image.rgba[i + 1] >> 3) << 5 |
                       uint32_t(image.rgba[i + 2] >> 3));
    EXPECT_GT(colours.size(), 60u);

    // The box faces the camera sees are shaded by how squarely they face the sun.
    float brightest = -1, darkest = 1e9f, mostLit = -2, leastLit = 2;
    for (glm::vec3 n : {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1),
                        glm::vec3(0, 0, -1)}) {
        // w = 0 applies the rotation without the translation. The box reaches 1 from its centre,
        // so centre plus normal is the middle of the face.
        const glm::vec3 normal = glm::vec3(boxModel * glm::vec4(n, 0.0f));
        const glm::vec3 centre = boxCentre + normal;
        if (glm::dot(normal, frame.camera.position - centre) <= 0.2f) continue;
        // The sun vector points the way the light travels, hence the minus: 1 means the face looks
        // straight into the light.
        const float lit = glm::dot(normal, -sun);
        const float luma = Luma(image.Patch(ToPixel(centre)));
        if (lit > mostLit) mostLit = lit, brightest = luma;
        if (lit < leastLit) leastLit = lit, darkest = luma;
    }
    ASSERT_GT(mostLit, leastLit + 0.3f);
    EXPECT_GT(brightest, darkest + 40.0f);

    // Ground in the box's shadow is darker than open ground beside it.
    const glm::vec3 shadowed = boxCentre + glm::vec3(0, 0.6f, 0) + sun * (1.6f / -sun.y);
    // The shadowed point starts 1.6 above the ground and follows the sun until y is 0: it moves
    // 1.6 * 0.8 / 0.6 = 2.13 in x and 0.93 in z, to about (0.33, 0, 1.93). The open point has the
    // same z and an x lower by 5.
    const glm::vec3 open = glm::vec3(shadowed.x - 5.0f, 0.0f, shadowed.z);
    EXPECT_LT(Luma(image.Patch(ToPixel(shadowed))), 0.75f * Luma(image.Patch(ToPixel(open))));

    // Sparks are warm and bright where the burst is.
    const glm::vec3 spark = image.Patch(ToPixel(burst), 2);
    EXPECT_GT(spark.x, 220.0f);
    EXPECT_LT(spark.z, 140.0f);

    // White "Vacuum" and yellow "Valley" inside the label; neither colour just below it.
    auto white = [](glm::vec3 c) { return c.x > 225 && c.y > 225 && c.z > 225; };
    // The tag's colour ffd24a is 255, 210, 74, which these limits let through while white fails on
    // blue.
    auto yellow = [](glm::vec3 c) { return c.x > 220 && c.y > 170 && c.z < 120; };
    const UiRect left{label.x, label.y, 190, label.height}, right{label.x + 200, label.y, 200, label.height};
    EXPECT_GT(image.Count(left, white), 300);
    EXPECT_GT(image.Count(right, yellow), 300);
    const UiRect below{label.x, label.y - 80, 300, 60};
    EXPECT_EQ(image.Count(below, white), 0);
    EXPECT_EQ(image.Count(below, yellow), 0);

    // The sphere is blended over what lies behind it: compare with it gone and opaque.
    const glm::ivec2 sp = ToPixel(sphereCentre);
    const glm::vec3 blended = image.Patch(sp, 1);
    // Alpha 0 leaves the background, alpha 1 the shaded sphere. At 0.5 the first picture has to be
    // their mean: 200 over 100 would give 150.
    frame.transparent[0].baseColor.w = 0.0f;
    const glm::vec3 behind = Draw().Patch(sp, 1);
    frame.transparent[0].baseColor.w = 1.0f;
    const glm::vec3 solid = Draw().Patch(sp, 1);
    EXPECT_GT(glm::length(solid - behind), 40.0f);
    const glm::vec3 expected = 0.5f * solid + 0.5f * behind;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(blended[k], expected[k], 3.0f) << "channel " << k;
}

TEST_F(GlRenderWindowTest, TransparentItemsBlendBackToFront) {
    const MeshHandle sphere = backend->CreateMesh(MakeSphere(1.0f));
    frame.camera = RenderCamera::LookingAt({0, 0, -6}, {0, 0, 0}, 40.0f, aspect, 0.1f, 50.0f);
    frame.ambientColor = glm::vec3(1.0f);
    // Submitted front first; drawn in that order the far blue one would end up on top.
    frame.transparent.push_back({sphere, glm::translate(glm::mat4(1.0f), {0, 0, -1.5f}), {1, 0, 0, 0.6f}});
    frame.transparent.push_back({sphere, glm::translate(glm::mat4(1.0f), {0, 0, 1.5f}), {0, 0, 1, 0.6f}});
    // The camera stands at z = -6, so red at -1.5 is the nearer. Blended last it keeps weight 0.6
    // and leaves blue 0.4 * 0.6 = 0.24; in the order submitted the weights would be swapped.
    const glm::vec3 c = Draw().Patch(frame.viewport / 2, 1);
    EXPECT_GT(c.x, c.z + 60.0f);
}

TEST_F(GlRenderWindowTest, BackFacesAreCulledSoOnlyOutsidesShow) {
    const MeshHandle box = backend->CreateMesh(MakeBox({4, 4, 4}));
    // In bytes this is 51, 102, 153, the colour the count from inside compares with.
    frame.clearColor = {0.2f, 0.4f, 0.6f, 1.0f};
    frame.opaque.push_back({box, glm::mat4(1.0f), {1, 0, 0, 1}});
    frame.camera = RenderCamera::LookingAt({0, 0, -8}, {0, 0, 0}, 60.0f, aspect, 0.1f, 50.0f);
    const glm::vec3 outside = Draw().Patch(frame.viewport / 2, 1);
    EXPECT_GT(outside.x, 100.0f);
    EXPECT_LT(outside.z, 40.0f);

    // From inside every face is a back face: nothing but the clear colour.
    for (glm::vec3 target : {glm::vec3(0, 0, 1), glm::vec3(1, 0.3f, 0), glm::vec3(0, -1, 0.2f)}) {
        frame.camera = RenderCamera::LookingAt({0, 0, 0}, target, 90.0f, aspect, 0.05f, 50.0f);
        const Pixels inside = Draw();
        const int other = inside.Count({0, 0, float(inside.width), float(inside.height)},
                                       [](glm::vec3 c) { return glm::length(c - glm::vec3(51, 102, 153)) > 2.0f; });
        EXPECT_EQ(other, 0);
    }
}

TEST_F(GlRenderWindowTest, UpdatedMeshAndTexturedQuadsDrawNewContent) {
    MeshData quad = MakePlane({20, 20}, 1);
    const MeshHandle mesh = backend->CreateMesh(quad);
    frame.camera = RenderCamera::LookingAt({0, 5, 0}, {0, 0, 0}, 60.0f, aspect, 0.1f, 50.0f);
    frame.ambientColor = glm::vec3(1.0f);
    frame.opaque.push_back({mesh});
    for (Vertex& v : quad.vertices) v.color = {0, 1, 0, 1};
    // The item already queued refers to the mesh by its handle, so the new vertices must show
    // without a new mesh or item.
    backend->UpdateMesh(mesh, quad);
    glm::vec3 c = Draw().Patch(frame.viewport / 2, 1);
    EXPECT_GT(c.y, 150.0f);
    EXPECT_LT(c.x, 30.0f);

    // A 2x1 texture, red on the left, blue on the right, drawn in the UI pass.
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    const TextureHandle texture = backend->CreateTexture(2, 1, texels, false);
    // The quad spans x 100 to 300, so 150 and 250 are the centres of the two texels, where
    // filtering between them does not mix the colours.
    frame.ui.AddQuad({100, 100, 200, 50}, glm::vec4(1.0f), texture);
    const Pixels p = Draw();
    EXPECT_GT(p.At(150, 125).x, 250.0f);
    EXPECT_GT(p.At(250, 125).z, 250.0f);
    EXPECT_LT(p.At(250, 125).x, 5.0f);
}

// The kept shadow map holds still casters between frames: one that moves or goes must take its
// shadow along at once.
TEST_F(GlRenderWindowTest, AStillCastersShadowFollowsItWhenItMovesAndGoesWhenItGoes) {
    const MeshHandle ground = backend->CreateMesh(MakePlane({80, 80}, 4));
    const MeshHandle box = backend->CreateMesh(MakeBox({2, 2, 2}));
    frame.camera = RenderCamera::LookingAt({0, 14, -10}, {0, 0, 0}, 50.0f, aspect, 0.1f, 100.0f);
    // A low sun towards the camera: the shadows fall on ground in front of the boxes.
    const glm::vec3 sun = glm::normalize(glm::vec3(0.2f, -0.7f, -1.0f));
    frame.directionalLights.push_back({sun, {1, 1, 1}, 1.0f, true});
    auto at = [&](glm::vec3 centre) { return glm::translate(glm::mat4(1.0f), centre); };
    // Where the light past a box's upper half meets the ground.
    auto shadowOf = [&](glm::vec3 centre) {
        const glm::vec3 p = centre + glm::vec3(0, 0.6f, 0);
        // For a at (-4, 1, 0) the start is (-4, 1.6, 0); following the sun for 1.6 / 0.7 of its
        // slope lands near (-3.54, 0, -2.29).
        return p + sun * (p.y / -sun.y);
    };
    const glm::vec3 a(-4, 1, 0), b(4, 1, 2), open(0, 0, -6);
    DrawItem groundItem{ground, glm::mat4(1.0f), {0.6f, 0.8f, 0.5f, 1}};
    groundItem.stationary = true;
    DrawItem boxItem{box, at(a), {0.9f, 0.6f, 0.3f, 1}};
    boxItem.stationary = true;
    frame.opaque = {groundItem, boxItem};
    auto dark = [&](const Pixels& p, glm::vec3 spot) {
        return Luma(p.Patch(ToPixel(spot))) < 0.8f * Luma(p.Patch(ToPixel(open)));
    };

    // The second frame can already use the shadow map kept from the first, which is the state the
    // move below starts from.
    Draw();
    Pixels p = Draw();
    EXPECT_TRUE(dark(p, shadowOf(a)));
    EXPECT_FALSE(dark(p, shadowOf(b)));

    frame.opaque[1].model = at(b);
    // Just one frame is drawn after the move: the old shadow must be gone and the new one there in
    // that very picture.
    frame.opaque[1].stationary = false;  // a moving caster, as the render system marks it
    p = Draw();
    EXPECT_FALSE(dark(p, shadowOf(a)));
    EXPECT_TRUE(dark(p, shadowOf(b)));
    frame.opaque[1].stationary = true;  // and still again where it stopped
    Draw();
    p = Draw();
    EXPECT_FALSE(dark(p, shadowOf(a)));
    EXPECT_TRUE(dark(p, shadowOf(b)));

    // The box is the last item, so the ground alone remains, and the first picture without the box
    // must already lack its shadow.
    frame.opaque.pop_back();
    p = Draw();
    EXPECT_FALSE(dark(p, shadowOf(b)));
}

// Each quality draws the scene at the window's size; smoothing and multisampling soften edges,
// which without them are hard.
TEST_F(GlRenderWindowTest, EveryQualityFillsTheWindowAndSmoothingSoftensEdges) {
    const MeshHandle tile = backend->CreateMesh(MakePlane({6, 6}, 1));
    frame.camera = RenderCamera::LookingAt({0, 10, -0.001f}, {0, 0, 0}, 50.0f, aspect, 0.1f, 50.0f);
    frame.clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
    frame.ambientColor = glm::vec3(1.0f);
    // A flat red diamond on blue: no lights, so every pixel is one of the two unless smoothed.
    const glm::mat4 diamond = glm::rotate(glm::mat4(1.0f), glm::radians(33.0f), glm::vec3(0, 1, 0));
    // Turned by 33 degrees, the tile's edges cross the pixel grid at a slant, so smoothing has
    // steps to soften.
    frame.opaque.push_back({tile, diamond, {1, 0, 0, 1}});
    auto blended = [](const Pixels& p) {
        return p.Count({0, 0, float(p.width), float(p.height)}, [](glm::vec3 c) {
            const bool red = c.x > 250 && c.z < 5, blue = c.z > 250 && c.x < 5;
            return !red && !blue;
        });
    };
    struct Case {
        RenderQuality quality;
        bool soft;
    };
    // The first case has no smoothing and a scale of 1, so each pixel falls on one side of an edge
    // and the count must be exactly 0.
    const Case cases[] = {{{2048, AntiAliasing::None, 1.0f}, false},
                          {RenderQuality::For(QualityLevel::Low), true},
                          {RenderQuality::For(QualityLevel::Medium), true},
                          {RenderQuality::For(QualityLevel::High), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.quality.renderScale << ", smoothing "
                                        << static_cast<int>(c.quality.antiAliasing));
        backend->SetQuality(c.quality);
        const Pixels p = Draw();
        // The picture has the window's size whatever scale the quality asks for. Red in the middle
        // and blue in the corner show that the scene is stretched over all of it.
        ASSERT_EQ(p.width, 960);
        ASSERT_EQ(p.height, 540);
        EXPECT_GT(p.Patch(frame.viewport / 2).x, 240.0f);
        EXPECT_GT(p.At(5, 5).z, 240.0f);
        if (c.soft) EXPECT_GT(blended(p), 300);
        else EXPECT_EQ(blended(p), 0);
    }
}

TEST_F(GlRenderWindowTest, WindowSurvivesMinimiseAndFocusEventsThenQuits) {
    // Let the server's own map and focus events arrive first so they cannot overtake ours.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(window->PollEvents({}));
        SDL_Delay(20);
    }
    int seen = 0;
    // Puts made-up window events in SDL's queue; the window must take its minimised and focus
    // state from them.
    auto push = [](Uint8 kind, Uint32 windowId) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        e.window.windowID = windowId;
        SDL_PushEvent(&e);
    };
    const Uint32 id = SDL_GetWindowID(window->Handle());
    push(SDL_WINDOWEVENT_FOCUS_LOST, id);
    push(SDL_WINDOWEVENT_MINIMIZED, id);
    EXPECT_TRUE(window->PollEvents([&](const SDL_Event& e) { seen += e.type == SDL_WINDOWEVENT; }));
    // At least 2, as real events from the server may come in with the two pushed.
    EXPECT_GE(seen, 2);
    EXPECT_TRUE(window->IsMinimized());
    EXPECT_FALSE(window->HasFocus());
    push(SDL_WINDOWEVENT_RESTORED, id);
    push(SDL_WINDOWEVENT_FOCUS_GAINED, id);
    EXPECT_TRUE(window->PollEvents({}));
    EXPECT_FALSE(window->IsMinimized());
    EXPECT_TRUE(window->HasFocus());

    window->SetFullscreen(true);
    window->ToggleFullscreen();
    window->PollEvents({});
    // The size is asked for again, since going to fullscreen and back may have changed it, and the
    // backend draws to the viewport given in the frame.
    frame.viewport = window->DrawableSize();
    const Pixels p = Draw();
    EXPECT_EQ(p.width, frame.viewport.x);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window->PollEvents({}));
}

TEST(RenderWindowWithoutDisplay, OpeningLogsOneErrorAndGivesNothing) {
    // No server is expected at this display, and naming the x11 driver keeps SDL from falling back
    // on another one.
    ScopedEnv display("DISPLAY", ":9999");
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    LogCapture log;
    EXPECT_EQ(Window::Create(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(RenderImageIo, PngRoundTripKeepsRowsBottomUp) {
    const std::string path = testing::TempDir() + "/vv_round_trip.png";
    // Bottom row red, top row blue.
    const uint8_t pixels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 128};
    // Rows go in bottom first and must come back so. The last pixel has alpha 128, so a lost alpha
    // channel would show.
    ASSERT_TRUE(WritePng(path, 2, 2, pixels));
    auto image = LoadImageRgba(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 16), image->rgba);

    // Starts after the successful calls and expects one error each from the missing file and the
    // folder that does not exist.
    LogCapture log;
    EXPECT_FALSE(LoadImageRgba(testing::TempDir() + "/vv_absent.png"));
    EXPECT_FALSE(WritePng("/nonexistent-folder/x.png", 2, 2, pixels));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

}  // namespace
}  // namespace engine
