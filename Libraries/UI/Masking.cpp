/*
 * Clips graphics to the masks above them by giving them material copies with stencil settings.
 * When a mask's state changes, NotifyMaskStateChanged tells the maskable components below, which
 * drop their copy and recount their depth the next time their material is asked for. The copies
 * are shared through StencilMaterial, where an Add that returns a copy has to be matched by one
 * Remove; ClearMaskMaterial does this when the material becomes dirty or the graphic is disabled.
 * A mask's own graphic gets a separate copy, which the Mask alone owns and destroys.
 */
#include "Libraries/UI/Masking.h"
#include <string>
#include "Libraries/UI/UIScriptSupport.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace TevloEngine::UI
{
// Null until Entries() first creates it. Lookups run through it from the start, by base material
// and stencil ID in Add and by copy in Remove.
ScriptListOf<MatEntry*>* StencilMaterial::m_List = nullptr;

namespace
{
using Support::Virtual;
// Eight levels give a reference of (1 << 8) - 1 = 255, the largest value that fits in an eight-bit
// stencil.
constexpr int32_t kMaxMaskDepth = 8;
// Kept out of the hierarchy, not saved, not editable.
constexpr HideFlags kCopyHideFlags = HideFlags(13);

ScriptString* S(const char* text) { return ScriptStringNew(text); }
std::string NameOf(Object* o) { return ScriptStringToUtf8(o->get_name()).c_str(); }
// The object's own text form (its name and class), as the log shows objects.
std::string TextOf(Object* o)
{
    static const ScriptMethod* toString = ScriptClassFindMethod(ScriptGetCorlib().objectClass, "ToString", 0, kScriptFindInstance);
    ScriptString* s = Support::CallOverride<ScriptString*>(o, toString);
    return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string();
}

// The caller owns the copy and has to destroy it: ClearCachedMaterial does so for a Mask, and
// Remove does so for a cache entry whose count reaches zero.
Material* CopyOf(Material* source, const std::string& name)
{
    auto* copy = Support::NewObject<Material>();
    copy->ConstructWithMaterial(source);
    copy->set_name(S(name.c_str()));
    copy->set_hideFlags(kCopyHideFlags);
    return copy;
}

ScriptListOf<MatEntry*>* Entries()
{
    if (StencilMaterial::m_List == nullptr)
        StencilMaterial::m_List = static_cast<ScriptListOf<MatEntry*>*>(ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<MatEntry>::klass)));
    return ScriptNullCheck(StencilMaterial::m_List);
}

Component* MaskComponentAt(ScriptListOf<Component*>* list, int32_t i) { return list->Items()->Data()[i]; }

// With enabledOnly false, a disabled mask counts too. The search stops at the first match, so
// several masks on one transform count as one. The loop ends through its condition instead of a
// return, so the pooled list is released on every path.
bool HasMask(Transform* t, bool enabledOnly)
{
    ScriptListOf<Component*>* masks = ComponentListPool::Get();
    t->GetComponents(TypeObjectOfClass(ScriptClassSlot<IMask>::klass), masks);
    bool found = false;
    for (int32_t i = 0; i < masks->_size && !found; ++i)
        found = MaskComponentAt(masks, i) != nullptr &&
            (!enabledOnly || Support::CallOverride<bool>(MaskComponentAt(masks, i), GetUIInterfaceMethods().maskEnabled));
    ComponentListPool::Release(masks);
    return found;
}
} // namespace

// ---- MaskableGraphic

void MaskableGraphic::Construct()
{
    Graphic::Construct();
    m_Maskable = true;
    // Makes the first get_material work out the depth; until then m_StencilValue and
    // m_IncludeForMasking have not been calculated.
    m_ShouldRecalculate = true;
}

void MaskableGraphic::set_maskable(bool value)
{
    if (value == m_Maskable)
        return;
    m_Maskable = value;
    m_ShouldRecalculate = true;
    // The virtual call reaches the override below, which gives back the copy made under the old
    // setting. With the flag alone, the graphic would go on holding it.
    Virtual<&Graphic::SetMaterialDirty>(this);
}

// Reading the material can take a reference in the cache. The first read after a clear calls Add,
// and later reads return the copy already held.
Material* MaskableGraphic::get_material()
{
    Material* base = Graphic::get_material();
    UpdateInternalState();
    if (m_IncludeForMasking)
    {
        // Depth 1 gives reference 1, depth 2 gives 3 and depth 3 gives 7. If all the masks above
        // are disabled the depth is 0, Add returns null for reference 0, and the base material is
        // used.
        if (!Object::op_Implicit(m_MaskMaterial))
            m_MaskMaterial = StencilMaterial::Add(base, (1 << m_StencilValue) - 1);
        if (Object::op_Implicit(m_MaskMaterial))
            return m_MaskMaterial;
    }
    return base;
}

