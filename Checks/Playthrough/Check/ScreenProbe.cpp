/*
 * Finds the objects a tap could press by walking the active game objects, projecting their
 * renderer bounds through the main camera and comparing the result with the screen. VisibleButtons
 * and UnseenButtons sort objects with the same helpers, one collecting those that pass and the
 * other wording why an object fails. ObjectHitAt takes a separate path: it casts a ray per camera
 * into 2D physics instead of using projected bounds. Rectangles and points handed out count y
 * downwards from the top, while the camera and the pointer count it upwards, so y is flipped at
 * each crossing. The only state kept between calls is a per-class table of press handlers.
 */
#include "Checks/Playthrough/Check/ScreenProbe.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include "Checks/Playthrough/Playthrough.h"
#include "Game/Items/gambleBehavior.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Player/PointerRays.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
// The cast yields null both when there is no main camera and when the object found is not a
// Camera, so callers test the result before using it.
Camera* MainCamera() { return dynamic_cast<Camera*>(FindMainCamera()); }

// A behaviour of the object with a handler of a press.
bool AnswersPress(GameObject& go)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = ScriptBehaviourAt(go, i);
        // These tests belong to the single behaviour and can change from frame to frame, so they
        // run before the per-class answer is consulted and are not stored with it.
        if (behaviour == nullptr || !behaviour->GetEnabled() || behaviour->GetInstance() == nullptr || behaviour->GetClass() == nullptr)
            continue;
        // Asked every frame of a settling screen: one lookup a class.
        static std::map<const ScriptClass*, bool> answers;
        // emplace inserts false only for a class not met before; otherwise it returns the stored
        // entry and leaves it alone. The handler search below therefore runs once per class, and
        // its answer stays for the life of the process.
        auto [known, added] = answers.emplace(behaviour->GetClass(), false);
        if (added)
            for (const char* message : {"OnMouseDown", "OnMouseUp", "OnMouseUpAsButton"})
                known->second = known->second || ScriptClassFindMethod(behaviour->GetClass(), message, 0, kScriptFindInstance) != nullptr;
        if (known->second)
            return true;
    }
    return false;
}

// The game's buttons that test the pointer against their own bounds (the
// base screen's, the room's) carry no collider; their names end in "BTN".
bool NamedAsButton(const GameObject& go)
{
    // The suffix is case-sensitive and must end the name: "rollBTN" passes, "rollBTN(Clone)" does
    // not. The length test comes first because size() - 3 would wrap around on a shorter name.
    const std::string name = go.GetName();
    return name.size() >= 3 && name.compare(name.size() - 3, 3, "BTN") == 0;
}

// A card that tests a tap against its own bounds: the gambling table's won
// item once revealed (the table's text asks for a tap on it).
bool TappedByItsBounds(GameObject& go)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = ScriptBehaviourAt(go, i);
        // The class name comparison is what makes the static_cast below valid, since the instance
        // pointer carries no type of its own here.
        if (behaviour == nullptr || !behaviour->GetEnabled() || behaviour->GetInstance() == nullptr || behaviour->GetClass() == nullptr ||
            std::strcmp(behaviour->GetClass()->name.c_str(), "gambleItemHolderBehavior") != 0)
            continue;
        const auto* card = static_cast<const gambleItemHolderBehavior*>(behaviour->GetInstance());
        // The first enabled holder decides for the whole object; later behaviours are not looked
        // at.
        return card->revealed && !card->selected && card->myHolderRenderer != nullptr;
    }
    return false;
}

// Shown at a size a finger can hit: the game hides a button by shrinking it
// to nothing and grows it back (a screen is looked at once it has stopped
// moving), and builds some at a fraction of their parent's scale.
constexpr float kSmallestButton = 12.0f;
// Both sides must reach the limit, which itself counts: 12 by 12 passes, 200 by 11.9 fails.
bool BigEnough(const ViewRect& rect) { return rect.Width() >= kSmallestButton && rect.Height() >= kSmallestButton; }
} // namespace

// Spans of 0 to 10 and 6 to 20 share 4. Both differences must be positive before multiplying, as
// two negative ones, from rectangles apart on both axes, would give a positive area.
float ViewRect::Overlap(const ViewRect& other) const
{
    const float w = std::min(right, other.right) - std::max(left, other.left);
    const float h = std::min(bottom, other.bottom) - std::max(top, other.top);
    return w > 0 && h > 0 ? w * h : 0.0f;
}

