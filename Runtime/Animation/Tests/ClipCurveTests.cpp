#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Animation/PackedVectors.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
template<class T>
ByteVector Write(T& value)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    write.Transfer(value, "value");
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// False when the read ran out of bounds.
template<class T>
bool Read(const ByteVector& bytes, T& value)
{
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(storage, 0, bytes.size());
    read.Transfer(value, "value");
    const bool intact = !read.GetCachedReader().IsOutOfBounds();
    read.GetCachedReader().EndRead();
    return intact;
}

AnimationClip* NewClip(const char* name)
{
    auto* clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetName(name);
    return clip;
}

QuaternionCurve Rotation(std::initializer_list<float> times, const char* path = "Arm")
{
    QuaternionCurve curve;
    curve.path = path;
    float angle = 0.0f;
    for (float time : times)
    {
        KeyframeTpl<Quaternionf> key(time, Normalize(Quaternionf(0.0f, std::sin(angle), 0.0f, std::cos(angle))));
        key.inSlope = Quaternionf(0.0f, 0.5f, 0.0f, 0.0f);
        key.outSlope = key.inSlope;
        curve.curve.AddKey(key);
        angle += 0.4f;
    }
    return curve;
}
} // namespace

TEST(ClipCurves, BindingsAreTwentyBytesWithoutPadding)
{
    DynamicArray<GenericBinding> bindings(2);
    bindings[0].path = 0x11223344u;
    bindings[0].classID = 0xBEEF;
    bindings[0].customType = 23;
    bindings[0].isPPtrCurve = 1;
    bindings[1].attribute = 7;
    const ByteVector bytes = Write(bindings);
    ASSERT_EQ(bytes.size(), 4u + 2 * 20u);
    uint16_t classID;
    std::memcpy(&classID, bytes.data() + 4 + 16, 2);
    EXPECT_EQ(classID, 0xBEEF);
    EXPECT_EQ(bytes[4 + 18], 23);
    EXPECT_EQ(bytes[4 + 19], 1);
    DynamicArray<GenericBinding> back;
    ASSERT_TRUE(Read(bytes, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].path, 0x11223344u);
    EXPECT_EQ(back[0].classID, 0xBEEF);
    EXPECT_EQ(back[1].attribute, 7u);
}

TEST(ClipCurves, KeyframeCurvesReadTheirKeysAndRefuseBadCounts)
{
    FloatCurve curve;
    curve.curve.AddKey(Keyframe(0.0f, 1.0f));
    curve.curve.AddKey(Keyframe(1.0f, 3.0f));
    curve.curve.SetPostInfinity(kInternalWrapModeRepeat);
    curve.attribute = "m_Color.a";
    const ByteVector bytes = Write(curve);
    FloatCurve back;
    back.curve.AddKey(Keyframe(5.0f, 5.0f));
    EXPECT_FLOAT_EQ(back.curve.Evaluate(5.0f), 5.0f);
    ASSERT_TRUE(Read(bytes, back));
    EXPECT_EQ(back.curve.GetKeyCount(), 2);
    EXPECT_EQ(back.curve.GetPostInfinity(), kInternalWrapModeRepeat);
    EXPECT_FLOAT_EQ(back.curve.Evaluate(0.5f), curve.curve.Evaluate(0.5f));
    EXPECT_EQ(back.attribute, "m_Color.a");

    // A count of 0 leaves no keys and a cache that holds nothing of before.
    ByteVector none = bytes;
    const int32_t zero = 0;
    std::memcpy(none.data(), &zero, 4);
    none.erase(none.begin() + 4, none.begin() + 4 + 2 * 16);
    ASSERT_TRUE(Read(none, back));
    EXPECT_EQ(back.curve.GetKeyCount(), 0);
    EXPECT_EQ(back.curve.GetGeneralCache().index, AnimationCurve::Cache().index);

    LogCapture log;
    for (int32_t bad : {-1, 0x7FFFFFFF, 0x10000000})
    {
        ByteVector broken = bytes;
        std::memcpy(broken.data(), &bad, 4);
        FloatCurve refused;
        EXPECT_FALSE(Read(broken, refused)) << bad;
        EXPECT_EQ(refused.curve.GetKeyCount(), 0);
    }
}

TEST(ClipCurves, EachCurveVariantDescribesItselfTheSameWay)
{
    auto describe = [](auto& curve) {
        TypeTree root;
        TypeTreeTransfer transfer(0, root, nullptr, 0);
        transfer.Transfer(curve, "curve");
        return root;
    };
    AnimationCurve floats;
    AnimationCurveVec3 vectors;
    AnimationCurveQuat rotations;
    for (const TypeTree& tree : {describe(floats), describe(vectors), describe(rotations)})
    {
        EXPECT_EQ(tree.m_Type, "AnimationCurve");
        EXPECT_EQ(tree.m_Version, 2);
        ASSERT_EQ(tree.m_Children.size(), 3u);
        auto child = tree.m_Children.begin();
        EXPECT_EQ(child->m_Name, "m_Curve");
        EXPECT_EQ((++child)->m_Name, "m_PreInfinity");
        EXPECT_EQ((++child)->m_Name, "m_PostInfinity");
    }
    const TypeTree quaternion = describe(rotations);
    const TypeTree& key = quaternion.m_Children.front().m_Children.front().m_Children.back();
    EXPECT_EQ(key.m_Type, "Keyframe");
    EXPECT_NE(std::next(key.m_Children.begin())->m_MetaFlag & 0x200000u, 0u);
}