// Giving the copy back here makes the next get_material build or find one from the base material
// of that moment.
void MaskableGraphic::SetMaterialDirty()
{
    Graphic::SetMaterialDirty();
    ClearMaskMaterial();
}

void MaskableGraphic::ParentMaskStateChanged()
{
    m_ShouldRecalculate = true;
    Virtual<&Graphic::SetMaterialDirty>(this);
}

// The pointer is cleared along with the reference. A second Remove for the same copy would give up
// a share that belongs to another graphic. Having no copy is fine, as Remove ignores null.
void MaskableGraphic::ClearMaskMaterial()
{
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
}

void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    // Masks notify only components on active objects, so a graphic that was inactive may have
    // missed changes above it.
    m_ShouldRecalculate = true;
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    ClearMaskMaterial();
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    m_ShouldRecalculate = true;
}

void MaskableGraphic::UpdateInternalState()
{
    if (!m_ShouldRecalculate)
        return;
    m_StencilValue = GetStencilForGraphic();
    m_IncludeForMasking = false;
    // A graphic that is not maskable never enters the loop. Disabled masks count here, unlike in
    // GetStencilForGraphic, so m_IncludeForMasking can be true while the depth is 0.
    for (Transform* t = get_transform()->get_parent(); m_Maskable && Object::op_Implicit(t); t = t->get_parent())
        if (HasMask(t, false))
        {
            m_IncludeForMasking = true;
            break;
        }
    m_ShouldRecalculate = false;
}

// Starts at the parent, so a mask on the graphic's own object does not count. With ancestors
// carrying an enabled, a disabled and another enabled mask, the depth is 2.
int32_t MaskableGraphic::GetStencilForGraphic()
{
    int32_t depth = 0;
    for (Transform* t = get_transform()->get_parent(); Object::op_Implicit(t); t = t->get_parent())
        if (HasMask(t, true) && depth < kMaxMaskDepth)
            ++depth;
    return depth;
}

// ---- Mask

void Mask::Construct()
{
    MonoBehaviour::Construct();
    m_ShowMaskGraphic = true;
}

