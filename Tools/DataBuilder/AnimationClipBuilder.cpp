/*
 * Turns a clip description into a filled AnimationClip, either generic or legacy. The generic path
 * makes every curve a Property, sorts these by storage and walks them once, so that bindings,
 * value constants, deltas and curve data share one numbering; it then packs them into the constant
 * between BeginMuscleClip and EndMuscleClip and writes the plain curve lists beside it. The legacy
 * path writes only the curve lists and events and then wakes the clip. In the generic bindings
 * paths and attributes are CRC-32 hashes, while the curve lists keep them as text.
 */
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <zlib.h>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Kinetra/ClipConstantBuilder.h"
#include "Runtime/Animation/SpriteRendererAnimationBinding.h"
#include "Runtime/Meshes/BlendShapeBinding.h"
#include "Runtime/Meshes/RendererAnimationBinding.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
constexpr int kTransformClassID = 4;
constexpr int kMonoBehaviourClassID = 114;
constexpr int kSpriteRendererClassID = 212;
// Custom binding types of the script enabled flag and the sprite.
constexpr uint8_t kScriptEnabledBinding = 24;
constexpr uint8_t kSpriteBinding = 23;
// Humanoid curves: on the animator class, found through the clip constant's slots.
constexpr int kHumanoidCurveClassID = 95;
constexpr uint8_t kHumanoidCurveType = 8;
// Transform binding attributes.
constexpr uint32_t kPositionAttribute = 1;
constexpr uint32_t kRotationAttribute = 2;
constexpr uint32_t kScaleAttribute = 3;

// The order of the enumerators is the sort key in BuildAnimationClip and fixes the curve
// numbering: streamed first, then dense, then constant. Reordering them would break the match
// between the values and their data.
enum class Storage
{
    kStreamed,
    kDense,
    kConstant,
};

// One property: its binding and the float curves of its channels.
struct Property
{
    GenericBinding binding;
    // Three channels for a position or scale, four for a rotation, one for a float or reference
    // curve. Storage is chosen for the property as a whole, so its channels stay next to each
    // other in the numbering.
    std::vector<AnimationCurve> channels;
    Storage storage = Storage::kStreamed;
    // Selects the hash that becomes the value ID: the path for transform properties, the attribute
    // for the others.
    bool transform = false;
};

// Copies the bit pattern and does not convert the number: 1.0f becomes 0x3F800000.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Compares key values exactly and ignores slopes. A curve with no key or a single key counts as
// holding one value.
bool HoldsOneValue(const AnimationCurve& curve)
{
    for (int i = 1; i < curve.GetKeyCount(); ++i)
        if (curve.GetKey(i).value != curve.GetKey(0).value)
            return false;
    return true;
}

// A curve without keys reads as 0; outside its keys a curve is clamped, which lets a short curve
// be sampled over the whole clip range.
float ValueAt(const AnimationCurve& curve, float time)
{
    return curve.GetKeyCount() == 0 ? 0.0f : curve.EvaluateClamp(time);
}

// Channel c of a vector or rotation curve as a float curve.
template<class Curve>
AnimationCurve Channel(const Curve& curve, int c)
{
    AnimationCurve channel;
    auto& keys = channel.GetKeys();
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        const auto& key = curve.GetKey(i);
        Keyframe k;
        k.time = key.time;
        // Indexes from x through the components that follow it in memory, so c = 1 reads y. c must
        // stay below the component count of the curve's type.
        k.value = (&key.value.x)[c];
        k.inSlope = (&key.inSlope.x)[c];
        k.outSlope = (&key.outSlope.x)[c];
        keys.push_back(k);
    }
    channel.SetPreInfinity(curve.GetPreInfinity());
    channel.SetPostInfinity(curve.GetPostInfinity());
    // The keys were pushed straight into the container, past AddKey, so whatever the curve has
    // cached must be dropped before it is evaluated.
    channel.InvalidateCache();
    return channel;
}

// Splits one vector or rotation curve into float channels under a single binding. The path hash
// with attribute 1, 2 or 3 tells the property apart, so script and custom type keep their
// defaults. `channels` must match the curve's type: 3 for vectors, 4 for quaternions.
template<class Curve>
Property TransformProperty(const std::string& path, uint32_t attribute, const Curve& curve, int channels, ClipCurveStorage storage)
{
    Property p;
    p.binding.path = ClipBindingHash(path);
    p.binding.attribute = attribute;
    p.binding.classID = kTransformClassID;
    p.transform = true;
    p.storage = storage == ClipCurveStorage::kDense ? Storage::kDense : Storage::kStreamed;
    for (int c = 0; c < channels; ++c)
        p.channels.push_back(Channel(curve, c));
    return p;
}

