/*
 * Computes two numbers for a root canvas, its scale factor and its reference pixels per unit, and
 * writes them when they change. Update and OnEnable both lead to Handle, which picks one of four
 * handlers by the canvas's render mode and the chosen scale mode. Each handler ends in the two
 * setters, which compare with the last written values, so a steady canvas costs no writes. The
 * static helpers hold the arithmetic and depend on their arguments alone. OnDisable uses the same
 * setters to put the canvas back to 1 and 100.
 */
#include "Libraries/UI/CanvasScaler.h"
#include <algorithm>
#include <cmath>
#include "Libraries/UI/UIScriptSupport.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace TevloEngine::UI
{
namespace
{
using Support::Virtual;
// The logarithms and the power in ScreenSizeFactor must share this base; it then cancels out, so
// its value does not affect the result beyond rounding.
constexpr float kLogBase = 2.0f;
// The same base as scripts read it.
float g_LogBase = kLogBase;
// Starting value of both dpi settings, and the last resort of UsableDPI when neither the screen
// nor the fallback gives a usable number.
constexpr float kDefaultDPI = 96.0f;

// Replaces infinities and NaN, which a clamp alone would not reliably turn into a number in range.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
} // namespace

// The two m_Prev values stand for what the canvas is taken to hold before the first write. They
// equal the results of the default settings, so a scaler left at its defaults writes nothing.
void CanvasScaler::Construct()
{
    MonoBehaviour::Construct();
    m_UiScaleMode = ConstantPixelSize;
    m_ReferencePixelsPerUnit = 100.0f;
    m_ScaleFactor = 1.0f;
    m_ReferenceResolution = {800.0f, 600.0f};
    m_ScreenMatchMode = MatchWidthOrHeight;
    m_MatchWidthOrHeight = 0.0f;
    m_PhysicalUnit = Points;
    m_FallbackScreenDPI = kDefaultDPI;
    m_DefaultSpriteDPI = kDefaultDPI;
    m_DynamicPixelsPerUnit = 1.0f;
    m_PrevScaleFactor = 1.0f;
    m_PrevReferencePixelsPerUnit = 100.0f;
}

void CanvasScaler::OnEnable()
{
    // The canvas must be looked up before Handle, which returns at once without one. Calling
    // Handle here applies the settings on enabling, without waiting for the first Update.
    m_Canvas = GetComponent<Canvas>();
    Virtual<&CanvasScaler::Handle>(this);
}

// Going through the setters also brings the m_Prev values to 1 and 100. When the scaler is enabled
// again, its settings therefore count as changed and are written anew.
void CanvasScaler::OnDisable()
{
    SetScaleFactor(1.0f);
    SetReferencePixelsPerUnit(100.0f);
}

void CanvasScaler::Handle()
{
    // A nested canvas is left alone: just the root canvas is scaled by its scaler. This also
    // covers a canvas that is missing or was destroyed after OnEnable.
    if (!Object::op_Implicit(m_Canvas) || !m_Canvas->get_isRootCanvas())
        return;
    // Tested before the scale mode, because a world-space canvas has no fixed relation to the
    // screen's size; m_UiScaleMode has no effect on it.
    if (m_Canvas->get_renderMode() == RenderMode::WorldSpace)
    {
        Virtual<&CanvasScaler::HandleWorldCanvas>(this);
        return;
    }
    // The handlers are called virtually so that a script subclass can override a single one of
    // them and keep the rest.
    switch (m_UiScaleMode)
    {
    case ScaleWithScreenSize: Virtual<&CanvasScaler::HandleScaleWithScreenSize>(this); break;
    case ConstantPhysicalSize: Virtual<&CanvasScaler::HandleConstantPhysicalSize>(this); break;
    default: Virtual<&CanvasScaler::HandleConstantPixelSize>(this); break; // loaded modes out of range too
    }
}

// The factor here governs the resolution of dynamic bitmaps such as text, so it comes from
// m_DynamicPixelsPerUnit and not from m_ScaleFactor.
void CanvasScaler::HandleWorldCanvas()
{
    SetScaleFactor(m_DynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSize()
{
    SetScaleFactor(m_ScaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

// For a 1600x600 screen and an 800x600 reference the ratios are 2 and 1. Expand gives 1, Shrink
// gives 2, and matching with a weight of 0.5 gives 2 to the power 0.5, about 1.41.
float CanvasScaler::ScreenSizeFactor(Vector2 screen, Vector2 reference, int32_t matchMode, float matchWidthOrHeight)
{
    // A zero reference side makes its ratio infinite or NaN. If the final factor comes out that
    // way too, SetScaleFactor drops it and the canvas keeps its last one.
    const float rx = screen.x / reference.x, ry = screen.y / reference.y;
    switch (matchMode)
    {
    // The smaller ratio keeps the canvas at least as large as the reference on both axes: in the
    // example 1600x600 units, so nothing laid out for 800x600 is cut off.
    case Expand: return std::min(rx, ry);
    // The larger ratio keeps the canvas no larger than the reference on either axis: in the
    // example 800x300 units.
    case Shrink: return std::max(rx, ry);
    default:
    {
        // Weight 0 follows the width and 1 the height. A loaded or script-set weight may lie
        // outside that range, since the setter does not check it; one that is not finite counts as
        // 0.
        const float weight = Mathf::Clamp01(Finite(matchWidthOrHeight, 0.0f));
        // Mixing the logarithms treats doubling and halving as equal opposites. Ratios of 2 and
        // 0.5 at weight 0.5 give logs 1 and -1, mean 0 and factor 1, where a plain average would
        // give 1.25.
        const float logW = std::log(rx) / std::log(kLogBase), logH = std::log(ry) / std::log(kLogBase);
        return std::pow(kLogBase, Mathf::Lerp(logW, logH, weight));
    }
    }
}

void CanvasScaler::HandleScaleWithScreenSize()
{
    // The size is read at every call, so a resized window or a rotated device is followed at the
    // next Update.
    const Vector2 screen{float(Screen::get_width()), float(Screen::get_height())};
    SetScaleFactor(ScreenSizeFactor(screen, m_ReferenceResolution, m_ScreenMatchMode, m_MatchWidthOrHeight));
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

float CanvasScaler::UnitsPerInch(int32_t unit)
{
    switch (unit)
    {
    case Centimeters: return 2.54f;
    case Millimeters: return 25.4f;
    case Inches: return 1.0f;
    case Picas: return 6.0f;
    default: return 72.0f; // points, and loaded units out of range
    }
}

// A screen value of 0 with a fallback of 120 gives 120; with a fallback of 0 as well it gives 96.
// The result is always finite and above zero, whatever the settings hold.
float CanvasScaler::UsableDPI(float screenDPI, float fallbackDPI)
{
    if (std::isfinite(screenDPI) && screenDPI > 0.0f)
        return screenDPI;
    return std::isfinite(fallbackDPI) && fallbackDPI > 0.0f ? fallbackDPI : kDefaultDPI;
}

// With 144 dpi and points, the factor is 144 / 72 = 2 pixels per unit, so 72 units cover one inch
// of screen.
void CanvasScaler::HandleConstantPhysicalSize()
{
    const float dpi = UsableDPI(Screen::get_dpi(), m_FallbackScreenDPI);
    const float unitsPerInch = UnitsPerInch(m_PhysicalUnit);
    SetScaleFactor(dpi / unitsPerInch);
    // With 100 pixels per unit, points and a sprite dpi of 96 this is 100 * 72 / 96 = 75. A sprite
    // of 96 pixels at 100 pixels per unit then spans 96 / 100 * 75 = 72 units, again one inch. A
    // sprite dpi of 0 gives no finite value, and the setter ignores it.
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * unitsPerInch / m_DefaultSpriteDPI);
}

void CanvasScaler::SetScaleFactor(float scaleFactor)
{
    // An exact comparison is enough, since unchanged settings and screen give the same bits each
    // frame. It compares with this scaler's own last value, not the canvas's, so a factor written
    // to the canvas by other code stays until the computed one changes.
    if (!std::isfinite(scaleFactor) || scaleFactor == m_PrevScaleFactor)
        return;
    // Handle has already checked the canvas, but OnDisable has not: it can run when the canvas is
    // missing or being destroyed along with the scaler.
    if (Object::op_Implicit(m_Canvas))
        m_Canvas->set_scaleFactor(scaleFactor);
    m_PrevScaleFactor = scaleFactor;
}

void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
{
    // Kept apart from the scale factor's test, so that one value can be written while the other is
    // unchanged or refused.
    if (!std::isfinite(referencePixelsPerUnit) || referencePixelsPerUnit == m_PrevReferencePixelsPerUnit)
        return;
    if (Object::op_Implicit(m_Canvas))
        m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
    m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}

// Field and method names here are what saved data and scripts refer to, so they must stay as they
// are even if the C++ members are renamed.
void RegisterCanvasScalerClass(ScriptImage* image)
{
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    constexpr uint32_t kStored = kScriptFieldPrivate;
    const char* ns = "TevloEngine.UI";
    // The settings hold these enums as numbers, so changing a value would change the meaning of
    // data already saved.
    ScriptRegisterEnum<CanvasScaler::ScaleMode>(image, ns, "CanvasScaler/ScaleMode",
        {{"ConstantPixelSize", CanvasScaler::ConstantPixelSize}, {"ScaleWithScreenSize", CanvasScaler::ScaleWithScreenSize},
            {"ConstantPhysicalSize", CanvasScaler::ConstantPhysicalSize}});
    ScriptRegisterEnum<CanvasScaler::ScreenMatchMode>(image, ns, "CanvasScaler/ScreenMatchMode",
        {{"MatchWidthOrHeight", CanvasScaler::MatchWidthOrHeight}, {"Expand", CanvasScaler::Expand}, {"Shrink", CanvasScaler::Shrink}});
    ScriptRegisterEnum<CanvasScaler::Unit>(image, ns, "CanvasScaler/Unit",
        {{"Centimeters", CanvasScaler::Centimeters}, {"Millimeters", CanvasScaler::Millimeters}, {"Inches", CanvasScaler::Inches},
            {"Points", CanvasScaler::Points}, {"Picas", CanvasScaler::Picas}});
    // The required Canvas is what GetComponent finds in OnEnable, and ExecuteInEditMode keeps the
    // scaling live outside play mode. The canvas reference and the two m_Prev fields are marked as
    // not serialized, because they describe the running canvas and not a setting.
    ScriptClassBuilder<CanvasScaler>(image, ns, "CanvasScaler", ScriptClassSlot<EventSystems::UIBehaviour>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<Canvas>))
        .Record(ExecuteInEditModeRecord())
        .Record(AddComponentMenuRecord("Layout/Canvas Scaler", 101))
        .Field("m_UiScaleMode", &CanvasScaler::m_UiScaleMode, kStored)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(TooltipRecord("Determines how UI elements in the Canvas are scaled."))
        .Field("m_ReferencePixelsPerUnit", &CanvasScaler::m_ReferencePixelsPerUnit, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(TooltipRecord("If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in the UI."))
        .Field("m_ScaleFactor", &CanvasScaler::m_ScaleFactor, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(TooltipRecord("Scales all UI elements in the Canvas by this factor."))
        .Field("m_ReferenceResolution", &CanvasScaler::m_ReferenceResolution, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(TooltipRecord("The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be scaled up, and if it's smaller, the UI will be scaled down. This is done in accordance with the Screen Match Mode."))
        .Field("m_ScreenMatchMode", &CanvasScaler::m_ScreenMatchMode, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(TooltipRecord("A mode used to scale the canvas area if the aspect ratio of the current resolution doesn't fit the reference resolution."))
        .Field("m_MatchWidthOrHeight", &CanvasScaler::m_MatchWidthOrHeight, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(TooltipRecord("Determines if the scaling is using the width or height as reference, or a mix in between."))
        .FieldRecord(RangeRecord(0.0f, 1.0f))
        .Field("m_PhysicalUnit", &CanvasScaler::m_PhysicalUnit, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(TooltipRecord("The physical unit to specify positions and sizes in."))
        .Field("m_FallbackScreenDPI", &CanvasScaler::m_FallbackScreenDPI, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(TooltipRecord("The DPI to assume if the screen DPI is not known."))
        .Field("m_DefaultSpriteDPI", &CanvasScaler::m_DefaultSpriteDPI, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(TooltipRecord("The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that matches the 'Reference Pixels Per Unit' setting."))
        .Field("m_DynamicPixelsPerUnit", &CanvasScaler::m_DynamicPixelsPerUnit, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(TooltipRecord("The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text."))
        .Field("m_Canvas", &CanvasScaler::m_Canvas, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_PrevScaleFactor", &CanvasScaler::m_PrevScaleFactor, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_PrevReferencePixelsPerUnit", &CanvasScaler::m_PrevReferencePixelsPerUnit, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .StaticField("kLogBase", &g_LogBase, kScriptFieldPrivate | kScriptFieldStatic | kScriptFieldLiteral)
        .Method<&CanvasScaler::Construct>(".ctor", kScriptMethodFamily)
        .Method<&CanvasScaler::get_uiScaleMode>("get_uiScaleMode")
        .Method<&CanvasScaler::set_uiScaleMode>("set_uiScaleMode")
        .Method<&CanvasScaler::get_referencePixelsPerUnit>("get_referencePixelsPerUnit")
        .Method<&CanvasScaler::set_referencePixelsPerUnit>("set_referencePixelsPerUnit")
        .Method<&CanvasScaler::get_scaleFactor>("get_scaleFactor")
        .Method<&CanvasScaler::set_scaleFactor>("set_scaleFactor")
        .Method<&CanvasScaler::get_referenceResolution>("get_referenceResolution")
        .Method<&CanvasScaler::set_referenceResolution>("set_referenceResolution")
        .Method<&CanvasScaler::get_screenMatchMode>("get_screenMatchMode")
        .Method<&CanvasScaler::set_screenMatchMode>("set_screenMatchMode")
        .Method<&CanvasScaler::get_matchWidthOrHeight>("get_matchWidthOrHeight")
        .Method<&CanvasScaler::set_matchWidthOrHeight>("set_matchWidthOrHeight")
        .Method<&CanvasScaler::get_physicalUnit>("get_physicalUnit")
        .Method<&CanvasScaler::set_physicalUnit>("set_physicalUnit")
        .Method<&CanvasScaler::get_fallbackScreenDPI>("get_fallbackScreenDPI")
        .Method<&CanvasScaler::set_fallbackScreenDPI>("set_fallbackScreenDPI")
        .Method<&CanvasScaler::get_defaultSpriteDPI>("get_defaultSpriteDPI")
        .Method<&CanvasScaler::set_defaultSpriteDPI>("set_defaultSpriteDPI")
        .Method<&CanvasScaler::get_dynamicPixelsPerUnit>("get_dynamicPixelsPerUnit")
        .Method<&CanvasScaler::set_dynamicPixelsPerUnit>("set_dynamicPixelsPerUnit")
        .Method<&CanvasScaler::Update>("Update", kHook)
        .Method<&CanvasScaler::Handle>("Handle", kHook)
        .Method<&CanvasScaler::HandleWorldCanvas>("HandleWorldCanvas", kHook)
        .Method<&CanvasScaler::HandleConstantPixelSize>("HandleConstantPixelSize", kHook)
        .Method<&CanvasScaler::HandleScaleWithScreenSize>("HandleScaleWithScreenSize", kHook)
        .Method<&CanvasScaler::HandleConstantPhysicalSize>("HandleConstantPhysicalSize", kHook)
        .Method<&CanvasScaler::OnEnable>("OnEnable", kHook)
        .Method<&CanvasScaler::OnDisable>("OnDisable", kHook)
        .Method<&CanvasScaler::SetScaleFactor>("SetScaleFactor", kScriptMethodFamily)
        .Method<&CanvasScaler::SetReferencePixelsPerUnit>("SetReferencePixelsPerUnit", kScriptMethodFamily);
}
} // namespace TevloEngine::UI
