// The window's keys as the engine's key codes, and SDL's key events as the
// host's: one key event for a key going down or up, the text-editing keys
// as their text event followed by the key, repeats as text only.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <vector>
#include "Platform/Host/SdlHostDriver.h"

namespace
{
TEST(SdlKeys, KeySymbolsMapToTheEnginesKeyCodes)
{
    struct Case
    {
        int sdl;
        int code;
    };
    const Case cases[] = {
        {SDLK_SPACE, 32}, {SDLK_RETURN, 13}, {SDLK_ESCAPE, 27}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9}, {SDLK_DELETE, 127},
        {SDLK_a, 'a'}, {SDLK_z, 'z'}, {SDLK_0, '0'}, {SDLK_SLASH, '/'}, {SDLK_UP, 273}, {SDLK_DOWN, 274}, {SDLK_RIGHT, 275},
        {SDLK_LEFT, 276}, {SDLK_KP_0, 256}, {SDLK_KP_9, 265}, {SDLK_KP_ENTER, 271}, {SDLK_F1, 282}, {SDLK_F12, 293},
        {SDLK_F15, 296}, {SDLK_LSHIFT, 304}, {SDLK_RCTRL, 305}, {SDLK_LALT, 308}, {SDLK_PAGEDOWN, 281},
        // No code of the engine's stands for these.
        {SDLK_PERCENT, 0}, {SDLK_VOLUMEUP, 0}, {SDLK_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlHostDriver::KeyCodeOf(c.sdl), c.code) << SDL_GetKeyName(SDL_Keycode(c.sdl));
}

struct Seen
{
    HostEventType type;
    int code;
    bool down;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> Poll(SdlHostDriver& driver)
{
    std::vector<Seen> seen;
    HostEvent event;
    while (driver.PollEvent(event))
        seen.push_back({event.type, event.keyCode, event.keyDown});
    return seen;
}

void Push(Uint32 type, SDL_Keycode key, Uint8 repeat = 0)
{
    SDL_Event sdl{};
    sdl.type = type;
    sdl.key.keysym.sym = key;
    sdl.key.repeat = repeat;
    sdl.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&sdl), 1);
}

TEST(SdlKeys, KeyEventsBecomeHostKeyEventsBesideTheTextEditingOnes)
{
    // SDL's event queue alone, without a display.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SdlHostDriver driver;
    Push(SDL_KEYDOWN, SDLK_UP);
    Push(SDL_KEYDOWN, SDLK_UP, 1);
    Push(SDL_KEYUP, SDLK_UP);
    Push(SDL_KEYDOWN, SDLK_BACKSPACE);
    Push(SDL_KEYDOWN, SDLK_BACKSPACE, 1);
    Push(SDL_KEYUP, SDLK_BACKSPACE);
    Push(SDL_KEYDOWN, SDLK_VOLUMEUP);
    Push(SDL_KEYDOWN, SDLK_SPACE);
    const std::vector<Seen> expected = {
        {HostEventType::kKey, 273, true},
        {HostEventType::kKey, 273, false},
        {HostEventType::kTextBackspace, 0, false},
        {HostEventType::kKey, 8, true},
        {HostEventType::kTextBackspace, 0, false},
        {HostEventType::kKey, 8, false},
        {HostEventType::kKey, 32, true},
    };
    EXPECT_EQ(Poll(driver), expected);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
} // namespace
