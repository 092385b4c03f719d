#pragma once
#include <string>

// The bundle's launch images: generated art, four coloured quarters (so a
// turned or mirrored image shows) with a light band along the top edge.
// `rgba` takes width x height pixels, bottom row first.
void DrawLaunchImage(int width, int height, unsigned char* rgba);
// Writes "<name>.png" of that size into `folder`; false when it cannot.
bool WriteLaunchImage(const std::string& folder, const std::string& name, int width, int height);
// The launch images the launch screen picks on the common screens (phones
// of 320 x 480, 568, 667 and 736 points, tablets in both orientations), by
// the names it looks for, at their pixel sizes.
bool WriteLaunchImages(const std::string& bundleFolder);
