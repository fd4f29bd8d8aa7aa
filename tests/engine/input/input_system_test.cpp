/*
 * Checks how raw press, move and release events become the per-frame state that game code reads
 * through the static Input getters. A source, either scripted or fed with SDL events, collects
 * what happens, and InputSystem::BeginFrame turns it into one frame's flags, pointer position and
 * axis values. The tests therefore keep a fixed order: feed events, call BeginFrame, then read
 * Input. Held keys and axis values carry over between frames, so each step builds on the ones
 * before it.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include "engine/assets/project_settings.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/input/sdl_input_source.h"
#include "tests/support/world_fixture.h"

using engine::Input;
using engine::vec2;

class InputTest : public testsupport::WorldTest {
protected:
    InputTest() { input.SetSource(&script); }
    // What the primary pointer and the space key report in the frame after `script`'s events.
    struct Flags {
        bool down, held, up;
        bool operator==(const Flags&) const = default;
    };
    Flags Pointer() const { return {Input::GetPointerDown(), Input::GetPointer(), Input::GetPointerUp()}; }
    Flags Space() const { return {Input::GetKeyDown("space"), Input::GetKey("space"), Input::GetKeyUp("space")}; }

    // Members are destroyed in reverse order, so script, declared first, outlives the input system
    // that was given its address.
    engine::ScriptedInput script;
    engine::InputSystem input;
};

TEST_F(InputTest, DownAndUpLastExactlyOneFrameEvenForATapWithinOneFrame) {
    // The first frame of a press reports held as well as down, and the release frame reports up
    // without held.
    const Flags none{false, false, false}, down{true, true, false}, held{false, true, false},
        up{false, false, true};
    // A press held over frames.
    script.PointerDown({10, 20});
    script.PressKey("space");
    input.BeginFrame(0.016f);
    EXPECT_EQ(Pointer(), down);
    EXPECT_EQ(Space(), down);
    EXPECT_EQ(Input::PointerPosition(), vec2(10, 20));
    input.BeginFrame(0.016f);
    EXPECT_EQ(Pointer(), held);
    EXPECT_EQ(Space(), held);
    script.PointerMove({30, 40});
    // The release carries its own position, which wins over the move to (30, 40) queued before it
    // in the same frame.
    script.PointerUp({35, 45});
    script.ReleaseKey("space");
    input.BeginFrame(0.016f);
    EXPECT_EQ(Pointer(), up);
    EXPECT_EQ(Space(), up);
    EXPECT_EQ(Input::PointerPosition(), vec2(35, 45));
    input.BeginFrame(0.016f);
    EXPECT_EQ(Pointer(), none);
    EXPECT_EQ(Space(), none);

    // A press and release between two frames is seen pressed, then released.
    script.PointerDown({5, 5});
    // If the two events cancelled out, a quick tap would be lost. The release is put off instead,
    // so the next BeginFrame reports it although no new event arrives.
    script.PointerUp({5, 5});
    script.PressKey("space");
    script.ReleaseKey("space");
    input.BeginFrame(0.016f);
    EXPECT_EQ(Pointer(), down);
    EXPECT_EQ(Space(), down);
    input.BeginFrame(0.016f);
    EXPECT_EQ(Pointer(), up);
    EXPECT_EQ(Space(), up);
    input.BeginFrame(0.016f);
    EXPECT_EQ(Pointer(), none);

    // Losing focus lets go of everything.
    script.PointerDown({1, 1});
    script.PressKey("a");
    input.BeginFrame(0.016f);
    script.ReleaseAll();
    input.BeginFrame(0.016f);
    EXPECT_EQ(Pointer(), up);
    EXPECT_TRUE(Input::GetKeyUp("a"));
    EXPECT_FALSE(Input::GetKey("a"));
}

TEST_F(InputTest, AxesSmoothBySensitivityAndGravityAndSnapOnReversal) {
    // The first two numbers are gravity and sensitivity. Vertical's 2 and 4 mean that at 0.05 s a
    // frame it rises by 0.2 and falls back by 0.1. The final flag turns on snapping, here for
    // Horizontal alone.
    engine::InputAxisSettings h{"Horizontal", {"right"}, {"left"}, 3, 3, 0.001f, true};
    engine::InputAxisSettings v{"Vertical", {"up"}, {"down"}, 2, 4, 0.001f, false};
    engine::ProjectSettings::Instance().axes = {h, v};
    const float dt = 0.05f;
    struct Step {
        const char* press;
        const char* release;
        float horizontal, vertical, rawH, rawV;
    };
    // Each row starts from the values the row before it left. In the fourth, Horizontal goes from
    // 0.15 to 0 by snapping and then on to -0.15; without the snap it would only reach 0, as
    // Vertical does from 0.2 when it reverses.
    const Step steps[] = {
        {"right", nullptr, 0.15f, 0, 1, 0},   // sensitivity 3: 0.15 per 0.05 s
        {nullptr, nullptr, 0.30f, 0, 1, 0},
        {"left", nullptr, 0.15f, 0, 0, 0},     // both held cancel out: gravity pulls back
        {nullptr, "right", -0.15f, 0, -1, 0},  // snap: reversal starts from 0
        {nullptr, "left", 0.0f, 0, 0, 0},      // gravity 3 brings -0.15 back to 0
        {"up", nullptr, 0, 0.2f, 0, 1},        // sensitivity 4
        {"down", "up", 0, 0.0f, 0, -1},        // no snap: 0.2 moves 0.2 toward -1
        {nullptr, nullptr, 0, -0.2f, 0, -1},
        {nullptr, "down", 0, -0.1f, 0, 0},     // gravity 2
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << i++);
        // Pressing before releasing lets one row hand over from "up" to "down" within a frame, so
        // the raw value goes straight from 1 to -1.
        if (s.press) script.PressKey(s.press);
        if (s.release) script.ReleaseKey(s.release);
        input.BeginFrame(dt);
        EXPECT_NEAR(Input::GetAxis("Horizontal"), s.horizontal, 1e-4f);
        EXPECT_NEAR(Input::GetAxis("Vertical"), s.vertical, 1e-4f);
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), s.rawH);
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), s.rawV);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    // An axis that is not configured reads as 0 and logs an error. The second call shows that the
    // error is not repeated, which matters for code that asks every frame.
    EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(InputTest, SdlSourceReadsMouseTouchAndKeysInBottomLeftPixels) {
    engine::SdlInputSource sdl;
    // The window is 640 x 360 points but 1280 x 720 pixels, so mouse positions double. The click
    // at (100, 60) becomes (200, 120) from the top, and 720 - 120 = 600 from the bottom.
    sdl.SetWindowSize(640, 360, 1280, 720);  // a high-density display
    input.SetSource(&sdl);
    auto mouse = [](Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    };
    auto key = [](Uint32 type, SDL_Keycode sym, int repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = static_cast<Uint8>(repeat);
        return e;
    };
    sdl.HandleEvent(mouse(SDL_MOUSEBUTTONDOWN, 100, 60));
    sdl.HandleEvent(key(SDL_KEYDOWN, SDLK_LEFT));
    input.BeginFrame(0.016f);
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(Input::PointerPosition(), vec2(200, 600));
    EXPECT_TRUE(Input::GetKeyDown("left"));
    // Key repeats and the mouse events SDL makes up from touches are not new input.
    sdl.HandleEvent(key(SDL_KEYDOWN, SDLK_LEFT, 1));
    sdl.HandleEvent(mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_TOUCH_MOUSEID));
    input.BeginFrame(0.016f);
    // Had the made-up mouse release been accepted, the pointer would no longer be held here.
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_FALSE(Input::GetKeyDown("left"));
    sdl.HandleEvent(mouse(SDL_MOUSEBUTTONUP, 100, 60));
    input.BeginFrame(0.016f);
    EXPECT_TRUE(Input::GetPointerUp());

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    // Touch positions are fractions of the window, not points: 0.25 * 1280 = 320 across, and 720 -
    // 0.25 * 720 = 540 up from the bottom.
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.25f;
    sdl.HandleEvent(finger);
    SDL_Event second = finger;  // a second finger does not move the pointer
    second.tfinger.fingerId = 8;
    second.tfinger.x = 0.9f;
    sdl.HandleEvent(second);
    input.BeginFrame(0.016f);
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(Input::PointerPosition(), vec2(320, 540));

    // The first finger and the left key are still down, as neither got a release event, so losing
    // focus has to end both.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    sdl.HandleEvent(focus);
    input.BeginFrame(0.016f);
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_TRUE(Input::GetKeyUp("left"));
    EXPECT_EQ(engine::SdlInputSource::KeyName(SDLK_F11), "f11");
    EXPECT_EQ(engine::SdlInputSource::KeyName(SDLK_a), "a");
    EXPECT_EQ(engine::SdlInputSource::KeyName(SDLK_SPACE), "space");
}
