/*
 * Checks the per-unit character functions against fixed tables of expected answers, first by
 * direct native calls and then through the methods scripts see on System.Char. The direct tests
 * compare categories, the yes/no predicates and the upper and lower mappings. The script tests
 * find a method by name and argument count, pass it the address of the argument and unbox the
 * result, checking first that no exception was raised. One test stands apart and creates two core
 * library exceptions by namespace and name.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptCharCategories.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
struct CategoryCase
{
    char16_t unit;
    ScriptUnicodeCategory category;
};
} // namespace

// Spot checks across the table: ASCII, Latin-1, the ranges the database
// gives only by their first and last entries, surrogates, private use and
// the last code unit.
TEST(ScriptCharCategories, TableFollowsTheCharacterDatabase)
{
    // 0xAC01 lies inside the Hangul syllables, so it is answered correctly only if the range
    // between the first and last entries is filled in. 0xD800 and 0xDFFF are judged as single
    // units, with no partner needed.
    const CategoryCase cases[] = {
        {u'\0', kUnicodeControl},
        {u'\t', kUnicodeControl},
        {u' ', kUnicodeSpaceSeparator},
        {u'!', kUnicodeOtherPunctuation},
        {u'$', kUnicodeCurrencySymbol},
        {u'(', kUnicodeOpenPunctuation},
        {u')', kUnicodeClosePunctuation},
        {u'+', kUnicodeMathSymbol},
        {u'-', kUnicodeDashPunctuation},
        {u'0', kUnicodeDecimalDigitNumber},
        {u'9', kUnicodeDecimalDigitNumber},
        {u'A', kUnicodeUppercaseLetter},
        {u'^', kUnicodeModifierSymbol},
        {u'_', kUnicodeConnectorPunctuation},
        {u'z', kUnicodeLowercaseLetter},
        {0x00A0, kUnicodeSpaceSeparator},
        {0x00AB, kUnicodeInitialQuotePunctuation},
        {0x00BB, kUnicodeFinalQuotePunctuation},
        {0x00AD, kUnicodeFormat},
        {0x00B2, kUnicodeOtherNumber},
        {0x01C5, kUnicodeTitlecaseLetter},
        {0x02B0, kUnicodeModifierLetter},
        {0x0300, kUnicodeNonSpacingMark},
        {0x0378, kUnicodeOtherNotAssigned},
        {0x0903, kUnicodeSpacingCombiningMark},
        {0x20DD, kUnicodeEnclosingMark},
        {0x2028, kUnicodeLineSeparator},
        {0x2029, kUnicodeParagraphSeparator},
        {0x2160, kUnicodeLetterNumber},
        {0x263A, kUnicodeOtherSymbol},
        {0x3400, kUnicodeOtherLetter},
        {0x4DB5, kUnicodeOtherLetter},
        {0x9FA5, kUnicodeOtherLetter},
        {0xAC01, kUnicodeOtherLetter},
        {0xD800, kUnicodeSurrogate},
        {0xDFFF, kUnicodeSurrogate},
        {0xE000, kUnicodePrivateUse},
        {0xF8FF, kUnicodePrivateUse},
        {0xFFFF, kUnicodeOtherNotAssigned},
    };
    // The cast to int makes a failure print the unit as a hexadecimal number instead of a
    // character.
    for (const CategoryCase& c : cases)
        EXPECT_EQ(ScriptCharGetUnicodeCategory(c.unit), c.category) << "U+" << std::hex << int(c.unit);
}

TEST(ScriptCharCategories, PredicatesGroupTheCategories)
{
    // Tab to carriage return and 0x85 are control characters by category, yet count as white
    // space, so the predicate can't rest on the separator categories alone.
    for (char16_t c : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r', char16_t(0x85), char16_t(0xA0), char16_t(0x2028),
             char16_t(0x3000)})
        EXPECT_TRUE(ScriptCharIsWhiteSpace(c)) << int(c);
    // 0x08 sits just below the tab, and the zero-width space 0x200B is a format character despite
    // its name.
    for (char16_t c : {u'a', u'0', u'.', char16_t(0x08), char16_t(0x200B)})
        EXPECT_FALSE(ScriptCharIsWhiteSpace(c)) << int(c);
    // One of each punctuation kind: connector, dash, opening, closing, initial and final quote,
    // and other. Plus and dollar are symbols and don't count.
    for (char16_t c : {u'.', u',', u'!', u'-', u'_', u'(', u']', char16_t(0xAB), char16_t(0x2019)})
        EXPECT_TRUE(ScriptCharIsPunctuation(c)) << int(c);
    for (char16_t c : {u'+', u'$', u'a', u' '})
        EXPECT_FALSE(ScriptCharIsPunctuation(c)) << int(c);
    EXPECT_TRUE(ScriptCharIsLetterOrDigit(u'7'));
    EXPECT_TRUE(ScriptCharIsLetterOrDigit(char16_t(0x00E9)));
    EXPECT_TRUE(ScriptCharIsLetterOrDigit(char16_t(0x0661))); // Arabic-Indic one
    EXPECT_FALSE(ScriptCharIsLetterOrDigit(char16_t(0x00B2))); // superscript two is No
    EXPECT_FALSE(ScriptCharIsLetterOrDigit(char16_t(0x2160))); // Roman numeral one is Nl
    EXPECT_TRUE(ScriptCharIsUpper(u'Q'));
    EXPECT_TRUE(ScriptCharIsLower(u'q'));
    EXPECT_TRUE(ScriptCharIsSymbol(u'+'));
    EXPECT_TRUE(ScriptCharIsControl(u'\x7f'));
    EXPECT_TRUE(ScriptCharIsSeparator(char16_t(0x2029)));
    // The tab is white space but not a separator, because this predicate goes by category and the
    // tab's is control.
    EXPECT_FALSE(ScriptCharIsSeparator(u'\t'));
}

// Scripts reach the same tests as static methods of System.Char.
TEST(ScriptCharCategories, ScriptsCallThemThroughSystemChar)
{
    ScriptClass* charClass = ScriptGetCorlib().charClass;
    ScriptMethod* isWhiteSpace = ScriptClassFindMethod(charClass, "IsWhiteSpace", 1, 0);
    ScriptMethod* category = ScriptClassFindMethod(charClass, "GetUnicodeCategory", 1, 0);
    ASSERT_NE(isWhiteSpace, nullptr);
    ASSERT_NE(category, nullptr);
    char16_t tab = u'\t';
    // A value argument travels as the address of the variable, so the tab and the dash must
    // outlive their calls.
    void* args[] = {&tab};
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(isWhiteSpace, nullptr, args, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(result)));
    char16_t dash = u'-';
    args[0] = &dash;
    result = ScriptRuntimeInvoke(category, nullptr, args, &exception);
    ASSERT_EQ(exception, nullptr);
    // The category comes back boxed as its 32-bit number, so it is read as int32_t and not as the
    // enum.
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(result)), int32_t(kUnicodeDashPunctuation));
}

TEST(ScriptCharCategories, FormatAndCryptographicExceptionsAreClassesOfTheirOwn)
{
    ScriptObject* f = ScriptExceptionNew(ScriptGetCorlibImage(), "System", "FormatException", "bad");
    ScriptObject* c = ScriptExceptionNew(ScriptGetCorlibImage(), "System.Security.Cryptography", "CryptographicException", "bad");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(f->klass->name.c_str(), "FormatException");
    // Code that catches the system exception base also catches this one, since the class derives
    // from it.
    EXPECT_TRUE(ScriptClassIsSubclassOf(c->klass, ScriptGetCorlib().systemExceptionClass));
}

// Simple case mappings only: one unit to one unit, no culture rules; a unit
// whose full mapping is longer (sharp s) or that has none stays as it is.
TEST(ScriptCharCategories, CaseMappingsFollowTheCharacterDatabase)
{
    struct CaseCase
    {
        char16_t unit, upper, lower;
    };
    // Upper and lower aren't inverse for every row: 0x0130 lowers to i, whose upper case is plain
    // I, and final sigma 0x03C2 rises to 0x03A3, which lowers to 0x03C3.
    const CaseCase cases[] = {
        {u'a', u'A', u'a'},
        {u'Z', u'Z', u'z'},
        {u'0', u'0', u'0'},
        {u'\'', u'\'', u'\''},
        {0x00E9, 0x00C9, 0x00E9}, // e acute
        {0x00DF, 0x00DF, 0x00DF}, // sharp s: its upper case is two letters
        {0x00FF, 0x0178, 0x00FF}, // y diaeresis maps outside Latin-1
        {0x0130, 0x0130, 0x0069}, // capital I with dot
        {0x0131, 0x0049, 0x0131}, // dotless i
        {0x01C5, 0x01C4, 0x01C6}, // a title-case letter has both
        {0x03A3, 0x03A3, 0x03C3}, // Greek sigma
        {0x03C2, 0x03A3, 0x03C2}, // final sigma
        {0x0416, 0x0416, 0x0436}, // Cyrillic zhe
        {0xFF41, 0xFF21, 0xFF41}, // full-width a
        {0x4E00, 0x4E00, 0x4E00},
        {0xD800, 0xD800, 0xD800},
        {0xFFFF, 0xFFFF, 0xFFFF},
    };
    for (const CaseCase& c : cases)
    {
        EXPECT_EQ(int(ScriptCharToUpper(c.unit)), int(c.upper)) << "U+" << std::hex << int(c.unit);
        EXPECT_EQ(int(ScriptCharToLower(c.unit)), int(c.lower)) << "U+" << std::hex << int(c.unit);
    }
    // Every ASCII letter round-trips.
    for (char16_t c = u'a'; c <= u'z'; ++c)
        EXPECT_EQ(ScriptCharToLower(ScriptCharToUpper(c)), c);

    ScriptMethod* toUpper = ScriptClassFindMethod(ScriptGetCorlib().charClass, "ToUpper", 1, 0);
    ASSERT_NE(toUpper, nullptr);
    char16_t q = u'q';
    void* args[] = {&q};
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(toUpper, nullptr, args, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(*static_cast<char16_t*>(ScriptObjectUnbox(result)), u'Q');
    // Lower case is checked here only for being registered; its mapping is covered by the table.
    EXPECT_NE(ScriptClassFindMethod(ScriptGetCorlib().charClass, "ToLower", 1, 0), nullptr);
}
