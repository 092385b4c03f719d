// Clips as the data builder writes them, read back through the serialized
// file reader and sampled through the runtime.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/SerializedReferenceResolver.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Animation/Tests/AnimationTestConstants.h"

using namespace kinetra;

namespace
{

uint32_t BitwiseCrc32(const std::string& text)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : text)
    {
        crc ^= uint8_t(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

struct HermiteKey
{
    double time, value, inSlope, outSlope;
};

// The cubic Hermite curve through the keys, written out from its basis
// functions; clamped outside the keys.
double Hermite(const std::vector<HermiteKey>& keys, double t)
{
    if (t <= keys.front().time)
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;
    size_t i = 0;
    while (t >= keys[i + 1].time)
        ++i;
    const HermiteKey& a = keys[i];
    const HermiteKey& b = keys[i + 1];
    const double dt = b.time - a.time;
    const double s = (t - a.time) / dt;
    const double h00 = 2 * s * s * s - 3 * s * s + 1;
    const double h10 = s * s * s - 2 * s * s + s;
    const double h01 = -2 * s * s * s + 3 * s * s;
    const double h11 = s * s * s - s * s;
    return h00 * a.value + h10 * dt * a.outSlope + h01 * b.value + h11 * dt * b.inSlope;
}

const std::vector<HermiteKey> kArmX = {{0.0, 0.0, 0.0, 2.0}, {0.4, 1.0, -1.0, 0.5}, {1.0, -0.5, 3.0, 0.0}};
const std::vector<HermiteKey> kArmY = {{0.0, 1.0, 0.0, 0.5}, {0.4, 1.2, 2.0, -1.0}, {1.0, 2.0, 0.0, 0.0}};
const std::vector<HermiteKey> kAlpha = {{0.0, 1.0, 0.0, -1.0}, {1.0, 0.0, -1.0, 0.0}};

// References between objects of one file, resolved in the order the file
// is read (the persistent manager's part when the player loads).
class LocalResolver : public SerializedReferenceResolver
{
public:
    int32_t FileIDToInstanceID(int32_t fileID, int32_t pathID) override
    {
        auto found = ids.find(pathID);
        return fileID == 0 && found != ids.end() ? found->second : 0;
    }
    void InstanceIDToFileID(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
    std::map<int32_t, int32_t> ids;
};

// Objects read back from one file, by name.
class BuiltFile
{
public:
    explicit BuiltFile(const DataFolderBuilder& builder)
    {
        LocalResolver resolver;
        SerializedReferenceResolver* previous = SetSerializedReferenceResolver(&resolver);
        ByteVector bytes;
        EXPECT_TRUE(builder.BuildFile(kFile, bytes));
        SerializedFile file;
        EXPECT_TRUE(file.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(bytes), 0));
        std::vector<int32_t> ids;
        file.GetAllFileIDs(ids);
        for (int32_t id : ids)
        {
            Object* object = nullptr;
            file.ReadObject(id, 0, kCreateObjectDefault, false, nullptr, object);
            if (object != nullptr)
            {
                objects.push_back(object);
                resolver.ids[id] = object->GetInstanceID();
            }
        }
        SetSerializedReferenceResolver(previous);
        for (Object* object : objects)
            object->AwakeFromLoad(kDidLoadFromDisk);
    }
    ~BuiltFile()
    {
        for (Object* object : objects)
            Object::DestroyImmediate(object);
    }
    template<class T>
    T* Find(const char* name)
    {
        for (Object* object : objects)
            if (auto* found = dynamic_cast<T*>(object); found != nullptr && std::strcmp(found->GetName(), name) == 0)
                return found;
        return nullptr;
    }

    std::vector<Object*> objects;
};

template<class Curve, class Key>
void AddKeys(Curve& curve, const std::vector<HermiteKey>& keys, void (*set)(Key&, const HermiteKey&))
{
    for (const HermiteKey& h : keys)
    {
        Key key;
        key.time = float(h.time);
        set(key, h);
        curve.AddKey(key);
    }
}

// The builder's clip: a streamed arm position (x Hermite, y Hermite, z 0),
// a script's enabled flag, a sprite stepping A, B, A; a dense alpha; a
// constant scale and active flag; two events.
AnimationClipDescription ArmClip(int32_t spriteA, int32_t spriteB)
{
    AnimationClipDescription d;
    d.name = "wave";
    d.sampleRate = 10.0f;
    d.loopTime = true;
    ClipVector3Curve position;
    position.path = "Body/Arm";
    for (size_t i = 0; i < kArmX.size(); ++i)
    {
        KeyframeTpl<Vector3f> key;
        key.time = float(kArmX[i].time);
        key.value = Vector3f(float(kArmX[i].value), float(kArmY[i].value), 0.0f);
        key.inSlope = Vector3f(float(kArmX[i].inSlope), float(kArmY[i].inSlope), 0.0f);
        key.outSlope = Vector3f(float(kArmX[i].outSlope), float(kArmY[i].outSlope), 0.0f);
        position.curve.AddKey(key);
    }
    d.positions.push_back(position);
    ClipVector3Curve scale;
    scale.path = "Body";
    scale.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(2.0f, 2.0f, 2.0f)));
    d.scales.push_back(scale);
    ClipFloatCurve alpha;
    alpha.path = "Body/Sprite";
    alpha.attribute = "m_Color.a";
    alpha.classID = 212;
    alpha.storage = ClipCurveStorage::kDense;
    AddKeys<AnimationCurve, Keyframe>(alpha.curve, kAlpha, [](Keyframe& k, const HermiteKey& h) {
        k.value = float(h.value);
        k.inSlope = float(h.inSlope);
        k.outSlope = float(h.outSlope);
    });
    d.floats.push_back(alpha);
    ClipFloatCurve active;
    active.path = "Body/Sprite";
    active.attribute = "m_IsActive";
    active.classID = 1;
    active.curve.AddKey(Keyframe(0.0f, 1.0f));
    d.floats.push_back(active);
    ClipFloatCurve enabled;
    enabled.attribute = "m_Enabled";
    enabled.classID = 114;
    Keyframe on(0.0f, 1.0f);
    on.inSlope = on.outSlope = std::numeric_limits<float>::infinity();
    Keyframe off(0.6f, 0.0f);
    off.inSlope = off.outSlope = std::numeric_limits<float>::infinity();
    enabled.curve.AddKey(on);
    enabled.curve.AddKey(off);
    d.floats.push_back(enabled);
    ClipReferenceCurve sprite;
    sprite.path = "Body/Sprite";
    sprite.attribute = "m_Sprite";
    sprite.classID = 212;
    sprite.keys = {{0.0f, spriteA}, {0.5f, spriteB}, {0.9f, spriteA}};
    d.references.push_back(sprite);
    AnimationEvent start;
    start.time = 0.3f;
    start.functionName = "startCharge";
    AnimationEvent done;
    done.time = 0.0f;
    done.functionName = "switchToSprite1";
    d.events = {start, done};
    return d;
}

