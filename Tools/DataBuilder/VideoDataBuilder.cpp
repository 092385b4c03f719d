/*
 * Computes the test clip's pixels from formulas and feeds them to the video writer through a
 * callback that draws the frame it is asked for.
 */
#include "Tools/DataBuilder/VideoDataBuilder.h"

#include "Platform/Video/VideoFile.h"

void DrawTestVideoClipFrame(int frame, uint8_t* rgba)
{
    const int n = kTestVideoClipSize;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            uint8_t* p = rgba + (size_t(y) * size_t(n) + size_t(x)) * 4;
            // Frame 2 covers columns 16 to 27; the last frame, 9, covers 44 to 55, still inside
            // the 64.
            const bool square = x >= 4 * frame + 8 && x < 4 * frame + 20 && y >= 24 && y < 36;
            // The mask wraps the ramp: 63 * 3 + 9 * 20 = 369 becomes 113.
            p[0] = square ? 240 : uint8_t((x * 3 + frame * 20) & 0xFF);
            p[1] = square ? 240 : uint8_t((y * 3 + 40) & 0xFF);
            p[2] = square ? 240 : uint8_t(((x + y) + frame * 12) & 0xFF);
            p[3] = 255;
        }
}

bool WriteTestVideoClip(const std::string& folder, std::string& error)
{
    VideoClipSettings settings;
    settings.width = settings.height = kTestVideoClipSize;
    settings.frameRate = kTestVideoClipFrameRate;
    settings.frameCount = kTestVideoClipFrames;
    return WriteVideoClip(folder + "/" + kTestVideoClipFileName, settings, [](int i, uint8_t* rgba) { DrawTestVideoClipFrame(i, rgba); }, error);
}
