// The generator behind TevloEngine.Random's internal calls, which are
// declared in the script class's member list.
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include <cstring>
#include <ctime>

// No seed gives the all-zero state, which the generator could never leave: with x = 0, y is
// already 1.
static ScriptRandomState MakeSeededState(uint32_t seed)
{
    ScriptRandomState s;
    s.x = seed;
    s.y = s.x * 1812433253u + 1u;
    s.z = s.y * 1812433253u + 1u;
    s.w = s.z * 1812433253u + 1u;
    return s;
}

static ScriptRandomState g_State = MakeSeededState(uint32_t(std::time(nullptr)));

ScriptRandomState GetScriptRandomState() { return g_State; }
void SetScriptRandomState(const ScriptRandomState& state) { g_State = state; }
void SeedScriptRandomGenerator(uint32_t seed) { g_State = MakeSeededState(seed); }

uint32_t ScriptRandomNext()
{
    // t needs the old x, so it is taken before the words shift down.
    uint32_t t = g_State.x ^ (g_State.x << 11);
    g_State.x = g_State.y;
    g_State.y = g_State.z;
    g_State.z = g_State.w;
    g_State.w = g_State.w ^ (g_State.w >> 19) ^ t ^ (t >> 8);
    return g_State.w;
}

float ScriptRandomRangeFloat(float min, float max)
{
    // One bit above 2^-23, so the largest 23-bit value rounds to exactly 1.
    const uint32_t kScaleBits = 0x34000001u;
    float scale;
    std::memcpy(&scale, &kScaleBits, sizeof(scale));
    // f runs from 0 to 1 inclusive and 0 yields max: min 2, max 4 and f 0.25 give 3.5.
    float f = float(ScriptRandomNext() & 0x7FFFFFu) * scale;
    return f * min + (1.0f - f) * max;
}

int ScriptRandomRangeInt(int min, int max)
{
    // Equal bounds take no step of the generator and would make the modulo below divide by zero.
    if (min == max)
        return min;
    uint32_t w = ScriptRandomNext();
    if (min < max)
        return int(uint32_t(min) + w % (uint32_t(max) - uint32_t(min)));
    // max stays excluded here too: min 10, max 0 and w 23 give 7, within 1 to 10.
    return int(uint32_t(min) - w % (uint32_t(min) - uint32_t(max)));
}
