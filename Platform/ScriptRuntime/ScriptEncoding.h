#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

struct ScriptClass;
struct ScriptImage;

// System.Text.Encoding: text to bytes and back in one of the character sets
// the runtime knows, each one shared object per set. Script code gets them
// from `UTF8`, `ASCII`, `Unicode`, `BigEndianUnicode` and `GetEncoding(name)`
// (names compare without case, with the usual aliases); an unknown name
// raises System.ArgumentException.
//
//   code page   WebName       decoding of bytes it cannot read
//   65001       utf-8         U+FFFD per bad byte
//   20127       us-ascii      '?' for bytes above 0x7F
//   28591       iso-8859-1    every byte is its own character
//   1200        utf-16        a last odd byte becomes U+FFFD
//   1201        utf-16BE      the same
//
// Encoding writes '?' for characters a single-byte set cannot hold, and
// U+FFFD for lone surrogates in the UTF forms.
struct ScriptEncoding : ScriptObject
{
    int32_t m_CodePage;
};

constexpr int32_t kScriptCodePageUtf8 = 65001;
constexpr int32_t kScriptCodePageAscii = 20127;
constexpr int32_t kScriptCodePageLatin1 = 28591;
constexpr int32_t kScriptCodePageUtf16 = 1200;
constexpr int32_t kScriptCodePageUtf16BigEndian = 1201;

// The shared encoding of a code page, null for one the runtime lacks.
ScriptEncoding* ScriptEncodingForCodePage(int32_t codePage);
// The shared encoding of a name, null for an unknown one.
ScriptEncoding* ScriptEncodingForName(const char16_t* name, size_t length);
ScriptEncoding* ScriptEncodingUtf8();
ScriptEncoding* ScriptEncodingAscii();
// Null on exhaustion; `length` units of `text`.
ScriptArrayOf<uint8_t>* ScriptEncodingGetBytes(const ScriptEncoding* encoding, const char16_t* text, size_t length);
ScriptString* ScriptEncodingGetString(const ScriptEncoding* encoding, const uint8_t* bytes, size_t length);
const char* ScriptEncodingWebName(const ScriptEncoding* encoding);

// Part of the core library's registration.
void ScriptRegisterEncodingClass(ScriptImage* image);