// Looks the graphic up again once the cached one has been destroyed, since another may have been
// added in its place. The result can be null, so callers test it.
Graphic* Mask::get_graphic()
{
    if (!Object::op_Implicit(m_Graphic))
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void Mask::set_showMaskGraphic(bool value)
{
    if (value == m_ShowMaskGraphic)
        return;
    m_ShowMaskGraphic = value;
    // The setting takes effect only through the colour mask that GetModifiedMaterial writes, so
    // the graphic has to ask for its material again.
    if (Graphic* g = get_graphic(); Object::op_Implicit(g))
        Virtual<&Graphic::SetMaterialDirty>(g);
}

RectTransform* Mask::get_rectTransform()
{
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

bool Mask::MaskEnabled() { return Virtual<&UIBehaviour::IsActive>(this) && Object::op_Implicit(get_graphic()); }

// Only the rectangle is tested, so a point over a transparent part of the mask graphic is still
// inside.
bool Mask::IsRaycastLocationValid(Vector2 sp, Camera* eventCamera)
{
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
}

// Each call destroys the copy returned by the previous one, so a caller must not keep the result
// beyond the next call. An inactive mask hands the base material through unchanged.
Material* Mask::GetModifiedMaterial(Material* baseMaterial)
{
    ClearCachedMaterial();
    if (!Virtual<&UIBehaviour::IsActive>(this) || !Object::op_Implicit(baseMaterial))
        return baseMaterial;
    m_RenderMaterial = CopyOf(baseMaterial, "Mask  (" + NameOf(baseMaterial) + ")");
    // 15 sets the bits of all four colour channels and 0 sets none, so a hidden mask graphic is
    // still drawn but leaves no colour. Without the property the copy is returned as it is, after
    // a warning.
    if (m_RenderMaterial->HasPropertyByName(S("_ColorMask")))
        m_RenderMaterial->SetIntByName(S("_ColorMask"), m_ShowMaskGraphic ? 15 : 0);
    else
        Debug::LogWarningContext(S(("Material " + TextOf(baseMaterial) + " doesn't have color mask").c_str()), baseMaterial);
    return m_RenderMaterial;
}

void Mask::ClearCachedMaterial()
{
    if (Object::op_Implicit(m_RenderMaterial))
        Misc::DestroyImmediate(m_RenderMaterial);
    m_RenderMaterial = nullptr;
}

void Mask::OnEnable() { NotifyMaskStateChanged(); }

void Mask::OnDisable()
{
    ClearCachedMaterial();
    NotifyMaskStateChanged();
}

void Mask::NotifyMaskStateChanged()
{
    if (Graphic* g = get_graphic(); Object::op_Implicit(g))
    {
        // The flag is read from IsActive, not passed in, which lets enabling, disabling and a
        // sibling graphic's change share this method.
        ScriptNullCheck(g->get_canvasRenderer())->set_isMask(Virtual<&UIBehaviour::IsActive>(this));
        Virtual<&Graphic::SetMaterialDirty>(g);
    }
    ScriptListOf<Component*>* components = ComponentListPool::Get();
    GetComponentsInChildren<Component>(false, components);
    GameObject* own = get_gameObject();
    ScriptClass* maskable = ScriptClassSlot<IMaskable>::klass;
    for (int32_t i = 0; i < components->_size; ++i)
    {
        Component* c = MaskComponentAt(components, i);
        // The search includes the mask's own object, which is left out because a mask does not
        // clip its own graphic; that graphic was already marked dirty above.
        if (!Object::op_Implicit(c) || c->get_gameObject() == own || !ScriptClassIsSubclassOf(c->klass, maskable))
            continue;
        Support::CallOverride<void>(c, GetUIInterfaceMethods().parentMaskStateChanged);
    }
    ComponentListPool::Release(components);
}

// ---- StencilMaterial

Material* StencilMaterial::Add(Material* baseMat, int32_t stencilID)
{
    // Null tells the caller that there is no copy to use or to give back, and get_material then
    // falls back to the base material.
    if (stencilID <= 0 || !Object::op_Implicit(baseMat))
        return nullptr;
    if (!baseMat->HasPropertyByName(S("_Stencil")))
    {
        Debug::LogWarningContext(S(("Material " + NameOf(baseMat) + " doesn't have stencil properties").c_str()), baseMat);
        return nullptr;
    }
    ScriptListOf<MatEntry*>* entries = Entries();
    for (int32_t i = 0; i < entries->_size; ++i)
    {
        MatEntry* e = entries->Items()->Data()[i];
        // Three graphics with one base material at the same depth share a single entry with count
        // 3. The same material at another depth gets its own entry.
        if (e->baseMat == baseMat && e->stencilID == stencilID)
        {
            ++e->count;
            return e->customMat;
        }
    }
    auto* entry = Support::NewObject<MatEntry>();
    entry->count = 1;
    entry->baseMat = baseMat;
    entry->stencilID = stencilID;
    // The copy is taken once, when the entry is created. Later changes to the base material do not
    // reach it while the entry lives.
    entry->customMat = CopyOf(baseMat, "Stencil " + std::to_string(stencilID) + " (" + NameOf(baseMat) + ")");
    if (entry->customMat->HasPropertyByName(S("_StencilComp")))
        entry->customMat->SetIntByName(S("_StencilComp"), 3);
    entry->customMat->SetIntByName(S("_Stencil"), stencilID);
    void* args[] = {entry};
    // The list's own Add is called through the runtime, so that it handles growth itself. The
    // argument is the object reference, whereas RemoveAt below takes the address of an integer.
    ScriptMethod* add = ScriptClassFindMethod(entries->klass, "Add", 1, kScriptFindInstance);
    add->thunk(add, entries, args);
    return entry->customMat;
}

// Expects the copy that Add returned, not the base material. A null, destroyed or unknown material
// changes nothing.
void StencilMaterial::Remove(Material* customMat)
{
    if (!Object::op_Implicit(customMat))
        return;
    ScriptListOf<MatEntry*>* entries = Entries();
    for (int32_t i = 0; i < entries->_size; ++i)
    {
        MatEntry* e = entries->Items()->Data()[i];
        if (e->customMat != customMat)
            continue;
        // Only the last holder destroys the copy: with count 3, the first two calls just lower it
        // to 2 and 1.
        if (--e->count == 0)
        {
            Misc::DestroyImmediate(e->customMat);
            e->baseMat = nullptr;
            int32_t index = i;
            void* args[] = {&index};
            ScriptMethod* removeAt = ScriptClassFindMethod(entries->klass, "RemoveAt", 1, kScriptFindInstance);
            removeAt->thunk(removeAt, entries, args);
        }
        // A copy belongs to one entry, so the search can end here, and the loop does not go on
        // over indices shifted by the removal.
        return;
    }
}

int32_t StencilMaterial::EntryCount() { return Entries()->_size; }

// The slots of the base classes and interfaces are read as the builders run, so those classes have
// to be registered before this call.
void RegisterMaskingClasses(ScriptImage* image)
{
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    constexpr uint32_t kRun = kScriptFieldPrivate;
    const char* ns = "TevloEngine.UI";
    ScriptClassBuilder<MaskableGraphic>(image, ns, "MaskableGraphic", ScriptClassSlot<Graphic>::klass, kScriptClassPublic | kScriptClassAbstract)
        .Interface(ScriptClassSlot<IMaskable>::klass)
        .Field("m_Maskable", &MaskableGraphic::m_Maskable, kRun)
        .Field("m_MaskMaterial", &MaskableGraphic::m_MaskMaterial, kRun)
        .Field("m_IncludeForMasking", &MaskableGraphic::m_IncludeForMasking, kRun)
        .Field("m_StencilValue", &MaskableGraphic::m_StencilValue, kRun)
        .Field("m_ShouldRecalculate", &MaskableGraphic::m_ShouldRecalculate, kRun)
        .Method<&MaskableGraphic::Construct>(".ctor", kScriptMethodFamily)
        .Method<&MaskableGraphic::get_maskable>("get_maskable")
        .Method<&MaskableGraphic::set_maskable>("set_maskable")
        .Method<&MaskableGraphic::get_material>("get_material", kVirtual)
        .Method<&MaskableGraphic::SetMaterialDirty>("SetMaterialDirty", kVirtual)
        .Method<&MaskableGraphic::ParentMaskStateChanged>("ParentMaskStateChanged", kVirtual)
        .Method<&MaskableGraphic::ClearMaskMaterial>("ClearMaskMaterial", kScriptMethodPrivate)
        .Method<&MaskableGraphic::OnEnable>("OnEnable", kHook)
        .Method<&MaskableGraphic::OnDisable>("OnDisable", kHook)
        .Method<&MaskableGraphic::OnTransformParentChanged>("OnTransformParentChanged", kHook)
        .Method<&MaskableGraphic::UpdateInternalState>("UpdateInternalState", kScriptMethodPrivate)
        .Method<&MaskableGraphic::GetStencilForGraphic>("GetStencilForGraphic", kScriptMethodPrivate);
    // A FieldRecord applies to the field named just before it, so these lines cannot be reordered
    // freely. m_ShowMaskGraphic alone is marked as serialized; the three fields after it are
    // caches filled at run time.
    ScriptClassBuilder<Mask>(image, ns, "Mask", ScriptClassSlot<EventSystems::UIBehaviour>::klass)
        .Interface(ScriptClassSlot<IGraphicEnabledDisabled>::klass)
        .Interface(ScriptClassSlot<IMask>::klass)
        .Interface(ScriptClassSlot<ICanvasRaycastFilter>::klass)
        .Interface(ScriptClassSlot<IMaterialModifier>::klass)
        .Record(ExecuteInEditModeRecord())
        .Record(AddComponentMenuRecord("UI/Mask", 13))
        .Field("m_ShowMaskGraphic", &Mask::m_ShowMaskGraphic, kScriptFieldPrivate)
        .FieldRecord(FormerlySerializedAsRecord("m_ShowGraphic"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_RenderMaterial", &Mask::m_RenderMaterial, kRun)
        .Field("m_Graphic", &Mask::m_Graphic, kRun)
        .Field("m_RectTransform", &Mask::m_RectTransform, kRun)
        .Method<&Mask::Construct>(".ctor", kScriptMethodFamily)
        .Method<&Mask::OnSiblingGraphicEnabledDisabled>("OnSiblingGraphicEnabledDisabled", kVirtual)
        .Method<&Mask::MaskEnabled>("MaskEnabled", kVirtual)
        .Method<&Mask::IsRaycastLocationValid>("IsRaycastLocationValid", kVirtual)
        .Method<&Mask::GetModifiedMaterial>("GetModifiedMaterial", kVirtual)
        .Method<&Mask::get_graphic>("get_graphic")
        .Method<&Mask::get_showMaskGraphic>("get_showMaskGraphic")
        .Method<&Mask::set_showMaskGraphic>("set_showMaskGraphic")
        .Method<&Mask::get_rectTransform>("get_rectTransform")
        .Method<&Mask::OnEnable>("OnEnable", kHook)
        .Method<&Mask::OnDisable>("OnDisable", kHook)
        .Method<&Mask::NotifyMaskStateChanged>("NotifyMaskStateChanged", kScriptMethodPrivate)
        .Method<&Mask::ClearCachedMaterial>("ClearCachedMaterial", kScriptMethodPrivate);
    ScriptClassBuilder<MatEntry>(image, ns, "StencilMaterial/MatEntry", ScriptGetCorlib().objectClass, kScriptClassPublic | kScriptClassSealed)
        .Field("baseMat", &MatEntry::baseMat)
        .Field("customMat", &MatEntry::customMat)
        .Field("count", &MatEntry::count)
        .Field("stencilID", &MatEntry::stencilID);
    // Abstract and sealed together make a static class, which scripts can neither create nor
    // derive from.
    ScriptClassBuilder<StencilMaterial>(image, ns, "StencilMaterial", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed)
        .StaticField("m_List", &StencilMaterial::m_List, kScriptFieldPrivate)
        .Method<&StencilMaterial::Add>("Add")
        .Method<&StencilMaterial::Remove>("Remove");
}
} // namespace TevloEngine::UI