bool ScreenRect(ViewRect& screen)
{
    const ScreenManager* manager = GetScreenManagerPtr();
    if (manager == nullptr || MainCamera() == nullptr)
        return false;
    screen = ViewRect{0, 0, float(manager->GetWidth()), float(manager->GetHeight())};
    return true;
}

// All eight corners of the world box are projected, because under perspective or rotation no fixed
// pair of them is sure to give the extremes. On false, rect may already be partly filled and must
// not be used.
bool ViewRectOf(GameObject& object, ViewRect& rect)
{
    Camera* camera = MainCamera();
    const ScreenManager* screen = GetScreenManagerPtr();
    Renderer* renderer = object.QueryComponentOfType<Renderer>();
    if (camera == nullptr || screen == nullptr || renderer == nullptr)
        return false;
    Vector3f corners[8];
    renderer->GetWorldAABB().GetVertices(corners);
    // Starts inside out, so the first corner sets all four sides.
    rect = ViewRect{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max()};
    for (const Vector3f& corner : corners)
    {
        bool ok = false;
        const Vector3f point = camera->WorldToScreenPoint(corner, &ok);
        // One corner that cannot be projected rejects the whole object, since bounds built from
        // the rest would be too small.
        if (!ok || !std::isfinite(point.x) || !std::isfinite(point.y))
            return false;
        // On a screen 640 high, a camera y of 600 becomes 40 from the top.
        const float y = float(screen->GetHeight()) - point.y;
        rect.left = std::min(rect.left, point.x);
        rect.right = std::max(rect.right, point.x);
        rect.top = std::min(rect.top, y);
        rect.bottom = std::max(rect.bottom, y);
    }
    return true;
}

namespace
{
// Every active game object of the loaded scenes, by instance ID.
template<class Visit>
void ForEachActiveObject(Visit&& visit)
{
    for (GameObject* go : ActiveGameObjects())
        visit(*go);
}

// A world point through the camera, in view points; whether it lies on the
// screen.
bool OnTheScreen(Camera& camera, const ViewRect& screen, const Vector3f& world, float& x, float& y)
{
    bool ok = false;
    const Vector3f point = camera.WorldToScreenPoint(world, &ok);
    x = point.x;
    y = screen.bottom - point.y;
    // The y limits mirror the x limits because of the flip: a camera y from 0 up to but excluding
    // the height becomes a y above 0 and up to the height. x and y are set even when the answer is
    // false, and UnseenButtons prints them.
    return ok && x >= 0 && y > 0 && x < screen.right && y <= screen.bottom;
}
} // namespace

std::vector<ScreenButton> VisibleButtons()
{
    std::vector<ScreenButton> buttons;
    ViewRect screen;
    Camera* camera = MainCamera();
    if (!ScreenRect(screen) || camera == nullptr)
        return buttons;
    std::map<std::string, int> seen;
    ForEachActiveObject([&](GameObject& go) {
        Renderer* renderer = go.QueryComponentOfType<Renderer>();
        if (renderer == nullptr || !renderer->GetEnabled())
            return;
        auto* collider = go.QueryComponentOfType<BoxCollider2D>();
        const bool pressable = collider != nullptr && collider->GetEnabled() && AnswersPress(go);
        if (!(pressable || NamedAsButton(go) || TappedByItsBounds(go)))
            return;
        ScreenButton button;
        button.object = &go;
        button.hasCollider = pressable;
        button.centre = renderer->GetWorldAABB().m_Center;
        float x = 0, y = 0;
        if (!OnTheScreen(*camera, screen, button.centre, x, y) || !ViewRectOf(go, button.rect) || !BigEnough(button.rect))
            return;
        // Counted only after every test has passed, so hidden namesakes use up no number: two
        // visible "rollBTN" objects become "rollBTN" and "rollBTN#2".
        const int n = ++seen[go.GetName()];
        button.label = go.GetName() + (n > 1 ? "#" + std::to_string(n) : std::string());
        buttons.push_back(button);
    });
    return buttons;
}

