#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

// System.String's editing methods over UTF-16 code units. Indices count code
// units, so a surrogate pair is two. Script code only: an index or count out
// of range raises System.ArgumentOutOfRangeException and a null argument
// System.ArgumentNullException; the string itself is never changed, every
// edit answers a new one (or the same one when nothing changes).

// The units from start to the end; start may equal the length.
ScriptString* ScriptStringSubstring(ScriptString* s, int32_t start);
// `length` units from start.
ScriptString* ScriptStringSubstring(ScriptString* s, int32_t start, int32_t length);
// The string with `value` inserted before unit `index` (0..length).
ScriptString* ScriptStringInsert(ScriptString* s, int32_t index, ScriptString* value);
// The string without its units from start to the end.
ScriptString* ScriptStringRemove(ScriptString* s, int32_t start);
// The string without `count` units from start.
ScriptString* ScriptStringRemove(ScriptString* s, int32_t start, int32_t count);
// The first index of c at or after startIndex (0..length), or -1.
int32_t ScriptStringIndexOf(ScriptString* s, char16_t c);
int32_t ScriptStringIndexOf(ScriptString* s, char16_t c, int32_t startIndex);
// The first index of any unit of anyOf, or -1.
int32_t ScriptStringIndexOfAny(ScriptString* s, ScriptArrayOf<char16_t>* anyOf);

// Registers the methods above on System.String; part of the core library.
struct ScriptClass;
void ScriptRegisterStringEditMethods(ScriptClass* stringClass);