TEST(ClipCurves, PackedIntegersUseTheFewestBits)
{
    struct Case
    {
        std::vector<uint32_t> values;
        int bits;
    };
    const Case cases[] = {{{5, 3, 7}, 3}, {{0, 0}, 0}, {{}, 0}, {{0xFFFFFFFFu}, 32}, {{0x80000000u, 1}, 32}, {{1}, 1}};
    for (const Case& c : cases)
    {
        PackedIntVector packed;
        packed.PackInts(c.values.data(), c.values.size());
        EXPECT_EQ(packed.m_BitSize, c.bits);
        EXPECT_EQ(packed.m_Data.size(), (c.values.size() * size_t(c.bits) + 7) / 8);
        std::vector<uint32_t> back(c.values.size());
        ASSERT_TRUE(packed.UnpackInts(back.data()));
        EXPECT_EQ(back, c.values);
    }
    // Counts the bytes cannot hold are refused.
    PackedIntVector lying;
    lying.m_NumItems = 1000;
    lying.m_BitSize = 8;
    lying.m_Data.resize(10);
    std::vector<uint32_t> out(1000);
    EXPECT_FALSE(lying.UnpackInts(out.data()));
    lying.m_NumItems = 1;
    lying.m_BitSize = 33;
    EXPECT_FALSE(lying.UnpackInts(out.data()));
}

// Float key times sit just below or above their hundredth; a key authored
// on a hundredth must come back there after the clip is stored compressed.
// The stored form is unchanged: a record of 29 ticks still reads as 0.29.
TEST(ClipCurves, CompressedClipsBringKeysBackAtTheirAuthoredHundredths)
{
    const std::vector<float> times = {0.0f, 0.07f, 0.14f, 0.28f, 0.29f, 0.56f, 0.57f, 0.58f, 1.13f, 2.01f, 10.37f};
    AnimationClip* source = NewClip("hundredths");
    source->SetCompressed(true);
    QuaternionCurve rotation;
    rotation.path = "Arm";
    for (float t : times)
        rotation.curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, 1)));
    source->GetRotationCurves().push_back(rotation);
    const ByteVector bytes = WriteClipBytes(*source);

    AnimationClip* clip = NewClip("target");
    {
        MemoryCacheReader storage(bytes);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(storage, 0, bytes.size());
        clip->SetCompressed(true);
        clip->Transfer(read);
        read.GetCachedReader().EndRead();
    }
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    const AnimationCurveQuat& curve = clip->GetRotationCurves()[0].curve;
    ASSERT_EQ(curve.GetKeyCount(), int(times.size()));
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(curve.GetKey(int(i)).time, times[i]) << times[i];

    CompressedAnimationCurve stored;
    const uint32_t ticks[] = {0, 29};
    stored.m_Times.PackInts(ticks, 2);
    const Quaternionf values[] = {Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 1)};
    stored.m_Values.PackQuats(values, 2);
    const float slopes[8] = {};
    stored.m_Slopes.PackFloats(slopes, 1, sizeof(float), 8, 6, false);
    QuaternionCurve back;
    ASSERT_TRUE(stored.DecompressQuatCurve(back));
    EXPECT_EQ(back.curve.GetKey(1).time, 0.29f);
    Object::DestroyImmediate(clip);
    Object::DestroyImmediate(source);
}

TEST(ClipCurves, CompressedRotationsRoundTripThroughTheClip)
{
    AnimationClip* source = NewClip("turn");
    source->SetCompressed(true);
    for (int i = 0; i < 3; ++i)
        source->GetRotationCurves().push_back(Rotation({0.004f, 0.5f, 1.0f}, i == 0 ? "A" : "B"));
    const ByteVector bytes = WriteClipBytes(*source);

    AnimationClip* clip = NewClip("target");
    for (int i = 0; i < 5; ++i)
        clip->GetRotationCurves().push_back(Rotation({0.0f, 2.0f}));
    {
        MemoryCacheReader storage(bytes);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(storage, 0, bytes.size());
        clip->SetCompressed(true);
        clip->Transfer(read);
        read.GetCachedReader().EndRead();
    }
    ASSERT_EQ(clip->GetRotationCurves().size(), 3u);
    const AnimationCurveQuat& curve = clip->GetRotationCurves()[0].curve;
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).time, 1.0f);
    EXPECT_EQ(clip->GetRotationCurves()[0].path, "A");
    const Quaternionf expected = source->GetRotationCurves()[0].curve.GetKey(1).value;
    EXPECT_NEAR(Dot(curve.GetKey(1).value, expected), 1.0f, 2e-3f);
    EXPECT_NEAR(curve.GetKey(1).inSlope.y, 0.5f, 1e-6f);
    Object::DestroyImmediate(clip);
    Object::DestroyImmediate(source);
}

