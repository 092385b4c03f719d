/*
 * Keeps the stack of nested GUI clip rectangles for one event and turns mouse positions and
 * drawing into the coordinates of the top clip. BeginOnGUI saves the absolute mouse and pushes a
 * root entry; Push, Pop and SetMatrix change the stack or matrix and call Apply, which rewrites
 * the event and, on repaint, the device matrices; EndOnGUI removes the root and puts the absolute
 * mouse back. Cutting is done by a small texture, opaque inside and transparent at its border,
 * which SetGUIClipTextureRect stretches over the visible rectangle. That rectangle and the
 * texture's ID are shared by the whole process.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include <cmath>
#include <limits>
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The scroll of 10000 cancels the origin at -10000, so positions in the root clip equal absolute
// ones, while the wide rectangle leaves room on all sides.
const GUIClipState::Entry kRoot = {Rectf(-10000, -10000, 40000, 40000), Rectf(-10000, -10000, 40000, 40000), Vector2f(10000, 10000),
    Vector2f(0, 0), Vector2f(0, 0)};

Rectf g_ClipRect(0, 0, 1, 1);
// An ID instead of a pointer: if the texture is destroyed elsewhere, the lookup fails and
// GetGUIClipTexture makes a new one.
int g_ClipTextureID = 0;

// M·(p, 0, 1) divided by w; (0, 0) when w is about 0.
Vector2f Project(const Matrix4x4f& m, Vector2f p)
{
    Vector3f out;
    if (!m.PerspectiveMultiplyPoint3(Vector3f(p.x, p.y, 0.0f), out))
        return Vector2f(0, 0);
    return Vector2f(out.x, out.y);
}

void TargetSize(float& width, float& height)
{
    // An active render texture takes precedence over the screen, since the viewport and pixel
    // projection must fit what is drawn into.
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        width = float(active->GetWidth());
        height = float(active->GetHeight());
        return;
    }
    const ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}
} // namespace

GUIClipState::GUIClipState()
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
}

Vector2f GUIClipState::Unclip(Vector2f absolute) const
{
    if (m_Stack.empty())
        return Vector2f(0, 0);
    // Undoes the GUI matrix first, because the clip rectangles are kept in the space before it.
    const Vector2f q = Project(m_InverseMatrix, absolute);
    const Entry& top = m_Stack.back();
    return Vector2f(q.x - top.scrollOffset.x - top.physicalRect.x, q.y - top.scrollOffset.y - top.physicalRect.y);
}

void GUIClipState::Apply(InputEvent& event)
{
    // Needs a stack that is not empty; the callers see to that.
    const Entry& top = m_Stack.back();
    // Starts from the saved absolute mouse, not from the event's current position, which an
    // earlier Apply has already converted.
    event.mousePosition = Unclip(m_AbsoluteMouse);
    const Vector2f inClip = Project(m_InverseMatrix, m_AbsoluteMouse);
    m_MouseInClip = GUIRectContains(top.physicalRect, inClip.x, inClip.y);
    // A wheel event carries the scroll amount in delta, so it must not be replaced by mouse
    // movement.
    if (event.type != kEventScrollWheel)
    {
        const Vector2f previous = Unclip(m_AbsolutePreviousMouse);
        event.delta = Vector2f(event.mousePosition.x - previous.x, event.mousePosition.y - previous.y);
    }
    // In the clip's own coordinates: the physical corner lies at minus the scroll, so a scroll of
    // -30 makes the visible part start at 30.
    m_VisibleRect = Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.physicalRect.width, top.physicalRect.height);
    if (event.type != kEventRepaint || !IsGfxDevice())
        return;

    GfxDevice& device = GetGfxDevice();
    float width = 0, height = 0;
    TargetSize(width, height);
    SetGLViewport(device, Rectf(0, 0, width, height));
    // A point p of the top clip lands at M·(p + round(origin − render offset)
    // + scroll), y running down over the whole target.
    Matrix4x4f pixels;
    pixels.SetOrtho(0.0f, width, height, 0.0f, -1.0f, 100.0f);
    Matrix4x4f offset;
    // Rounding puts the clip's origin on a whole pixel before the GUI matrix is applied; the
    // scroll is added unrounded.
    offset.SetTranslate(Vector3f(std::round(top.physicalRect.x - top.renderOffset.x) + top.scrollOffset.x,
        std::round(top.physicalRect.y - top.renderOffset.y) + top.scrollOffset.y, 0.0f));
    const Matrix4x4f projection = pixels * m_Matrix * offset;
    device.SetProjectionMatrix(projection.GetPtr());
    // The projection already holds the whole transform, so view and world must be identity or
    // vertices would be moved twice.
    device.SetViewMatrix(Matrix4x4f::identity().GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
    SetGUIClipTextureRect(m_VisibleRect);
}

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    // Both positions must be saved before Apply overwrites the event.
    m_AbsoluteMouse = event.mousePosition;
    m_AbsolutePreviousMouse = Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Stack.clear();
    // Pushed directly, because Push refuses an empty stack.
    m_Stack.push_back(kRoot);
    Apply(event);
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    // Balanced means that just the root is left. Ignored and used events are exempt from the
    // error.
    if (m_Stack.size() != 1 && event.type != kEventIgnore && event.type != kEventUsed)
    {
        if (m_Stack.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    // Takes off one entry; after unbalanced pushes the others stay until BeginOnGUI clears the
    // stack.
    if (!m_Stack.empty())
        m_Stack.pop_back();
    event.mousePosition = m_AbsoluteMouse;
    event.delta = Vector2f(m_AbsoluteMouse.x - m_AbsolutePreviousMouse.x, m_AbsoluteMouse.y - m_AbsolutePreviousMouse.y);
}

void GUIClipState::Push(InputEvent& event, const Rectf& r, Vector2f s, Vector2f o, bool reset)
{
    if (m_Stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const Entry parent = m_Stack.back();
    // r is relative to the parent's content: with the parent at 100 scrolled by -20, r.x = 50
    // lands at 130.
    float x = r.x + parent.physicalRect.x + parent.scrollOffset.x;
    if (x < parent.physicalRect.x)
    {
        // The part cut off on the left goes into the scroll, so the content stays in place. With
        // the parent at 100 and r.x = -30, x becomes 100 and the scroll -30, and local 0 is still
        // at 70.
        s.x += x - parent.physicalRect.x;
        x = parent.physicalRect.x;
    }
    float y = r.y + parent.physicalRect.y + parent.scrollOffset.y;
    if (y < parent.physicalRect.y)
    {
        s.y += y - parent.physicalRect.y;
        y = parent.physicalRect.y;
    }
    // Computed from the uncut r, so that cutting the left edge does not push the right one out:
    // r.x = -30 with width 80 ends at 150, leaving 50 visible.
    const float right = std::min(parent.scrollOffset.x + parent.physicalRect.x + r.x + r.width, parent.physicalRect.x + parent.physicalRect.width);
    const float bottom =
        std::min(parent.scrollOffset.y + parent.physicalRect.y + r.y + r.height, parent.physicalRect.y + parent.physicalRect.height);
    Entry entry;
    // A child wholly outside its parent gets size 0 instead of a negative one.
    entry.physicalRect = Rectf(x, y, std::max(x, right) - x, std::max(y, bottom) - y);
    entry.rect = r;
    entry.scrollOffset = s;
    entry.globalScrollOffset = Vector2f(parent.globalScrollOffset.x + s.x, parent.globalScrollOffset.y + s.y);
    // With reset, Apply's subtraction cancels the clip's position and scroll, so its local origin
    // is drawn at about -o in the target. Otherwise the parent's offset is carried on.
    entry.renderOffset = reset ? Vector2f(s.x + x + o.x, s.y + y + o.y) : Vector2f(parent.renderOffset.x + o.x, parent.renderOffset.y + o.y);
    m_Stack.push_back(entry);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    // The root must stay, as Apply reads the top entry; EndOnGUI removes it.
    if (m_Stack.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    Apply(event);
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    // Inverted before anything is stored, so a rejected matrix leaves the old matrix and its
    // inverse as a matching pair.
    if (!InvertMatrix4x4Full(m, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = m;
    m_InverseMatrix = inverse;
    if (!m_Stack.empty())
        Apply(event);
}

namespace
{
// Bound for every shader, so that a script's own material drawn in the GUI is
// cut by the clip as the built-in ones are. Checked at each clip change: the
// global sheet may have been made anew since the texture was bound.
void BindClipTextureGlobally(Texture2D& texture)
{
    static const int32_t name = FastPropertyName("_GUIClipTexture").index;
    Prismcode::PropertySheet* globals = Prismcode::GetGlobalProperties();
    if (globals == nullptr)
        return;
    const Prismcode::TexEnv* bound = globals->GetTexEnv(name);
    if (bound == nullptr || bound->GetRegisteredTexture() != &texture)
        globals->SetTexture(name, &texture);
}
} // namespace

void SetGUIClipTextureRect(const Rectf& r)
{
    // Recorded even without a device, so GetGUIClipTextureRect still answers.
    g_ClipRect = r;
    if (!IsGfxDevice())
        return;
    // Made here when no built-in GUI material made it yet: a script may draw
    // the GUI with its own materials only.
    if (Texture2D* clip = GetGUIClipTexture())
        BindClipTextureGlobally(*clip);
    // A rectangle without area maps everything outside the opaque texels, so
    // nothing shows (an infinite scale would make NaN texture coordinates).
    const bool empty = !(r.width > 0.0f) || !(r.height > 0.0f);
    Matrix4x4f m;
    m.SetZero();
    if (empty)
    {
        // Elements 12 and 13 are the translation: every point maps to (-1, -1), which clamps to a
        // transparent border texel.
        m.m_Data[12] = -1.0f;
        m.m_Data[13] = -1.0f;
    }
    else
    {
        // The opaque part is 14 of 16 texels (0.875), starting at 1/16 (0.0625). For x = -20 and
        // width 200 the scale is 0.004375 and the offset 0.15, so -20 maps to 0.0625 and 180 to
        // 0.9375.
        const float sx = 0.875f / r.width, sy = 0.875f / r.height;
        m.Get(0, 0) = sx;
        m.Get(0, 3) = 0.0625f - r.x * sx;
        m.Get(1, 1) = sy;
        m.Get(1, 3) = 0.0625f - r.y * sy;
    }
    m.Get(2, 3) = 1.0f;
    m.Get(3, 3) = 1.0f;
    GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(kShaderMatGUIClip, m.GetPtr());
}

const Rectf& GetGUIClipTextureRect() { return g_ClipRect; }

Texture2D* GetGUIClipTexture()
{
    if (g_ClipTextureID != 0)
        if (auto* texture = dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(g_ClipTextureID)))
            return texture;
    auto* texture = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    Object::AssignRunTimeInstanceID(texture);
    texture->Reset();
    texture->SetHideFlags(kHideAndDontSave);
    texture->SetName("GUIClipTexture");
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->GetSettingsNoApply().m_Aniso = 0;
    // Nearest filtering keeps the cut sharp, and clamping repeats the transparent border for
    // everything outside the rectangle.
    texture->GetSettingsNoApply().m_FilterMode = kTexFilterNearest;
    texture->GetSettingsNoApply().m_WrapMode = kTexWrapClamp;
    if (!texture->InitTexture(16, 16, kTexFormatAlpha8, 0, 1, 0))
    {
        // The ID is not stored yet, so the next call tries again.
        Object::DestroyImmediate(texture);
        return nullptr;
    }
    uint8_t* texel = texture->GetRawImageData();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            *texel++ = (x >= 1 && x <= 14 && y >= 1 && y <= 14) ? 255 : 0;
    texture->UpdateImageDataDontTouchMipmap();
    texture->ApplySettings();
    g_ClipTextureID = texture->GetInstanceID();
    BindClipTextureGlobally(*texture);
    return texture;
}

void DestroyGUIClipTexture()
{
    if (g_ClipTextureID != 0)
        if (Object* texture = Object::FindObjectByInstanceID(g_ClipTextureID))
            Object::DestroyImmediate(texture);
    // Cleared even if the object was already gone; the next GetGUIClipTexture then builds a new
    // texture.
    g_ClipTextureID = 0;
}
