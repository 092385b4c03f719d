#pragma once
// Whether a person can read the screen: every text the scene shows, looked
// at in the scene (where it lies, on what) and in the frame the device drew
// of it (the pixels behind it).
//   - the text lies inside the screen and inside the plate it sits on (the
//     last sprite drawn before it under its centre, of at least half its
//     area);
//   - no plate of another hierarchy is drawn over the text's own plate and
//     under the text (a window over the HUD's band or a button, showing
//     their words on it);
//   - no two texts overlap;
//   - no panel of another hierarchy drawn after a text covers only part of
//     it (a window's edge through its words);
//   - the tutorial's bubble, once popped in, covers no other words and no
//     sprite smaller than itself (a node, a chest, an icon, a button);
//   - its colour against the pixels behind it has a contrast ratio of at
//     least 3:1 (relative luminance of sRGB colours, (L1 + 0.05) / (L2 + 0.05)).
#include <string>
#include <vector>
#include "Tools/ProcessCheck/ProcessCheck.h"

// The faults of the loaded scene over `frame`, the screen drawn of it, each
// a line that starts with `screen`; empty when every text is readable.
std::vector<std::string> CheckLayout(const std::string& screen, const RgbImage& frame);

struct ScreenButton;
// The buttons of `buttons` (VisibleButtons) that lie partly off the screen,
// partly behind a sprite drawn after them, on the edge of a window of
// another hierarchy drawn before them (half over the panel's contents), or
// where a tap on them (the centre, and halfway to each corner) would press
// something over them; a line each, starting with `screen`.
std::vector<std::string> CheckButtonPlaces(const std::string& screen, const std::vector<ScreenButton>& buttons);

// The contrast ratio of two sRGB colours (0..255 a channel), 1 to 21.
double ContrastRatio(const unsigned char a[3], const unsigned char b[3]);
