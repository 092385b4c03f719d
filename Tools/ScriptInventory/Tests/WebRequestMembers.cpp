// Web requests and form encoding ("TevloEngine.dll"): WWW with its internal
// calls and header work, WWWForm's entries and bodies, and the transcoder's
// tables and encoders.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace WebRequestInventory
{
// The shorthands expand to string literals, and the compiler joins neighbouring literals into one,
// so a row can build a full type name or a parameter list with no code at run time.
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define U8 "System.Byte"
#define S "System.String"
// A trailing [] marks an array and belongs to the type name, so BYTES is a different type from U8.
// Compare TC's Encode row, which takes both.
#define BYTES "System.Byte[]"
#define TEXTS "System.String[]"
#define ENC "System.Text.Encoding"
#define TABLE "System.Collections.Hashtable"
// TE is expanded where WWW is used, not here, so it must stay defined until the last row. The
// "WWW" inside the quotes is not replaced, which gives "TevloEngine.WWW".
#define WWW TE "WWW"
#define FORM TE "WWWForm"
#define TC TE "WWWTranscoder"
// The argument must be a literal or a shorthand for one. LIST(BYTES) becomes
// "System.Collections.Generic.List`1[System.Byte[]]", where `1 is the number of type arguments and
// the outer brackets hold them.
#define LIST(t) "System.Collections.Generic.List`1[" t "]"

// Method and Static rows give the owner, the name, the parameter types and then the return type.
// Get rows have no parameter text. Parameters are joined by a comma without a space: the InitWWW
// row reads "System.String,System.Byte[],System.String[]". Overloads such as the three
// GetAudioClip rows share a name and differ only in that text, so each needs its own row.
const InventoryRow kRows[] = {
    // ---- WWW
    ReferenceType(WWW),
    Base(WWW, "System.Object"),
    Method(WWW, ".ctor", S, V),
    Method(WWW, ".ctor", S "," FORM, V),
    Method(WWW, "InitWWW", S "," BYTES "," TEXTS, V),
    Method(WWW, "DestroyWWW", B, V),
    Method(WWW, "Dispose", "", V),
    Method(WWW, "Finalize", "", V),
    Get(WWW, "get_isDone", B),
    Get(WWW, "get_responseHeadersString", S),
    Get(WWW, "get_responseHeaders", "System.Collections.Generic.Dictionary`2[" S "," S "]"),
    Get(WWW, "get_bytes", BYTES),
    Get(WWW, "get_text", S),
    Get(WWW, "get_error", S),
    Get(WWW, "get_audioClip", TE "AudioClip"),
    Method(WWW, "GetAudioClip", B, TE "AudioClip"),
    Method(WWW, "GetAudioClip", B "," B, TE "AudioClip"),
    Method(WWW, "GetAudioClip", B "," B "," TE "AudioType", TE "AudioClip"),
    Method(WWW, "GetAudioClipInternal", B "," B "," B "," TE "AudioType", TE "AudioClip"),
    Static(WWW, "get_DefaultEncoding", "", ENC),
    Static(WWW, "FlattenedHeadersFrom", TABLE, TEXTS),
    Static(WWW, "ParseHTTPHeaderString", S, "System.Collections.Generic.Dictionary`2[" S "," S "]"),
    Method(WWW, "GetTextEncoder", "", ENC),
    Enum(TE "AudioType"),
    EnumValue(TE "AudioType", "UNKNOWN", "0"),

    // ---- WWWForm, fields in order
    ReferenceType(FORM),
    Field(FORM, "formData", LIST(BYTES)),
    Field(FORM, "fieldNames", LIST(S)),
    Field(FORM, "fileNames", LIST(S)),
    Field(FORM, "types", LIST(S)),
    Field(FORM, "boundary", BYTES),
    Field(FORM, "containsFiles", B),
    Method(FORM, ".ctor", "", V),
    Method(FORM, "AddField", S "," S, V),
    Method(FORM, "AddField", S "," S "," ENC, V),
    Method(FORM, "AddBinaryData", S "," BYTES, V),
    Method(FORM, "AddBinaryData", S "," BYTES "," S "," S, V),
    Get(FORM, "get_headers", TABLE),
    Get(FORM, "get_data", BYTES),

    // ---- WWWTranscoder, static fields in order
    ReferenceType(TC),
    StaticField(TC, "ucHexChars", BYTES),
    StaticField(TC, "lcHexChars", BYTES),
    StaticField(TC, "urlEscapeChar", U8),
    StaticField(TC, "urlSpace", U8),
    StaticField(TC, "urlForbidden", BYTES),
    StaticField(TC, "qpEscapeChar", U8),
    StaticField(TC, "qpSpace", U8),
    StaticField(TC, "qpForbidden", BYTES),
    Static(TC, "URLEncode", BYTES, BYTES),
    Static(TC, "QPEncode", S "," ENC, S),
    Static(TC, "SevenBitClean", S "," ENC, B),
    Static(TC, "SevenBitClean", BYTES, B),
    Static(TC, "Encode", BYTES "," U8 "," U8 "," BYTES "," B, BYTES),
    Static(TC, "Byte2Hex", U8 "," BYTES, BYTES),
    Static(TC, "ByteArrayContains", BYTES "," U8, B),
};
} // namespace WebRequestInventory

// This stands outside the namespace, so the table needs its qualified name.
TEVLO_INVENTORY_MEMBERS(WebRequest, "TevloEngine", WebRequestInventory::kRows)

#undef TE
#undef V
#undef B
#undef U8
#undef S
#undef BYTES
#undef TEXTS
#undef ENC
#undef TABLE
#undef WWW
#undef FORM
#undef TC
#undef LIST
