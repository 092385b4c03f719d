#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace UI
{
class Canvas;
class CanvasRenderer;

// The top-level canvases (and the nested ones that override sorting), the
// per-canvas sets of renderers with pending changes, and the frame steps
// through which the player loop drives the UI. Everything is held by
// instance ID and resolved at use; lists are walked over snapshots, since
// scripts run inside the walks.
class CanvasManager
{
public:
    static void Create();
    static void Destroy();

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    // Stable, by (render mode, key): camera canvases farther first, overlays
    // by sorting order, world canvases in list order.
    void SortCanvases();
    // The position in the list, or the list length when absent.
    int GetRenderOrder(const Canvas& canvas) const;
    std::vector<Canvas*> GetCanvases() const;
    const std::vector<int32_t>& GetCanvasIDs() const { return m_Canvases; }

    void MarkRendererDirty(int32_t canvasID, CanvasRenderer& renderer);
    void RemoveDirtyRenderer(int32_t canvasID, CanvasRenderer& renderer);
    // Forgets the canvas's set: on every leave and destruction of a canvas.
    void DropDirtyRenderers(int32_t canvasID);
    bool HasDirtyEntry(int32_t canvasID) const { return m_DirtyRenderers.count(canvasID) != 0; }
    void SyncDirtyRenderers(Canvas& canvas);

    // The frame steps.
    static void UpdateCanvasRects();
    static void PlaceCameraCanvases();
    static void SendWillRenderCanvases();
    static void RenderWorldSpaceCanvases();
    static void RenderScreenSpaceCameraCanvases();
    static void RenderOverlays();

private:
    std::vector<int32_t> m_Canvases;
    std::map<int32_t, std::set<int32_t>> m_DirtyRenderers;
};

CanvasManager& GetCanvasManager();
// Null before the canvas class is initialised and after its clean-up.
CanvasManager* GetCanvasManagerPtr();

// The global float every UI shader's ZTest reads.
constexpr const char* kGUIZTestModeName = "tevlo_GUIZTestMode";
} // namespace UI
