#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Rendering/MeshScriptClasses.h"
#include "ScriptApi/Core/NativeValueWrappers.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

// Glyx.Glyx_AdvancedLayout: beside a text component, takes over its mesh
// upload, re-spaces the glyphs along one line, scales each by a curve over
// the character index and bends the line along a second curve.
namespace Glyx
{
struct Glyphwell;

struct Glyx_AdvancedLayout : TevloEngine::MonoBehaviour
{
    bool m_isEnabled;
    bool isRedrawRequired;
    TevloEngine::AnimationCurve* TranslationCurve;
    TevloEngine::AnimationCurve* ScaleCurve;
    Glyphwell* m_glyphwellComponent;
    TevloEngine::Renderer* m_renderer;
    TevloEngine::MeshFilter* m_meshFilter;
    TevloEngine::Material* m_sharedMaterial;
    TevloEngine::Mesh* m_mesh;
    bool propertiesChanged;

    void Construct();
    bool get_isEnabled() { return m_isEnabled; }
    void set_isEnabled(bool value);
    void Awake();
    void OnDestroy();
    void Update();
    // Moves the text component's current quads (its m_meshInfo) and
    // uploads them into its mesh.
    void DrawMesh();
};

void RegisterAdvancedLayoutClass(ScriptImage* image);
} // namespace Glyx
