#pragma once
#include <cstdint>
#include "Libraries/UI/Collections.h"
#include "Libraries/UI/UIInterfaces.h"

struct ScriptImage;

// TevloEngine.UI.CanvasUpdateRegistry: the once-per-frame scheduler of UI
// rebuilds. Elements queue for layout or for a graphic rebuild during the
// frame; just before the canvases render (Canvas.willRenderCanvases) every
// queued layout element runs the three layout stages, parents first, then
// every queued graphic the two render stages, and both queues empty.
namespace TevloEngine::UI
{
struct CanvasUpdateRegistry : ScriptObject
{
    static CanvasUpdateRegistry* s_Instance;

    bool m_PerformingLayoutUpdate;
    bool m_PerformingGraphicUpdate;
    IndexedSetOf<ICanvasElement*>* m_LayoutRebuildQueue;
    IndexedSetOf<ICanvasElement*>* m_GraphicRebuildQueue;

    // Made on first use; it then listens to Canvas.willRenderCanvases for
    // the program's lifetime.
    static CanvasUpdateRegistry* get_instance();
    static void RegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    // Refused with an error while the render stages run.
    static void RegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    // From the layout queue, then the graphic queue; each refused with an
    // error while its own stages run.
    static void UnRegisterCanvasElementForRebuild(ICanvasElement* element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    void Construct();
    // Both queues through their stages. A call while either runs (a widget
    // asking for its layout from inside a rebuild) is refused with an error.
    void PerformUpdate();
};

void RegisterCanvasUpdateRegistryClass(ScriptImage* image);
} // namespace TevloEngine::UI
