/*
 * Keeps a single registry of screen elements by instance ID and lets the GUI layer of a camera's
 * game object draw and hit-test them. Adding or removing an element records a pending change; a
 * layer's Render folds those changes in, sorts the live elements by depth and draws the ones the
 * camera's culling mask admits. Hit tests walk the same registry without folding anything in, so
 * they see the set as the last render left it.
 */
#include "Runtime/Text/GUIElement.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Transform.h"

namespace
{
// The set's nodes are small fixed-size blocks, kept under the pools' label.
struct ElementSet
{
    std::set<int32_t, std::less<int32_t>, StlAllocatorWithLabel<int32_t, kMemPoolAlloc>> ids;
    // The last change per element: true adds, false removes. Changes of
    // different elements commute, so one entry per element is enough.
    std::map<int32_t, bool, std::less<int32_t>, StlAllocatorWithLabel<std::pair<const int32_t, bool>, kMemPoolAlloc>> pending;
};
ElementSet* g_Elements = nullptr;

ElementSet& Elements()
{
    if (g_Elements == nullptr)
        g_Elements = TEVLO_NEW(ElementSet, kMemManager)();
    return *g_Elements;
}

// Inserting an ID already present or erasing an absent one does nothing, so entries need no check
// against the current set.
void ApplyPending()
{
    ElementSet& set = Elements();
    for (const auto& [id, add] : set.pending)
    {
        if (add)
            set.ids.insert(id);
        else
            set.ids.erase(id);
    }
    set.pending.clear();
}

Transform* TransformOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentOfType<Transform>() : nullptr;
}

float LocalZ(const GUIElement& element)
{
    const Transform* t = TransformOf(element);
    return t != nullptr ? t->GetLocalPosition().z : 0.0f;
}

// Layers of 32 and up are refused before the shift, which would be undefined for a 32-bit value.
// Layer 5, for example, tests the mask against 32.
bool Admits(uint32_t mask, const GUIElement& element)
{
    const GameObject* go = element.GetGameObjectPtr();
    return go != nullptr && go->GetLayer() < 32 && (mask & (1u << go->GetLayer())) != 0;
}

Camera* CameraOf(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? static_cast<Camera*>(go->QueryComponent(Camera::kClassID)) : nullptr;
}

GUILayer* EnabledLayerOf(const Camera& camera)
{
    GameObject* go = camera.GetGameObjectPtr();
    auto* layer = go != nullptr ? static_cast<GUILayer*>(go->QueryComponent(GUILayer::kClassID)) : nullptr;
    return layer != nullptr && layer->GetEnabled() ? layer : nullptr;
}
}

GUIElement::GUIElement(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

// The last call before a render wins: disabling and then enabling leaves one entry holding true.
// The set being walked by a hit test is not touched here.
void GUIElement::AddToManager() { Elements().pending[GetInstanceID()] = true; }
void GUIElement::RemoveFromManager() { Elements().pending[GetInstanceID()] = false; }

bool GUIElement::HitTest(const Vector2f& p, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

GUILayer::GUILayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void GUILayer::InitializeClass() { Elements(); }

void GUILayer::CleanupClass()
{
    TEVLO_DELETE(g_Elements, kMemManager);
    // Cleared so that a later Elements() call builds a new set instead of returning the deleted
    // one.
    g_Elements = nullptr;
}

void GUILayer::Render()
{
    ApplyPending();
    ElementSet& set = Elements();
    if (set.ids.empty())
        return;
    Camera* camera = CameraOf(*this);
    if (camera == nullptr)
        return;
    std::vector<GUIElement*, StlAllocatorWithLabel<GUIElement*, kMemTempAlloc>> elements;
    elements.reserve(set.ids.size());
    for (int32_t id : set.ids)
    {
        // A destroyed element whose removal is still pending resolves to
        // nothing and is skipped.
        GUIElement* element = dynamic_cast<GUIElement*>(InstanceIDToObject(id));
        if (element != nullptr)
            elements.push_back(element);
    }
    // Lower local z draws first, so higher z ends up on top. The stable sort keeps elements at
    // equal z in the set's ascending ID order.
    std::stable_sort(elements.begin(), elements.end(), [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    const Rectf rect = camera->GetCameraRect(true);
    const uint32_t mask = camera->GetCullingMask();
    for (GUIElement* element : elements)
        if (Admits(mask, *element))
            element->RenderGUIElement(rect);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    Camera* camera = CameraOf(*this);
    if (camera == nullptr)
        return nullptr;
    const Vector3f v = camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, 0.0f));
    // The negated form also turns away NaN coordinates, for which each of these comparisons is
    // false.
    if (!(v.x >= 0.0f && v.x < 1.0f && v.y >= 0.0f && v.y < 1.0f))
        return nullptr;
    const Rectf& window = GetRenderManager().GetWindowRect();
    // The viewport fraction becomes window pixels: (0.5, 0.25) in an 800 by 600 window gives (400,
    // 150).
    const Vector2f p(v.x * window.width, v.y * window.height);
    const Rectf rect = camera->GetCameraRect(true);
    // Layer 2 never takes part in hits.
    const uint32_t mask = camera->GetCullingMask() & ~4u;
    GUIElement* best = nullptr;
    float bestZ = 0.0f;
    for (int32_t id : Elements().ids)
    {
        GUIElement* element = dynamic_cast<GUIElement*>(InstanceIDToObject(id));
        if (element == nullptr || !Admits(mask, *element) || !element->HitTest(p, rect))
            continue;
        const float z = LocalZ(*element);
        // The null check lets the first hit in whatever its z; without it a lone hit at z -3 would
        // lose to the initial 0.
        if (best == nullptr || z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}

size_t GetGUIElementCount() { return Elements().ids.size(); }
size_t GetPendingGUIElementChangeCount() { return Elements().pending.size(); }

void RenderCameraGUILayer(Camera& camera)
{
    if (GUILayer* layer = EnabledLayerOf(camera))
        layer->Render();
}

// True means that an enabled layer was asked, not that something was hit: a miss returns true with
// a null element, so callers must look at both.
bool HitTestCameraGUILayer(Camera& camera, const Vector3f& screenPoint, Object*& element)
{
    element = nullptr;
    GUILayer* layer = EnabledLayerOf(camera);
    if (layer == nullptr)
        return false;
    if (GUIElement* hit = layer->HitTest(Vector2f(screenPoint.x, screenPoint.y)))
        element = hit->GetGameObjectPtr();
    return true;
}
