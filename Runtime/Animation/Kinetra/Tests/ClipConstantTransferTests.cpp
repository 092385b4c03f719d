/*
 * Writes clip constants to memory streams, reads them back, and checks the byte layout, the
 * restored fields and the refusal of damaged input. The size constants give byte offsets into a
 * stream, so tests can inspect or overwrite single fields. Write and Read wrap the transfer setup;
 * Read leaves its result in a ReadResult, whose allocator holds the constant and must outlive its
 * use. The last test checks the same field order through a type tree instead of bytes.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>
#include "Runtime/Animation/Kinetra/ClipConstantTransfer.h"
#include "Runtime/Animation/Kinetra/ClipConstantValidation.h"
#include "Runtime/Animation/Kinetra/Tests/ClipTestSupport.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/TestMain/LogCapture.h"

using namespace kinetra;
using namespace kinetra_test;

namespace
{
// Stream sizes of the parts, from the field list: a human pose is a root
// transform, two float4, a count and four goals (a transform and two
// floats), two hand poses (a transform, a count and 20 floats, four
// floats) and a count and 52 muscles.
constexpr size_t kXform = 12 * 4;
// Adds up to 816 bytes. The goal count sits at 80, after the root transform and two float4, an
// offset that the malformed stream test uses.
constexpr size_t kHumanPoseBytes = kXform + 16 + 16 + 4 + 4 * (kXform + 8) + 2 * (kXform + 4 + 80 + 16) + 4 + 52 * 4;
// The five transforms are the start and stop poses after the delta pose, and the last 16 bytes are
// the average speed: 816 + 240 + 16 = 1072.
constexpr size_t kClipHeadBytes = kHumanPoseBytes + 5 * kXform + 16;
// Streamed count and curve count, four dense fields and a count, a
// constant count, a binding count.
constexpr size_t kEmptyClipBytes = 8 + 20 + 4 + 4;
// After the clip come six floats, the index count with 134 entries, the count of an empty delta
// array, and ten one-byte flags padded to 12. The total is 1688 bytes.
constexpr size_t kDefaultConstantBytes = kClipHeadBytes + kEmptyClipBytes + 6 * 4 + 4 + 134 * 4 + 4 + 12;

// Takes the constant as non-const because writing creates clip and binding records that are still
// null, placing them in the given allocator.
ByteVector Write(ClipMuscleConstant& constant, memory::Allocator& allocator)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    WriteClipMuscleConstant(constant, write, allocator);
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Reads a constant from bytes into a fresh allocator; the constant is
// null when the read refused it.
struct ReadResult
{
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* constant = nullptr;
    bool accepted = false;
    size_t position = 0;
};

void Read(const ByteVector& bytes, ReadResult& result)
{
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(storage, 0, bytes.size());
    // Built before the read and left set whatever the outcome, so a test can look at the fields of
    // a refused read. The verdict is in accepted, not in this pointer.
    result.constant = memory::Construct<ClipMuscleConstant>(result.allocator, 16);
    result.accepted = ReadClipMuscleConstant(*result.constant, read, result.allocator);
    // The end position lets a test tell whether the reader consumed the whole stream, even when it
    // refused the content.
    result.position = read.GetCachedReader().EndRead();
}

// Copies the bytes because an offset into the vector need not be aligned for an int32_t.
int32_t ReadInt(const ByteVector& bytes, size_t at)
{
    int32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void WriteInt(ByteVector& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// One streamed, one dense and two constant curves make four in all, the number the tests expect
// for bindings and value deltas.
TestClipCurves SomeCurves()
{
    TestClipCurves curves;
    AppendFrame(curves.streamed, 0.0f, {{0, 1, 2, 3, 4}});
    AppendSentinel(curves.streamed);
    curves.streamedCurves = 1;
    curves.denseFrames = 2;
    curves.denseCurves = 1;
    curves.sampleRate = 10.0f;
    curves.denseSamples = {5, 6};
    curves.constants = {7, 8};
    return curves;
}
} // namespace

TEST(ClipConstantTransfer, ADefaultConstantWritesItsDefaultsInTheStreamLayout)
{
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* constant = memory::Construct<ClipMuscleConstant>(allocator, 16);
    const ByteVector bytes = Write(*constant, allocator);
    ASSERT_EQ(bytes.size(), kDefaultConstantBytes);
    // Writing created the clip and binding records.
    ASSERT_NE(constant->m_Clip.Get(), nullptr);
    EXPECT_NE(constant->m_Clip->m_Binding.Get(), nullptr);
    // m_StopTime, then the index array's count and first entry.
    const size_t times = kClipHeadBytes + kEmptyClipBytes;
    // The extra 4 skips m_StartTime, which comes first among the six floats.
    float stop;
    std::memcpy(&stop, bytes.data() + times + 4, 4);
    EXPECT_EQ(stop, 1.0f);
    EXPECT_EQ(ReadInt(bytes, times + 24), 134);
    EXPECT_EQ(ReadInt(bytes, times + 28), -1);
    // The last entry: 24 bytes of floats, 4 of count and 133 entries before it give 24 + 4 * 134.
    EXPECT_EQ(ReadInt(bytes, times + 24 + 4 * 134), -1);
    // Flags: m_KeepOriginalPositionY is the eighth.
    const size_t flags = times + 24 + 4 + 134 * 4 + 4;
    EXPECT_EQ(bytes[flags + 7], 1);
    EXPECT_EQ(bytes[flags + 1], 0);

    ReadResult back;
    Read(bytes, back);
    ASSERT_TRUE(back.accepted);
    EXPECT_EQ(back.position, bytes.size());
    EXPECT_EQ(back.constant->m_StopTime, 1.0f);
    EXPECT_TRUE(back.constant->m_KeepOriginalPositionY);
    EXPECT_EQ(back.constant->m_IndexArray[133], -1);
    EXPECT_TRUE(back.constant->m_ValueArrayDelta.IsNull());
    EXPECT_EQ(back.constant->m_ValueArrayDeltaCount, 0u);
    std::string error;
    EXPECT_TRUE(ValidateClipMuscleConstant(*back.constant, error)) << error;
}

TEST(ClipConstantTransfer, CurvesRoundTripAndASecondReadAllocatesAgain)
{
    TestClip clip(SomeCurves());
    // These non-default values are spread from the delta pose to the flags, so a field skipped or
    // read out of step would show up in the checks below.
    clip.Constant().m_StartTime = 0.5f;
    clip.Constant().m_IndexArray[3] = 2;
    clip.Constant().m_LoopTime = true;
    clip.Constant().m_DeltaPose.m_GoalArray[3].m_WeightR = 0.75f;
    const ByteVector bytes = Write(clip.Constant(), clip.blob);
    // Writing again must give the same bytes, which shows that the first write left the constant's
    // content unchanged.
    EXPECT_EQ(Write(clip.Constant(), clip.blob), bytes);

    ReadResult back;
    Read(bytes, back);
    ASSERT_TRUE(back.accepted);
    ClipMuscleConstant& c = *back.constant;
    std::string error;
    ASSERT_TRUE(ValidateClipMuscleConstant(c, error)) << error;
    EXPECT_EQ(c.m_StartTime, 0.5f);
    EXPECT_EQ(c.m_IndexArray[3], 2);
    EXPECT_TRUE(c.m_LoopTime);
    EXPECT_EQ(c.m_DeltaPose.m_GoalArray[3].m_WeightR, 0.75f);
    EXPECT_EQ(c.m_Clip->m_DenseClip.m_SampleArray[1], 6.0f);
    EXPECT_EQ(c.m_Clip->m_ConstantClip.data[1], 8.0f);
    EXPECT_EQ(c.m_Clip->m_Binding->m_Count, 4u);
    EXPECT_EQ(c.m_ValueArrayDeltaCount, 4u);
    // Comparing the rewritten stream covers the fields that have no check of their own above.
    EXPECT_EQ(Write(c, back.allocator), bytes);

    // Reading into the same constant again places new arrays in the same
    // allocator; the old ones stay there until it is released.
    const float* firstSamples = c.m_Clip->m_DenseClip.m_SampleArray.Get();
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(storage, 0, bytes.size());
    ASSERT_TRUE(ReadClipMuscleConstant(c, read, back.allocator));
    read.GetCachedReader().EndRead();
    EXPECT_NE(c.m_Clip->m_DenseClip.m_SampleArray.Get(), firstSamples);
    EXPECT_EQ(c.m_Clip->m_DenseClip.m_SampleArray[1], 6.0f);

    // The counted blob size holds a whole read in one reserved block.
    memory::ChainedAllocator exact;
    // The reservation comes before the constant is built, since the constant takes its space from
    // the same block. A size that left it or an array out would force a second block and fail the
    // count below.
    exact.Reserve(GetClipMuscleConstantBlobSize(clip.Constant()));
    ClipMuscleConstant* fitted = memory::Construct<ClipMuscleConstant>(exact, 16);
    MemoryCacheReader again(bytes);
    BinaryReadTransfer reread;
    reread.GetCachedReader().InitRead(again, 0, bytes.size());
    ASSERT_TRUE(ReadClipMuscleConstant(*fitted, reread, exact));
    reread.GetCachedReader().EndRead();
    EXPECT_EQ(exact.GetBlockCount(), 1u);
}

// Malformed streams are refused without reading or allocating past the
// data; a surplus in a fixed-capacity array is consumed, so the fields
// after it are still read in step.
TEST(ClipConstantTransfer, RefusesMalformedStreams)
{
    TestClip clip(SomeCurves());
    // The delta array follows the index array in the stream, so this value later shows whether the
    // reader is still in step after surplus index entries.
    clip.Constant().m_ValueArrayDelta[1].m_Stop = 3.5f;
    const ByteVector good = Write(clip.Constant(), clip.blob);
    const size_t goals = kXform + 32;
    const size_t streamedCount = kClipHeadBytes;
    // The terms are nine streamed words, two dense samples, two constants and four bindings of 16
    // bytes, each with its counts and fixed fields, then the six floats: 1072 + 44 + 28 + 12 + 68
    // + 24 = 1248. A change to SomeCurves changes this sum; the assertions below catch a stale
    // offset before any byte is overwritten.
    const size_t indexCount = kClipHeadBytes + (8 + 4 * 9) + (20 + 8) + (4 + 8) + (4 + 64) + 24;
    ASSERT_EQ(ReadInt(good, goals), 4);
    ASSERT_EQ(ReadInt(good, streamedCount), 9);
    ASSERT_EQ(ReadInt(good, indexCount), 134);

    LogCapture log;
    struct Case
    {
        const char* name;
        size_t at;
        int32_t value;
    };
    // 0x10000000 four-byte words would need 1 GiB, far more than the stream holds. The goal array
    // has a fixed capacity, so its case shows that consuming a surplus is also limited by the
    // bytes left.
    const Case cases[] = {
        {"a negative array count", streamedCount, -1},
        {"an array count beyond the bytes left", streamedCount, 0x10000000},
        {"a goal count beyond the bytes left", goals, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ByteVector bytes = good;
        WriteInt(bytes, c.at, c.value);
        ReadResult result;
        Read(bytes, result);
        EXPECT_FALSE(result.accepted);
        // One block is allowed for the constant that Read builds up front; the claimed array must
        // not add another.
        EXPECT_LE(result.allocator.GetBlockCount(), 1u);
    }

    // Two more index entries than the array holds.
    ByteVector surplus(good.begin(), good.begin() + std::ptrdiff_t(indexCount));
    const int32_t count = 136;
    surplus.insert(surplus.end(), reinterpret_cast<const uint8_t*>(&count), reinterpret_cast<const uint8_t*>(&count) + 4);
    // The original 134 entries go in unchanged, then the two extras, then everything after the
    // original array. The result is 8 bytes longer than the good stream.
    surplus.insert(surplus.end(), good.begin() + std::ptrdiff_t(indexCount + 4), good.begin() + std::ptrdiff_t(indexCount + 4 + 134 * 4));
    for (int32_t extra : {55, 66})
        surplus.insert(surplus.end(), reinterpret_cast<const uint8_t*>(&extra), reinterpret_cast<const uint8_t*>(&extra) + 4);
    surplus.insert(surplus.end(), good.begin() + std::ptrdiff_t(indexCount + 4 + 134 * 4), good.end());
    ReadResult result;
    Read(surplus, result);
    // The read is refused but still runs to the end, and the delta value and loop flag, both
    // stored after the surplus, arrive intact.
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.position, surplus.size());
    EXPECT_EQ(result.constant->m_ValueArrayDelta[1].m_Stop, 3.5f);
    EXPECT_TRUE(result.constant->m_LoopTime == clip.Constant().m_LoopTime);

    // Every cut of the stream is refused and reads nothing past its end.
    for (size_t size = 0; size < good.size(); size += 7)
    {
        ByteVector cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        ReadResult shorter;
        Read(cut, shorter);
        EXPECT_FALSE(shorter.accepted) << size;
    }
}

TEST(ClipConstantTransfer, DescribesItsFieldsToATypeTree)
{
    TypeTree root;
    TypeTreeTransfer describe(0, root, nullptr, 0);
    // The describe call adds fields to whatever field is open, so it has to run between BeginField
    // and EndField.
    describe.BeginField("m_MuscleClip", "ClipMuscleConstant", nullptr, 0);
    DescribeClipMuscleConstant(describe);
    describe.EndField();
    ASSERT_EQ(root.m_Type, "ClipMuscleConstant");
    std::vector<std::string> names;
    for (const TypeTree& child : root.m_Children)
        names.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    // The order is the stream order that the size constants rely on; moving a field means changing
    // both.
    const std::vector<std::string> expected = {"m_DeltaPose:HumanPose", "m_StartX:xform", "m_LeftFootStartX:xform",
        "m_RightFootStartX:xform", "m_MotionStartX:xform", "m_MotionStopX:xform", "m_AverageSpeed:float4", "m_Clip:OffsetPtr",
        "m_StartTime:float", "m_StopTime:float", "m_OrientationOffsetY:float", "m_Level:float", "m_CycleOffset:float",
        "m_AverageAngularSpeed:float", "m_IndexArray:staticvector", "m_ValueArrayDelta:vector", "m_Mirror:bool", "m_LoopTime:bool",
        "m_LoopBlend:bool", "m_LoopBlendOrientation:bool", "m_LoopBlendPositionY:bool", "m_LoopBlendPositionXZ:bool",
        "m_KeepOriginalOrientation:bool", "m_KeepOriginalPositionY:bool", "m_KeepOriginalPositionXZ:bool", "m_HeightFromFeet:bool"};
    EXPECT_EQ(names, expected);
    // Index 7 is m_Clip. The pointer appears as a node with a single child named data, which holds
    // the Clip itself, and the clip's last child is again a pointer.
    const TypeTree& clip = *std::next(root.m_Children.begin(), 7);
    ASSERT_EQ(clip.m_Children.size(), 1u);
    const TypeTree& data = clip.m_Children.front();
    EXPECT_EQ(data.m_Name, "data");
    EXPECT_EQ(data.m_Type, "Clip");
    ASSERT_EQ(data.m_Children.size(), 4u);
    EXPECT_EQ(data.m_Children.back().m_Type, "OffsetPtr");
    // The align flag on the last bool accounts for the padding from ten flag bytes to 12 in
    // kDefaultConstantBytes.
    EXPECT_NE(root.m_Children.back().m_MetaFlag & kAlignBytesFlag, 0u);
}
