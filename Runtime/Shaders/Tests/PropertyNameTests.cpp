/*
 * Pins down the two process-wide name tables: property names, which become integer ids, and shader
 * keywords, which become bit positions. Property ids carry a tag for the built-in tables or a
 * serial number, and can be found again by a 28-bit checksum. Keywords start with a fixed block
 * and stop at 64. Both tables outlive a single test, so the tests use names of their own or call
 * Cleanup around their work.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

TEST(FastPropertyName, OrdinaryNamesGetSerialIdsAndKeepThem)
{
    const int32_t a = FastPropertyName("_SerialTestA").index;
    const int32_t b = FastPropertyName("_SerialTestB").index;
    EXPECT_GE(a, 0);
    // Holds only if neither name was registered before, so these names must not be used elsewhere
    // in the process.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(FastPropertyName("_SerialTestA").index, a);
    // A known name does not advance the counter.
    EXPECT_EQ(FastPropertyName("_SerialTestC").index, b + 1);
    // Names differing in case are different properties.
    EXPECT_NE(FastPropertyName("_serialtesta").index, a);
    EXPECT_STREQ(FastPropertyName::GetName(a), "_SerialTestA");
}

TEST(FastPropertyName, BuiltinNamesCarryTheirTableTag)
{
    // The top two bits name the table, 01 for vectors, 10 for matrices and 11 for textures, and
    // the rest is the index in it. As signed numbers the matrix and texture ids are negative, so a
    // test for id < 0 does not mean "no name"; only -1 does.
    EXPECT_EQ(FastPropertyName("_Time").index, int32_t(0x40000000u | kShaderVecTime));
    EXPECT_EQ(FastPropertyName("tevlo_MatrixV").index, int32_t(0x80000000u));
    EXPECT_EQ(FastPropertyName("white").index, int32_t(0xC0000000u));
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x80000000u)), "tevlo_MatrixV");
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0xC0000000u)), "white");
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x40000000u | kShaderVecTime)), "_Time");
}

TEST(FastPropertyName, UnknownIdsNameNoninit)
{
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    // No tag bits are set, so this is an ordinary id, far beyond the serial numbers handed out.
    EXPECT_STREQ(FastPropertyName::GetName(0x3FFFFFF0), "<noninit>");
    // A tagged id past its table is not made by Init; it must not be read.
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0xC0000000u | 500)), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x80000000u | 0x3FFFFFFF)), "<noninit>");
}

TEST(FastPropertyName, ChecksumIsTheLow28BitsOfCrc32)
{
    EXPECT_EQ(PropertyNameCRC("_MainTex"), 0xd6a83c9u);
    EXPECT_EQ(PropertyNameCRC(""), 0u);
    // The checksum search knows registered names only, so the name is registered before it is
    // looked up. One never registered gives -1.
    const int32_t id = FastPropertyName("_MainTex").index;
    EXPECT_EQ(FindPropertyIDByCRC(PropertyNameCRC("_MainTex")), id);
    EXPECT_EQ(FindPropertyIDByCRC(PropertyNameCRC("_NeverRegisteredName")), -1);
}

TEST(FastPropertyName, CleanupForgetsNamesButKeepsCounting)
{
    const int32_t before = FastPropertyName("_CleanupBefore").index;
    CleanupFastPropertyNames();
    EXPECT_EQ(FindPropertyIDByCRC(PropertyNameCRC("_CleanupBefore")), -1);
    // The serial counter survives the cleanup. An id still held from before can therefore not turn
    // into the id of some new name.
    EXPECT_GT(FastPropertyName("_CleanupAfter").index, before);
    // Built-in names are available again at once, with the same tagged ids.
    EXPECT_EQ(FastPropertyName("_Time").index, int32_t(0x40000000u | kShaderVecTime));
}

TEST(FastPropertyName, ChecksumTieGoesToTheNameSortingLast)
{
    // These two names share their 28-bit checksum.
    ASSERT_EQ(PropertyNameCRC("_Crc3985819"), PropertyNameCRC("_Crc4420602"));
    // The name that sorts last is registered first. If the latest registration won, the lookup
    // would return the other id.
    const int32_t later = FastPropertyName("_Crc4420602").index;
    const int32_t earlier = FastPropertyName("_Crc3985819").index;
    ASSERT_NE(later, earlier);
    EXPECT_EQ(FindPropertyIDByCRC(PropertyNameCRC("_Crc3985819")), later);
}

TEST(ShaderKeywords, BuiltinsFirstThenNewNamesUpToTheCap)
{
    // Starts from the built-in keywords alone, 0 to 18, so the numbers below do not depend on
    // tests that ran earlier.
    ShaderKeywordMap::Cleanup();
    EXPECT_EQ(ShaderKeywordMap::FindOrCreate("LIGHTMAP_ON"), 13);
    EXPECT_EQ(ShaderKeywordMap::FindOrCreate("SPOT"), 0);
    EXPECT_EQ(ShaderKeywordMap::FindOrCreate("HDR_LIGHT_PREPASS_ON"), 18);
    EXPECT_EQ(ShaderKeywordMap::FindOrCreate("KW_NEW_0"), 19);
    EXPECT_EQ(ShaderKeywordMap::FindOrCreate("lightmap_on"), 20); // case-sensitive
    // Indices 19 and 20 are taken, so 43 more names fill the table up to index 63.
    for (int i = 1; ShaderKeywordMap::GetCount() < 64; ++i)
        ShaderKeywordMap::FindOrCreate("KW_NEW_" + std::to_string(i));
    // A full table answers 64 for each new name and stores nothing. ShaderKeywordSet ignores that
    // index, so such a keyword simply has no effect.
    EXPECT_EQ(ShaderKeywordMap::FindOrCreate("KW_OVER_A"), 64);
    EXPECT_EQ(ShaderKeywordMap::FindOrCreate("KW_OVER_A"), 64);
    EXPECT_EQ(ShaderKeywordMap::FindOrCreate("KW_OVER_B"), 64);
    EXPECT_EQ(ShaderKeywordMap::GetCount(), 64);
    EXPECT_EQ(ShaderKeywordMap::FindOrCreate("KW_NEW_0"), 19);
    ShaderKeywordMap::Cleanup();
    // Unlike property ids, keyword indices start over at 19. A keyword set kept across a cleanup
    // may then stand for other keywords.
    EXPECT_EQ(ShaderKeywordMap::FindOrCreate("KW_AFTER_CLEANUP"), 19);
    ShaderKeywordMap::Cleanup();
}

TEST(ShaderKeywords, SetOperationsIgnoreIndicesPastTheCap)
{
    struct Case
    {
        int index;
        uint32_t low, high;
    };
    // Index 31 is the top bit of the low word and 32 the lowest bit of the high word. 64, -1 and
    // 200 must be turned away before shifting, since shifting a 64-bit value by those amounts is
    // undefined.
    for (const Case& c : {Case{0, 1u, 0u}, Case{31, 0x80000000u, 0u}, Case{32, 0u, 1u}, Case{63, 0u, 0x80000000u},
             Case{64, 0u, 0u}, Case{-1, 0u, 0u}, Case{200, 0u, 0u}})
    {
        ShaderKeywordSet set;
        set.Enable(c.index);
        EXPECT_EQ(set.GetLowWord(), c.low) << c.index;
        EXPECT_EQ(set.GetHighWord(), c.high) << c.index;
        EXPECT_EQ(set.IsEnabled(c.index), c.low != 0 || c.high != 0) << c.index;
        set.Disable(c.index);
        EXPECT_EQ(set.GetBits(), 0u) << c.index;
    }
    ShaderKeywordSet a(1, 0), b(0, 2);
    // Union changes the left set in place; the words are joined separately, giving (1, 2).
    a.Union(b);
    EXPECT_EQ(a, ShaderKeywordSet(1, 2));
}
