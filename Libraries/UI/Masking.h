#pragma once
#include <cstdint>
#include "Libraries/UI/Graphic.h"

struct ScriptImage;

// Stencil masking. A Mask beside a graphic marks that graphic's renderer as
// a mask; every MaskableGraphic below counts the enabled masks above it and
// draws with a shared copy of its material whose stencil reference is
// 2^depth - 1 and whose stencil test passes on equality. StencilMaterial is
// the reference-counted cache of those copies.
namespace TevloEngine::UI
{
struct MaskableGraphic : Graphic
{
    bool m_Maskable;
    Material* m_MaskMaterial;
    bool m_IncludeForMasking;
    int32_t m_StencilValue;
    bool m_ShouldRecalculate;

    void Construct();
    bool get_maskable() { return m_Maskable; }
    void set_maskable(bool value);
    // The stencil copy under an enabled mask, else the graphic's material.
    Material* get_material();
    void SetMaterialDirty();
    void ParentMaskStateChanged();
    void ClearMaskMaterial();
    void OnEnable();
    void OnDisable();
    void OnTransformParentChanged();
    void UpdateInternalState();
    // Enabled masks above, one per ancestor at most, 0..8.
    int32_t GetStencilForGraphic();
};

struct Mask : EventSystems::UIBehaviour
{
    bool m_ShowMaskGraphic;
    Material* m_RenderMaterial;
    Graphic* m_Graphic;
    RectTransform* m_RectTransform;

    void Construct();
    Graphic* get_graphic();
    bool get_showMaskGraphic() { return m_ShowMaskGraphic; }
    void set_showMaskGraphic(bool value);
    RectTransform* get_rectTransform();
    bool MaskEnabled();
    void OnSiblingGraphicEnabledDisabled() { NotifyMaskStateChanged(); }
    bool IsRaycastLocationValid(Vector2 sp, Camera* eventCamera);
    Material* GetModifiedMaterial(Material* baseMaterial);
    void OnEnable();
    void OnDisable();
    void NotifyMaskStateChanged();
    void ClearCachedMaterial();
};

struct MatEntry : ScriptObject
{
    Material* baseMat;
    Material* customMat;
    int32_t count;
    int32_t stencilID;
};

struct StencilMaterial : ScriptObject
{
    static ScriptListOf<MatEntry*>* m_List;

    static Material* Add(Material* baseMat, int32_t stencilID);
    static void Remove(Material* customMat);
    // Entries alive (for tests of the cache).
    static int32_t EntryCount();
};

void RegisterMaskingClasses(ScriptImage* image);
} // namespace TevloEngine::UI
