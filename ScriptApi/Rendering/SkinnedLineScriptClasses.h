#pragma once
#include <cstddef>
#include <cstdint>
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Rendering/MeshScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;

// The skinned mesh, line and trail renderers a script reaches in
// "TevloEngine.dll".
namespace TevloEngine
{
enum class SkinQuality : int32_t
{
    Auto = 0,
    Bone1 = 1,
    Bone2 = 2,
    Bone4 = 4,
};

struct SkinnedMeshRenderer : Renderer
{
    ScriptArrayOf<Transform*>* get_bones();
    void set_bones(ScriptArrayOf<Transform*>* value);
    SkinQuality get_quality();
    void set_quality(SkinQuality value);
    Mesh* get_sharedMesh();
    void set_sharedMesh(Mesh* value);
    bool get_updateWhenOffscreen();
    void set_updateWhenOffscreen(bool value);
    Bounds get_localBounds();
    void set_localBounds(Bounds value);
    void INTERNAL_get_localBounds(Bounds* value);
    void INTERNAL_set_localBounds(Bounds* value);
    float GetBlendShapeWeight(int32_t index);
    void SetBlendShapeWeight(int32_t index, float value);
};

struct LineRenderer : Renderer
{
    void SetWidth(float start, float end) { INTERNAL_CALL_SetWidth(this, start, end); }
    static void INTERNAL_CALL_SetWidth(LineRenderer* self, float start, float end);
    void SetColors(Color start, Color end) { INTERNAL_CALL_SetColors(this, &start, &end); }
    static void INTERNAL_CALL_SetColors(LineRenderer* self, Color* start, Color* end);
    void SetVertexCount(int32_t count) { INTERNAL_CALL_SetVertexCount(this, count); }
    static void INTERNAL_CALL_SetVertexCount(LineRenderer* self, int32_t count);
    void SetPosition(int32_t index, Vector3 position) { INTERNAL_CALL_SetPosition(this, index, &position); }
    static void INTERNAL_CALL_SetPosition(LineRenderer* self, int32_t index, Vector3* position);
    bool get_useWorldSpace();
    void set_useWorldSpace(bool value);
};

struct TrailRenderer : Renderer
{
    float get_time();
    void set_time(float value);
    float get_startWidth();
    void set_startWidth(float value);
    float get_endWidth();
    void set_endWidth(float value);
    bool get_autodestruct();
    void set_autodestruct(bool value);
};

// `renderer` is TevloEngine.Renderer.
void RegisterSkinnedLineScriptClasses(ScriptImage* image, ScriptClass* renderer);
ScriptInternalCallSlot* const* GetSkinnedLineInternalCallSlots(size_t& count);
} // namespace TevloEngine
