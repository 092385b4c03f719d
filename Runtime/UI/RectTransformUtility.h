#pragma once
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

// Whether the screen point falls inside the rect transform's rectangle:
// through the camera's ray, or without a camera in the overlay's screen
// pixels, the border counting as inside. True without a rect transform.
bool RectangleContainsScreenPoint(const Vector2f& screenPoint, RectTransform* rect, Camera* camera);
// The bounds on the screen (x min, y min, x max, y max) of the rectangle of
// `rect` under no camera: a point outside them is outside for
// RectangleContainsScreenPoint without a camera as well. False when there
// are none to give (no rect transform, or corners that are not finite), and
// every point must take the full test.
bool ScreenBoundsWithoutCamera(RectTransform* rect, float bounds[4]);
// 0 inside (the border included), else the distance to the nearest edge.
float PointInQuad(const Vector3f corners[4], const Vector2f& point);
// The sub-pixel offsets of the ancestors between the element and the canvas.
Vector3f PixelAdjustOffset(Transform& element, Transform& canvasRect, float scale);
// The point, or the rectangle, of an element snapped to the canvas's pixels.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
} // namespace UI