std::string UnseenButtons()
{
    std::string text;
    ViewRect screen;
    Camera* camera = MainCamera();
    if (!ScreenRect(screen) || camera == nullptr)
        return text;
    ForEachActiveObject([&](GameObject& go) {
        auto* collider = go.QueryComponentOfType<BoxCollider2D>();
        // Unlike in VisibleButtons, a disabled collider still qualifies here, so that it can be
        // reported as the reason.
        if (!((collider != nullptr && AnswersPress(go)) || NamedAsButton(go) || TappedByItsBounds(go)))
            return;
        Renderer* renderer = go.QueryComponentOfType<Renderer>();
        std::string why;
        float x = 0, y = 0;
        // The first matching reason is the only one given, and the later branches rely on the null
        // tests before them. "too small" also covers bounds that could not be projected.
        if (collider != nullptr && !collider->GetEnabled())
            why = "collider off";
        else if (renderer == nullptr)
            why = "no renderer";
        else if (!renderer->GetEnabled())
            why = "renderer off";
        else if (ViewRect rect; !ViewRectOf(go, rect) || !BigEnough(rect))
            why = "too small";
        else if (OnTheScreen(*camera, screen, renderer->GetWorldAABB().m_Center, x, y))
            return;
        else
            why = "off the screen at (" + std::to_string(int(x)) + ", " + std::to_string(int(y)) + ")";
        text += std::string(text.empty() ? "" : "; ") + go.GetName() + ": " + why;
    });
    return text;
}

GameObject* ObjectHitAt(float x, float y)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    PointerRayProvider provider = GetPointerRayProvider();
    Physics2DManager* physics = GetPhysics2DManager();
    if (screen == nullptr || provider == nullptr || physics == nullptr)
        return nullptr;
    const Vector3f pointer(x, float(screen->GetHeight()) - y, 0.0f);
    std::vector<PointerCameraRay> cameras(8);
    int count = provider(pointer, cameras.data(), int(cameras.size()));
    // The provider returns how many cameras it has, which may exceed the room given. With 11
    // cameras the first call reports 11, the array grows from 8 and the call is repeated.
    if (count > int(cameras.size()))
    {
        cameras.resize(size_t(count));
        count = provider(pointer, cameras.data(), int(cameras.size()));
    }
    GameObject* hit = nullptr;
    // Later cameras draw over earlier ones, and their hit is the one the
    // mouse events keep.
    for (int c = 0; c < std::min(count, int(cameras.size())); ++c)
    {
        const PointerCameraRay& record = cameras[size_t(c)];
        const float* r = record.pixelRect;
        // The rectangle holds x, y, width and height. Its far edges are excluded, so two cameras
        // side by side do not both claim the pixel between them.
        if (record.rendersToTexture || record.eventMask == 0 || pointer.x < r[0] || pointer.y < r[1] || pointer.x >= r[0] + r[2] ||
            pointer.y >= r[1] + r[3])
            continue;
        const float dz = record.rayDirection.z;
        // Stretches the ray to span the clip planes' depth: a depth of 100 with a direction z of
        // 0.5 needs a distance of 200. A ray almost parallel to the planes would divide by nearly
        // zero, so it gets no limit.
        const float distance = std::fabs(dz) < 1e-6f ? std::numeric_limits<float>::infinity()
                                                     : std::fabs((record.farClipPlane - record.nearClipPlane) / dz);
        // A layer must be in both masks to be hit, and bit 2 is removed whatever they hold.
        const int mask = int(record.cullingMask & record.eventMask & ~4u);
        RaycastHit2D first;
        // On a miss, clearFlags of 1 or 2 discards an earlier camera's hit; with other values that
        // hit shows through and is kept.
        if (physics->GetRayIntersection(record.rayOrigin, record.rayDirection, distance, mask, &first, 1) == 1 && first.m_Collider != nullptr)
            hit = first.m_Collider->GetGameObjectPtr();
        else if (record.clearFlags == 1 || record.clearFlags == 2)
            hit = nullptr;
    }
    return hit;
}

bool IsWithin(const GameObject* object, const GameObject* ancestor)
{
    // The walk starts at the object's own transform, so an object is within itself; a null object
    // gives false.
    for (const Transform* t = object != nullptr ? object->QueryComponentOfType<Transform>() : nullptr; t != nullptr; t = t->GetParent())
        if (t->GetGameObjectPtr() == ancestor)
            return true;
    return false;
}
