#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptStringCompare.h"

namespace
{
// String.Compare as script code reaches it: found on System.String by name
// and called through its thunk.
int32_t Compare(ScriptString* a, ScriptString* b)
{
    const ScriptMethod* compare = ScriptClassFindMethod(ScriptGetCorlib().stringClass, "Compare", 2, 0);
    EXPECT_NE(compare, nullptr);
    if (compare == nullptr)
        return 99;
    void* args[] = {a, b};
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(compare, nullptr, args, &exception);
    EXPECT_EQ(exception, nullptr);
    return result != nullptr ? *static_cast<int32_t*>(ScriptObjectUnbox(result)) : 99;
}

int32_t Compare(const char* a, const char* b) { return Compare(ScriptStringNew(a), ScriptStringNew(b)); }
} // namespace

// Pairs in both directions: the sign flips and a text equals itself.
TEST(ScriptStringCompare, InvariantOrderOfPairs)
{
    struct Case
    {
        const char* a;
        const char* b;
        int32_t expected;
    };
    const Case cases[] = {
        {"a", "b", -1},
        {"a", "B", -1},    // case is ignored first
        {"A", "b", -1},
        {"b", "B", -1},    // equal but for case: the small letter first
        {"ab", "aB", -1},
        {"Ab", "aB", 1},   // the first place they differ decides
        {"a", "A10", -1},  // a prefix first, case ignored
        {"A10", "A9", -1}, // digits by code unit
        {"", "a", -1},
        {"Zebra", "apple", 1},
        {"_x", "x", -1},   // '_' sorts by its code unit against the small letters
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", 1}, // "Été" after "été"
        {"\xC3\xA9", "z", 1},  // beyond ASCII: by the folded code unit
        {"same", "same", 0},
        {"Fire Ball", "Fire Ball", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Compare(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
    // Null comes before everything, the empty text included.
    EXPECT_EQ(Compare(nullptr, ScriptStringNew("")), -1);
    EXPECT_EQ(Compare(ScriptStringNew(""), nullptr), 1);
    EXPECT_EQ(Compare(static_cast<ScriptString*>(nullptr), nullptr), 0);
}

// A sort by the comparison puts names in one order on every machine.
TEST(ScriptStringCompare, SortsNamesInOneOrder)
{
    std::vector<std::string> names = {"b", "B", "a", "A10", "A9"};
    std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) { return Compare(x.c_str(), y.c_str()) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"a", "A10", "A9", "b", "B"}));
}
