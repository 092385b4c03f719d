/*
 * Builds a clip constant from plain spans: the clip and binding records are created when absent,
 * the scalar fields stored, and each span copied into memory from the given allocator.
 * FillClipMuscleConstant leaves at the first failure, and CopyArray keeps a count and its pointer
 * in agreement, so a partly filled constant has no count without elements behind it.
 */
#include "Runtime/Animation/Kinetra/ClipConstantBuilder.h"
#include <cstring>

namespace kinetra
{
namespace
{
template<class T>
bool CopyArray(std::span<const T> source, uint32_t& count, OffsetPtr<T>& pointer, memory::Allocator& allocator)
{
    // Both are cleared first and the count is set last, so an empty span, an oversized one or a
    // failed allocation leaves 0 and null.
    count = 0;
    pointer.Set(nullptr);
    if (source.empty())
        return true;
    if (source.size() > UINT32_MAX)
        return false;
    T* elements = memory::AllocateArray<T>(allocator, source.size(), alignof(T) < 4 ? 4 : alignof(T));
    if (elements == nullptr)
        return false;
    std::memcpy(elements, source.data(), source.size_bytes());
    pointer.Set(elements);
    count = uint32_t(source.size());
    return true;
}
} // namespace

bool FillClipMuscleConstant(ClipMuscleConstant& constant, const ClipConstantContents& contents, memory::Allocator& allocator)
{
    Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
    {
        clip = memory::Construct<Clip>(allocator);
        if (clip == nullptr)
            return false;
        constant.m_Clip.Set(clip);
    }
    // The scalars go in before the copies. If copying the stream then fails with curveCount 3,
    // dataSize stays 0 and ValidateStreamedClip rejects the clip.
    clip->m_StreamedClip.curveCount = contents.streamedCurveCount;
    clip->m_DenseClip.m_FrameCount = contents.denseFrameCount;
    clip->m_DenseClip.m_CurveCount = contents.denseCurveCount;
    clip->m_DenseClip.m_SampleRate = contents.denseSampleRate;
    clip->m_DenseClip.m_BeginTime = contents.denseBeginTime;
    if (!CopyArray(contents.streamedData, clip->m_StreamedClip.dataSize, clip->m_StreamedClip.data, allocator) ||
        !CopyArray(contents.denseSamples, clip->m_DenseClip.m_SampleArraySize, clip->m_DenseClip.m_SampleArray, allocator) ||
        !CopyArray(contents.constantValues, clip->m_ConstantClip.dataSize, clip->m_ConstantClip.data, allocator))
        return false;
    ValueArrayConstant* binding = clip->m_Binding.Get();
    if (binding == nullptr)
    {
        binding = memory::Construct<ValueArrayConstant>(allocator);
        if (binding == nullptr)
            return false;
        clip->m_Binding.Set(binding);
    }
    return CopyArray(contents.bindings, binding->m_Count, binding->m_ValueArray, allocator) &&
        CopyArray(contents.deltas, constant.m_ValueArrayDeltaCount, constant.m_ValueArrayDelta, allocator);
}
} // namespace kinetra