TEST(ClipCurves, NegativeKeyTimesWarnOncePerWrite)
{
    AnimationClip* clip = NewClip("early");
    clip->SetCompressed(true);
    clip->GetRotationCurves().push_back(Rotation({-0.5f, 1.0f}));
    clip->GetRotationCurves().push_back(Rotation({-1.0f, 1.0f}));
    LogCapture log;
    WriteClipBytes(*clip);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("Animation Clip early contains negative time keys."));
    Object::DestroyImmediate(clip);
}

TEST(ClipCurves, MalformedCompressedCurvesAreDropped)
{
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(Rotation({0.0f, 0.5f, 1.0f}));
    struct Case
    {
        const char* name;
        void (*spoil)(CompressedAnimationCurve&);
    };
    const Case cases[] = {
        {"times beyond their bytes", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 1000000; }},
        {"a time width above 32", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 40; }},
        {"values for fewer keys", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 2; }},
        {"values beyond their bytes", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize(4); }},
        {"slopes neither 4 nor 8 per key", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 5; }},
        {"slopes beyond their bytes", [](CompressedAnimationCurve& c) { c.m_Slopes.m_Data.resize(1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedAnimationCurve spoiled = compressed;
        c.spoil(spoiled);
        QuaternionCurve target = Rotation({0.0f, 3.0f});
        EXPECT_FALSE(spoiled.DecompressQuatCurve(target));
        EXPECT_EQ(target.curve.GetKeyCount(), 0);
    }
    QuaternionCurve good;
    EXPECT_TRUE(compressed.DecompressQuatCurve(good));
    EXPECT_EQ(good.curve.GetKeyCount(), 3);
}

// Times come back in hundredths of a second from the earlier of 0 and the
// first key; slopes as 6-bit codes over their whole range, four per key
// unless some key's slopes differ.
TEST(ClipCurves, CompressedCurvesKeepTimesInHundredthsAndSlopesInSixtyThirds)
{
    struct TimeCase
    {
        std::vector<float> times;
        std::vector<float> expected;
    };
    const TimeCase timeCases[] = {{{0.0f, 0.015f, 1.0f}, {0.0f, 0.01f, 1.0f}}, {{-0.5f, 0.5f}, {0.0f, 1.0f}}};
    for (const TimeCase& c : timeCases)
    {
        QuaternionCurve source;
        for (float t : c.times)
            source.curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, 1)));
        CompressedAnimationCurve compressed;
        compressed.CompressQuatCurve(source);
        QuaternionCurve back;
        ASSERT_TRUE(compressed.DecompressQuatCurve(back));
        ASSERT_EQ(back.curve.GetKeyCount(), int(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(back.curve.GetKey(int(i)).time, c.expected[i], 1e-6f) << c.times[i];
    }

    QuaternionCurve curve = Rotation({0.0f, 0.5f, 1.0f});
    CompressedAnimationCurve shared;
    shared.CompressQuatCurve(curve);
    EXPECT_EQ(shared.m_Slopes.m_NumItems, 12u);
    const Quaternionf slopes[3][2] = {
        {Quaternionf(-2.0f, 2.0f, 0.3f, -1.1f), Quaternionf(-2.0f, 2.0f, 0.3f, -1.1f)},
        {Quaternionf(0.7f, 0.0f, -0.45f, 1.9f), Quaternionf(1.0f, -1.5f, 0.25f, 0.0f)},
        {Quaternionf(0.1f, 0.2f, 0.3f, 0.4f), Quaternionf(0.1f, 0.2f, 0.3f, 0.4f)},
    };
    for (int k = 0; k < 3; ++k)
    {
        curve.curve.GetKeys()[size_t(k)].inSlope = slopes[k][0];
        curve.curve.GetKeys()[size_t(k)].outSlope = slopes[k][1];
    }
    CompressedAnimationCurve separate;
    separate.CompressQuatCurve(curve);
    EXPECT_EQ(separate.m_Slopes.m_NumItems, 24u);
    QuaternionCurve back;
    ASSERT_TRUE(separate.DecompressQuatCurve(back));
    const double step = 4.0 / 63.0;
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 2; ++s)
        {
            const Quaternionf& got = s == 0 ? back.curve.GetKey(k).inSlope : back.curve.GetKey(k).outSlope;
            for (int c = 0; c < 4; ++c)
            {
                const double codes = (double(got[c]) + 2.0) / step;
                EXPECT_NEAR(codes, std::round(codes), 1e-3) << k << " " << s << " " << c;
                EXPECT_LE(std::fabs(double(got[c]) - double(slopes[k][s][c])), step + 1e-6) << k << " " << s << " " << c;
            }
        }
}
