/*
 * Declares three raycasters that share one contract: given pointer data, append what lies under
 * the pointer to a list the caller passes in. The two physics raycasters differ in how they cast
 * and share the camera and mask handling; the graphic one works on the canvas of its own object.
 */
#pragma once
#include <cstdint>
#include "Libraries/UI/EventData.h"

struct ScriptImage;

namespace TevloEngine::UI
{
struct Graphic;
}

// The raycasters: the graphics of one canvas, and colliders in 3D and 2D
// seen through a camera.
namespace TevloEngine::EventSystems
{
struct PhysicsRaycaster : BaseRaycaster
{
    // All 32 bits set, so a mask with this value lets every layer through.
    static constexpr int32_t kNoEventMaskSet = -1;
    Camera* m_EventCamera;
    int32_t m_EventMask;

    void Construct();
    Camera* get_eventCamera();
    int32_t get_depth();
    int32_t get_eventMask() { return m_EventMask; }
    void set_eventMask(int32_t v) { m_EventMask = v; }
    int32_t get_finalEventMask();
    void Raycast(PointerEventData* eventData, ScriptListOf<RaycastResult>* resultAppendList);
};

// Adds no fields: camera, depth and mask come from PhysicsRaycaster, and the cast itself is
// replaced.
struct Physics2DRaycaster : PhysicsRaycaster
{
    void Raycast(PointerEventData* eventData, ScriptListOf<RaycastResult>* resultAppendList);
};
} // namespace TevloEngine::EventSystems

namespace TevloEngine::UI
{
struct GraphicRaycaster : EventSystems::BaseRaycaster
{
    // Which colliders can hide graphics. All equals TwoD and ThreeD combined, but Raycast compares
    // whole values and does not test bits.
    enum BlockingObjects : int32_t
    {
        None = 0,
        TwoD = 1,
        ThreeD = 2,
        All = 3,
    };
    static constexpr int32_t kNoEventMaskSet = -1;

    bool m_IgnoreReversedGraphics;
    BlockingObjects m_BlockingObjects;
    int32_t m_BlockingMask;
    // Found on first use by get_canvas and looked up again once it is destroyed.
    Canvas* m_Canvas;
    ScriptListOf<Graphic*>* m_RaycastResults;

    static ScriptListOf<Graphic*>* s_SortedGraphics;

    void Construct();
    bool get_ignoreReversedGraphics() { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool v) { m_IgnoreReversedGraphics = v; }
    // A value loaded from outside the four counts as None.
    BlockingObjects get_blockingObjects() { return m_BlockingObjects >= None && m_BlockingObjects <= All ? m_BlockingObjects : None; }
    void set_blockingObjects(BlockingObjects v) { m_BlockingObjects = v; }
    Canvas* get_canvas();
    Camera* get_eventCamera();
    int32_t get_sortOrderPriority();
    int32_t get_renderOrderPriority();
    void Raycast(EventSystems::PointerEventData* eventData, ScriptListOf<EventSystems::RaycastResult>* resultAppendList);
    // The graphics of `canvas` under a screen point, greatest depth first.
    static void RaycastGraphics(Canvas* canvas, Camera* eventCamera, Vector2 pointerPosition, ScriptListOf<Graphic*>* results);
};

void RegisterRaycasterClasses(ScriptImage* image);
} // namespace TevloEngine::UI
