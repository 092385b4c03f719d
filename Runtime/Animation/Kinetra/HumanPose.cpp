#include "Runtime/Animation/Kinetra/HumanPose.h"

namespace kinetra
{
bool HumanPoseMaskHasLegs(const HumanPoseMask& mask)
{
    for (int bit = 19; bit <= 34; ++bit)
        if (!mask.Test(bit))
            return false;
    return true;
}
} // namespace kinetra
