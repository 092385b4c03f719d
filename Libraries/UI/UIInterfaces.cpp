/*
 * Declares the UI library's script interfaces and caches the method records through which
 * components are called. RegisterUIInterfaces builds the enum and the interfaces first, then looks
 * up their methods and stores them in g_Methods. GetUIInterfaceMethods hands out that shared
 * table, so registration has to run before its entries are used.
 */
#include "Libraries/UI/UIInterfaces.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Text/TextScriptClasses.h"
#include "ScriptApi/UI/UIScriptClasses.h"

namespace TevloEngine::UI
{
namespace
{
// Zero-initialised, so the entries are null until RegisterUIInterfaces fills them.
UIInterfaceMethods g_Methods{};
constexpr uint32_t kInterface = kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract;

// Matches by name and parameter count and searches the given class alone, so the method must be
// declared on that interface and not on one it extends.
const ScriptMethod* Find(ScriptClass* k, const char* name, int count)
{
    return ScriptClassFindMethod(k, name, count, kScriptFindThisClassOnly);
}
} // namespace

// Returns a reference to the static table, so a reference taken before registration sees the
// entries once they are filled.
const UIInterfaceMethods& GetUIInterfaceMethods() { return g_Methods; }

void RegisterUIInterfaces(ScriptImage* image)
{
    const char* ns = "TevloEngine.UI";
    // Registered ahead of ICanvasElement because Rebuild takes this enum as its parameter.
    ScriptRegisterEnum<CanvasUpdate>(image, ns, "CanvasUpdate",
        {{"Prelayout", CanvasUpdate::Prelayout}, {"Layout", CanvasUpdate::Layout}, {"PostLayout", CanvasUpdate::PostLayout},
            {"PreRender", CanvasUpdate::PreRender}, {"LatePreRender", CanvasUpdate::LatePreRender},
            {"MaxUpdateValue", CanvasUpdate::MaxUpdateValue}});
    // The class pointer is kept for the lookups at the end; interfaces with no cached method, such
    // as ILayoutElement, discard theirs.
    ScriptClass* element = ScriptClassBuilder<ICanvasElement>(image, ns, "ICanvasElement", nullptr, kInterface)
                               .AbstractMethod<void, CanvasUpdate>("Rebuild")
                               .AbstractMethod<Transform*>("get_transform")
                               .AbstractMethod<bool>("IsDestroyed");
    ScriptClass* vertex = ScriptClassBuilder<IVertexModifier>(image, ns, "IVertexModifier", nullptr, kInterface)
                              .AbstractMethod<void, ScriptListOf<UIVertex>*>("ModifyVertices");
    ScriptClass* material = ScriptClassBuilder<IMaterialModifier>(image, ns, "IMaterialModifier", nullptr, kInterface)
                                .AbstractMethod<Material*, Material*>("GetModifiedMaterial");
    ScriptClass* sibling = ScriptClassBuilder<IGraphicEnabledDisabled>(image, ns, "IGraphicEnabledDisabled", nullptr, kInterface)
                               .AbstractMethod<void>("OnSiblingGraphicEnabledDisabled");
    ScriptClass* mask = ScriptClassBuilder<IMask>(image, ns, "IMask", nullptr, kInterface).AbstractMethod<bool>("MaskEnabled");
    ScriptClass* maskable =
        ScriptClassBuilder<IMaskable>(image, ns, "IMaskable", nullptr, kInterface).AbstractMethod<void>("ParentMaskStateChanged");
    ScriptClassBuilder<ILayoutElement>(image, ns, "ILayoutElement", nullptr, kInterface)
        .AbstractMethod<void>("CalculateLayoutInputHorizontal")
        .AbstractMethod<void>("CalculateLayoutInputVertical")
        .AbstractMethod<float>("get_minWidth")
        .AbstractMethod<float>("get_preferredWidth")
        .AbstractMethod<float>("get_flexibleWidth")
        .AbstractMethod<float>("get_minHeight")
        .AbstractMethod<float>("get_preferredHeight")
        .AbstractMethod<float>("get_flexibleHeight")
        .AbstractMethod<int32_t>("get_layoutPriority");
    // Kept not for a lookup but as the parent interface of the group and self controllers below.
    ScriptClass* controller = ScriptClassBuilder<ILayoutController>(image, ns, "ILayoutController", nullptr, kInterface)
                                  .AbstractMethod<void>("SetLayoutHorizontal")
                                  .AbstractMethod<void>("SetLayoutVertical");
    // Adds no methods of its own: an implementer supplies SetLayoutHorizontal and
    // SetLayoutVertical from the controller interface, and the separate type lets the two kinds be
    // told apart.
    ScriptClassBuilder<ILayoutGroup>(image, ns, "ILayoutGroup", nullptr, kInterface).Interface(controller);
    ScriptClassBuilder<ILayoutSelfController>(image, ns, "ILayoutSelfController", nullptr, kInterface).Interface(controller);
    ScriptClassBuilder<ILayoutIgnorer>(image, ns, "ILayoutIgnorer", nullptr, kInterface).AbstractMethod<bool>("get_ignoreLayout");

    // The counts are parameter counts and must match the declarations above: Rebuild takes one
    // argument, while get_transform and IsDestroyed take none.
    g_Methods.rebuild = Find(element, "Rebuild", 1);
    g_Methods.elementTransform = Find(element, "get_transform", 0);
    g_Methods.elementIsDestroyed = Find(element, "IsDestroyed", 0);
    g_Methods.modifyVertices = Find(vertex, "ModifyVertices", 1);
    g_Methods.getModifiedMaterial = Find(material, "GetModifiedMaterial", 1);
    g_Methods.siblingGraphicEnabledDisabled = Find(sibling, "OnSiblingGraphicEnabledDisabled", 0);
    g_Methods.maskEnabled = Find(mask, "MaskEnabled", 0);
    g_Methods.parentMaskStateChanged = Find(maskable, "ParentMaskStateChanged", 0);
    // This interface is not built here, so its class slot must already be filled when this
    // function runs. The count of 2 covers the point and the camera.
    g_Methods.isRaycastLocationValid = Find(::ScriptClassSlot<ICanvasRaycastFilter>::klass, "IsRaycastLocationValid", 2);
}
} // namespace TevloEngine::UI
