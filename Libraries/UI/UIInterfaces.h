#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

struct ScriptImage;
struct ScriptMethod;

// The contracts between the UI library's components: script interfaces
// (classes without data whose methods the implementing classes supply) and
// the methods through which the library calls them.
namespace TevloEngine::UI
{
enum class CanvasUpdate : int32_t
{
    Prelayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4,
    MaxUpdateValue = 5,
};

// Everything that queues for a rebuild: Rebuild(CanvasUpdate), transform
// and IsDestroyed().
struct ICanvasElement : ScriptObject
{
};
// On a graphic's game object: rewrites its vertex list in place.
struct IVertexModifier : ScriptObject
{
};
// On a graphic's game object: the material to draw with instead.
struct IMaterialModifier : ScriptObject
{
};
// Told when the graphic on its game object is enabled or disabled.
struct IGraphicEnabledDisabled : ScriptObject
{
};
// Masking: a mask above a graphic, and a graphic that masks can clip.
struct IMask : ScriptObject
{
};
struct IMaskable : ScriptObject
{
};
// Layout: elements report sizes, controllers set rects.
struct ILayoutElement : ScriptObject
{
};
struct ILayoutController : ScriptObject
{
};
struct ILayoutGroup : ILayoutController
{
};
struct ILayoutSelfController : ILayoutController
{
};
struct ILayoutIgnorer : ScriptObject
{
};

// The interface methods, found once the classes are registered.
struct UIInterfaceMethods
{
    const ScriptMethod* rebuild;           // ICanvasElement.Rebuild(CanvasUpdate)
    const ScriptMethod* elementTransform;  // ICanvasElement.get_transform()
    const ScriptMethod* elementIsDestroyed; // ICanvasElement.IsDestroyed()
    const ScriptMethod* modifyVertices;    // IVertexModifier.ModifyVertices(List<UIVertex>)
    const ScriptMethod* getModifiedMaterial; // IMaterialModifier.GetModifiedMaterial(Material)
    const ScriptMethod* siblingGraphicEnabledDisabled; // IGraphicEnabledDisabled.OnSiblingGraphicEnabledDisabled()
    const ScriptMethod* isRaycastLocationValid; // ICanvasRaycastFilter.IsRaycastLocationValid(Vector2, Camera)
    const ScriptMethod* maskEnabled;            // IMask.MaskEnabled()
    const ScriptMethod* parentMaskStateChanged; // IMaskable.ParentMaskStateChanged()
};
const UIInterfaceMethods& GetUIInterfaceMethods();

void RegisterUIInterfaces(ScriptImage* image);
} // namespace TevloEngine::UI
