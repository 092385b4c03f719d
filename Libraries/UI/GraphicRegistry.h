#pragma once
#include <cstdint>
#include "Libraries/UI/Collections.h"

struct ScriptImage;

// TevloEngine.UI.GraphicRegistry: for every canvas the set of enabled
// graphics that belong to it, which the raycasters test. A canvas whose set
// becomes empty, or whose engine object is gone, leaves the map.
namespace TevloEngine::UI
{
struct Graphic;

struct GraphicRegistry : ScriptObject
{
    static GraphicRegistry* s_Instance;
    static ScriptListOf<Graphic*>* s_EmptyList;

    ScriptDictionaryOf<Canvas*, IndexedSetOf<Graphic*>*>* m_Graphics;

    static GraphicRegistry* get_instance();
    static void RegisterGraphicForCanvas(Canvas* c, Graphic* graphic);
    static void UnregisterGraphicForCanvas(Canvas* c, Graphic* graphic);
    // The canvas's live set, or an empty list: walk it by index (Count,
    // get_Item).
    static ScriptObject* GetGraphicsForCanvas(Canvas* canvas);
    // The same for C++ callers: the set, or null when the canvas has none.
    static IndexedSet* FindGraphicsForCanvas(Canvas* canvas);
    // Canvases with a set (for tests of the map's growth).
    static int32_t CanvasCount();
    // Grows with every registration, unregistration and set made or dropped:
    // with the sets' own versions, what was worked out from the sets holds
    // while it stays the same.
    static uint32_t ChangeSerial();
};

void RegisterGraphicRegistryClass(ScriptImage* image);
} // namespace TevloEngine::UI