// (start, stop) over every key and event; (0, 1) for a clip with none.
std::pair<float, float> DescriptionRange(const AnimationClipDescription& d)
{
    // Starts as an inverted interval, so the first include sets both ends. If it is still inverted
    // at the end, nothing was included and the fallback applies.
    float start = std::numeric_limits<float>::infinity();
    float stop = -start;
    auto include = [&](float first, float last) {
        start = std::min(start, first);
        stop = std::max(stop, last);
    };
    // Reads only the first and last key, which relies on the keys being in time order.
    auto curveRange = [&](const auto& curve) {
        if (curve.GetKeyCount() > 0)
            include(curve.GetKey(0).time, curve.GetKey(curve.GetKeyCount() - 1).time);
    };
    for (const auto& c : d.positions)
        curveRange(c.curve);
    for (const auto& c : d.rotations)
        curveRange(c.curve);
    for (const auto& c : d.scales)
        curveRange(c.curve);
    for (const auto& c : d.floats)
        curveRange(c.curve);
    // The same fallback as in BuildAnimationClip; the two must agree, or the range and the dense
    // frames would use different sample lengths.
    const float rate = d.sampleRate > 0.0f ? d.sampleRate : 60.0f;
    // A reference holds from its key onwards, so the last one is given one sample of time to show:
    // keys at 0 and 0.5 s at 60 samples per second end at about 0.517 s.
    for (const auto& c : d.references)
        if (!c.keys.empty())
            include(c.keys.front().first, c.keys.back().first + 1.0f / rate);
    // Events widen the range as well: an event at 2 s makes a clip with one second of curves last
    // 2 s.
    for (const auto& e : d.events)
        include(e.time, e.time);
    if (start > stop)
        return {0.0f, 1.0f};
    return {start, stop};
}

// Appends without clearing, so callers empty the list first. T is a record type with `curve` and
// `path` members.
template<class T>
void FillTransformList(AnimationVector<T>& list, const std::vector<ClipVector3Curve>& curves)
{
    for (const ClipVector3Curve& c : curves)
    {
        T record;
        record.curve = c.curve;
        record.path = c.path.c_str();
        list.push_back(record);
    }
}
} // namespace

