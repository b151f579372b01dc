// A real controller path into the Shortcut Setup rows: an SDL virtual pad's held button, read by
// the joystick handler's 10 ms poll and relayed to the rows, repeats its row's command.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "uClock.h"
#include "uJoystick.h"
#include "uShortcuts.h"

namespace lw {
namespace {

TEST(JoystickShortcuts, HeldVirtualButtonRepeatsItsRow) {
    ASSERT_EQ(StartSDLJoysticks(), "");
    TManualClock clock;
    TScopedClock scoped(clock);
    TShortcutSetup s;
    std::vector<std::pair<TShortcutAssigment, bool>> events;
    s.OnCommand = [&](TShortcutAssigment a, bool p) { events.push_back({a, p}); };
    s.SetChecked(scJoystickEnabled, true);
    s.SetChecked(scButtons, true);
    s.Row("FrSCJoyButton3").SetAssignmentNew(saBrushSizeInc);

    TJoystickHandler h;
    TJoystickSink& k = h.Relay.ShortcutSetup;
    k.Input = [&s](float X, float Y, float Z, float R, float U, float V, TJoyButtons B) {
        s.OnJoystickInput(X, Y, Z, R, U, V, B);
    };
    k.ButtonDown = [&s](TJoyButtons B) { s.OnJoystickButtonEvent(B); };
    k.ButtonUp = [&s](TJoyButtons B) { s.OnJoystickButtonUp(B); };
    h.SetEnabled(true);

    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.naxes = 6;
    d.nbuttons = 16;
    d.nhats = 1;
    d.name = "Pad";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* j = SDL_JoystickOpen(index);
    ASSERT_NE(j, nullptr);

    SDL_JoystickSetVirtualButton(j, 2, 1);
    clock.Advance(10);
    ASSERT_TRUE(s.Row("FrSCJoyButton3").Pressed());
    // Pressed at once, again after 500 ms, then every 250 ms while held.
    clock.Advance(1000);
    int presses = 0;
    for (const auto& [a, p] : events)
        presses += a == saBrushSizeInc && p;
    EXPECT_EQ(presses, 4);
    SDL_JoystickSetVirtualButton(j, 2, 0);
    clock.Advance(10);
    EXPECT_FALSE(s.Row("FrSCJoyButton3").Pressed());
    const size_t n = events.size();
    clock.Advance(1000);
    EXPECT_EQ(events.size(), n);

    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(index);
}

} // namespace
} // namespace lw
