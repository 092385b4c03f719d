// The internal calls of the retained UI's script classes over the native
// canvas layer, expanded from the classes' member lists.
#include <algorithm>
#include <bit>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "ScriptApi/UI/UIScriptClasses.h"

namespace TevloEngine
{
namespace
{
// Without the UI module the four classes are recorded stand-ins of the same
// class IDs: their objects are no UI objects, and count as none. The wrapper
// conversion already refuses a class marked as a stand-in, so an object it
// hands out under one of these IDs is of the module's own class (every
// internal call comes through here: no run-time type search).
template<class T>
T* UIObjectOrNull(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(ScriptingWrapperToObject(wrapper, T::kClassID));
}

template<class T>
T& SelfUIObject(ScriptingObjectPtr self)
{
    return ScriptingObjectToObject<T>(self);
}

::UI::RectTransform& SelfRectTransform(ScriptingObjectPtr self) { return SelfUIObject<::UI::RectTransform>(self); }
::UI::Canvas& SelfCanvas(ScriptingObjectPtr self) { return SelfUIObject<::UI::Canvas>(self); }
::UI::CanvasGroup& SelfCanvasGroup(ScriptingObjectPtr self) { return SelfUIObject<::UI::CanvasGroup>(self); }

// What a graphic reads of its canvas to fill its vertices, in one call.
void GraphicSettings(::UI::Canvas& canvas, bool& pixelPerfect, float& referencePixelsPerUnit)
{
    pixelPerfect = canvas.GetPixelPerfect();
    referencePixelsPerUnit = canvas.GetReferencePixelsPerUnit();
}
::UI::CanvasRenderer& SelfCanvasRenderer(ScriptingObjectPtr self) { return SelfUIObject<::UI::CanvasRenderer>(self); }

int32_t CanvasRenderOrder(::UI::Canvas& canvas)
{
    ::UI::CanvasManager* manager = ::UI::GetCanvasManagerPtr();
    return manager != nullptr ? manager->GetRenderOrder(canvas) : 0;
}

bool RectangleContainsScreenPointOf(RectTransform* rect, const Vector2f& point, Camera* cam)
{
    return ::UI::RectangleContainsScreenPoint(point, UIObjectOrNull<::UI::RectTransform>(rect), ScriptingObjectToObjectOrNull<::Camera>(cam));
}

Vector2f PixelAdjustPointOf(const Vector2f& point, Transform* element, Canvas* canvas)
{
    return ::UI::PixelAdjustPoint(point, ScriptingObjectToObjectOrNull<::Transform>(element), UIObjectOrNull<::UI::Canvas>(canvas));
}

Rect PixelAdjustRectOf(RectTransform* rect, Canvas* canvas)
{
    return std::bit_cast<Rect>(::UI::PixelAdjustRect(UIObjectOrNull<::UI::RectTransform>(rect), UIObjectOrNull<::UI::Canvas>(canvas)));
}

static_assert(sizeof(UIVertex) == sizeof(::UI::UIVertex), "script and native vertices share their layout");

// The list's backing array and its count; a null list sets no vertices.
void SetVerticesFromList(::UI::CanvasRenderer& renderer, ScriptObject* object)
{
    auto* list = static_cast<ScriptListOf<UIVertex>*>(object);
    if (list == nullptr || list->_items == nullptr || list->_size <= 0)
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    const int32_t count = int32_t(std::min<uintptr_t>(uintptr_t(list->_size), list->_items->length));
    renderer.SetVertices(reinterpret_cast<const ::UI::UIVertex*>(list->Items()->Data()), count);
}

// The smaller of the size and the array's length; a negative size or a null
// array sets none.
void SetVerticesFromArray(::UI::CanvasRenderer& renderer, ScriptArrayOf<UIVertex>* array, int32_t size)
{
    if (array == nullptr || size <= 0)
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    const int32_t count = int32_t(std::min<uintptr_t>(uintptr_t(size), array->length));
    renderer.SetVertices(reinterpret_cast<const ::UI::UIVertex*>(array->Data()), count);
}
} // namespace

UIVertex* CanvasRenderer::VerticesToWriteUnchecked(int32_t count)
{
    return reinterpret_cast<UIVertex*>(SelfCanvasRenderer(this).VerticesToWrite(count));
}

void CanvasRenderer::VerticesWritten() { SelfCanvasRenderer(this).VerticesWritten(); }

TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_RECT_TRANSFORM_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_RECT_TRANSFORM_UTILITY_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_CANVAS_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_CANVAS_GROUP_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_CANVAS_RENDERER_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetUIBindings, TEVLO_RECT_TRANSFORM_MEMBERS, TEVLO_RECT_TRANSFORM_UTILITY_MEMBERS, TEVLO_CANVAS_MEMBERS,
    TEVLO_CANVAS_GROUP_MEMBERS, TEVLO_CANVAS_RENDERER_MEMBERS)
} // namespace TevloEngine
