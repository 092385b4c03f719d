// The engine's text mesh, GUI texture and text, character record and
// particle wrappers ("TevloEngine.dll"); the font, GUI element and layer
// classes are in the GUI table.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace EngineWrapperInventory
{
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
#define V3 TE "Vector3"
#define COL TE "Color"
#define RECT TE "Rect"
#define TM TE "TextMesh"
#define GT TE "GUITexture"
#define PS TE "ParticleSystem"
#define PT TE "Particle"
#define CI TE "CharacterInfo"
#define PROPERTY(klass, name, type) Get(klass, "get_" name, type), Method(klass, "set_" name, type, V)

const InventoryRow kRows[] = {
    // ---- Text mesh
    Base(TM, TE "Component"),
    Method(TM, "set_text", S, V),
    PROPERTY(TM, "font", TE "Font"),
    Method(TM, "set_fontSize", I, V),
    Method(TM, "set_anchor", TE "TextAnchor", V),
    PROPERTY(TM, "color", COL),
    Method(TM, "INTERNAL_get_color", COL "&", V),
    Method(TM, "INTERNAL_set_color", COL "&", V),
    InternalCall(TM, "set_text(System.String)"),
    InternalCall(TM, "get_font()"),
    InternalCall(TM, "set_font(TevloEngine.Font)"),
    InternalCall(TM, "set_fontSize(System.Int32)"),
    InternalCall(TM, "set_anchor(TevloEngine.TextAnchor)"),
    InternalCall(TM, "INTERNAL_get_color(TevloEngine.Color&)"),
    InternalCall(TM, "INTERNAL_set_color(TevloEngine.Color&)"),

    // ---- The font's and GUI elements' internal calls (their members are
    // in the GUI table)
    Base(TE "Font", TE "Object"),
    Get(TE "Font", "get_material", TE "Material"),
    InternalCall(TE "Font", "get_material()"),
    InternalCall(TE "Font", "HasCharacter(System.Char)"),
    InternalCall(TE "Font", "get_dynamic()"),
    InternalCall(TE "Font", "get_fontSize()"),
    InternalCall(TE "GUIElement", "INTERNAL_CALL_HitTest(TevloEngine.GUIElement,TevloEngine.Vector3&,TevloEngine.Camera)"),
    InternalCall(TE "GUILayer", "INTERNAL_CALL_HitTest(TevloEngine.GUILayer,TevloEngine.Vector3&)"),
    Base(GT, TE "GUIElement"),
    Base(TE "GUIText", TE "GUIElement"),
    InternalCall(GT, "INTERNAL_get_color(TevloEngine.Color&)"),
    InternalCall(GT, "INTERNAL_set_color(TevloEngine.Color&)"),
    InternalCall(GT, "get_texture()"),
    InternalCall(GT, "set_texture(TevloEngine.Texture)"),
    InternalCall(GT, "INTERNAL_get_pixelInset(TevloEngine.Rect&)"),
    InternalCall(GT, "INTERNAL_set_pixelInset(TevloEngine.Rect&)"),
    InternalCall(TE "GUIText", "get_material()"),

    Enum(TE "TextAnchor"),
    EnumValue(TE "TextAnchor", "UpperLeft", "0"),
    EnumValue(TE "TextAnchor", "UpperCenter", "1"),
    EnumValue(TE "TextAnchor", "UpperRight", "2"),
    EnumValue(TE "TextAnchor", "MiddleLeft", "3"),
    EnumValue(TE "TextAnchor", "MiddleCenter", "4"),
    EnumValue(TE "TextAnchor", "MiddleRight", "5"),
    EnumValue(TE "TextAnchor", "LowerLeft", "6"),
    EnumValue(TE "TextAnchor", "LowerCenter", "7"),
    EnumValue(TE "TextAnchor", "LowerRight", "8"),
    Enum(TE "FontStyle"),
    EnumValue(TE "FontStyle", "Normal", "0"),
    EnumValue(TE "FontStyle", "Bold", "1"),
    EnumValue(TE "FontStyle", "Italic", "2"),
    EnumValue(TE "FontStyle", "BoldAndItalic", "3"),

    // ---- The character record, fields in order
    ValueType(CI),
    Field(CI, "index", I),
    Field(CI, "uv", RECT),
    Field(CI, "vert", RECT),
    Field(CI, "width", F),
    Field(CI, "size", I),
    Field(CI, "style", TE "FontStyle"),
    Field(CI, "flipped", B),

    // ---- GUI texture and text
    PROPERTY(GT, "color", COL),
    Method(GT, "INTERNAL_get_color", COL "&", V),
    Method(GT, "INTERNAL_set_color", COL "&", V),
    PROPERTY(GT, "texture", TE "Texture"),
    PROPERTY(GT, "pixelInset", RECT),
    Method(GT, "INTERNAL_get_pixelInset", RECT "&", V),
    Method(GT, "INTERNAL_set_pixelInset", RECT "&", V),
    Get(TE "GUIText", "get_material", TE "Material"),

    // ---- Particle system and the legacy particle record
    Base(PS, TE "Component"),
    Method(PS, "set_enableEmission", B, V),
    InternalCall(PS, "set_enableEmission(System.Boolean)"),
    Method(PS, "Internal_Play", "", V),
    InternalCall(PS, "Internal_Play()"),
    Method(PS, "Play", "", V),
    Method(PS, "Play", B, V),
    Static(PS, "GetParticleSystems", PS, PS "[]"),
    Static(PS, "GetDirectParticleSystemChildrenRecursive", TE "Transform,System.Collections.Generic.List`1[" PS "]", V),
    ValueType(PT),
    Field(PT, "m_Position", V3),
    Field(PT, "m_Velocity", V3),
    Field(PT, "m_Size", F),
    Field(PT, "m_Rotation", F),
    Field(PT, "m_AngularVelocity", F),
    Field(PT, "m_Energy", F),
    Field(PT, "m_StartEnergy", F),
    Field(PT, "m_Color", COL),
    PROPERTY(PT, "position", V3),
    PROPERTY(PT, "velocity", V3),
    PROPERTY(PT, "size", F),
    PROPERTY(PT, "rotation", F),
    PROPERTY(PT, "angularVelocity", F),
    PROPERTY(PT, "energy", F),
    PROPERTY(PT, "startEnergy", F),
    PROPERTY(PT, "color", COL),
};
} // namespace EngineWrapperInventory

TEVLO_INVENTORY_MEMBERS(EngineWrappers, "TevloEngine", EngineWrapperInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef V3
#undef COL
#undef RECT
#undef TM
#undef GT
#undef PS
#undef PT
#undef CI
#undef PROPERTY