uint32_t ClipBindingHash(const std::string& text)
{
    // The call with Z_NULL yields zlib's starting value, and the second call hashes the bytes of
    // the text without a terminator. Case counts: "m_Color" and "m_color" give different hashes.
    uLong crc = crc32(0L, Z_NULL, 0);
    return uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

std::vector<uint32_t> EncodeKeyStream(const std::vector<const AnimationCurve*>& curves)
{
    struct Key
    {
        uint32_t curve;
        float c[4];
    };
    // The ordered map merges keys of different curves that fall on exactly the same time into one
    // frame and later yields the frames in rising time.
    std::map<float, std::vector<Key>> frames;
    // -FLT_MAX sorts ahead of ordinary key times. The reference stays valid while frames are
    // added, because inserting into a std::map does not move its elements.
    std::vector<Key>& first = frames[-FLT_MAX];
    // c[3] is the constant term of the cubic, so with the other three at zero the key holds a
    // plain value. A curve without keys gets 0 here and appears in no later frame.
    for (uint32_t i = 0; i < curves.size(); ++i)
        first.push_back({i, {0.0f, 0.0f, 0.0f, curves[i]->GetKeyCount() > 0 ? curves[i]->GetKey(0).value : 0.0f}});
    for (uint32_t i = 0; i < curves.size(); ++i)
    {
        const AnimationCurve& curve = *curves[i];
        const int count = curve.GetKeyCount();
        for (int k = 0; k < count; ++k)
        {
            const Keyframe& lhs = curve.GetKey(k);
            if (k + 1 == count)
            {
                // No segment starts at the last key, so the curve holds its value from there on.
                frames[lhs.time].push_back({i, {0.0f, 0.0f, 0.0f, lhs.value}});
                break;
            }
            const Keyframe& rhs = curve.GetKey(k + 1);
            const float dt = rhs.time - lhs.time;
            // Two keys at the same time span no segment, and dividing by dt would fail. The
            // earlier one is skipped and the later one supplies the value from that time on.
            if (!(dt > 0.0f))
                continue;
            Key key{i, {0.0f, 0.0f, 0.0f, lhs.value}};
            // With an infinite slope on either side the three upper coefficients stay zero, so the
            // segment holds the left value until the next key.
            if (std::isfinite(lhs.outSlope) && std::isfinite(rhs.inSlope))
            {
                const float dy = rhs.value - lhs.value;
                const float m0 = lhs.outSlope * dt;
                const float m1 = rhs.inSlope * dt;
                // Hermite segment as a cubic in seconds since the left key, highest power first.
                // Going from 0 to 1 in 0.5 s with flat slopes gives c[0] = -2 / 0.125 = -16 and
                // c[1] = 3 / 0.25 = 12; at t = 0.5 that is -2 + 3 = 1, the right value.
                key.c[0] = (m0 + m1 - 2.0f * dy) / (dt * dt * dt);
                key.c[1] = (3.0f * dy - 2.0f * m0 - m1) / (dt * dt);
                key.c[2] = lhs.outSlope;
            }
            frames[lhs.time].push_back(key);
        }
    }
    std::vector<uint32_t> words;
    // A frame is its time, its key count and then five words per key: the curve index and four
    // coefficients. A frame with two keys takes 12 words.
    auto frame = [&words](float time, const std::vector<Key>& keys) {
        words.push_back(FloatBits(time));
        words.push_back(uint32_t(keys.size()));
        for (const Key& key : keys)
        {
            words.push_back(key.curve);
            for (float c : key.c)
                words.push_back(FloatBits(c));
        }
    };
    for (const auto& [time, keys] : frames)
        frame(time, keys);
    frame(std::numeric_limits<float>::infinity(), {});
    return words;
}

bool BuildRootMotionSlideClip(AnimationClip& clip, const char* name, const std::function<void(kinetra::ClipMuscleConstant&)>& finish,
    bool loopTime)
{
    AnimationClipDescription d;
    d.name = name;
    d.loopTime = loopTime;
    ClipFloatCurve walk;
    walk.attribute = "MotionT.x";
    walk.classID = kHumanoidCurveClassID;
    walk.storage = ClipCurveStorage::kDense;
    Keyframe from(0.0f, 0.0f), to(1.0f, 1.0f);
    // Slope 1 between (0, 0) and (1, 1) makes the walk linear, so the baked frames advance by
    // equal steps.
    from.inSlope = from.outSlope = to.inSlope = to.outSlope = 1.0f;
    walk.curve.AddKey(from);
    walk.curve.AddKey(to);
    d.floats = {walk};
    return BuildAnimationClip(clip, d, [&finish](kinetra::ClipMuscleConstant& c) {
        // Looks up the value slot by its hashed attribute and does not assume an index, since the
        // numbering comes from the builder's sort. With this clip's single curve the slot found is
        // 0, and it is stored as the first motion slot.
        const kinetra::ValueArrayConstant* binding = c.m_Clip->m_Binding.Get();
        for (uint32_t i = 0; binding != nullptr && i < binding->m_Count; ++i)
            if (binding->m_ValueArray[i].m_ID == ClipBindingHash("MotionT.x"))
                c.m_IndexArray[kinetra::kMotionSlotBase] = int32_t(i);
        // Matches the curve's value at its last key, x = 1; changing the walk's distance means
        // changing both.
        c.m_MotionStopX.t = kinetra::float4(1.0f, 0.0f, 0.0f, 0.0f);
        // Calling an empty std::function throws, and `finish` is empty by default.
        if (finish)
            finish(c);
    });
}

bool BuildAnimationClip(AnimationClip& clip, const AnimationClipDescription& d)
{
    // Passes a callback that does nothing, because the other overload calls `finish` without
    // testing it.
    return BuildAnimationClip(clip, d, [](kinetra::ClipMuscleConstant&) {});
}

// Returns false if the constant cannot be begun, filled or ended. The name, sample rate and
// bindings have been replaced by then, so a clip that failed is not left as it was; the curve
// lists and events are replaced only once the constant has been filled.
bool BuildAnimationClip(AnimationClip& clip, const AnimationClipDescription& d, const std::function<void(kinetra::ClipMuscleConstant&)>& finish)
{
    clip.SetName(d.name.c_str());
    clip.SetAnimationType(AnimationClip::kGenericClip);
    clip.SetCompressed(false);
    clip.SetSampleRate(d.sampleRate);
    const float rate = d.sampleRate > 0.0f ? d.sampleRate : 60.0f;

    std::vector<Property> properties;
    for (const ClipVector3Curve& c : d.positions)
        properties.push_back(TransformProperty(c.path, kPositionAttribute, c.curve, 3, c.storage));
    for (const ClipQuaternionCurve& c : d.rotations)
        properties.push_back(TransformProperty(c.path, kRotationAttribute, c.curve, 4, c.storage));
    for (const ClipVector3Curve& c : d.scales)
        properties.push_back(TransformProperty(c.path, kScaleAttribute, c.curve, 3, c.storage));
    for (const ClipFloatCurve& c : d.floats)
    {
        Property p;
        p.binding.path = ClipBindingHash(c.path);
        p.binding.attribute = ClipBindingHash(c.attribute);
        p.binding.classID = uint16_t(c.classID);
        p.binding.script.SetInstanceID(c.scriptInstanceID);
        // The first match wins. The script flag and the humanoid curves keep the hashed attribute
        // and gain a custom type; material and blend-shape names also have the attribute replaced
        // by the generated one. A name that matches nothing, such as a plain script field, keeps
        // its hash and the default custom type.
        uint32_t generated = 0;
        if (c.classID == kMonoBehaviourClassID && c.attribute == "m_Enabled")
            p.binding.customType = kScriptEnabledBinding;
        else if (c.classID == kHumanoidCurveClassID && kinetra::FindMuscleCurveSlot(c.attribute) >= 0)
            p.binding.customType = kHumanoidCurveType;
        else if (RendererMaterialAnimationBinding().GenerateBinding(c.attribute.c_str(), false, generated))
        {
            // A renderer's material values and blend-shape weights carry the
            // attribute their binding makes of the name.
            p.binding.customType = uint8_t(RendererMaterialAnimationBinding::kBindingType);
            p.binding.attribute = generated;
        }
        else if (BlendshapePropertyBinding().GenerateBinding(c.attribute.c_str(), false, generated))
        {
            p.binding.customType = uint8_t(BlendshapePropertyBinding::kBindingType);
            p.binding.attribute = generated;
        }
        p.storage = c.storage == ClipCurveStorage::kDense ? Storage::kDense : Storage::kStreamed;
        p.channels.push_back(c.curve);
        properties.push_back(p);
    }
    // Reference curves step through indices of the clip's reference table.
    AnimationClipBindingConstant& bindings = clip.GetBindingConstant();
    // Both tables are rebuilt from empty, so a clip that is filled again keeps no old bindings and
    // its reference indices start at 0.
    bindings.genericBindings.clear();
    bindings.pptrCurveMapping.clear();
    for (const ClipReferenceCurve& c : d.references)
    {
        Property p;
        p.binding.path = ClipBindingHash(c.path);
        p.binding.attribute = ClipBindingHash(c.attribute);
        p.binding.classID = uint16_t(c.classID);
        p.binding.script.SetInstanceID(c.scriptInstanceID);
        p.binding.isPPtrCurve = 1;
        uint32_t generated = 0;
        if (c.classID == kSpriteRendererClassID && SpriteRendererAnimationBinding().GenerateBinding(c.attribute.c_str(), true, generated))
        {
            p.binding.customType = kSpriteBinding;
            p.binding.attribute = generated;
        }
        else if (RendererAnimationBinding().GenerateBinding(c.attribute.c_str(), true, generated))
        {
            p.binding.customType = uint8_t(RendererAnimationBinding::kBindingType);
            p.binding.attribute = generated;
        }
        AnimationCurve steps;
        for (const auto& [time, instanceID] : c.keys)
        {
            auto& mapping = bindings.pptrCurveMapping;
            // The table is shared by all reference curves of the clip and lists each instance ID
            // once: keys showing A, B, A give the table A, B and the curve values 0, 1, 0.
            auto found = std::find_if(mapping.begin(), mapping.end(), [id = instanceID](const PPtr<Object>& r) { return r.GetInstanceID() == id; });
            if (found == mapping.end())
            {
                PPtr<Object> reference;
                reference.SetInstanceID(instanceID);
                mapping.push_back(reference);
                // push_back may reallocate the table, which invalidates the old iterator, so it is
                // taken again from the end.
                found = mapping.end() - 1;
            }
            Keyframe key(time, float(found - mapping.begin()));
            // Infinite slopes turn each segment into a step. Blending from index 0 to index 2
            // would otherwise pass through 1 and show an unrelated object.
            key.inSlope = key.outSlope = std::numeric_limits<float>::infinity();
            steps.AddKey(key);
        }
        p.channels.push_back(steps);
        properties.push_back(p);
    }
    // Overrides the requested storage, but only if every channel is constant: a position that
    // moves along x alone keeps y and z in the streamed or dense part too.
    for (Property& p : properties)
        if (std::all_of(p.channels.begin(), p.channels.end(), HoldsOneValue))
            p.storage = Storage::kConstant;
    // Groups the properties by storage; being stable, the sort keeps the order of the description
    // within each group.
    std::stable_sort(properties.begin(), properties.end(), [](const Property& a, const Property& b) { return a.storage < b.storage; });

    const std::pair<float, float> range = DescriptionRange(d);
    // These lists point into the channels of `properties`, which must not be changed or resized
    // until the stream and the samples have been made.
    std::vector<const AnimationCurve*> streamed;
    std::vector<const AnimationCurve*> dense;
    std::vector<float> constants;
    std::vector<kinetra::ValueConstant> values;
    std::vector<kinetra::ValueDelta> deltas;
    for (const Property& p : properties)
    {
        // One binding per property but one value per channel: a position adds a single binding and
        // three consecutive values.
        bindings.genericBindings.push_back(p.binding);
        for (const AnimationCurve& channel : p.channels)
        {
            if (p.storage == Storage::kStreamed)
                streamed.push_back(&channel);
            else if (p.storage == Storage::kDense)
                dense.push_back(&channel);
            else
                constants.push_back(ValueAt(channel, range.first));
            kinetra::ValueConstant value;
            // The three or four channels of a transform property share its path hash as their ID;
            // m_Index tells them apart.
            value.m_ID = p.transform ? p.binding.path : p.binding.attribute;
            value.m_Type = kinetra::kFloatType;
            value.m_Index = uint32_t(values.size());
            values.push_back(value);
            // The channel's values at the start and at the end of the clip range. A walk from 0 to
            // 1 over the clip stores 0 and 1.
            deltas.push_back({ValueAt(channel, range.first), ValueAt(channel, range.second)});
        }
    }
    // The value arrays follow the curve numbering: streamed, dense, constant.
    std::vector<uint32_t> stream = streamed.empty() ? std::vector<uint32_t>() : EncodeKeyStream(streamed);
    // Both ends are sampled, hence the + 1: one second at 60 gives 61 frames. Subtracting 1e-4
    // keeps a product that rounds to just above 60 from adding another frame.
    const int32_t frames = dense.empty() ? 0 : int32_t(std::ceil((range.second - range.first) * rate - 1e-4f)) + 1;
    std::vector<float> samples;
    // Samples are laid out frame by frame, with all dense curves of one frame together: two curves
    // over 61 frames make 122 floats.
    for (int32_t f = 0; f < frames; ++f)
        for (const AnimationCurve* curve : dense)
            samples.push_back(ValueAt(*curve, range.first + float(f) / rate));

    kinetra::ClipMuscleConstant* constant = clip.BeginMuscleClip();
    if (constant == nullptr)
        return false;
    constant->m_StartTime = range.first;
    constant->m_StopTime = range.second;
    constant->m_LoopTime = d.loopTime;
    kinetra::ClipConstantContents contents;
    contents.streamedData = stream;
    contents.streamedCurveCount = uint32_t(streamed.size());
    contents.denseFrameCount = frames;
    contents.denseCurveCount = uint32_t(dense.size());
    contents.denseSampleRate = rate;
    contents.denseBeginTime = range.first;
    contents.denseSamples = samples;
    contents.constantValues = constants;
    contents.bindings = values;
    contents.deltas = deltas;
    if (!kinetra::FillClipMuscleConstant(*constant, contents, clip.GetMuscleClipAllocator()))
        return false;
    // Runs once the constant holds its bindings and data, so the callback can look up value slots,
    // and before EndMuscleClip decides the result.
    finish(*constant);

    // The curve lists the clip keeps beside its constant.
    clip.GetPositionCurves().clear();
    clip.GetRotationCurves().clear();
    clip.GetScaleCurves().clear();
    clip.GetFloatCurves().clear();
    clip.GetPPtrCurves().clear();
    // These lists take the curves as described, unsplit and in the order of the description, not
    // in the sorted numbering of the constant.
    FillTransformList(clip.GetPositionCurves(), d.positions);
    FillTransformList(clip.GetScaleCurves(), d.scales);
    for (const ClipQuaternionCurve& c : d.rotations)
    {
        QuaternionCurve record;
        record.curve = c.curve;
        record.path = c.path.c_str();
        clip.GetRotationCurves().push_back(record);
    }
    for (const ClipFloatCurve& c : d.floats)
    {
        FloatCurve record;
        record.curve = c.curve;
        record.attribute = c.attribute.c_str();
        record.path = c.path.c_str();
        record.classID = c.classID;
        record.script.instanceID = c.scriptInstanceID;
        clip.GetFloatCurves().push_back(record);
    }
    for (const ClipReferenceCurve& c : d.references)
    {
        PPtrCurve record;
        record.attribute = c.attribute.c_str();
        record.path = c.path.c_str();
        record.classID = c.classID;
        record.script.instanceID = c.scriptInstanceID;
        // The list names the objects themselves by instance ID; the table indices are used only in
        // the clip constant.
        for (const auto& [time, instanceID] : c.keys)
        {
            PPtrKeyframe key;
            key.time = time;
            key.value.SetInstanceID(instanceID);
            record.curve.push_back(key);
        }
        clip.GetPPtrCurves().push_back(record);
    }
    AnimationVector<AnimationEvent>& events = clip.GetEvents();
    events.assign(d.events.begin(), d.events.end());
    // Descriptions may give events in any order. Events at the same time keep the order they were
    // given in.
    std::stable_sort(events.begin(), events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip.EndMuscleClip();
}

void BuildLegacyAnimationClip(AnimationClip& clip, const AnimationClipDescription& d, int32_t wrapMode)
{
    clip.SetName(d.name.c_str());
    clip.SetAnimationType(AnimationClip::kLegacyClip);
    clip.SetCompressed(false);
    clip.SetSampleRate(d.sampleRate);
    clip.SetWrapMode(wrapMode);
    // All five lists are emptied, including the reference curves, which are not refilled, so
    // reusing a clip leaves no old reference curves behind.
    clip.GetPositionCurves().clear();
    clip.GetRotationCurves().clear();
    clip.GetScaleCurves().clear();
    clip.GetFloatCurves().clear();
    clip.GetPPtrCurves().clear();
    FillTransformList(clip.GetPositionCurves(), d.positions);
    FillTransformList(clip.GetScaleCurves(), d.scales);
    for (const ClipQuaternionCurve& c : d.rotations)
    {
        QuaternionCurve record;
        record.curve = c.curve;
        record.path = c.path.c_str();
        clip.GetRotationCurves().push_back(record);
    }
    // Attributes stay plain text here; no hash, custom type or storage choice applies to a legacy
    // clip.
    for (const ClipFloatCurve& c : d.floats)
    {
        FloatCurve record;
        record.curve = c.curve;
        record.attribute = c.attribute.c_str();
        record.path = c.path.c_str();
        record.classID = c.classID;
        record.script.instanceID = c.scriptInstanceID;
        clip.GetFloatCurves().push_back(record);
    }
    AnimationVector<AnimationEvent>& events = clip.GetEvents();
    events.assign(d.events.begin(), d.events.end());
    std::stable_sort(events.begin(), events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Wakes the clip as a load would: its range is measured afresh and its
    // legacy states hear of the change.
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
}

// Null only if the builder gives no clip object; filling a legacy clip reports no failure.
AnimationClip* AddLegacyAnimationClip(DataFolderBuilder& builder, const std::string& fileName, const AnimationClipDescription& description, int32_t wrapMode)
{
    auto* clip = dynamic_cast<AnimationClip*>(builder.CreateObject(fileName, AnimationClip::kClassID));
    if (clip != nullptr)
        BuildLegacyAnimationClip(*clip, description, wrapMode);
    return clip;
}

// Also null when the build fails. The clip object created for it is not removed from the builder
// here, so a null result does not mean that the file is unchanged.
AnimationClip* AddAnimationClip(DataFolderBuilder& builder, const std::string& fileName, const AnimationClipDescription& description)
{
    auto* clip = dynamic_cast<AnimationClip*>(builder.CreateObject(fileName, AnimationClip::kClassID));
    if (clip == nullptr || !BuildAnimationClip(*clip, description))
        return nullptr;
    return clip;
}
