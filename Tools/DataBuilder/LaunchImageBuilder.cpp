/*
 * Draws a test picture of four coloured quarters at a set of fixed sizes and writes each as a PNG,
 * followed by a small text nib. Drawing fills a plain pixel buffer, which is then copied into an
 * image and encoded. Writing stops at the first failure.
 */
#include "Tools/DataBuilder/LaunchImageBuilder.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Image/TextureFormat.h"

void DrawLaunchImage(int width, int height, unsigned char* rgba)
{
    static const unsigned char kQuarters[4][3] = {
        {200, 60, 40},  // top left
        {40, 160, 200}, // top right
        {230, 210, 60}, // bottom left
        {60, 70, 90},   // bottom right
    };
    for (int row = 0; row < height; ++row) // from the bottom
        for (int x = 0; x < width; ++x)
        {
            // Rows are stored from the bottom, while the picture is described from the top.
            const int fromTop = height - 1 - row;
            // Doubling avoids rounding: at width 5 the columns 0 to 2 count as left.
            const bool top = fromTop * 2 < height, left = x * 2 < width;
            const unsigned char* c = kQuarters[(top ? 0 : 2) + (left ? 0 : 1)];
            unsigned char* p = rgba + (size_t(row) * size_t(width) + size_t(x)) * 4;
            // The top eighth: at height 480, the 60 rows with fromTop 0 to 59.
            const bool band = fromTop * 8 < height;
            p[0] = band ? 240 : c[0];
            p[1] = band ? 240 : c[1];
            p[2] = band ? 230 : c[2];
            p[3] = 255;
        }
}

bool WriteLaunchImage(const std::string& folder, const std::string& name, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    Image image(width, height, kTexFormatRGBA32);
    if (image.GetImageData() == nullptr)
        return false;
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    DrawLaunchImage(width, height, pixels.data());
    // Copied row by row through the image's own row pointers, so its row stride need not equal the
    // width. Both sides start at the bottom row, so nothing is flipped.
    for (int row = 0; row < height; ++row)
        std::memcpy(image.GetRowPtr(row), &pixels[size_t(row) * size_t(width) * 4], size_t(width) * 4);
    return WriteImageToPNGFile(image, JoinPath(folder, name + ".png"));
}

bool WriteLaunchImages(const std::string& bundleFolder)
{
    struct Entry
    {
        const char* name;
        int width, height;
    };
    static const Entry kImages[] = {
        {"LaunchImage-700", 320, 480},
        {"LaunchImage-700@2x", 640, 960},
        {"LaunchImage-700-568h@2x", 640, 1136},
        {"LaunchImage-800-667h@2x", 750, 1334},
        {"LaunchImage-800-Portrait-736h@3x", 1242, 2208},
        {"LaunchImage-800-Landscape-736h@3x", 2208, 1242},
        {"LaunchImage-700-Portrait~ipad", 768, 1024},
        {"LaunchImage-700-Landscape~ipad", 1024, 768},
        {"LaunchImage-700-Portrait@2x~ipad", 1536, 2048},
        {"LaunchImage-700-Landscape@2x~ipad", 2048, 1536},
    };
    // After a failure the remaining images and the nib are not written.
    for (const Entry& e : kImages)
        if (!WriteLaunchImage(bundleFolder, e.name, e.width, e.height))
            return false;
    return WriteLaunchNib(bundleFolder);
}

bool WriteLaunchNib(const std::string& bundleFolder)
{
    char line[96];
    // With the present colour the line reads "view 0.125 0.5 0.75".
    std::snprintf(line, sizeof(line), "view %g %g %g\n", double(kLaunchNibColour[0]), double(kLaunchNibColour[1]), double(kLaunchNibColour[2]));
    std::ofstream out(JoinPath(bundleFolder, "LaunchScreen.nib"), std::ios::binary | std::ios::trunc);
    out << "tevlo-launch-nib 1\n" << line;
    // Flushing first makes a late write error show in the stream's state, which also holds a
    // failed open.
    return bool(out.flush());
}
