#pragma once
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"

struct InputEvent;
class Texture2D;

// The clip rectangles GUI code draws in (windows, scroll views) and the GUI
// matrix. Converts the event's mouse into the innermost clip's coordinates,
// and during a repaint sets the device's projection so that drawing in clip
// coordinates lands on the right pixels. Drawing is cut by the clip texture,
// never by a scissor.
class GUIClipState
{
public:
    struct Entry
    {
        Rectf physicalRect;
        Rectf rect;
        Vector2f scrollOffset;
        Vector2f globalScrollOffset;
        Vector2f renderOffset;
    };

    GUIClipState();

    void BeginOnGUI(InputEvent& event);
    void EndOnGUI(InputEvent& event);
    void Push(InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset, Vector2f renderOffset, bool resetOffset);
    void Pop(InputEvent& event);
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    Vector2f Unclip(Vector2f absolute) const;
    void Clear() { m_Stack.clear(); }

    int GetDepth() const { return int(m_Stack.size()); }
    const Entry* GetTop() const { return m_Stack.empty() ? nullptr : &m_Stack.back(); }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInsideClip() const { return m_MouseInClip; }
    Vector2f GetAbsoluteMousePosition() const { return m_AbsoluteMouse; }

private:
    void Apply(InputEvent& event);

    std::vector<Entry> m_Stack;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMouse;
    Vector2f m_AbsolutePreviousMouse;
    Rectf m_VisibleRect;
    bool m_MouseInClip = false;
};

// Points the clip texture at a rectangle in the current drawing coordinates:
// inside it the texture reads 255, outside 0. A rectangle without area
// clips everything away.
void SetGUIClipTextureRect(const Rectf& rect);
const Rectf& GetGUIClipTextureRect();
// The 16 x 16 one-channel clip texture, made on first use; the GUI clip
// materials take it as their "_GUIClipTexture". Lives for the process.
Texture2D* GetGUIClipTexture();
void DestroyGUIClipTexture();
