/*
 * Compares the hex form of MD5 digests with known values, for texts chosen by content and by
 * length.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Core/MD5.h"

TEST(MD5, DigestsOfTheStandardSuite)
{
    // The suite of RFC 1321, plus lengths around the padding edges.
    const struct
    {
        // A std::string knows its length, which is passed along with the data, so no terminator is
        // relied on.
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
        // Tails that fit the length into the last block and ones that do not.
        {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        {std::string(63, 'x'), "7dc2ca208106a2f703567bdff99d8981"},
        {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
        {std::string(65, 'x'), "1bc932052302d074bdec39795fe00cf6"},
        {std::string(1, char(0xe9)), "3406877694691ddd1dfb0aca54681407"},
    };
    // Padding adds one byte and an 8-byte length: 55 + 1 + 8 fills a 64-byte block exactly, while
    // 56 needs another block. The single byte 0xe9 has its top bit set, which would expose sign
    // extension.
    for (const auto& c : cases)
        EXPECT_EQ(MD5ToHex(ComputeMD5(c.text.data(), c.text.size())), c.digest) << c.text.size() << " bytes";
}
