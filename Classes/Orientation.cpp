#include "Classes/Orientation.h"
#include "Platform/Host/DeviceInfo.h"

namespace
{
int MaskOf(int orientation) { return orientation >= 1 && orientation <= 4 ? 1 << orientation : 2; }
} // namespace

int ConvertToIOSOrientation(int engineOrientation) { return engineOrientation >= 1 && engineOrientation <= 4 ? engineOrientation : 1; }

int ConvertToTevloOrientation(int interfaceOrientation, int* bit)
{
    const int orientation = interfaceOrientation >= 1 && interfaceOrientation <= 4 ? interfaceOrientation : 1;
    if (bit != nullptr)
        *bit = 1 << (orientation - 1);
    return orientation;
}

int SupportedOrientationMask(int requestedOrientation, int enabledBits, int currentOrientation)
{
    if (requestedOrientation == 5)
    {
        // Bit 1 << k (k = 0..3) stands for the orientation k + 1.
        const int mask = (enabledBits & 0xF) << 1;
        // No orientation enabled: the platform refuses an empty mask, so the
        // one shown now stays allowed.
        return mask != 0 ? mask : MaskOf(currentOrientation);
    }
    return requestedOrientation >= 1 && requestedOrientation <= 4 ? MaskOf(requestedOrientation) : 2;
}

bool IsTabletInterfaceIdiom() { return GetDeviceModel().rfind("iPad", 0) == 0; }
