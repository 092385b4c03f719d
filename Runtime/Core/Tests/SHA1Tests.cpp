/*
 * Compares the hexadecimal digest of whole buffers with known results.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Core/SHA1.h"

TEST(SHA1, DigestsOfTheStandardVectors)
{
    // FIPS 180 examples, plus lengths around the padding edges.
    const struct
    {
        // A std::string carries its length, so the text may contain a zero byte.
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
        {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
        {std::string("\x00\xff\x80", 3), "e4bc8a01806054986edd720593bc12f760eca5b9"},
    };
    // 55 bytes just fit one block with their padding (55 + 1 + 8 = 64); 64 bytes push it into a
    // second.
    for (const auto& c : cases)
        EXPECT_EQ(ComputeSHA1HexString(c.text.data(), c.text.size()), c.digest) << c.text.size() << " bytes";
}
