// The retained UI's script classes ("TevloEngine.UI.dll"): namespaces
// TevloEngine.UI and TevloEngine.EventSystems.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace
{
#define UI "TevloEngine.UI."
#define ES "TevloEngine.EventSystems."
#define F "System.Single"
#define I "System.Int32"
#define B "System.Boolean"
#define S "System.String"
#define V2 "TevloEngine.Vector2"
#define GO "TevloEngine.GameObject"

const InventoryRow kRows[] = {
    // ---- CanvasScaler
    Base(UI "CanvasScaler", ES "UIBehaviour"),
    Enum(UI "CanvasScaler/ScaleMode"),
    EnumValue(UI "CanvasScaler/ScaleMode", "ConstantPixelSize", "0"),
    EnumValue(UI "CanvasScaler/ScaleMode", "ScaleWithScreenSize", "1"),
    EnumValue(UI "CanvasScaler/ScaleMode", "ConstantPhysicalSize", "2"),
    EnumValue(UI "CanvasScaler/ScreenMatchMode", "MatchWidthOrHeight", "0"),
    EnumValue(UI "CanvasScaler/ScreenMatchMode", "Expand", "1"),
    EnumValue(UI "CanvasScaler/ScreenMatchMode", "Shrink", "2"),
    EnumValue(UI "CanvasScaler/Unit", "Centimeters", "0"),
    EnumValue(UI "CanvasScaler/Unit", "Millimeters", "1"),
    EnumValue(UI "CanvasScaler/Unit", "Inches", "2"),
    EnumValue(UI "CanvasScaler/Unit", "Points", "3"),
    EnumValue(UI "CanvasScaler/Unit", "Picas", "4"),
    Field(UI "CanvasScaler", "m_UiScaleMode", UI "CanvasScaler/ScaleMode"),
    Field(UI "CanvasScaler", "m_ReferencePixelsPerUnit", F),
    Field(UI "CanvasScaler", "m_ScaleFactor", F),
    Field(UI "CanvasScaler", "m_ReferenceResolution", V2),
    Field(UI "CanvasScaler", "m_ScreenMatchMode", UI "CanvasScaler/ScreenMatchMode"),
    Field(UI "CanvasScaler", "m_MatchWidthOrHeight", F),
    Field(UI "CanvasScaler", "m_PhysicalUnit", UI "CanvasScaler/Unit"),
    Field(UI "CanvasScaler", "m_FallbackScreenDPI", F),
    Field(UI "CanvasScaler", "m_DefaultSpriteDPI", F),
    Field(UI "CanvasScaler", "m_DynamicPixelsPerUnit", F),
    Later(Get(UI "CanvasScaler", "get_uiScaleMode", UI "CanvasScaler/ScaleMode")),
    Later(Method(UI "CanvasScaler", "set_uiScaleMode", UI "CanvasScaler/ScaleMode", "System.Void")),
    Later(Get(UI "CanvasScaler", "get_referencePixelsPerUnit", F)),
    Later(Method(UI "CanvasScaler", "set_referencePixelsPerUnit", F, "System.Void")),
    Later(Get(UI "CanvasScaler", "get_scaleFactor", F)),
    Later(Method(UI "CanvasScaler", "set_scaleFactor", F, "System.Void")),
    Later(Get(UI "CanvasScaler", "get_referenceResolution", V2)),
    Later(Method(UI "CanvasScaler", "set_referenceResolution", V2, "System.Void")),
    Later(Get(UI "CanvasScaler", "get_screenMatchMode", UI "CanvasScaler/ScreenMatchMode")),
    Later(Method(UI "CanvasScaler", "set_screenMatchMode", UI "CanvasScaler/ScreenMatchMode", "System.Void")),
    Later(Get(UI "CanvasScaler", "get_matchWidthOrHeight", F)),
    Later(Method(UI "CanvasScaler", "set_matchWidthOrHeight", F, "System.Void")),
    Later(Get(UI "CanvasScaler", "get_physicalUnit", UI "CanvasScaler/Unit")),
    Later(Method(UI "CanvasScaler", "set_physicalUnit", UI "CanvasScaler/Unit", "System.Void")),
    Later(Get(UI "CanvasScaler", "get_fallbackScreenDPI", F)),
    Later(Method(UI "CanvasScaler", "set_fallbackScreenDPI", F, "System.Void")),
    Later(Get(UI "CanvasScaler", "get_defaultSpriteDPI", F)),
    Later(Method(UI "CanvasScaler", "set_defaultSpriteDPI", F, "System.Void")),
    Later(Get(UI "CanvasScaler", "get_dynamicPixelsPerUnit", F)),
    Later(Method(UI "CanvasScaler", "set_dynamicPixelsPerUnit", F, "System.Void")),
    Method(UI "CanvasScaler", "Update", "", "System.Void"),
    Method(UI "CanvasScaler", "Handle", "", "System.Void"),
    Method(UI "CanvasScaler", "HandleWorldCanvas", "", "System.Void"),
    Method(UI "CanvasScaler", "HandleConstantPixelSize", "", "System.Void"),
    Method(UI "CanvasScaler", "HandleScaleWithScreenSize", "", "System.Void"),
    Method(UI "CanvasScaler", "HandleConstantPhysicalSize", "", "System.Void"),
    Method(UI "CanvasScaler", "SetScaleFactor", F, "System.Void"),
    Method(UI "CanvasScaler", "SetReferencePixelsPerUnit", F, "System.Void"),
    Method(UI "CanvasScaler", "OnEnable", "", "System.Void"),
    Method(UI "CanvasScaler", "OnDisable", "", "System.Void"),
};

const PropertyRow kProperties[] = {
    {UI "Text", "text", "hello", nullptr},
    {UI "Text", "fontSize", "20", nullptr},
    {UI "Text", "lineSpacing", "1.5", nullptr},
};
} // namespace

TEVLO_INVENTORY_TABLE(RetainedUI, "TevloEngine.UI", kRows, kProperties)
