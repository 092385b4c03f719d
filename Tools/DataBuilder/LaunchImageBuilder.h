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
// the names it looks for, at their pixel sizes, and the launch nib
// "LaunchScreen.nib" shown instead when the property list names the launch
// storyboard "LaunchScreen".
bool WriteLaunchImages(const std::string& bundleFolder);
// The nib's one view: a plain colour (red, green, blue from 0 to 1), no
// image.
inline const float kLaunchNibColour[3] = {0.125f, 0.5f, 0.75f};
bool WriteLaunchNib(const std::string& bundleFolder);
