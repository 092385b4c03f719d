/*
 * Converts between managed and C++ strings, formats numbers and wraps a managed list of strings.
 * Changes to a list go through CallList, which runs the list's own managed methods, while counting
 * and reading go straight to its fields. Nothing is cached between calls.
 */
#include "Game/Battle/BattleText.h"
#include <cstdio>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace GameText
{
ScriptString* S(const char* utf8) { return ScriptStringNew(utf8); }
ScriptString* S(const std::string& utf8) { return ScriptStringNewWithLength(utf8.data(), utf8.size()); }
std::string U(const ScriptString* s) { return std::string(ScriptStringToUtf8(s).c_str()); }

bool Is(const ScriptString* s, const char* literal)
{
    // Answers null before the characters are read, which lets callers compare unset fields
    // directly.
    if (s == nullptr)
        return false;
    // Literals of the game are ASCII: compare unit by unit without a copy.
    const char16_t* units = ScriptStringChars(s);
    // The length test comes before the unit is read, so a short string is never read past its end:
    // "fir" against "fire" stops at index 3.
    int32_t i = 0;
    for (; literal[i] != '\0'; ++i)
        if (i >= s->length || units[i] != char16_t(static_cast<unsigned char>(literal[i])))
            return false;
    // Rejects a string that merely starts with the literal, as "fires" does with "fire".
    return i == s->length;
}

std::string Int(int32_t value) { return std::to_string(value); }

std::string Real(float value)
{
    char text[32];
    // Seven digits hide the noise of widening to double: 0.1f prints as 0.1. The longest results
    // use an exponent and fit well within 32 characters.
    std::snprintf(text, sizeof(text), "%.7g", double(value));
    return text;
}

void Print(const std::string& line) { TevloEngine::MonoBehaviour::print(S(line)); }

ScriptListOf<ScriptString*>* NewStringList()
{
    return static_cast<ScriptListOf<ScriptString*>*>(ScriptCollectionNew(ScriptGetGenericListClass(ScriptGetCorlib().stringClass)));
}

void ListAdd(ScriptListOf<ScriptString*>* list, ScriptString* item)
{
    // A reference goes into the argument array as itself, whereas RemoveAt's integer is passed by
    // address.
    void* args[] = {item};
    CallList(list, "Add", 1, args);
}

int32_t ListCount(const ScriptListOf<ScriptString*>* list) { return ScriptNullCheck(list)->_size; }

ScriptString* ListAt(ScriptListOf<ScriptString*>* list, int32_t index)
{
    // The bound is the list's count and not the array's length, because the backing array can have
    // spare slots past the last item.
    if (index < 0 || index >= ListCount(list))
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Index was out of range.");
    return list->Items()->Data()[index];
}

void ListRemoveAt(ScriptListOf<ScriptString*>* list, int32_t index)
{
    void* args[] = {&index};
    CallList(list, "RemoveAt", 1, args);
}

ScriptObject* CallList(ScriptObject* list, const char* name, int count, void** args)
{
    // The lookup uses name and parameter count but no parameter types, so overloads with equal
    // counts can't be told apart here.
    const ScriptMethod* method = ScriptClassFindMethod(ScriptNullCheck(list)->klass, name, count, 0);
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(method, list, args, &exception);
    // The invoke hands a script exception back as a value; raising it again keeps a failed call
    // from looking like a normal result.
    if (exception != nullptr)
        ScriptRaise(exception);
    return result;
}

void ListClear(ScriptListOf<ScriptString*>* list) { CallList(list, "Clear", 0, nullptr); }

bool ListContains(ScriptListOf<ScriptString*>* list, const char* literal)
{
    for (int32_t i = 0; i < ListCount(list); ++i)
        if (Is(list->Items()->Data()[i], literal))
            return true;
    return false;
}

std::string SpellShownName(const std::string& spell)
{
    // Matching is exact and case-sensitive, so "none" and names already in shown form pass through
    // unchanged.
    static const char* const kNames[][2] = {{"attackUp", "Attack Up"}, {"fire", "Fire"}, {"ice", "Ice"}, {"lightning", "Lightning"},
        {"rollUp", "Roll Up"}, {"shield", "Shield"}, {"counter", "Counter"}, {"heal", "Heal"}, {"crit", "Crit"}, {"vamp", "Vamp"},
        {"reflect", "Reflect"}};
    for (const auto& entry : kNames)
        if (spell == entry[0])
            return entry[1];
    return spell;
}
} // namespace GameText
