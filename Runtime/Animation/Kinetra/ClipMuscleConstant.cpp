#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include <algorithm>

namespace kinetra
{
ClipMuscleConstant::ClipMuscleConstant()
{
    std::fill(std::begin(m_IndexArray), std::end(m_IndexArray), -1);
}

bool ClipHasMotionCurves(const ClipMuscleConstant& constant)
{
    for (int slot = kMotionSlotBase; slot < kMotionSlotBase + 7; ++slot)
        if (constant.m_IndexArray[slot] != -1)
            return true;
    return false;
}

uint64_t GetClipCurveCount(const Clip& clip)
{
    return uint64_t(clip.m_StreamedClip.curveCount) + uint64_t(clip.m_DenseClip.m_CurveCount) + uint64_t(clip.m_ConstantClip.dataSize);
}

uint64_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    return clip != nullptr ? GetClipCurveCount(*clip) : 0;
}
} // namespace kinetra
