// System.Char's category tests and case mappings over the generated tables.
#include "Platform/ScriptRuntime/ScriptCharCategories.h"
#include <algorithm>
#include <iterator>
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
struct CategoryRun
{
    // No end is stored, so a stretch of unassigned units needs a run of its own; without one it
    // would take the category of the run before it.
    uint16_t first;
    uint8_t category;
};

// Runs in ascending order of their first code unit; each lasts up to the
// next run's first.
constexpr CategoryRun kRuns[] = {
#include "UnicodeCategoryTable.inc"
};
// ScriptCharGetUnicodeCategory steps back one run from its search result, and a first run at 0
// means there is one to step back to for any code unit.
static_assert(kRuns[0].first == 0, "the table starts at U+0000");

// The simple case mappings, one row per code unit that has one, ascending.
struct CaseRow
{
    uint16_t unit;
    uint16_t upper;
    uint16_t lower;
};
constexpr CaseRow kCases[] = {
#include "UnicodeCaseTable.inc"
};

const CaseRow* FindCase(char16_t c)
{
    // The binary search needs the rows ascending by unit. It yields the first row not below c,
    // which may belong to a later unit or be the end, hence the two tests after it.
    const CaseRow* row = std::lower_bound(std::begin(kCases), std::end(kCases), uint16_t(c),
        [](const CaseRow& r, uint16_t unit) { return r.unit < unit; });
    return row != std::end(kCases) && row->unit == uint16_t(c) ? row : nullptr;
}

// Both ends are included. The callers lean on the enumeration's numbering, such as letters 0 to 4,
// separators 11 to 13 and symbols 25 to 28, so renumbering it changes their answers.
bool CategoryIn(char16_t c, ScriptUnicodeCategory lo, ScriptUnicodeCategory hi)
{
    ScriptUnicodeCategory k = ScriptCharGetUnicodeCategory(c);
    return k >= lo && k <= hi;
}

// Returns a plain int32_t, so the registered signature is built from an integer and not from the
// C++ enumeration.
int32_t ManagedGetUnicodeCategory(char16_t c) { return ScriptCharGetUnicodeCategory(c); }

template<auto F>
void AddStatic(ScriptClass* klass, const char* name)
{
    using Traits = ScriptMethodTraits<F>;
    // C++ has no zero-length arrays, so a function without parameters still gets one element;
    // kCount carries the real number.
    ScriptType params[Traits::kCount > 0 ? Traits::kCount : 1];
    Traits::Parameters(params);
    ScriptMethodSlot<F>::method = ScriptClassAddMethod(klass, name, kScriptMethodPublic | kScriptMethodStatic, params,
        Traits::kCount, ScriptMakeType<typename Traits::Return>(), &Traits::Invoke);
}
} // namespace

ScriptUnicodeCategory ScriptCharGetUnicodeCategory(char16_t c)
{
    // Finds the first run starting after c; the one before it covers c. Were there runs at 0x00,
    // 0x20 and 0x21, 0x20 would find the run at 0x21 and step back to 0x20.
    const CategoryRun* run = std::upper_bound(std::begin(kRuns), std::end(kRuns), uint16_t(c),
        [](uint16_t unit, const CategoryRun& r) { return unit < r.first; });
    return ScriptUnicodeCategory((run - 1)->category);
}

bool ScriptCharIsWhiteSpace(char16_t c)
{
    // These units are Control by category, so the separator range below would miss them.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    return CategoryIn(c, kUnicodeSpaceSeparator, kUnicodeParagraphSeparator);
}

bool ScriptCharIsPunctuation(char16_t c) { return CategoryIn(c, kUnicodeConnectorPunctuation, kUnicodeOtherPunctuation); }
bool ScriptCharIsLetter(char16_t c) { return CategoryIn(c, kUnicodeUppercaseLetter, kUnicodeOtherLetter); }
bool ScriptCharIsDigit(char16_t c) { return ScriptCharGetUnicodeCategory(c) == kUnicodeDecimalDigitNumber; }
bool ScriptCharIsLetterOrDigit(char16_t c) { return ScriptCharIsLetter(c) || ScriptCharIsDigit(c); }
// A titlecase letter is neither upper nor lower here, though ScriptCharIsLetter accepts it.
bool ScriptCharIsUpper(char16_t c) { return ScriptCharGetUnicodeCategory(c) == kUnicodeUppercaseLetter; }
bool ScriptCharIsLower(char16_t c) { return ScriptCharGetUnicodeCategory(c) == kUnicodeLowercaseLetter; }
bool ScriptCharIsSeparator(char16_t c) { return CategoryIn(c, kUnicodeSpaceSeparator, kUnicodeParagraphSeparator); }
bool ScriptCharIsSymbol(char16_t c) { return CategoryIn(c, kUnicodeMathSymbol, kUnicodeOtherSymbol); }
bool ScriptCharIsControl(char16_t c) { return ScriptCharGetUnicodeCategory(c) == kUnicodeControl; }

char16_t ScriptCharToUpper(char16_t c)
{
    const CaseRow* row = FindCase(c);
    return row ? char16_t(row->upper) : c;
}

char16_t ScriptCharToLower(char16_t c)
{
    const CaseRow* row = FindCase(c);
    return row ? char16_t(row->lower) : c;
}

void ScriptRegisterCharMethods(ScriptClass* charClass)
{
    AddStatic<&ManagedGetUnicodeCategory>(charClass, "GetUnicodeCategory");
    AddStatic<&ScriptCharIsWhiteSpace>(charClass, "IsWhiteSpace");
    AddStatic<&ScriptCharIsPunctuation>(charClass, "IsPunctuation");
    AddStatic<&ScriptCharIsLetter>(charClass, "IsLetter");
    AddStatic<&ScriptCharIsDigit>(charClass, "IsDigit");
    AddStatic<&ScriptCharIsLetterOrDigit>(charClass, "IsLetterOrDigit");
    AddStatic<&ScriptCharIsUpper>(charClass, "IsUpper");
    AddStatic<&ScriptCharIsLower>(charClass, "IsLower");
    AddStatic<&ScriptCharIsSeparator>(charClass, "IsSeparator");
    AddStatic<&ScriptCharIsSymbol>(charClass, "IsSymbol");
    AddStatic<&ScriptCharIsControl>(charClass, "IsControl");
    AddStatic<&ScriptCharToUpper>(charClass, "ToUpper");
    AddStatic<&ScriptCharToLower>(charClass, "ToLower");
}
