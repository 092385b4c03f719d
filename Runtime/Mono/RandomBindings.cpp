// Internal calls of TevloEngine.Random and the generator they share.
#include "Runtime/Mono/Bindings/RandomBindings.h"
#include <cstring>
#include <ctime>
#include "Runtime/Mono/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptRandomGenerator.h"

// Fills four words from one seed, each from the word before it, modulo 2^32. Seed 0 gives x = 0, y
// = 1, z = 1812433254, so no seed leads to an all-zero state, from which ScriptRandomNext would
// return 0 for ever.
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

float Random_CUSTOM_Range(float min, float max) { return ScriptRandomRangeFloat(min, max); }
int Random_CUSTOM_RandomRangeInt(int min, int max) { return ScriptRandomRangeInt(min, max); }

const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Random::Range", &Random_CUSTOM_Range),
    BindInternalCall("TevloEngine.Random::RandomRangeInt", &Random_CUSTOM_RandomRangeInt),
};

ScriptRandomState GetScriptRandomState() { return g_State; }
void SetScriptRandomState(const ScriptRandomState& state) { g_State = state; }
void SeedScriptRandomGenerator(uint32_t seed) { g_State = MakeSeededState(seed); }

// One xorshift step: the words move down one place and the new w is the result. t has to be taken
// before the moves, because they overwrite x.
uint32_t ScriptRandomNext()
{
    uint32_t t = g_State.x ^ (g_State.x << 11);
    g_State.x = g_State.y;
    g_State.y = g_State.z;
    g_State.z = g_State.w;
    g_State.w = g_State.w ^ (g_State.w >> 19) ^ t ^ (t >> 8);
    return g_State.w;
}

// f can reach both 0 and 1, and it weights min, not max: f = 0 gives max and f = 1 gives min.
// Swapping the weights would change the values a given seed produces.
float ScriptRandomRangeFloat(float min, float max)
{
    // One bit above 2^-23, so the largest 23-bit value rounds to exactly 1.
    const uint32_t kScaleBits = 0x34000001u;
    float scale;
    std::memcpy(&scale, &kScaleBits, sizeof(scale));
    float f = float(ScriptRandomNext() & 0x7FFFFFu) * scale;
    return f * min + (1.0f - f) * max;
}

// max is exclusive in both directions. With min = -3, max = 4 and w = 12 the width is 7, 12 % 7 is
// 5 and the result is 2; with min = 5 and max = 2 the results are 5, 4 and 3. The arithmetic is
// unsigned because a width such as that from INT_MIN to INT_MAX does not fit an int.
int ScriptRandomRangeInt(int min, int max)
{
    // Equal bounds return before a number is drawn: the state does not advance, and the remainder
    // below never divides by zero.
    if (min == max)
        return min;
    uint32_t w = ScriptRandomNext();
    if (min < max)
        return int(uint32_t(min) + w % (uint32_t(max) - uint32_t(min)));
    return int(uint32_t(min) - w % (uint32_t(min) - uint32_t(max)));
}

InternalCallGroup GetRandomBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
