/*
 * Defines the skinned mesh, line and trail renderer classes that scripts use, each from one member
 * list. A list is expanded several times: into member declarations, entry declarations,
 * engine-side bodies and registration rows, so these cannot drift apart. Call entries carry a body
 * that reaches the engine renderer, while Row entries are ordinary methods written in the struct,
 * which forward to a private call. Structs travel by address between the two.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Rendering/MeshScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;

// The skinned mesh, line and trail renderers a script reaches in
// "TevloEngine.dll".
namespace TevloEngine
{
// The values are cast straight to and from the engine's integer quality, so they must keep the
// engine's numbering. A number without an enumerator, such as 3, passes through both casts
// unchanged.
enum class SkinQuality : int32_t
{
    Auto = 0,
    Bone1 = 1,
    Bone2 = 2,
    Bone4 = 4,
};

// The members of each class, once (ScriptApi/Core/ScriptCalls.h); the
// bodies are expanded in SkinnedLineBindings.cpp.
#define TEVLO_SKINNED_MESH_RENDERER_MEMBERS(X) \
    X(SkinnedMeshRenderer, Call, Public, ScriptArrayOf<Transform*>*, get_bones, (), (), { \
        const std::vector<PPtr<::Transform>>& bones = SelfSkinned(self).GetBones(); \
        ScriptingArrayPtr array = \
            ScriptingArrayNew(ClassIDToScriptingClass(::Transform::kClassID), int(sizeof(ScriptingObjectPtr)), int(bones.size())); \
        if (array == nullptr) \
            RaiseTevloException("SkinnedMeshRenderer.bones: no array of %d transforms could be made", int(bones.size())); \
        for (size_t i = 0; i < bones.size(); ++i) \
            ScriptingArraySetPointerElement(array, int(i), ObjectToScriptingObject(static_cast<::Transform*>(bones[i]))); \
        return static_cast<ScriptArrayOf<Transform*>*>(array); \
    }) \
    X(SkinnedMeshRenderer, Call, Public, void, set_bones, (ScriptArrayOf<Transform*>* value), (value), { \
        std::vector<PPtr<::Transform>> list; \
        const int n = value != nullptr ? ScriptingArrayGetLength(value) : 0; \
        list.resize(size_t(n)); \
        for (int i = 0; i < n; ++i) \
            list[size_t(i)].SetInstanceID(WrapperInstanceID(ScriptingArrayGetPointerElement(value, i))); \
        SelfSkinned(self).SetBones(list); \
    }) \
    X(SkinnedMeshRenderer, Call, Public, SkinQuality, get_quality, (), (), { return SkinQuality(SelfSkinned(self).GetQuality()); }) \
    X(SkinnedMeshRenderer, Call, Public, void, set_quality, (SkinQuality value), (value), { SelfSkinned(self).SetQuality(int32_t(value)); }) \
    X(SkinnedMeshRenderer, Call, Public, Mesh*, get_sharedMesh, (), (), { \
        return static_cast<Mesh*>(ObjectToScriptingObject(SelfSkinned(self).GetMesh())); \
    }) \
    X(SkinnedMeshRenderer, Call, Public, void, set_sharedMesh, (Mesh* value), (value), { \
        PPtr<::Mesh> reference; \
        reference.SetInstanceID(WrapperInstanceID(value)); \
        SelfSkinned(self).SetMesh(reference); \
    }) \
    X(SkinnedMeshRenderer, Call, Public, bool, get_updateWhenOffscreen, (), (), { return SelfSkinned(self).GetUpdateWhenOffscreen(); }) \
    X(SkinnedMeshRenderer, Call, Public, void, set_updateWhenOffscreen, (bool value), (value), { SelfSkinned(self).SetUpdateWhenOffscreen(value); }) \
    X(SkinnedMeshRenderer, Row, Public, Bounds, get_localBounds, (), ()) \
    X(SkinnedMeshRenderer, Row, Public, void, set_localBounds, (Bounds value), (value)) \
    X(SkinnedMeshRenderer, Call, Private, void, INTERNAL_get_localBounds, (Bounds* value), (value), { \
        ScriptValueAs<AABB>(value) = SelfSkinned(self).GetLocalAABBForScripts(); \
    }) \
    X(SkinnedMeshRenderer, Call, Private, void, INTERNAL_set_localBounds, (Bounds* value), (value), { \
        SelfSkinned(self).SetLocalAABB(ScriptValueAs<AABB>(value)); \
    }) \
    X(SkinnedMeshRenderer, Call, Public, float, GetBlendShapeWeight, (int32_t index), (index), { return SelfSkinned(self).GetBlendShapeWeight(index); }) \
    X(SkinnedMeshRenderer, Call, Public, void, SetBlendShapeWeight, (int32_t index, float value), (index, value), { \
        SelfSkinned(self).SetBlendShapeWeight(index, value); \
    })

// The bones getter builds a new array on each call, so changing its elements does not alter the
// renderer until the array is assigned back. If the array cannot be made, it raises an exception
// rather than returning null. The setter copies instance ids into a fresh list: three script
// transforms give three references, and a null array gives none. The mesh setter goes by instance
// id in the same way.
struct SkinnedMeshRenderer : Renderer
{
    // Declares the private INTERNAL_ calls that the two bounds methods below forward to.
    TEVLO_SKINNED_MESH_RENDERER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Bounds get_localBounds() { return ScriptOutValue(this, &SkinnedMeshRenderer::INTERNAL_get_localBounds); }
    // The parameter is this method's own copy, so its address stays valid until the internal call
    // returns.
    void set_localBounds(Bounds value) { INTERNAL_set_localBounds(&value); }
};

// The four Set methods come in pairs: a public Row that scripts see and a private static call that
// takes the renderer as an explicit first argument. The bodies pass that argument to SelfLine, as
// an instance call does with its own `self`. A change to a signature has to be made in both halves
// of the pair and in the struct's forwarding method. The world-space property needs no pair, since
// a bool crosses by value.
#define TEVLO_LINE_RENDERER_MEMBERS(X) \
    X(LineRenderer, Row, Public, void, SetWidth, (float start, float end), (start, end)) \
    X(LineRenderer, StaticCall, Private, void, INTERNAL_CALL_SetWidth, (LineRenderer* self, float start, float end), (self, start, end), { \
        SelfLine(self).SetWidth(start, end); \
    }) \
    X(LineRenderer, Row, Public, void, SetColors, (Color start, Color end), (start, end)) \
    X(LineRenderer, StaticCall, Private, void, INTERNAL_CALL_SetColors, (LineRenderer* self, Color* start, Color* end), (self, start, end), { \
        SelfLine(self).SetColors(ColorRGBA32(ScriptValueAs<ColorRGBAf>(start)), ColorRGBA32(ScriptValueAs<ColorRGBAf>(end))); \
    }) \
    X(LineRenderer, Row, Public, void, SetVertexCount, (int32_t count), (count)) \
    X(LineRenderer, StaticCall, Private, void, INTERNAL_CALL_SetVertexCount, (LineRenderer* self, int32_t count), (self, count), { \
        SelfLine(self).SetVertexCount(count); \
    }) \
    X(LineRenderer, Row, Public, void, SetPosition, (int32_t index, Vector3 position), (index, position)) \
    X(LineRenderer, StaticCall, Private, void, INTERNAL_CALL_SetPosition, (LineRenderer* self, int32_t index, Vector3* position), \
        (self, index, position), { SelfLine(self).SetPosition(index, ScriptValueAs<Vector3f>(position)); }) \
    X(LineRenderer, Call, Public, bool, get_useWorldSpace, (), (), { return SelfLine(self).GetUseWorldSpace(); }) \
    X(LineRenderer, Call, Public, void, set_useWorldSpace, (bool value), (value), { SelfLine(self).SetUseWorldSpace(value); })

// Each public method passes `this` as the static call's first argument, because those calls have
// no implicit object.
struct LineRenderer : Renderer
{
    TEVLO_LINE_RENDERER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void SetWidth(float start, float end) { INTERNAL_CALL_SetWidth(this, start, end); }
    // The colours are passed by address and viewed as ColorRGBAf on the engine side, which is why
    // Color must match that type in size and field order.
    void SetColors(Color start, Color end) { INTERNAL_CALL_SetColors(this, &start, &end); }
    void SetVertexCount(int32_t count) { INTERNAL_CALL_SetVertexCount(this, count); }
    // The index goes through unchanged, so any range check is left to the engine's line renderer.
    // SetVertexCount sets the number of points it refers to.
    void SetPosition(int32_t index, Vector3 position) { INTERNAL_CALL_SetPosition(this, index, &position); }
};

// Every trail property is a float or a bool, which crosses by value, so each entry is a direct
// Call with no Row or forwarding method. Values are passed to the engine as given, with no
// clamping here.
#define TEVLO_TRAIL_RENDERER_MEMBERS(X) \
    X(TrailRenderer, Call, Public, float, get_time, (), (), { return SelfTrail(self).GetTime(); }) \
    X(TrailRenderer, Call, Public, void, set_time, (float value), (value), { SelfTrail(self).SetTime(value); }) \
    X(TrailRenderer, Call, Public, float, get_startWidth, (), (), { return SelfTrail(self).GetStartWidth(); }) \
    X(TrailRenderer, Call, Public, void, set_startWidth, (float value), (value), { SelfTrail(self).SetStartWidth(value); }) \
    X(TrailRenderer, Call, Public, float, get_endWidth, (), (), { return SelfTrail(self).GetEndWidth(); }) \
    X(TrailRenderer, Call, Public, void, set_endWidth, (float value), (value), { SelfTrail(self).SetEndWidth(value); }) \
    X(TrailRenderer, Call, Public, bool, get_autodestruct, (), (), { return SelfTrail(self).GetAutodestruct(); }) \
    X(TrailRenderer, Call, Public, void, set_autodestruct, (bool value), (value), { SelfTrail(self).SetAutodestruct(value); })

// The struct has no hand-written methods because its list holds no Row entries.
struct TrailRenderer : Renderer
{
    TEVLO_TRAIL_RENDERER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};

// These expansions stand outside the structs and after all three of them, since the entries refer
// to the finished classes.
TEVLO_SKINNED_MESH_RENDERER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_LINE_RENDERER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_TRAIL_RENDERER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// `renderer` is TevloEngine.Renderer.
void RegisterSkinnedLineScriptClasses(ScriptImage* image, ScriptClass* renderer);
// Gives the same slots as GetSkinnedLineBindings in the form of a pointer and a count, and
// overwrites whatever `count` held before.
ScriptInternalCallSlot* const* GetSkinnedLineInternalCallSlots(size_t& count);
// The group of internal calls, derived from the lists above.
InternalCallGroup GetSkinnedLineBindings();
} // namespace TevloEngine
