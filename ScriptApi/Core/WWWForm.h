#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

#include "Platform/ScriptRuntime/ScriptEncoding.h"
#include "Platform/ScriptRuntime/ScriptHashtable.h"
struct ScriptImage;

namespace TevloEngine
{
// A POST body in the making: parallel lists of entries in the order they
// were added. Plain fields make an URL-encoded body; the first binary entry
// turns the form into a multipart one over its random boundary. `headers`
// and `data` are computed at each read.
struct WWWForm : ScriptObject
{
    ScriptListOf<ScriptArrayOf<uint8_t>*>* formData;
    ScriptListOf<ScriptString*>* fieldNames;
    ScriptListOf<ScriptString*>* fileNames;
    ScriptListOf<ScriptString*>* types;
    ScriptArrayOf<uint8_t>* boundary;
    bool containsFiles;

    // Four empty lists and a boundary of 40 letters and digits drawn from
    // the engine's shared random generator.
    void Construct();
    void AddField(ScriptString* fieldName, ScriptString* value);
    void AddField(ScriptString* fieldName, ScriptString* value, ScriptEncoding* e);
    void AddBinaryData(ScriptString* fieldName, ScriptArrayOf<uint8_t>* contents);
    void AddBinaryData(ScriptString* fieldName, ScriptArrayOf<uint8_t>* contents, ScriptString* fileName, ScriptString* mimeType);
    // One entry, "Content-Type": the multipart type with the boundary, or
    // the URL-encoded type.
    ScriptHashtable* get_headers();
    ScriptArrayOf<uint8_t>* get_data();

    // new WWWForm() from C++.
    static WWWForm* New();
};

// The byte-level encoders of form bodies: URL encoding (percent escapes in
// lower-case hex, space as '+') and quoted-printable (equals-sign escapes in
// upper-case hex, space as '_').
struct WWWTranscoder : ScriptObject
{
    static ScriptArrayOf<uint8_t>* ucHexChars;
    static ScriptArrayOf<uint8_t>* lcHexChars;
    static uint8_t urlEscapeChar;
    static uint8_t urlSpace;
    static ScriptArrayOf<uint8_t>* urlForbidden;
    static uint8_t qpEscapeChar;
    static uint8_t qpSpace;
    static ScriptArrayOf<uint8_t>* qpForbidden;

    // Fills the tables (the class's static constructor).
    static void StaticConstruct();
    static ScriptArrayOf<uint8_t>* URLEncode(ScriptArrayOf<uint8_t>* toEncode);
    static ScriptString* QPEncode(ScriptString* toEncode, ScriptEncoding* e);
    static ScriptArrayOf<uint8_t>* Encode(ScriptArrayOf<uint8_t>* input, uint8_t escapeChar, uint8_t space,
        ScriptArrayOf<uint8_t>* forbidden, bool uppercase);
    static ScriptArrayOf<uint8_t>* Byte2Hex(uint8_t b, ScriptArrayOf<uint8_t>* hexChars);
    static bool ByteArrayContains(ScriptArrayOf<uint8_t>* array, uint8_t b);
    static bool SevenBitClean(ScriptString* s, ScriptEncoding* e);
    static bool SevenBitClean(ScriptArrayOf<uint8_t>* input);
};

void RegisterWWWFormClasses(ScriptImage* image);
} // namespace TevloEngine
