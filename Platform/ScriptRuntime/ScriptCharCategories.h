#pragma once
#include <cstdint>

// General categories of UTF-16 code units (System.Char), numbered as
// System.Globalization.UnicodeCategory. The table covers the Basic
// Multilingual Plane and is generated from the character database when the
// runtime is built; a lone surrogate half is Surrogate.
enum ScriptUnicodeCategory : int32_t
{
    kUnicodeUppercaseLetter = 0,
    kUnicodeLowercaseLetter = 1,
    kUnicodeTitlecaseLetter = 2,
    kUnicodeModifierLetter = 3,
    kUnicodeOtherLetter = 4,
    kUnicodeNonSpacingMark = 5,
    kUnicodeSpacingCombiningMark = 6,
    kUnicodeEnclosingMark = 7,
    kUnicodeDecimalDigitNumber = 8,
    kUnicodeLetterNumber = 9,
    kUnicodeOtherNumber = 10,
    kUnicodeSpaceSeparator = 11,
    kUnicodeLineSeparator = 12,
    kUnicodeParagraphSeparator = 13,
    kUnicodeControl = 14,
    kUnicodeFormat = 15,
    kUnicodeSurrogate = 16,
    kUnicodePrivateUse = 17,
    kUnicodeConnectorPunctuation = 18,
    kUnicodeDashPunctuation = 19,
    kUnicodeOpenPunctuation = 20,
    kUnicodeClosePunctuation = 21,
    kUnicodeInitialQuotePunctuation = 22,
    kUnicodeFinalQuotePunctuation = 23,
    kUnicodeOtherPunctuation = 24,
    kUnicodeMathSymbol = 25,
    kUnicodeCurrencySymbol = 26,
    kUnicodeModifierSymbol = 27,
    kUnicodeOtherSymbol = 28,
    kUnicodeOtherNotAssigned = 29,
};

ScriptUnicodeCategory ScriptCharGetUnicodeCategory(char16_t c);
// The separators, U+0009 to U+000D and U+0085.
bool ScriptCharIsWhiteSpace(char16_t c);
// Pc, Pd, Ps, Pe, Pi, Pf and Po.
bool ScriptCharIsPunctuation(char16_t c);
bool ScriptCharIsLetter(char16_t c);
// Nd only.
bool ScriptCharIsDigit(char16_t c);
bool ScriptCharIsLetterOrDigit(char16_t c);
bool ScriptCharIsUpper(char16_t c);
bool ScriptCharIsLower(char16_t c);
bool ScriptCharIsSeparator(char16_t c);
bool ScriptCharIsSymbol(char16_t c);
bool ScriptCharIsControl(char16_t c);
// The simple (one unit to one unit) case mappings of the character database;
// a unit without one, or whose mapping lies outside the plane, is returned
// unchanged. The same in every culture: no special rules for any language.
char16_t ScriptCharToUpper(char16_t c);
char16_t ScriptCharToLower(char16_t c);

// Part of the core library's registration: the static tests and case
// mappings of System.Char.
struct ScriptClass;
void ScriptRegisterCharMethods(ScriptClass* charClass);
