#pragma once
#include <cstdint>
#include <string>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

// Small text and list services of the game's script code: texts are managed
// strings, numbers are written as the game's labels show them, and the
// trait queues are lists of strings.
namespace GameText
{
ScriptString* S(const char* utf8);
ScriptString* S(const std::string& utf8);
std::string U(const ScriptString* s);
// Exact comparison of a managed string with a literal (null equals nothing).
bool Is(const ScriptString* s, const char* literal);
// Decimal digits with a leading "-" when negative.
std::string Int(int32_t value);
// The shortest general form with at most seven significant digits (3, 2.5).
std::string Real(float value);

// Writes to the console log as the behaviours' `print` does.
void Print(const std::string& line);

// Calls a method of a managed list (or any managed object) by name and
// parameter count; a script exception goes on up the script code.
ScriptObject* CallList(ScriptObject* list, const char* name, int count, void** args);

// System.Collections.Generic.List<string>.
ScriptListOf<ScriptString*>* NewStringList();
void ListAdd(ScriptListOf<ScriptString*>* list, ScriptString* item);
int32_t ListCount(const ScriptListOf<ScriptString*>* list);
ScriptString* ListAt(ScriptListOf<ScriptString*>* list, int32_t index);
void ListRemoveAt(ScriptListOf<ScriptString*>* list, int32_t index);
void ListClear(ScriptListOf<ScriptString*>* list);
bool ListContains(ScriptListOf<ScriptString*>* list, const char* literal);
// The name a player reads for a spell the game knows by its code name
// ("attackUp" reads "Attack Up"); any other text as it is.
std::string SpellShownName(const std::string& spell);
} // namespace GameText
