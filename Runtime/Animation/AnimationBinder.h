#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

class AnimationClip;
class AnimationState;
class Object;
class Transform;

// Binding type codes of legacy bound curves (low four bits).
enum LegacyBindingCode : uint32_t
{
    kLegacyUnbound = 0,
    kLegacyPosition = 1,
    kLegacyRotation = 2,
    kLegacyScale = 3,
    kLegacyFloat = 5,
    kLegacyBool = 6,
    kLegacyBlendShape = 7,
    kLegacyGameObjectActive = 8,
    kLegacyMaterialPPtr = 9,
    kLegacySpritePPtr = 10,
    kLegacyMaterialFloat = 11,
    kLegacyMaterialColor = 12,
    kLegacyMaterialScaleOffset = 13,
};

// The identity of one clip curve: target path, class, attribute and script.
struct CurveID
{
    std::string_view path;
    int32_t classID = 0;
    std::string_view attribute;
    int32_t script = 0;
    int32_t hash = 0;

    CurveID() = default;
    CurveID(std::string_view p, int32_t c, std::string_view a, int32_t s) : path(p), classID(c), attribute(a), script(s) { CreateHash(); }
    void CreateHash();
    bool operator==(const CurveID& o) const
    {
        return hash == o.hash && classID == o.classID && path == o.path && attribute == o.attribute && script == o.script;
    }
};
struct CurveIDHasher
{
    size_t operator()(const CurveID& id) const { return size_t(uint32_t(id.hash)); }
};

// Curve identity to bound-curve index, indices in order of first insertion.
class CurveIDLookup
{
public:
    CurveIDLookup() { m_Table.reserve(1024); }
    int Insert(const CurveID& id);
    int Find(const CurveID& id) const;
    size_t size() const { return m_Table.size(); }
    template<class F>
    void ForEach(F&& f) const
    {
        for (const auto& [id, index] : m_Table)
            f(id, index);
    }

private:
    std::unordered_map<CurveID, int, CurveIDHasher> m_Table;
};

struct LegacyBoundCurve
{
    int32_t targetInstanceID = 0;
    // The field or member written; for material bindings the material index.
    void* targetAddress = nullptr;
    uint32_t bindingType = kLegacyUnbound;
    uint32_t stateMask = 0;
    Object* targetObject = nullptr;
    // For material properties: the property's name ID (`boundAttribute`).
    CurveTarget generic;
    // A script field: its offset in the instance of the class it was bound
    // on. The instance is looked up on every write, so a script component
    // that got a new instance (or lost it) is never written through a stale
    // address.
    ScriptingClassPtr scriptClass = nullptr;
    int32_t scriptFieldOffset = -1;

    uint32_t Code() const { return bindingType & 0xF; }
};

namespace AnimationBinder
{
// Binds one attribute of a target; false leaves the bound curve unbound.
bool BindCurveToTarget(int classID, Object& target, Transform& transform, std::string_view attribute, LegacyBoundCurve& bound);
// Binds every ID of the lookup below `root`; fills the affected transforms
// (topmost bound transforms, depth first) and the transform change mask.
void BindCurves(const CurveIDLookup& lookup, Transform& root, std::vector<LegacyBoundCurve>& bound,
    std::vector<Transform*>& affected, uint32_t& changeMask);
// Writes one float into a bound curve of the float, bool, blend-shape,
// active-flag or material kinds; true when written.
bool SetFloatValue(const LegacyBoundCurve& bound, float value);
// Frees the native classes' type trees kept for binding.
void DestroyTypeTrees();
void AddClipCurvesToLookup(CurveIDLookup& lookup, AnimationClip& clip);
// Points the state's table slots at the clip's curves of two keys or more.
void AssignStateCurves(const CurveIDLookup& lookup, AnimationState& state);
} // namespace AnimationBinder