struct BuiltArmClip
{
    DataFolderBuilder builder;
    AnimationClip* clip = nullptr;

    BuiltArmClip()
    {
        auto* a = static_cast<MotionProbe*>(builder.CreateObject(kFile, kMotionProbeClassID));
        auto* b = static_cast<MotionProbe*>(builder.CreateObject(kFile, kMotionProbeClassID));
        a->SetName("spriteA");
        b->SetName("spriteB");
        clip = AddAnimationClip(builder, kFile, ArmClip(a->GetInstanceID(), b->GetInstanceID()));
    }
};

// Samples a loaded clip the way an animator does: memory and output from
// a kinetra allocator of its own.
class Sampler
{
public:
    explicit Sampler(const ClipMuscleConstant& constant) : m_Clip(*constant.m_Clip.Get())
    {
        m_Count = uint32_t(GetClipCurveCount(constant));
        m_Memory = CreateClipMemory(m_Clip, m_Count, m_Heap);
        m_Output = CreateClipOutput(m_Count, m_Heap);
    }
    ~Sampler()
    {
        DestroyClipOutput(m_Output, m_Heap);
        DestroyClipMemory(m_Memory, m_Heap);
    }
    std::vector<float> At(float time)
    {
        SampleClip(m_Clip, *m_Memory, time, *m_Output);
        return std::vector<float>(m_Output->m_Values.Get(), m_Output->m_Values.Get() + m_Count);
    }

private:
    memory::KinetraAllocator m_Heap{kMemAnimation};
    const Clip& m_Clip;
    uint32_t m_Count = 0;
    ClipMemory* m_Memory = nullptr;
    ClipOutput* m_Output = nullptr;
};
} // namespace

