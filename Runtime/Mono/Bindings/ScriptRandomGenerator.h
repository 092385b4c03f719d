#pragma once
#include <cstdint>

// The generator behind TevloEngine.Random: xorshift-128 over four words, one
// for the process. It is seeded from the calendar time before main runs;
// tests set a state of their own to get a known sequence. Main thread only.
struct ScriptRandomState
{
    uint32_t x, y, z, w;
};
ScriptRandomState GetScriptRandomState();
void SetScriptRandomState(const ScriptRandomState& state);
// x = seed, then each further word = previous × 1812433253 + 1.
void SeedScriptRandomGenerator(uint32_t seed);
// One step; the result is the new w.
uint32_t ScriptRandomNext();

// The two calls' formulas over the generator.
float ScriptRandomRangeFloat(float min, float max);
int ScriptRandomRangeInt(int min, int max);
