/*
 * Draws shipped levels into a real window and hands the result back as pixels. One display server
 * is shared by a whole suite, while each test gets its own window, renderer and UI system. Shoot
 * goes through a PNG file: the frame is rendered to disk and loaded again as a Picture, whose
 * colours At averages.
 */
#include "tests/support/level_window.h"

#include <filesystem>
#include <iostream>

#include "engine/app/window.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/image_io.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/support/find_any.h"
#include "tests/support/xvfb.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {
const char* kDirs[] = {"templates", "data", "audio", "sprites", "fonts", "scenes"};
}

// Averages the square of side 2r + 1 around the point, counting just the pixels inside the image:
// r = 2 covers 25 pixels, but 9 at corner (0, 0). A square wholly outside gives black.
glm::vec3 Picture::At(engine::vec2 p, int r) const {
    glm::vec3 sum(0);
    int n = 0;
    const int cy = static_cast<int>(p.y);
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = static_cast<int>(p.x) - r; x <= static_cast<int>(p.x) + r; ++x)
            if (x >= 0 && y >= 0 && x < width && y < height) {
                // Four bytes a pixel, row by row: in a 960-wide image, x = 10, y = 2 starts at
                // byte 7720.
                const size_t i = (static_cast<size_t>(y) * width + x) * 4;
                sum += glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]);
                ++n;
            }
    return n ? sum / float(n) : sum;
}

PrivateDisplay* LevelWindowTest::server = nullptr;

LevelWindowTest::LevelWindowTest(std::string shotPrefix, const engine::HostOptions& options)
    : WorldTest(options), prefix(std::move(shotPrefix)) {}

LevelWindowTest::~LevelWindowTest() = default;

void LevelWindowTest::SetUpTestSuite() { server = new PrivateDisplay(); }

void LevelWindowTest::TearDownTestSuite() {
    delete server;
    server = nullptr;
}

void LevelWindowTest::SetUp() {
    // Skipping returns before anything is created, so TearDown then finds the three pointers null.
    if (!server->Ready()) GTEST_SKIP() << server->SkipReason();
    const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
    for (const char* dir : kDirs) fs::create_directory_symlink(real / dir, assetsDir / dir);
    fs::copy_file(real / "project.json", assetsDir / "project.json");
    UseProjectSettings();
    engine::WindowSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    window = engine::Window::Create(settings);
    ASSERT_NE(window, nullptr);
    // The window comes first because OpenGL calls need a context to work in.
    render = std::make_unique<engine::RenderSystem>(World(), engine::MakeGlRenderBackend());
    render->SetViewport(window->DrawableSize());
    ui = std::make_unique<engine::UISystem>(World());
    ui->SetScreenSize({kWidth, kHeight});
    engine::Camera::SetScreenSize(kWidth, kHeight);
}

void LevelWindowTest::TearDown() {
    // Reverse order of creation, so the renderer is gone before its window.
    ui.reset();
    render.reset();
    window.reset();
    std::error_code ec;
    for (const char* dir : kDirs) fs::remove(assetsDir / dir, ec);
}

Picture LevelWindowTest::Shoot(const std::string& name) {
    const fs::path path = fs::path(testing::TempDir()) / ("vv_" + prefix + "_" + name + ".png");
    // The request has to precede the frame that fulfils it.
    render->RequestScreenshot(path);
    Frame();
    window->SwapBuffers();
    std::cout << name << " written to " << path.string() << "\n";
    Picture p;
    // If the file can't be loaded the Picture stays empty with width 0, which callers catch by
    // comparing the width.
    if (auto loaded = engine::LoadImageRgba(path)) {
        p.rgba = std::move(loaded->rgba);
        p.width = loaded->width;
        p.height = loaded->height;
    }
    return p;
}

engine::vec2 LevelWindowTest::Centre(const std::string& name) {
    engine::SceneObject* o = FindAny(World(), name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->GetComponent<engine::RectTransform>()->ScreenRect().Center() : engine::vec2(0);
}

}  // namespace testsupport
