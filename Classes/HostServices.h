#pragma once
#include <string>

// The services the device's system gives the shell, over their local
// stand-ins: the leaderboards and achievements kept beside the preferences,
// and their results delivered at the end of each frame. The bundle folder
// gives the leaderboards' orders (see LoadLeaderboardOrders).
void InstallHostServices(const std::string& bundleFolder);
// The web-camera texture's capture functions and frame delivery over the
// shell's cameras; part of InstallHostServices.
void InstallWebCamCapture();
// The per-frame polling of the services, on the main thread, in the shell's
// input step.
void RunHostServicesFrame();
// Back to the stand-ins of a device without the services.
void ShutdownHostServices();