TEST(ClipData, TheBuilderWritesAPlayableClip)
{
    BuiltArmClip built;
    ASSERT_NE(built.clip, nullptr);
    LogCapture log;
    BuiltFile file(built.builder);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
    AnimationClip* clip = file.Find<AnimationClip>("wave");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetAnimationType(), AnimationClip::kGenericClip);
    const ClipMuscleConstant* constant = clip->GetMuscleClip();
    ASSERT_NE(constant, nullptr);
    // The stored size held the whole constant in one reserved block.
    EXPECT_EQ(clip->GetMuscleClipAllocator().GetBlockCount(), 1u);
    EXPECT_TRUE(constant->m_LoopTime);
    EXPECT_FLOAT_EQ(constant->m_StartTime, 0.0f);
    EXPECT_FLOAT_EQ(constant->m_StopTime, 1.0f);
    EXPECT_EQ(constant->m_IndexArray[0], -1);
    EXPECT_EQ(constant->m_IndexArray[133], -1);

    // Curve numbering: streamed (arm x, y, z, enabled, sprite), dense
    // (alpha), constant (scale x, y, z, active).
    const Clip& curves = *constant->m_Clip.Get();
    EXPECT_EQ(curves.m_StreamedClip.curveCount, 5u);
    EXPECT_EQ(curves.m_DenseClip.m_CurveCount, 1u);
    EXPECT_EQ(curves.m_ConstantClip.dataSize, 4u);
    EXPECT_EQ(curves.m_Binding->m_Count, 10u);
    EXPECT_EQ(constant->m_ValueArrayDeltaCount, 10u);

    const auto& bindings = clip->GetBindingConstant().genericBindings;
    ASSERT_EQ(bindings.size(), 6u);
    EXPECT_EQ(bindings[0].path, BitwiseCrc32("Body/Arm"));
    EXPECT_EQ(bindings[0].attribute, 1u);
    EXPECT_EQ(bindings[0].classID, 4);
    EXPECT_EQ(bindings[1].classID, 114);
    EXPECT_EQ(bindings[1].customType, 24);
    EXPECT_EQ(bindings[1].attribute, BitwiseCrc32("m_Enabled"));
    EXPECT_EQ(bindings[2].classID, 212);
    EXPECT_EQ(bindings[2].customType, 23);
    EXPECT_EQ(bindings[2].isPPtrCurve, 1);
    EXPECT_EQ(bindings[2].attribute, 0u) << "the sprite binding's type says what it animates";
    EXPECT_EQ(bindings[3].attribute, BitwiseCrc32("m_Color.a"));
    EXPECT_EQ(bindings[3].path, BitwiseCrc32("Body/Sprite"));
    EXPECT_EQ(bindings[4].attribute, 3u);
    EXPECT_EQ(bindings[5].attribute, BitwiseCrc32("m_IsActive"));
    EXPECT_EQ(bindings[5].classID, 1);

    // The reference table names the two sprites as loaded.
    const auto& mapping = clip->GetBindingConstant().pptrCurveMapping;
    ASSERT_EQ(mapping.size(), 2u);
    EXPECT_EQ(mapping[0].GetInstanceID(), file.Find<MotionProbe>("spriteA")->GetInstanceID());
    EXPECT_EQ(mapping[1].GetInstanceID(), file.Find<MotionProbe>("spriteB")->GetInstanceID());
    ASSERT_EQ(clip->GetEvents().size(), 2u);
    EXPECT_EQ(clip->GetEvents()[0].functionName, "switchToSprite1");
    EXPECT_EQ(clip->GetEvents()[1].functionName, "startCharge");

    Sampler sampler(*constant);
    for (float t : {0.0f, 0.1f, 0.2f, 0.4f, 0.55f, 0.7f, 0.95f, 1.0f, 0.3f, 0.0f, 1.5f})
    {
        SCOPED_TRACE(t);
        const std::vector<float> v = sampler.At(t);
        EXPECT_NEAR(v[0], Hermite(kArmX, t), 1e-4);
        EXPECT_NEAR(v[1], Hermite(kArmY, t), 1e-4);
        EXPECT_EQ(v[2], 0.0f);
        EXPECT_EQ(v[3], t < 0.6f ? 1.0f : 0.0f);
        EXPECT_EQ(v[4], t >= 0.5f && t < 0.9f ? 1.0f : 0.0f);
        // Dense frames every 0.1 s, straight lines between them.
        const double frame = std::min(std::floor(double(t) * 10.0 + 1e-6), 10.0);
        const double u = std::min(double(t) * 10.0 - frame, 1.0);
        const double expected = Hermite(kAlpha, frame / 10.0) + u * (Hermite(kAlpha, std::min(frame + 1.0, 10.0) / 10.0) - Hermite(kAlpha, frame / 10.0));
        EXPECT_NEAR(v[5], expected, 1e-4);
        EXPECT_EQ(std::vector<float>(v.begin() + 6, v.end()), (std::vector<float>{2.0f, 2.0f, 2.0f, 1.0f}));
    }
    // Before the first key each streamed curve holds its first value.
    EXPECT_NEAR(sampler.At(-0.25f)[0], 0.0f, 1e-6);
    EXPECT_NEAR(sampler.At(-0.25f)[1], 1.0f, 1e-6);
}

