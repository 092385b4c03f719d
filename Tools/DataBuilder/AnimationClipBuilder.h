#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClipRecords.h"

class AnimationClip;
namespace kinetra
{
struct ClipMuscleConstant;
}
class DataFolderBuilder;
class Object;

// Where a curve's values live in the clip constant: keyed cubic segments,
// frames baked at the sample rate, or one value (chosen by the builder for
// curves whose keys all hold the same value).
enum class ClipCurveStorage
{
    kStreamed,
    kDense,
};

// A float property: the attribute names the field ("m_Color.a"), classID
// the component class (1 for the game object's "m_IsActive", 114 with
// "m_Enabled" for a script component's enabled flag). On a renderer,
// "material.<property>[.<component>]" animates a material value and on a
// skinned renderer "blendShape.<channel>" a blend-shape weight.
struct ClipFloatCurve
{
    std::string path;
    std::string attribute;
    int classID = 0;
    int32_t scriptInstanceID = 0;
    AnimationCurve curve;
    ClipCurveStorage storage = ClipCurveStorage::kStreamed;
};

// An object-reference property: the value holds from key to key (a
// SpriteRenderer's "m_Sprite" steps through sprites, a renderer's
// "m_Materials.Array.data[N]" through materials).
struct ClipReferenceCurve
{
    std::string path;
    std::string attribute;
    int classID = 0;
    // With classID 114, the script asset whose component's field is meant.
    int32_t scriptInstanceID = 0;
    // (time, instance ID of the referenced object)
    std::vector<std::pair<float, int32_t>> keys;
};

struct ClipTransformCurve
{
    std::string path;
    ClipCurveStorage storage = ClipCurveStorage::kStreamed;
};
struct ClipVector3Curve : ClipTransformCurve
{
    AnimationCurveVec3 curve;
};
struct ClipQuaternionCurve : ClipTransformCurve
{
    AnimationCurveQuat curve;
};

// An animator clip described by its curves.
struct AnimationClipDescription
{
    std::string name;
    float sampleRate = 60.0f;
    bool loopTime = false;
    std::vector<ClipVector3Curve> positions;
    std::vector<ClipQuaternionCurve> rotations;
    std::vector<ClipVector3Curve> scales;
    std::vector<ClipFloatCurve> floats;
    std::vector<ClipReferenceCurve> references;
    std::vector<AnimationEvent> events;
};

// Fills the clip (type 2, uncompressed) from the description: its curve
// lists and events, and its clip constant with the streamed, dense and
// constant parts, one binding per property and the object references that
// reference curves index. False when the constant does not validate.
bool BuildAnimationClip(AnimationClip& clip, const AnimationClipDescription& description);
// The same with `finish` run on the clip constant before it is validated
// (a humanoid clip fills its curve slots and start and stop data there).
// A float curve on class 95 whose attribute names a humanoid curve slot
// ("RootT.x", a muscle name) takes no value slot of its own; any other
// float on class 95 drives the animator parameter it names.
bool BuildAnimationClip(AnimationClip& clip, const AnimationClipDescription& description,
    const std::function<void(kinetra::ClipMuscleConstant&)>& finish);
// A generic clip (looping with `loopTime`) whose motion curve ("MotionT.x" on the
// animator) walks the root-motion node one unit along x in a second, with no
// gravity curve; `finish`, when given, adjusts the constant further.
bool BuildRootMotionSlideClip(AnimationClip& clip, const char* name,
    const std::function<void(kinetra::ClipMuscleConstant&)>& finish = {}, bool loopTime = false);
// The same for a clip made in the builder's file.
AnimationClip* AddAnimationClip(DataFolderBuilder& builder, const std::string& fileName, const AnimationClipDescription& description);

// Fills a legacy clip (type 1, for the Animation component) from the
// description: its curve lists and events, no clip constant; the clip's own
// wrap mode (0 lets the component choose). Object-reference curves are not
// played by legacy components and are left out.
void BuildLegacyAnimationClip(AnimationClip& clip, const AnimationClipDescription& description, int32_t wrapMode = 0);
AnimationClip* AddLegacyAnimationClip(DataFolderBuilder& builder, const std::string& fileName, const AnimationClipDescription& description, int32_t wrapMode = 0);

// The CRC-32 that names paths and attributes in bindings.
uint32_t ClipBindingHash(const std::string& text);

// Encodes Hermite-keyed curves as a key stream: a first frame far before
// any time holding each curve's first value, a frame at every key time
// with the cubic of each segment that starts there, and a closing frame
// after every time. Infinite slopes make a segment a step.
std::vector<uint32_t> EncodeKeyStream(const std::vector<const AnimationCurve*>& curves);
