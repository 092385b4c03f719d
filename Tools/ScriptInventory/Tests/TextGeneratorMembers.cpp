// The engine's text generator and its settings ("TevloEngine.dll"), with the
// records it hands out and the enumerations its settings take.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace TextGeneratorInventory
{
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
// Populate_Internal takes two of these, while Populate_Internal_cpp takes four Singles in the same
// place. The rows for both methods and for the internal call therefore have to change together.
#define V2 TE "Vector2"
#define COL TE "Color"
#define GEN TE "TextGenerator"
#define SET TE "TextGenerationSettings"
#define VERT TE "UIVertex"
#define CHAR TE "UICharInfo"
#define LINE TE "UILineInfo"
// The values combine as bits: Bold 1 and Italic 2 together give BoldAndItalic 3.
#define FS TE "FontStyle"
// Values run row by row with three columns to a row, so a value is row * 3 + column: MiddleRight
// is 1 * 3 + 2 = 5.
#define TA TE "TextAnchor"
// Both wrap modes keep their enumeration types in Populate_Internal, vertical before horizontal,
// but become plain Int32 in Populate_Internal_cpp. That puts four Int32 in a row there, the last
// two being the modes, so a swap of the two would not show in the signature.
#define VW TE "VerticalWrapMode"
#define HW TE "HorizontalWrapMode"
// Spells a constructed generic the .NET way, with the number of type arguments after the backtick
// and the arguments in brackets. LIST(VERT) gives
// "System.Collections.Generic.List`1[TevloEngine.UIVertex]".
#define LIST(t) "System.Collections.Generic.List`1[" t "]"

// Parameter types are joined by commas without spaces, and "" stands for no parameters. The
// populate chain shows how the signatures grow: Populate_Internal has 18 parameters;
// Populate_Internal_cpp has 20, because two Vector2 become four Singles; the INTERNAL_CALL_ form
// has 21, because the generator itself comes first, and it takes the colour by reference, marked
// "&". Internal call strings carry no return type and write type names out in full, since a macro
// is not expanded inside a literal. The getters for verts, characters and lines pass nullptr
// instead of a type name.
const InventoryRow kRows[] = {
    // ---- Settings
    ValueType(SET),
    Field(SET, "font", TE "Font"),
    Field(SET, "color", COL),
    Field(SET, "fontSize", I),
    Field(SET, "lineSpacing", F),
    Field(SET, "richText", B),
    Field(SET, "scaleFactor", F),
    Field(SET, "fontStyle", FS),
    Field(SET, "textAnchor", TA),
    Field(SET, "resizeTextForBestFit", B),
    Field(SET, "resizeTextMinSize", I),
    Field(SET, "resizeTextMaxSize", I),
    Field(SET, "updateBounds", B),
    Field(SET, "verticalOverflow", VW),
    Field(SET, "horizontalOverflow", HW),
    Field(SET, "generationExtents", V2),
    Field(SET, "pivot", V2),
    Field(SET, "generateOutOfBounds", B),
    Method(SET, "Equals", SET, B),
    Method(SET, "CompareColors", COL "," COL, B),
    Method(SET, "CompareVector2", V2 "," V2, B),
    Enum(FS),
    EnumValue(FS, "Normal", "0"),
    EnumValue(FS, "Bold", "1"),
    EnumValue(FS, "Italic", "2"),
    EnumValue(FS, "BoldAndItalic", "3"),
    Enum(TA),
    EnumValue(TA, "UpperLeft", "0"),
    EnumValue(TA, "UpperCenter", "1"),
    EnumValue(TA, "UpperRight", "2"),
    EnumValue(TA, "MiddleLeft", "3"),
    EnumValue(TA, "MiddleCenter", "4"),
    EnumValue(TA, "MiddleRight", "5"),
    EnumValue(TA, "LowerLeft", "6"),
    EnumValue(TA, "LowerCenter", "7"),
    EnumValue(TA, "LowerRight", "8"),
    Enum(VW),
    EnumValue(VW, "Truncate", "0"),
    EnumValue(VW, "Overflow", "1"),
    Enum(HW),
    EnumValue(HW, "Wrap", "0"),
    EnumValue(HW, "Overflow", "1"),

    // ---- Result records
    ValueType(CHAR),
    Field(CHAR, "cursorPos", V2),
    Field(CHAR, "charWidth", F),
    ValueType(LINE),
    Field(LINE, "startCharIdx", I),
    Field(LINE, "height", I),
    ValueType(VERT),
    Field(VERT, "position", TE "Vector3"),
    Field(VERT, "normal", TE "Vector3"),
    Field(VERT, "color", TE "Color32"),
    Field(VERT, "uv0", V2),
    Field(VERT, "uv1", V2),
    Field(VERT, "tangent", TE "Vector4"),

    // ---- The generator
    ReferenceType(GEN),
    Field(GEN, "m_Ptr", "System.IntPtr"),
    Field(GEN, "m_LastString", S),
    Field(GEN, "m_LastSettings", SET),
    Field(GEN, "m_HasGenerated", B),
    Field(GEN, "m_LastValid", B),
    Field(GEN, "m_Verts", LIST(VERT)),
    Field(GEN, "m_Characters", LIST(CHAR)),
    Field(GEN, "m_Lines", LIST(LINE)),
    Field(GEN, "m_CachedVerts", B),
    Field(GEN, "m_CachedCharacters", B),
    Field(GEN, "m_CachedLines", B),
    Method(GEN, ".ctor", "", V),
    Method(GEN, ".ctor", I, V),
    Method(GEN, "Init", "", V),
    Method(GEN, "Dispose_cpp", "", V),
    Method(GEN, "Dispose", "", V),
    Method(GEN, "Finalize", "", V),
    Method(GEN, "Invalidate", "", V),
    Method(GEN, "Populate", S "," SET, B),
    Method(GEN, "PopulateAlways", S "," SET, B),
    Method(GEN, "ValidatedSettings", SET, SET),
    Method(GEN, "GetPreferredWidth", S "," SET, F),
    Method(GEN, "GetPreferredHeight", S "," SET, F),
    Get(GEN, "get_rectExtents", TE "Rect"),
    Get(GEN, "get_verts", nullptr),
    Get(GEN, "get_characters", nullptr),
    Get(GEN, "get_lines", nullptr),
    Method(GEN, "GetVertices", LIST(VERT), V),
    Method(GEN, "GetCharacters", LIST(CHAR), V),
    Method(GEN, "GetLines", LIST(LINE), V),
    Method(GEN, "GetVerticesInternal", "System.Object", V),
    Method(GEN, "GetCharactersInternal", "System.Object", V),
    Method(GEN, "GetLinesInternal", "System.Object", V),
    Method(GEN, "GetVerticesArray", "", VERT "[]"),
    Method(GEN, "GetCharactersArray", "", CHAR "[]"),
    Method(GEN, "GetLinesArray", "", LINE "[]"),
    Get(GEN, "get_vertexCount", I),
    Get(GEN, "get_characterCount", I),
    Get(GEN, "get_lineCount", I),
    Get(GEN, "get_characterCountVisible", I),
    Get(GEN, "get_fontSizeUsedForBestFit", I),
    Method(GEN, "Populate_Internal",
        S "," TE "Font," COL "," I "," F "," F "," FS "," B "," B "," I "," I "," VW "," HW "," B "," TA "," V2 "," V2 "," B, B),
    Method(GEN, "Populate_Internal_cpp",
        S "," TE "Font," COL "," I "," F "," F "," FS "," B "," B "," I "," I "," I "," I "," B "," TA "," F "," F "," F "," F "," B, B),
    InternalCall(GEN, "Init()"),
    InternalCall(GEN, "Dispose_cpp()"),
    InternalCall(GEN, "get_rectExtents()"),
    InternalCall(GEN, "GetVerticesInternal(System.Object)"),
    InternalCall(GEN, "GetCharactersInternal(System.Object)"),
    InternalCall(GEN, "GetLinesInternal(System.Object)"),
    InternalCall(GEN, "GetVerticesArray()"),
    InternalCall(GEN, "GetCharactersArray()"),
    InternalCall(GEN, "GetLinesArray()"),
    InternalCall(GEN, "get_vertexCount()"),
    InternalCall(GEN, "get_characterCount()"),
    InternalCall(GEN, "get_lineCount()"),
    InternalCall(GEN, "get_fontSizeUsedForBestFit()"),
    InternalCall(GEN, "INTERNAL_CALL_Populate_Internal_cpp(TevloEngine.TextGenerator,System.String,TevloEngine.Font,"
                      "TevloEngine.Color&,System.Int32,System.Single,System.Single,TevloEngine.FontStyle,System.Boolean,"
                      "System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,TevloEngine.TextAnchor,"
                      "System.Single,System.Single,System.Single,System.Single,System.Boolean)"),
};
} // namespace TextGeneratorInventory

// The assembly is named without its ".dll" ending. The call stands outside the namespace, so the
// table needs its qualified name.
TEVLO_INVENTORY_MEMBERS(TextGenerator, "TevloEngine", TextGeneratorInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef V2
#undef COL
#undef GEN
#undef SET
#undef VERT
#undef CHAR
#undef LINE
#undef FS
#undef TA
#undef VW
#undef HW
#undef LIST
