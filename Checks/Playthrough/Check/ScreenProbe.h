#pragma once
// What a person sees of the loaded scene through the main camera, for the
// checks that play or look at it without a script: the buttons a person
// could tap (an active object with a renderer and either an enabled box
// collider and a behaviour that answers a press, or a name that ends in
// "BTN", as the game names the buttons that test their own bounds, or a
// card that does the same: the gambling table's revealed item), where
// each lies on the screen, and what a tap at a point of the screen would
// land on.
#include <string>
#include <vector>
#include "Runtime/Core/Vector3.h"

class GameObject;

// A rectangle in view points (origin top left).
struct ViewRect
{
    float left = 0, top = 0, right = 0, bottom = 0;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    bool Inside(const ViewRect& outer, float slack = 0.5f) const
    {
        return left >= outer.left - slack && top >= outer.top - slack && right <= outer.right + slack && bottom <= outer.bottom + slack;
    }
    // The area both cover; 0 when they only touch.
    float Overlap(const ViewRect& other) const;
};

struct ScreenButton
{
    // The object's name, with "#<n>" after it for the n-th (from 1) of a
    // second or later object of the same name on the screen.
    std::string label;
    GameObject* object = nullptr;
    // Taps reach it through its own collider (so whatever a tap on it hits
    // instead lies over it).
    bool hasCollider = false;
    // The centre of the renderer's bounds in the world, and the bounds on
    // the screen.
    Vector3f centre;
    ViewRect rect;
};

// The screen in view points; false without a screen or a main camera.
bool ScreenRect(ViewRect& screen);
// The renderer bounds of the object projected through the main camera;
// false when it has no renderer or there is no camera.
bool ViewRectOf(GameObject& object, ViewRect& rect);
// The buttons a person sees now: tappable (see above), at least a finger
// wide (not shrunk away), with the centre of their bounds on the screen, in the order the
// scene holds them.
std::vector<ScreenButton> VisibleButtons();
// The active objects that would be buttons but are not shown, each with
// why (its collider or renderer off, shrunk, off the screen): what a trap's
// report names as the way out that is missing.
std::string UnseenButtons();
// The object a tap at the view point would press (the first 2D collider
// under it through each camera, as the mouse events find it); null when
// none.
GameObject* ObjectHitAt(float x, float y);
// Whether `object` is `ancestor` or below it.
bool IsWithin(const GameObject* object, const GameObject* ancestor);
