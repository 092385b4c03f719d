#pragma once
// A benchmark of an engine path names the benchmark it is measured against
// (and, where there is one, the ratio it should stay within) in its label;
// tools/bench.sh pairs the two rows of one run and prints their ratio.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

inline void NameBaseline(benchmark::State& state, const char* baseline, double goal = 0.0)
{
    std::string label = std::string("vs ") + baseline;
    if (goal > 0.0)
    {
        char text[32];
        std::snprintf(text, sizeof(text), ", goal %gx", goal);
        label += text;
    }
    state.SetLabel(label);
}