// A table of built clips with one field of the constant spoiled each: the
// loaded clip refuses its constant with an error that names the field, and
// plays nothing.
TEST(ClipData, AMalformedConstantIsRefusedOnLoad)
{
    struct Case
    {
        const char* field;
        std::function<void(ClipMuscleConstant&, Clip&)> spoil;
    };
    auto word = [](Clip& c, size_t i) -> uint32_t& { return c.m_StreamedClip.data.Get()[i]; };
    const Case cases[] = {
        {"m_IndexArray[5]", [](ClipMuscleConstant& k, Clip&) { k.m_IndexArray[5] = 10; }},
        {"m_StreamedClip.data", [word](ClipMuscleConstant&, Clip& c) { word(c, 1) = 0x40000000u; }},
        {"m_StreamedClip.data", [word](ClipMuscleConstant&, Clip& c) { word(c, 2) = 5; }},
        {"m_StreamedClip.data", [word](ClipMuscleConstant&, Clip& c) { word(c, 0) = 0x7FC00000u; }},
        {"m_StreamedClip.data", [](ClipMuscleConstant&, Clip& c) { c.m_StreamedClip.dataSize -= 2; }},
        {"m_StreamedClip.data", [](ClipMuscleConstant&, Clip& c) { c.m_StreamedClip.dataSize -= 1; }},
        {"m_DenseClip.m_SampleArray", [](ClipMuscleConstant&, Clip& c) { c.m_DenseClip.m_FrameCount = 1000000; }},
        {"m_DenseClip", [](ClipMuscleConstant&, Clip& c) { c.m_DenseClip.m_FrameCount = 0; }},
        {"m_DenseClip.m_FrameCount", [](ClipMuscleConstant&, Clip& c) { c.m_DenseClip.m_FrameCount = -3; }},
        {"m_DenseClip.m_SampleRate", [](ClipMuscleConstant&, Clip& c) { c.m_DenseClip.m_SampleRate = NAN; }},
        {"m_Binding", [](ClipMuscleConstant&, Clip& c) { c.m_Binding->m_Count -= 1; }},
        {"m_Binding", [](ClipMuscleConstant&, Clip& c) { c.m_Binding->m_ValueArray[2].m_Index = 99; }},
        {"m_ValueArrayDelta", [](ClipMuscleConstant& k, Clip&) { k.m_ValueArrayDeltaCount -= 1; }},
        {"m_StopTime", [](ClipMuscleConstant& k, Clip&) { k.m_StopTime = INFINITY; }},
        {"m_CycleOffset", [](ClipMuscleConstant& k, Clip&) { k.m_CycleOffset = NAN; }},
        {"the clip has", [](ClipMuscleConstant&, Clip& c) { c.m_StreamedClip.curveCount = 0x80000000u; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        BuiltArmClip built;
        ASSERT_NE(built.clip, nullptr);
        auto* constant = const_cast<ClipMuscleConstant*>(built.clip->GetMuscleClip());
        c.spoil(*constant, *constant->m_Clip.Get());
        LogCapture log;
        BuiltFile file(built.builder);
        AnimationClip* clip = file.Find<AnimationClip>("wave");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetMuscleClip(), nullptr);
        EXPECT_EQ(clip->GetMuscleClipSize(), 0u);
        EXPECT_TRUE(log.Contains(c.field)) << log.AllText();
        EXPECT_TRUE(log.Contains("'wave'")) << log.AllText();
        // Everything else of the clip still loads.
        EXPECT_EQ(clip->GetEvents().size(), 2u);
    }
}

// Every cut of a clip's bytes, and every byte of them damaged in turn,
// reads without a crash; a cut clip plays nothing.
TEST(ClipData, DamagedClipBytesNeverCrash)
{
    BuiltArmClip built;
    ASSERT_NE(built.clip, nullptr);
    const ByteVector bytes = WriteClipBytes(*built.clip);
    LogCapture log;
    for (size_t size = 0; size < bytes.size(); size += 3)
    {
        AnimationClip* clip = ReadClipBytes(ByteVector(bytes.begin(), bytes.begin() + std::ptrdiff_t(size)));
        EXPECT_EQ(clip->GetMuscleClip(), nullptr) << size;
        Object::DestroyImmediate(clip);
    }
    for (size_t at = 0; at < bytes.size(); ++at)
    {
        ByteVector damaged = bytes;
        damaged[at] ^= 0xA5;
        AnimationClip* clip = ReadClipBytes(damaged);
        if (const ClipMuscleConstant* constant = clip->GetMuscleClip())
        {
            Sampler sampler(*constant);
            for (float t : {-1.0f, 0.0f, 0.45f, 2.0f, INFINITY})
                sampler.At(t);
        }
        Object::DestroyImmediate(clip);
    }
    AnimationClip* whole = ReadClipBytes(bytes);
    EXPECT_NE(whole->GetMuscleClip(), nullptr);
    Object::DestroyImmediate(whole);
}
