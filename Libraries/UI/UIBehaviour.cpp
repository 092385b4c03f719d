/*
 * Answers whether a UI component is currently active and exposes the common base class to scripts,
 * with its empty engine hooks as overridable methods.
 */
#include "Libraries/UI/UIBehaviour.h"
#include "Libraries/UI/UIScriptSupport.h"

namespace TevloEngine::EventSystems
{
bool UIBehaviour::IsActive()
{
    // Either flag being false settles the answer before the game object is touched.
    if (!get_enabled() || !get_isActiveAndEnabled())
        return false;
    GameObject* go = get_gameObject();
    // A component without a game object counts as inactive instead of being dereferenced.
    return go != nullptr && go->get_activeInHierarchy();
}

void RegisterUIBehaviourClass(ScriptImage* image)
{
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    // The class is abstract, so scripts can only derive from it. The hooks are protected virtuals
    // and IsActive a public one, while IsDestroyed is not virtual and keeps its one meaning for
    // derived classes.
    ScriptClassBuilder<UIBehaviour>(image, "TevloEngine.EventSystems", "UIBehaviour", ScriptClassSlot<MonoBehaviour>::klass,
        kScriptClassPublic | kScriptClassAbstract)
        .Method<&UIBehaviour::Awake>("Awake", kHook)
        .Method<&UIBehaviour::OnEnable>("OnEnable", kHook)
        .Method<&UIBehaviour::Start>("Start", kHook)
        .Method<&UIBehaviour::OnDisable>("OnDisable", kHook)
        .Method<&UIBehaviour::OnDestroy>("OnDestroy", kHook)
        .Method<&UIBehaviour::IsActive>("IsActive", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&UIBehaviour::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kHook)
        .Method<&UIBehaviour::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged", kHook)
        .Method<&UIBehaviour::OnTransformParentChanged>("OnTransformParentChanged", kHook)
        .Method<&UIBehaviour::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kHook)
        .Method<&UIBehaviour::OnCanvasGroupChanged>("OnCanvasGroupChanged", kHook)
        .Method<&UIBehaviour::OnCanvasHierarchyChanged>("OnCanvasHierarchyChanged", kHook)
        .Method<&UIBehaviour::IsDestroyed>("IsDestroyed");
}
} // namespace TevloEngine::EventSystems
