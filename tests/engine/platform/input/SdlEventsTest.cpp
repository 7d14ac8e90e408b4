/*
 * Feeds hand-made SDL events to the translator and checks what arrives in the engine's input:
 * pointer events, keys, axes, text and wheel. Small builders zero an event and fill in just the
 * fields a test needs, so no window or device is required. Translate writes into the Input object;
 * pointer events are then taken out of its queue, while keys and axes are read by name. The
 * translator also remembers which buttons, fingers and pads are down, so the order of events
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/platform/SdlEvents.h"

using namespace engine;

namespace {

// The default which of 0 stands for an ordinary mouse; the touch tests pass SDL_TOUCH_MOUSEID
// instead.
SDL_Event MouseButton(bool down, int x, int y, Uint8 button, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards. A
// finger is identified by touch device and finger id together.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Only the keycode is filled in, so the translator must find the name from that and not from the
// scancode.
SDL_Event Key(bool down, SDL_Keycode key) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

// The raw value covers the full signed 16-bit range, which reaches one step further on the
// negative side.
SDL_Event PadAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

SDL_Event PadButton(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

class SdlEventsTest : public ::testing::Test {
  protected:
    // Window and drawable sizes are equal, so one SDL unit is one pixel unless a test sets other
    // metrics.
    void SetUp() override { translator.SetMetrics({1280, 720}, {1280, 720}); }
    // Taking the events empties the queue, so the result holds only what this one event caused.
    // Key and axis changes stay in input.
    std::vector<PointerEvent> Feed(const SDL_Event& e) {
        translator.Translate(e, input);
        return input.TakePointerEvents();
    }
    SdlEventTranslator translator;
    Input input;
};

// Window size and mouse position are in SDL's window units; drawable size and the expected result
// are in pixels.
struct FlipCase {
    const char* name;
    glm::ivec2 window, drawable, sdl;
    glm::vec2 expected;
};

TEST_F(SdlEventsTest, MousePositionsAreFlippedToBottomLeftPixels) {
    // The flip is height - 1 - y, so pixel rows map onto pixel rows: 720 - 1 - 50 = 669. With high
    // DPI the position is scaled first: y = 50 becomes 100, and 720 - 1 - 100 = 619.
    const FlipCase cases[] = {
        {"inside", {1280, 720}, {1280, 720}, {100, 50}, {100, 669}},
        {"top-left pixel", {1280, 720}, {1280, 720}, {0, 0}, {0, 719}},
        {"bottom-right pixel", {1280, 720}, {1280, 720}, {1279, 719}, {1279, 0}},
        {"high DPI doubles", {640, 360}, {1280, 720}, {100, 50}, {200, 619}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        translator.SetMetrics(c.window, c.drawable);
        auto events = Feed(MouseButton(true, c.sdl.x, c.sdl.y, SDL_BUTTON_LEFT));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, PointerEvent::Type::Down);
        // The mouse has pointer id -1; fingers count up from 0.
        EXPECT_EQ(events[0].pointerId, -1);
        EXPECT_EQ(events[0].position, c.expected);
        EXPECT_EQ(input.MousePosition(), c.expected);
        // Released again so that the next row starts with no button held.
        Feed(MouseButton(false, c.sdl.x, c.sdl.y, SDL_BUTTON_LEFT));
    }
}

TEST_F(SdlEventsTest, MouseButtonsMapToPointerButtons) {
    // The numbering is not SDL's minus one: SDL counts middle as 2 and right as 3, while here
    // right is 1 and middle is 2.
    const std::pair<Uint8, int> cases[] = {
        {SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}};
    for (auto [sdl, ours] : cases) {
        auto down = Feed(MouseButton(true, 10, 10, sdl));
        auto up = Feed(MouseButton(false, 12, 10, sdl));
        ASSERT_EQ(down.size(), 1u);
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(down[0].button, ours);
        EXPECT_EQ(up[0].type, PointerEvent::Type::Up);
        EXPECT_EQ(up[0].button, ours);
        EXPECT_EQ(up[0].position, glm::vec2(12, 709));
    }
}

TEST_F(SdlEventsTest, MouseMovesCarryTheHeldButton) {
    auto idle = Feed(MouseMotion(5, 5));
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0].type, PointerEvent::Type::Move);
    // With nothing held a move reports button 0, the same number as the left button, so a move
    // alone cannot show whether the left button is down.
    EXPECT_EQ(idle[0].button, 0);

    Feed(MouseButton(true, 5, 5, SDL_BUTTON_RIGHT));
    auto drag = Feed(MouseMotion(6, 5));
    ASSERT_EQ(drag.size(), 1u);
    EXPECT_EQ(drag[0].button, 1);
    EXPECT_EQ(drag[0].position, glm::vec2(6, 714));
}

TEST_F(SdlEventsTest, ReleaseWithoutPressIsDropped) {
    // A button pressed outside the window and released inside it.
    EXPECT_TRUE(Feed(MouseButton(false, 5, 5, SDL_BUTTON_LEFT)).empty());
}

// SDL can turn touches into mouse events and the reverse. Passing on both would make two pointers
// out of one contact.
TEST_F(SdlEventsTest, MouseEventsMadeFromTouchesAreIgnored) {
    EXPECT_TRUE(Feed(MouseButton(true, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)).empty());
    EXPECT_TRUE(Feed(MouseMotion(5, 5, SDL_TOUCH_MOUSEID)).empty());
    EXPECT_TRUE(Feed(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)).empty());
}

TEST_F(SdlEventsTest, FingersArePixelsFromTheBottomLeft) {
    auto events = Feed(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].pointerId, 0);
    // 0.25 * 1280 = 320 and (1 - 0.75) * 720 = 180. Finger positions are fractions rather than
    // pixel rows, so there is no extra minus 1 as with the mouse.
    EXPECT_EQ(events[0].position, glm::vec2(320, 180));
    EXPECT_EQ(events[0].button, 0);
}

// SDL's finger ids can be any number; the translator hands out small ones, lowest free first, and
// keeps each until its finger lifts.
TEST_F(SdlEventsTest, TwoFingersKeepTheirOwnIds) {
    auto a = Feed(Finger(SDL_FINGERDOWN, 1001, 0.1f, 0.9f));
    auto b = Feed(Finger(SDL_FINGERDOWN, 2002, 0.8f, 0.5f));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].pointerId, 0);
    EXPECT_EQ(b[0].pointerId, 1);

    // Interleaved moves stay with their fingers.
    auto moveB = Feed(Finger(SDL_FINGERMOTION, 2002, 0.7f, 0.5f));
    auto moveA = Feed(Finger(SDL_FINGERMOTION, 1001, 0.2f, 0.9f));
    ASSERT_EQ(moveA.size(), 1u);
    ASSERT_EQ(moveB.size(), 1u);
    EXPECT_EQ(moveA[0].pointerId, 0);
    EXPECT_EQ(moveB[0].pointerId, 1);
    EXPECT_EQ(moveB[0].type, PointerEvent::Type::Move);

    // The first lifts; a new finger takes the free id while the second keeps its own.
    auto upA = Feed(Finger(SDL_FINGERUP, 1001, 0.2f, 0.9f));
    ASSERT_EQ(upA.size(), 1u);
    EXPECT_EQ(upA[0].type, PointerEvent::Type::Up);
    EXPECT_EQ(upA[0].pointerId, 0);
    // -1 means that the finger is not known.
    EXPECT_EQ(translator.PointerIdOf(1, 1001), -1);
    auto c = Feed(Finger(SDL_FINGERDOWN, 3003, 0.5f, 0.5f));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].pointerId, 0);
    EXPECT_EQ(translator.PointerIdOf(1, 2002), 1);
    auto moveB2 = Feed(Finger(SDL_FINGERMOTION, 2002, 0.6f, 0.5f));
    ASSERT_EQ(moveB2.size(), 1u);
    EXPECT_EQ(moveB2[0].pointerId, 1);
}

// If fingers were looked up by finger id alone, the second touch would count as a repeated down
// and be dropped.
TEST_F(SdlEventsTest, SameFingerIdOnTwoTouchDevicesIsTwoPointers) {
    auto a = Feed(Finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, 1));
    auto b = Feed(Finger(SDL_FINGERDOWN, 0, 0.9f, 0.9f, 2));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(a[0].pointerId, b[0].pointerId);
}

// A move or lift for an unknown finger has no pointer id to go to. A repeated down is dropped too,
// so that one finger cannot take up two ids.
TEST_F(SdlEventsTest, FingerEventsWithoutTheirDownAreDropped) {
    EXPECT_TRUE(Feed(Finger(SDL_FINGERMOTION, 5, 0.5f, 0.5f)).empty());
    EXPECT_TRUE(Feed(Finger(SDL_FINGERUP, 5, 0.5f, 0.5f)).empty());
    Feed(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    EXPECT_TRUE(Feed(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)).empty()) << "down twice";
}

TEST(SdlKeyNames, AreSdlNamesInLowerCase) {
    const std::pair<SDL_Keycode, const char*> cases[] = {
        {SDLK_w, "w"},           {SDLK_a, "a"},           {SDLK_SPACE, "space"},
        {SDLK_ESCAPE, "escape"}, {SDLK_1, "1"},           {SDLK_LSHIFT, "left shift"},
        {SDLK_F1, "f1"},         {SDLK_RETURN, "return"}, {SDLK_UP, "up"},
        {SDLK_UNKNOWN, ""},
    };
    // An unknown key gives an empty name.
    for (auto [code, name] : cases) EXPECT_EQ(SdlEventTranslator::KeyName(code), name) << name;
}

TEST_F(SdlEventsTest, KeysAreHeldPressedAndReleasedByName) {
    translator.Translate(Key(true, SDLK_w), input);
    EXPECT_TRUE(input.KeyHeld("w"));
    EXPECT_TRUE(input.KeyPressed("w"));
    // Pressed and released last for one frame and are cleared here; held stays until the key goes
    // up.
    input.EndFrame();
    EXPECT_TRUE(input.KeyHeld("w"));
    EXPECT_FALSE(input.KeyPressed("w"));
    translator.Translate(Key(false, SDLK_w), input);
    EXPECT_FALSE(input.KeyHeld("w"));
    EXPECT_TRUE(input.KeyReleased("w"));
}

TEST_F(SdlEventsTest, TextAndWheel) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event carries its UTF-8 text in a fixed array, and the size argument keeps the copy
    // within it.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "洗车");
    translator.Translate(text, input);
    EXPECT_EQ(input.Text(), "洗车");

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.0f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // Wheel steps add up within a frame, and a flipped direction changes the sign: 1 - 3 = -2.
    translator.Translate(wheel, input);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    wheel.wheel.preciseY = 3.0f;
    translator.Translate(wheel, input);
    EXPECT_EQ(input.Wheel(), glm::vec2(0.0f, -2.0f));
    input.EndFrame();
    EXPECT_EQ(input.Wheel(), glm::vec2(0.0f));
    EXPECT_EQ(input.Text(), "");
}

// One raw axis reading, the name under which it is looked up, and the value it must give.
struct AxisCase {
    const char* name;
    SDL_GameControllerAxis axis;
    Sint16 raw;
    const char* key;
    float expected;
};

TEST_F(SdlEventsTest, ControllerAxesAreNamedAndPointUp) {
    // SDL's vertical stick axes are negative when pushed up, so the sign is turned there and only
    // there. The trigger row expects 16384 / 32767, about 0.5, with no dead zone taken off.
    const AxisCase cases[] = {
        {"right full", SDL_CONTROLLER_AXIS_LEFTX, 32767, "pad:leftx", 1.0f},
        {"left full", SDL_CONTROLLER_AXIS_LEFTX, -32768, "pad:leftx", -1.0f},
        {"pushed up", SDL_CONTROLLER_AXIS_LEFTY, -32768, "pad:lefty", 1.0f},
        {"pulled down", SDL_CONTROLLER_AXIS_RIGHTY, 32767, "pad:righty", -1.0f},
        {"drift in dead zone", SDL_CONTROLLER_AXIS_RIGHTX, 3000, "pad:rightx", 0.0f},
        {"trigger half", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384, "pad:lefttrigger", 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        translator.Translate(PadAxis(1, c.axis, c.raw), input);
        EXPECT_NEAR(input.Axis(c.key), c.expected, 1e-3f);
    }
    // Past the dead zone the value starts from zero rather than jumping to it.
    translator.Translate(PadAxis(1, SDL_CONTROLLER_AXIS_LEFTX, 8000), input);
    float v = input.Axis("pad:leftx");
    EXPECT_GT(v, 0.0f);
    // 8000 / 32767 is about 0.244. The result must be smaller, since the dead zone is subtracted
    // before the rest is stretched over the range.
    EXPECT_LT(v, 8000.0f / 32767.0f);
}

// Buttons share the key table under a "pad:" prefix followed by SDL's button name, so "pad:a"
// cannot collide with the keyboard's "a".
TEST_F(SdlEventsTest, ControllerButtonsAreKeys) {
    translator.Translate(PadButton(1, SDL_CONTROLLER_BUTTON_A, true), input);
    translator.Translate(PadButton(1, SDL_CONTROLLER_BUTTON_START, true), input);
    translator.Translate(PadButton(1, SDL_CONTROLLER_BUTTON_DPAD_UP, true), input);
    EXPECT_TRUE(input.KeyHeld("pad:a"));
    EXPECT_TRUE(input.KeyHeld("pad:start"));
    EXPECT_TRUE(input.KeyHeld("pad:dpup"));
    translator.Translate(PadButton(1, SDL_CONTROLLER_BUTTON_A, false), input);
    EXPECT_FALSE(input.KeyHeld("pad:a"));
}

TEST_F(SdlEventsTest, UnpluggedControllerReleasesWhatItHeld) {
    // Both pads feed the same key names, so the translator must track holders per pad: "pad:a" is
    // up only when no pad holds it.
    translator.Translate(PadButton(1, SDL_CONTROLLER_BUTTON_A, true), input);
    translator.Translate(PadButton(2, SDL_CONTROLLER_BUTTON_A, true), input);
    translator.Translate(PadButton(1, SDL_CONTROLLER_BUTTON_B, true), input);
    translator.Translate(PadAxis(1, SDL_CONTROLLER_AXIS_LEFTX, 32767), input);

    // One pad letting go of A leaves A held by the other.
    translator.Translate(PadButton(2, SDL_CONTROLLER_BUTTON_A, false), input);
    EXPECT_TRUE(input.KeyHeld("pad:a"));

    SDL_JoystickID removed = -1;
    translator.onControllerRemoved = [&](SDL_JoystickID id) { removed = id; };
    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal, SDL puts the joystick instance id here, the same number that button and axis
    // events carry.
    gone.cdevice.which = 1;
    translator.Translate(gone, input);
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(input.KeyHeld("pad:a"));
    EXPECT_FALSE(input.KeyHeld("pad:b"));
    // An unplugged stick sends no return to centre, so the axis has to be zeroed for it.
    EXPECT_EQ(input.Axis("pad:leftx"), 0.0f);
}

// SDL_QUIT and a window close both go to onQuit, hence two quits. Both are sent here; the
// translator does not merge them.
TEST_F(SdlEventsTest, CloseAndResizeReachTheCallbacks) {
    int quits = 0, resizes = 0;
    translator.onQuit = [&] { ++quits; };
    translator.onResize = [&] { ++resizes; };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    translator.Translate(quit, input);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    translator.Translate(close, input);
    SDL_Event size{};
    size.type = SDL_WINDOWEVENT;
    size.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    translator.Translate(size, input);
    EXPECT_EQ(quits, 2);
    EXPECT_EQ(resizes, 1);
}

// The window events after which the user's lifts may never reach us.
struct FocusCase {
    // Also used as the gtest parameter name, which allows only letters, digits and underscores.
    const char* name;
    Uint32 type;
    // Only looked at for SDL_WINDOWEVENT; the background row leaves it at 0.
    Uint8 windowEvent;
};

// Reuses the translator fixture and adds the table row as the test parameter.
class SdlFocusTest : public SdlEventsTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(SdlFocusTest, EverythingHeldIsReleasedWithoutALift) {
    const FocusCase& c = GetParam();
    // Holds one of everything: mouse button, finger, key, stick and pad button. The stick value is
    // well past the dead zone, so its return to 0 is a real change.
    Feed(MouseButton(true, 10, 20, SDL_BUTTON_LEFT));
    Feed(Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f));
    Feed(Key(true, SDLK_w));
    Feed(PadAxis(3, SDL_CONTROLLER_AXIS_LEFTX, 30000));
    Feed(PadButton(3, SDL_CONTROLLER_BUTTON_A, true));
    // Clears the press marks, so the releases seen below can only come from the window event.
    input.EndFrame();

    SDL_Event e{};
    e.type = c.type;
    e.window.event = c.windowEvent;
    auto events = Feed(e);
    // One cancel addressed to all pointers covers both the mouse and the finger, instead of one
    // event each.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, PointerEvent::Type::Cancel) << "a cancel, so nothing is clicked";
    EXPECT_EQ(events[0].pointerId, PointerEvent::AllPointers);
    for (const char* key : {"w", "pad:a"}) {
        EXPECT_FALSE(input.KeyHeld(key)) << key;
        // Code waiting for a release still sees one, not just a key that silently stopped being
        // held.
        EXPECT_TRUE(input.KeyReleased(key)) << key;
    }
    EXPECT_EQ(input.Axis("pad:leftx"), 0.0f);
    EXPECT_EQ(translator.PointerIdOf(1, 9), -1);

    // The lifts that come later belong to presses we no longer know: nothing arrives.
    EXPECT_TRUE(Feed(MouseButton(false, 10, 20, SDL_BUTTON_LEFT)).empty());
    EXPECT_TRUE(Feed(Finger(SDL_FINGERUP, 9, 0.5f, 0.5f)).empty());
    Feed(Finger(SDL_FINGERDOWN, 4, 0.1f, 0.1f));
    // The cancel also frees the finger ids; otherwise the lost finger would keep id 0 and this one
    // would get 1.
    EXPECT_EQ(translator.PointerIdOf(1, 4), 0) << "a new finger gets the first id again";
}

INSTANTIATE_TEST_SUITE_P(
    WindowEvents, SdlFocusTest,
    ::testing::Values(FocusCase{"FocusLost", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST},
                      FocusCase{"Hidden", SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN},
                      FocusCase{"Minimised", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED},
                      FocusCase{"ToTheBackground", SDL_APP_WILLENTERBACKGROUND, 0}),
    [](const ::testing::TestParamInfo<FocusCase>& row) { return std::string(row.param.name); });

TEST_F(SdlEventsTest, FocusGainedAndOtherWindowEventsReleaseNothing) {
    Feed(Key(true, SDLK_w));
    // The pointer leaving the window does not take the keyboard focus away, so a held key must
    // survive it.
    for (auto we : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_EXPOSED,
                    SDL_WINDOWEVENT_LEAVE}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(we);
        EXPECT_TRUE(Feed(e).empty());
    }
    EXPECT_TRUE(input.KeyHeld("w"));
}

}  // namespace
