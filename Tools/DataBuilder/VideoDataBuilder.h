#pragma once
#include <cstdint>
#include <string>

// The test clip: 64 x 64 at 10 frames a second, 10 frames ("test-clip.mp4"
// in the folder it is written to). Frame i is a diagonal colour ramp whose
// hue moves with i, with a white square that steps four pixels right per
// frame, so any two frames differ everywhere.
inline constexpr const char* kTestVideoClipFileName = "test-clip.mp4";
inline constexpr int kTestVideoClipSize = 64;
inline constexpr int kTestVideoClipFrameRate = 10;
inline constexpr int kTestVideoClipFrames = 10;

// Frame i's RGBA pixels as drawn before encoding, bottom row first.
void DrawTestVideoClipFrame(int frame, uint8_t* rgba);
// Encodes the clip into `folder`; false with `error` set (a build without
// the video libraries writes nothing).
bool WriteTestVideoClip(const std::string& folder, std::string& error);
