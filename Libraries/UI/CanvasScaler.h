#pragma once
#include <cstdint>
#include "Libraries/UI/UIBehaviour.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/UI/UIScriptClasses.h"

struct ScriptImage;

// TevloEngine.UI.CanvasScaler: on a root canvas, sets every frame the
// canvas's scale factor (screen pixels per canvas unit) and its reference
// pixels per unit, by a constant factor, by the screen's size against a
// reference resolution, or by the screen's physical resolution; world-space
// canvases take the factor for dynamic bitmaps.
namespace TevloEngine::UI
{
struct CanvasScaler : EventSystems::UIBehaviour
{
    enum ScaleMode : int32_t
    {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2,
    };
    enum ScreenMatchMode : int32_t
    {
        MatchWidthOrHeight = 0,
        Expand = 1,
        Shrink = 2,
    };
    enum Unit : int32_t
    {
        Centimeters = 0,
        Millimeters = 1,
        Inches = 2,
        Points = 3,
        Picas = 4,
    };

    ScaleMode m_UiScaleMode;
    float m_ReferencePixelsPerUnit;
    float m_ScaleFactor;
    Vector2 m_ReferenceResolution;
    ScreenMatchMode m_ScreenMatchMode;
    float m_MatchWidthOrHeight;
    Unit m_PhysicalUnit;
    float m_FallbackScreenDPI;
    float m_DefaultSpriteDPI;
    float m_DynamicPixelsPerUnit;
    Canvas* m_Canvas;
    float m_PrevScaleFactor;
    float m_PrevReferencePixelsPerUnit;

    // Plain accessors of the serialized settings: the next Handle() applies a
    // change.
    ScaleMode get_uiScaleMode() { return m_UiScaleMode; }
    void set_uiScaleMode(ScaleMode v) { m_UiScaleMode = v; }
    float get_referencePixelsPerUnit() { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float v) { m_ReferencePixelsPerUnit = v; }
    float get_scaleFactor() { return m_ScaleFactor; }
    void set_scaleFactor(float v) { m_ScaleFactor = v; }
    Vector2 get_referenceResolution() { return m_ReferenceResolution; }
    void set_referenceResolution(Vector2 v) { m_ReferenceResolution = v; }
    ScreenMatchMode get_screenMatchMode() { return m_ScreenMatchMode; }
    void set_screenMatchMode(ScreenMatchMode v) { m_ScreenMatchMode = v; }
    float get_matchWidthOrHeight() { return m_MatchWidthOrHeight; }
    void set_matchWidthOrHeight(float v) { m_MatchWidthOrHeight = v; }
    Unit get_physicalUnit() { return m_PhysicalUnit; }
    void set_physicalUnit(Unit v) { m_PhysicalUnit = v; }
    float get_fallbackScreenDPI() { return m_FallbackScreenDPI; }
    void set_fallbackScreenDPI(float v) { m_FallbackScreenDPI = v; }
    float get_defaultSpriteDPI() { return m_DefaultSpriteDPI; }
    void set_defaultSpriteDPI(float v) { m_DefaultSpriteDPI = v; }
    float get_dynamicPixelsPerUnit() { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float v) { m_DynamicPixelsPerUnit = v; }
    void Construct();
    void OnEnable();
    void OnDisable();
    void Update() { Handle(); }
    void Handle();
    void HandleWorldCanvas();
    void HandleConstantPixelSize();
    void HandleScaleWithScreenSize();
    void HandleConstantPhysicalSize();
    // Only a finite value that differs from the last one written is written.
    void SetScaleFactor(float scaleFactor);
    void SetReferencePixelsPerUnit(float referencePixelsPerUnit);

    // The factor of a screen against a reference resolution (loaded modes
    // out of range count as MatchWidthOrHeight).
    static float ScreenSizeFactor(Vector2 screen, Vector2 reference, int32_t matchMode, float matchWidthOrHeight);
    // Canvas units per inch of a physical unit (out of range: points).
    static float UnitsPerInch(int32_t unit);
    // The screen's dpi, or the fallback when the screen does not know it
    // (0, negative or not a number).
    static float UsableDPI(float screenDPI, float fallbackDPI);
};

void RegisterCanvasScalerClass(ScriptImage* image);
} // namespace TevloEngine::UI
