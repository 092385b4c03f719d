/*
 * Declares the camera calls as free functions, with the script object as an explicit first
 * argument where a call concerns one camera; the main camera and the camera list take none.
 * Colours, rectangles and matrices travel through pointers, while numbers, object references,
 * points and rays are returned by value.
 */
#pragma once
#include <cstdint>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Ray.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

// The internal calls of TevloEngine.Camera over the engine's cameras and
// render manager, declared once (see RegisterAllInternalCalls.h).

float Camera_Get_Custom_PropNearClipPlane(ScriptingObjectPtr self);
float Camera_Get_Custom_PropFarClipPlane(ScriptingObjectPtr self);
void Camera_Set_Custom_PropOrthographicSize(ScriptingObjectPtr self, float value);
float Camera_Get_Custom_PropDepth(ScriptingObjectPtr self);
float Camera_Get_Custom_PropAspect(ScriptingObjectPtr self);
// The mask's bits are carried in a signed integer, so a mask with all 32 bits set reads as -1.
int32_t Camera_Get_Custom_PropCullingMask(ScriptingObjectPtr self);
int32_t Camera_Get_Custom_PropEventMask(ScriptingObjectPtr self);
// The result is written to storage that the caller provides.
void Camera_CUSTOM_INTERNAL_get_backgroundColor(ScriptingObjectPtr self, ColorRGBAf* value);
void Camera_CUSTOM_INTERNAL_set_backgroundColor(ScriptingObjectPtr self, const ColorRGBAf* value);
void Camera_CUSTOM_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* value);
ScriptingObjectPtr Camera_Get_Custom_PropTargetTexture(ScriptingObjectPtr self);
void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(ScriptingObjectPtr self, Matrix4x4f* value);
void Camera_CUSTOM_INTERNAL_get_projectionMatrix(ScriptingObjectPtr self, Matrix4x4f* value);
void Camera_CUSTOM_INTERNAL_set_projectionMatrix(ScriptingObjectPtr self, const Matrix4x4f* value);
int32_t Camera_Get_Custom_PropClearFlags(ScriptingObjectPtr self);
Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(ScriptingObjectPtr self, const Vector3f* position);
Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(ScriptingObjectPtr self, const Vector3f* position);
Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(ScriptingObjectPtr self, const Vector3f* position);
// A point still comes in with three components, although the matching member in
// TEVLO_CAMERA_MEMBERS sets z to 0 before asking the engine.
Ray Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay(ScriptingObjectPtr self, const Vector3f* position);
Ray Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* position);
ScriptingObjectPtr Camera_Get_Custom_PropMain();
int32_t Camera_Get_Custom_PropAllCamerasCount();
// The array must hold at least as many elements as there are cameras; the result is the number of
// cameras.
int32_t Camera_CUSTOM_GetAllCameras(ScriptingArrayPtr cameras);

InternalCallGroup GetCameraBindings();
