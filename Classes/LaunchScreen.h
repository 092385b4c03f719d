#pragma once
#include <string>

// The launch image shown between the end of launching and the first frame,
// and its file name for the screen, orientation and OS version.

struct LaunchScreenQuery
{
    // The main screen in points and its scale.
    float width = 320;
    float height = 480;
    float scale = 1;
    bool tablet = false;
    // Engine orientation 1..4 of the launch.
    int orientation = 1;
    bool portraitSupported = true;
    bool portraitUpsideDownSupported = false;
    bool landscapeRightSupported = false;
    bool landscapeLeftSupported = false;
    bool osAtLeast7 = true;
};

// A tablet or a screen with a 736-point side turns its launch image.
bool IsRotatingLaunch(const LaunchScreenQuery& query);
// The image's base name without ".png".
std::string LaunchImageName(const LaunchScreenQuery& query);

// The shell's launch screen: shown at the end of launching and hidden when
// the game's first frame is on screen. The image itself needs a texture
// module; until then the name is what is kept.
void ShowSplashScreen(const LaunchScreenQuery& query);
void HideSplashScreen();
bool IsSplashScreenShown();
const std::string& GetSplashImageName();
