/*
 * Logs and returns before the assignment for a count such as 3, so the stored value stays usable.
 */
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"

void GPUSkinningInfo::SetBonesPerVertex(int32_t bones)
{
    if (bones != 1 && bones != 2 && bones != 4)
    {
        ErrorString(FormatString("GPU skinning: %d bones per vertex is not supported (1, 2 or 4)", int(bones)));
        return;
    }
    m_BonesPerVertex = bones;
}
