#pragma once
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptImage;

// TevloEngine.EventSystems.UIBehaviour: the base of every behaviour of the
// UI library. It holds no data; its hooks are the engine messages every UI
// component may answer (all empty here), and IsActive is the one test of
// "alive and enabled" the library uses.
namespace TevloEngine::EventSystems
{
struct UIBehaviour : MonoBehaviour
{
    void Awake() {}
    void OnEnable() {}
    void Start() {}
    void OnDisable() {}
    void OnDestroy() {}
    // enabled, isActiveAndEnabled and the game object active in the
    // hierarchy, asked in that order.
    bool IsActive();
    void OnRectTransformDimensionsChange() {}
    void OnBeforeTransformParentChanged() {}
    void OnTransformParentChanged() {}
    void OnDidApplyAnimationProperties() {}
    void OnCanvasGroupChanged() {}
    void OnCanvasHierarchyChanged() {}
    // Its engine object is gone while a reference to it is still held.
    bool IsDestroyed() { return !Object::op_Implicit(this); }
};

void RegisterUIBehaviourClass(ScriptImage* image);
} // namespace TevloEngine::EventSystems
