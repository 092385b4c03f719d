#pragma once
#include <cstdint>

#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/Behaviour.h"

class Camera;

// A screen-space element placed by its transform in viewport units and drawn
// after the scene by a camera's GUI layer. Enabled elements are registered
// in one set that the layers draw and hit-test.
class GUIElement : public Behaviour
{
public:
    TEVLO_CLASS(GUIElement, Behaviour)
    GUIElement(MemoryLabel label, ObjectCreationMode mode);

    void AddToManager() override;
    void RemoveFromManager() override;
    // Draws the element into a camera's pixel rectangle.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    // True when the point lies in the screen rectangle (left and bottom
    // edges inside, right and top edges outside).
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);
};

// Draws the registered elements for the camera of its game object, and
// finds the topmost element under a screen point.
class GUILayer : public Behaviour
{
public:
    TEVLO_CLASS(GUILayer, Behaviour)
    GUILayer(MemoryLabel label, ObjectCreationMode mode);

    void Render();
    GUIElement* HitTest(const Vector2f& screenPoint);

    static void InitializeClass();
    static void CleanupClass();
};

// The element set: the registered instance IDs after the pending changes
// the next layer render applies.
size_t GetGUIElementCount();
size_t GetPendingGUIElementChangeCount();

// The camera seam: the enabled layer of the camera's game object draws; the
// hit test answers whether there is one and the element's game object.
void RenderCameraGUILayer(Camera& camera);
bool HitTestCameraGUILayer(Camera& camera, const Vector3f& screenPoint, Object*& element);
