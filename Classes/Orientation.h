#pragma once

// The interface orientations of the shell against the engine's: 1 portrait,
// 2 upside down, 3 landscape left, 4 landscape right (5: the engine rotates
// freely). The window's shape stands for the device's rotation here.

// Platform interface orientation for an engine orientation (1..4 map to
// themselves; anything else is portrait), and back with the orientation's
// bit (1, 2, 4, 8).
int ConvertToIOSOrientation(int engineOrientation);
int ConvertToTevloOrientation(int interfaceOrientation, int* bit = nullptr);

// The interface orientations the root view may take, as a platform mask
// (2 portrait, 4 upside down, 8 landscape left, 16 landscape right).
// Under free rotation the enabled bits; when scripts have disabled every
// one, the current orientation alone, since an empty mask is refused by the
// platform. A fixed request gives its own mask.
int SupportedOrientationMask(int requestedOrientation, int enabledBits, int currentOrientation);

// The device's interface idiom: a tablet when the device model the host
// reports is one (an "iPad" model), else a phone.
bool IsTabletInterfaceIdiom();
