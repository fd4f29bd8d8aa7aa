#pragma once
// A window on a private X server (Mesa's software renderer) showing the shipped levels, for tests
// that look at what a player sees. Skipped when no X server can be started; pictures are written
// to the test's temporary folder.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "tests/support/world_fixture.h"

namespace engine {
class Window;
class RenderSystem;
class UISystem;
}  // namespace engine

namespace testsupport {

class PrivateDisplay;

struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // The mean colour of a small square around a screen point (the image's rows run up, as the
    // screen's do).
    glm::vec3 At(engine::vec2 p, int r = 3) const;
};

inline bool Near(glm::vec3 colour, glm::vec3 hex, float within = 40) { return glm::length(colour - hex) < within; }

class LevelWindowTest : public WorldTest {
protected:
    // Small enough to draw quickly in software; kPx turns pixels of a 1280-wide screen into this one's.
    static constexpr int kWidth = 960, kHeight = 540;
    static constexpr float kPx = kWidth / 1280.0f;

    // `shotPrefix` names the pictures: "vv_<prefix>_<name>.png".
    explicit LevelWindowTest(std::string shotPrefix, const engine::HostOptions& options = Bare());
    ~LevelWindowTest() override;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Draws a frame into the window and reads it back.
    Picture Shoot(const std::string& name);
    // The screen centre of the UI element of that name.
    engine::vec2 Centre(const std::string& name);

    static PrivateDisplay* server;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::UISystem> ui;

private:
    std::string prefix;
};

}  // namespace testsupport
