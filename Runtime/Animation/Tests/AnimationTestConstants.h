#pragma once

// The file the animation tests' assets are written to and read from.
inline constexpr const char* kFile = "sharedassets0.assets";
// One frame of a scene stepped at thirty frames a second.
inline constexpr float kFrame30 = 1.0f / 30.0f;
