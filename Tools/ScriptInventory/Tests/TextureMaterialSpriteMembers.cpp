// The engine's texture, render texture, shader, material and sprite classes,
// the sprite data utility and the texture draw ("TevloEngine.dll"), with the
// internal calls their members reach.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace TextureMaterialSpriteInventory
{
// Lists the members of the texture, shader, material and sprite classes in one constant table,
// class by class, and passes it to the inventory macro for the engine assembly. A managed member
// is usually followed by the internal call it relates to, so a change of signature tends to touch
// two or three neighbouring rows. TE ends in a dot and is joined to the type name after it by
// literal concatenation. The internal call strings spell the prefix out themselves, so editing TE
// alone would leave them behind.
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
// Returned by value from GetTextureOffset, GetTextureScale and GetMinSize, but handed back through
// a trailing "&" parameter in their Internal_ counterparts, which return Void. A signature string
// writes an out parameter and a ref parameter alike, as "&".
#define V2 TE "Vector2"
#define V4 TE "Vector4"
// Material.SetColor takes the colour by value, and its INTERNAL_CALL_ form takes
// "TevloEngine.Color&". GetColor's internal call takes only the Int32 id and has no by-reference
// form in the table.
#define COL TE "Color"
#define RECT TE "Rect"
#define TEX TE "Texture"
// Overloads are told apart by their parameter strings. Three SetPixels rows stand against a single
// internal call with six parameters, and two Apply rows against a single one with two Booleans.
// ReadPixels grows from three parameters to five in its INTERNAL_CALL_ form: the texture is put
// first, a Boolean is added last, and the rectangle goes by reference.
#define T2D TE "Texture2D"
// Derives from Texture yet has its own get_width and get_height rows, along with static size calls
// that take a RenderTexture. They are separate from the calls of the same name that take a
// Texture, so neither pair of rows can stand in for the other. Another table in these tests uses
// the same two letters for a different type, which is one reason the shorthands are undefined at
// the end.
#define RT TE "RenderTexture"
#define SH TE "Shader"
// Many property accessors come in two overloads, one taking the Int32 that PropertyToID returns
// and one taking the name. For colours, textures, floats and HasProperty the internal call takes
// the Int32. Texture offset and scale differ: they have only name overloads, and their internal
// calls take the String as well.
#define MAT TE "Material"
// The constructors take either a shader or another material, and each has a static Internal_Create
// call of its own. There the new material is the first parameter and the source the second, so the
// copying form reads "Material,Material" and the order cannot be seen from the types.
#define SPR TE "Sprite"
// The dot before DataUtility marks a namespace level, Sprites, inside the engine's own. A nested
// type would be written with a slash instead.
#define DU TE "Sprites.DataUtility"
// The numbers have gaps, such as 5 to 7 and 10 to 12, so a value cannot be worked out from a row's
// position. Values 30 to 33 each appear under two names: PVRTC_RGB2 and PVRTC_2BPP_RGB are both
// 30. A lookup from number to name is therefore ambiguous for those four, and both spellings need
// their rows. The ASTC formats keep a fixed distance, RGBA being RGB plus 6: 8x8 is 51 without
// alpha and 57 with it.
#define FMT TE "TextureFormat"
#define FM TE "FilterMode"
#define WM TE "TextureWrapMode"
// Appears in a signature only in INTERNAL_CALL_Create; the four-parameter Sprite.Create does not
// take it.
#define SMT TE "SpriteMeshType"
// A value type that carries a whole draw in one argument: Graphics.DrawTexture takes nothing but a
// reference to it. As a value type passed by reference, its field types and their order matter to
// whatever reads it on the other side. Its colour is a Color32, not the Color used by the material
// and pixel rows.
#define DTA TE "InternalDrawTextureArguments"

// Two kinds of internal call appear here. Instance calls such as
// "Apply(System.Boolean,System.Boolean)" leave the object out of the parameter list. Static ones
// such as INTERNAL_CALL_SetColor name the object as first parameter and take structures by
// reference. Sprite.Create is static already, so no object is added: its four parameters become
// seven through a UInt32, a mesh type and a Vector4 reference. Static property getters such as
// get_whiteTexture are written as Static rows with an empty parameter string, while instance
// getters use Get.
const InventoryRow kRows[] = {
    // ---- Texture
    Base(TEX, TE "Object"),
    Method(TEX, ".ctor", "", V),
    Get(TEX, "get_width", I),
    Get(TEX, "get_height", I),
    Static(TEX, "Internal_GetWidth", TEX, I),
    Static(TEX, "Internal_GetHeight", TEX, I),
    InternalCall(TEX, "Internal_GetWidth(TevloEngine.Texture)"),
    InternalCall(TEX, "Internal_GetHeight(TevloEngine.Texture)"),
    Get(TEX, "get_filterMode", FM),
    Method(TEX, "set_filterMode", FM, V),
    Get(TEX, "get_anisoLevel", I),
    Method(TEX, "set_anisoLevel", I, V),
    Get(TEX, "get_wrapMode", WM),
    Method(TEX, "set_wrapMode", WM, V),
    Get(TEX, "get_mipMapBias", F),
    Method(TEX, "set_mipMapBias", F, V),
    InternalCall(TEX, "get_filterMode()"),
    InternalCall(TEX, "set_filterMode(TevloEngine.FilterMode)"),
    InternalCall(TEX, "get_anisoLevel()"),
    InternalCall(TEX, "set_anisoLevel(System.Int32)"),
    InternalCall(TEX, "get_wrapMode()"),
    InternalCall(TEX, "set_wrapMode(TevloEngine.TextureWrapMode)"),
    InternalCall(TEX, "get_mipMapBias()"),
    InternalCall(TEX, "set_mipMapBias(System.Single)"),

    // ---- Enumerations and the draw record
    Enum(FMT),
    EnumValue(FMT, "Alpha8", "1"),
    EnumValue(FMT, "ARGB4444", "2"),
    EnumValue(FMT, "RGB24", "3"),
    EnumValue(FMT, "RGBA32", "4"),
    EnumValue(FMT, "ARGB32", "5"),
    EnumValue(FMT, "RGB565", "7"),
    EnumValue(FMT, "DXT1", "10"),
    EnumValue(FMT, "DXT5", "12"),
    EnumValue(FMT, "RGBA4444", "13"),
    EnumValue(FMT, "BGRA32", "14"),
    EnumValue(FMT, "PVRTC_RGB2", "30"),
    EnumValue(FMT, "PVRTC_RGBA2", "31"),
    EnumValue(FMT, "PVRTC_RGB4", "32"),
    EnumValue(FMT, "PVRTC_RGBA4", "33"),
    EnumValue(FMT, "ETC_RGB4", "34"),
    EnumValue(FMT, "ATC_RGB4", "35"),
    EnumValue(FMT, "ATC_RGBA8", "36"),
    EnumValue(FMT, "EAC_R", "41"),
    EnumValue(FMT, "EAC_R_SIGNED", "42"),
    EnumValue(FMT, "EAC_RG", "43"),
    EnumValue(FMT, "EAC_RG_SIGNED", "44"),
    EnumValue(FMT, "ETC2_RGB", "45"),
    EnumValue(FMT, "ETC2_RGBA1", "46"),
    EnumValue(FMT, "ETC2_RGBA8", "47"),
    EnumValue(FMT, "ASTC_RGB_4x4", "48"),
    EnumValue(FMT, "ASTC_RGB_5x5", "49"),
    EnumValue(FMT, "ASTC_RGB_6x6", "50"),
    EnumValue(FMT, "ASTC_RGB_8x8", "51"),
    EnumValue(FMT, "ASTC_RGB_10x10", "52"),
    EnumValue(FMT, "ASTC_RGB_12x12", "53"),
    EnumValue(FMT, "ASTC_RGBA_4x4", "54"),
    EnumValue(FMT, "ASTC_RGBA_5x5", "55"),
    EnumValue(FMT, "ASTC_RGBA_6x6", "56"),
    EnumValue(FMT, "ASTC_RGBA_8x8", "57"),
    EnumValue(FMT, "ASTC_RGBA_10x10", "58"),
    EnumValue(FMT, "ASTC_RGBA_12x12", "59"),
    EnumValue(FMT, "PVRTC_2BPP_RGB", "30"),
    EnumValue(FMT, "PVRTC_2BPP_RGBA", "31"),
    EnumValue(FMT, "PVRTC_4BPP_RGB", "32"),
    EnumValue(FMT, "PVRTC_4BPP_RGBA", "33"),
    EnumValue(FM, "Point", "0"),
    EnumValue(FM, "Bilinear", "1"),
    EnumValue(FM, "Trilinear", "2"),
    EnumValue(WM, "Repeat", "0"),
    EnumValue(WM, "Clamp", "1"),
    EnumValue(SMT, "FullRect", "0"),
    EnumValue(SMT, "Tight", "1"),
    ValueType(DTA),
    Field(DTA, "screenRect", RECT),
    Field(DTA, "texture", TEX),
    Field(DTA, "sourceRect", RECT),
    Field(DTA, "leftBorder", I),
    Field(DTA, "rightBorder", I),
    Field(DTA, "topBorder", I),
    Field(DTA, "bottomBorder", I),
    Field(DTA, "color", TE "Color32"),
    Field(DTA, "mat", MAT),
    Static(TE "Graphics", "DrawTexture", DTA "&", V),
    InternalCall(TE "Graphics", "DrawTexture(TevloEngine.InternalDrawTextureArguments&)"),

    // ---- Texture2D
    Base(T2D, TEX),
    Method(T2D, ".ctor", I "," I, V),
    Method(T2D, ".ctor", I "," I "," FMT "," B, V),
    Static(T2D, "Internal_Create", T2D "," I "," I "," FMT "," B "," B ",System.IntPtr", V),
    InternalCall(T2D, "Internal_Create(TevloEngine.Texture2D,System.Int32,System.Int32,TevloEngine.TextureFormat,System.Boolean,"
                      "System.Boolean,System.IntPtr)"),
    Static(T2D, "get_whiteTexture", "", T2D),
    InternalCall(T2D, "get_whiteTexture()"),
    Method(T2D, "GetPixelBilinear", F "," F, COL),
    InternalCall(T2D, "GetPixelBilinear(System.Single,System.Single)"),
    Method(T2D, "SetPixels", I "," I "," I "," I "," COL "[]," I, V),
    Method(T2D, "SetPixels", COL "[]", V),
    Method(T2D, "SetPixels", COL "[]," I, V),
    InternalCall(T2D, "SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,TevloEngine.Color[],System.Int32)"),
    Method(T2D, "LoadImage", "System.Byte[]", B),
    InternalCall(T2D, "LoadImage(System.Byte[])"),
    Method(T2D, "Apply", B "," B, V),
    Method(T2D, "Apply", "", V),
    InternalCall(T2D, "Apply(System.Boolean,System.Boolean)"),
    Method(T2D, "ReadPixels", RECT "," I "," I, V),
    Static(T2D, "INTERNAL_CALL_ReadPixels", T2D "," RECT "&," I "," I "," B, V),
    InternalCall(T2D, "INTERNAL_CALL_ReadPixels(TevloEngine.Texture2D,TevloEngine.Rect&,System.Int32,System.Int32,System.Boolean)"),
    Method(T2D, "EncodeToPNG", "", "System.Byte[]"),
    InternalCall(T2D, "EncodeToPNG()"),

    // ---- RenderTexture
    Base(RT, TEX),
    Get(RT, "get_width", I),
    Get(RT, "get_height", I),
    Static(RT, "Internal_GetWidth", RT, I),
    Static(RT, "Internal_GetHeight", RT, I),
    InternalCall(RT, "Internal_GetWidth(TevloEngine.RenderTexture)"),
    InternalCall(RT, "Internal_GetHeight(TevloEngine.RenderTexture)"),

    // ---- Shader
    Base(SH, TE "Object"),
    Static(SH, "Find", S, SH),
    Static(SH, "PropertyToID", S, I),
    InternalCall(SH, "Find(System.String)"),
    InternalCall(SH, "PropertyToID(System.String)"),

    // ---- Material
    Base(MAT, TE "Object"),
    Method(MAT, ".ctor", SH, V),
    Method(MAT, ".ctor", MAT, V),
    Static(MAT, "Internal_CreateWithShader", MAT "," SH, V),
    Static(MAT, "Internal_CreateWithMaterial", MAT "," MAT, V),
    InternalCall(MAT, "Internal_CreateWithShader(TevloEngine.Material,TevloEngine.Shader)"),
    InternalCall(MAT, "Internal_CreateWithMaterial(TevloEngine.Material,TevloEngine.Material)"),
    Get(MAT, "get_shader", SH),
    InternalCall(MAT, "get_shader()"),
    Method(MAT, "GetColor", I, COL),
    Method(MAT, "GetColor", S, COL),
    InternalCall(MAT, "GetColor(System.Int32)"),
    Method(MAT, "SetColor", I "," COL, V),
    Method(MAT, "SetColor", S "," COL, V),
    Static(MAT, "INTERNAL_CALL_SetColor", MAT "," I "," COL "&", V),
    InternalCall(MAT, "INTERNAL_CALL_SetColor(TevloEngine.Material,System.Int32,TevloEngine.Color&)"),
    Method(MAT, "GetTexture", I, TEX),
    Method(MAT, "GetTexture", S, TEX),
    InternalCall(MAT, "GetTexture(System.Int32)"),
    Method(MAT, "SetTexture", I "," TEX, V),
    Method(MAT, "SetTexture", S "," TEX, V),
    InternalCall(MAT, "SetTexture(System.Int32,TevloEngine.Texture)"),
    Method(MAT, "SetTextureOffset", S "," V2, V),
    Static(MAT, "INTERNAL_CALL_SetTextureOffset", MAT "," S "," V2 "&", V),
    InternalCall(MAT, "INTERNAL_CALL_SetTextureOffset(TevloEngine.Material,System.String,TevloEngine.Vector2&)"),
    Method(MAT, "SetTextureScale", S "," V2, V),
    Static(MAT, "INTERNAL_CALL_SetTextureScale", MAT "," S "," V2 "&", V),
    InternalCall(MAT, "INTERNAL_CALL_SetTextureScale(TevloEngine.Material,System.String,TevloEngine.Vector2&)"),
    Method(MAT, "GetTextureOffset", S, V2),
    Static(MAT, "Internal_GetTextureOffset", MAT "," S "," V2 "&", V),
    InternalCall(MAT, "Internal_GetTextureOffset(TevloEngine.Material,System.String,TevloEngine.Vector2&)"),
    Method(MAT, "GetTextureScale", S, V2),
    Static(MAT, "Internal_GetTextureScale", MAT "," S "," V2 "&", V),
    InternalCall(MAT, "Internal_GetTextureScale(TevloEngine.Material,System.String,TevloEngine.Vector2&)"),
    Method(MAT, "SetFloat", I "," F, V),
    Method(MAT, "SetFloat", S "," F, V),
    InternalCall(MAT, "SetFloat(System.Int32,System.Single)"),
    Method(MAT, "GetFloat", I, F),
    InternalCall(MAT, "GetFloat(System.Int32)"),
    Method(MAT, "SetInt", S "," I, V),
    Method(MAT, "HasProperty", I, B),
    Method(MAT, "HasProperty", S, B),
    InternalCall(MAT, "HasProperty(System.Int32)"),
    Get(MAT, "get_passCount", I),
    InternalCall(MAT, "get_passCount()"),
    Method(MAT, "set_renderQueue", I, V),
    InternalCall(MAT, "set_renderQueue(System.Int32)"),
    Method(MAT, "EnableKeyword", S, V),
    InternalCall(MAT, "EnableKeyword(System.String)"),
    Get(MAT, "get_shaderKeywords", "System.String[]"),
    InternalCall(MAT, "get_shaderKeywords()"),
    Get(MAT, "get_color", COL),
    Method(MAT, "set_color", COL, V),
    Get(MAT, "get_mainTexture", TEX),
    Method(MAT, "set_mainTextureOffset", V2, V),

    // ---- Sprite
    Base(SPR, TE "Object"),
    Static(SPR, "Create", T2D "," RECT "," V2 "," F, SPR),
    Static(SPR, "INTERNAL_CALL_Create", T2D "," RECT "&," V2 "&," F ",System.UInt32," SMT "," V4 "&", SPR),
    InternalCall(SPR, "INTERNAL_CALL_Create(TevloEngine.Texture2D,TevloEngine.Rect&,TevloEngine.Vector2&,System.Single,System.UInt32,"
                      "TevloEngine.SpriteMeshType,TevloEngine.Vector4&)"),
    Get(SPR, "get_bounds", TE "Bounds"),
    Get(SPR, "get_rect", RECT),
    Get(SPR, "get_pixelsPerUnit", F),
    Get(SPR, "get_texture", T2D),
    Get(SPR, "get_textureRect", RECT),
    Get(SPR, "get_border", V4),
    InternalCall(SPR, "get_bounds()"),
    InternalCall(SPR, "get_rect()"),
    InternalCall(SPR, "get_pixelsPerUnit()"),
    InternalCall(SPR, "get_texture()"),
    InternalCall(SPR, "get_textureRect()"),
    InternalCall(SPR, "get_border()"),

    // ---- Sprite data
    Static(DU, "GetInnerUV", SPR, V4),
    Static(DU, "GetOuterUV", SPR, V4),
    Static(DU, "GetPadding", SPR, V4),
    Static(DU, "GetMinSize", SPR, V2),
    Static(DU, "Internal_GetMinSize", SPR "," V2 "&", V),
    InternalCall(DU, "GetInnerUV(TevloEngine.Sprite)"),
    InternalCall(DU, "GetOuterUV(TevloEngine.Sprite)"),
    InternalCall(DU, "GetPadding(TevloEngine.Sprite)"),
    InternalCall(DU, "Internal_GetMinSize(TevloEngine.Sprite,TevloEngine.Vector2&)"),
};
} // namespace TextureMaterialSpriteInventory

// The first argument is a plain identifier, not a string, and differs from the names the other
// tables pass. Only member rows are given here; a table that also has property rows goes through
// TEVLO_INVENTORY_TABLE.
TEVLO_INVENTORY_MEMBERS(TexturesMaterialsAndSprites, "TevloEngine", TextureMaterialSpriteInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef V2
#undef V4
#undef COL
#undef RECT
#undef TEX
#undef T2D
#undef RT
#undef SH
#undef MAT
#undef SPR
#undef DU
#undef FMT
#undef FM
#undef WM
#undef SMT
#undef DTA
