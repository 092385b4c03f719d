#include <gtest/gtest.h>
#include <nettle/md5.h>
#include <cstring>
#include <random>
#include "Libraries/Vaultkeep/Vx2Crypto.h"
#include "Libraries/Vaultkeep/Vx2Settings.h"

using namespace TalvernSecurity;

namespace
{
// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns one. A bad digit string is thus reported, but the test goes on.
Bytes Hex(const std::string& text)
{
    Bytes b;
    EXPECT_TRUE(HexToBytes(text, b)) << text;
    return b;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
}

TEST(Vx2Crypto, AesSingleBlocksMatchTheStandardVectorsForEveryKeySize)
{
    // With a zero IV the first CBC block is the plain block cipher.
    struct Case { const char* key; const char* cipher; };
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    Bytes plain = Hex("00112233445566778899aabbccddeeff");
    Bytes zeroIV(16, 0);
    for (const Case& c : cases)
    {
        Bytes out;
        ASSERT_EQ(kVx2Ok, AESEncryptor::iEncrypt(plain.data(), plain.size(), Hex(c.key), zeroIV, out));
        // Padding is always added, so a plaintext of exactly one block grows by a whole block.
        // Only the first 16 bytes can be compared with the vector.
        ASSERT_EQ(32u, out.size());
        EXPECT_EQ(Hex(c.cipher), Bytes(out.begin(), out.begin() + 16)) << c.key;
        Bytes back;
        ASSERT_EQ(kVx2Ok, AESEncryptor::iDecrypt(out.data(), out.size(), Hex(c.key), zeroIV, back));
        EXPECT_EQ(plain, back);
    }
}

TEST(Vx2Crypto, CbcMatchesTheModeVectorsBothWays)
{
    Bytes key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
    Bytes plain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    Bytes cipher = Hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                       "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    Bytes out;
    ASSERT_EQ(kVx2Ok, AESEncryptor::iEncrypt(plain.data(), plain.size(), key, iv, out));
    // Four blocks of plaintext plus one block of padding. The vector covers the first 64 bytes,
    // and its four blocks exercise the chaining from one block to the next.
    ASSERT_EQ(80u, out.size());
    EXPECT_EQ(cipher, Bytes(out.begin(), out.begin() + 64));
    Bytes back;
    ASSERT_EQ(kVx2Ok, AESEncryptor::iDecrypt(out.data(), out.size(), key, iv, back));
    EXPECT_EQ(plain, back);
}

TEST(Vx2Crypto, Pbkdf2AndHmacMatchThePublishedVectors)
{
    struct Pbkdf2Case { const char* password; const char* salt; unsigned iterations; const char* derived; };
    // The length of `derived` also sets how many bytes are asked for. The first three want 20, one
    // SHA-1 output; the last wants 25, so a second output block is computed and cut to 5 bytes.
    const Pbkdf2Case pbkdf2[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, "3dd9f6e373395ee4ea7f7ca2e34d7c5ec6114032301f108abc"},
    };
    for (const Pbkdf2Case& c : pbkdf2)
    {
        Bytes expected = Hex(c.derived), out;
        Pbkdf2HmacSha1(c.password, Text(c.salt), c.iterations, expected.size(), out);
        EXPECT_EQ(expected, out) << c.password << " " << c.iterations;
    }
    Bytes nulSalt = {'s', 'a', 0, 'l', 't'}, out;
    // The explicit length 9 keeps the zero byte inside the password; built from the literal alone,
    // the string would end after "pass". Only 16 of the 20 bytes of the SHA-1 output are
    // requested.
    Pbkdf2HmacSha1(std::string("pass\0word", 9), nulSalt, 4096, 16, out);
    EXPECT_EQ(Hex("56fa6aa75548099dcc37d7f03425e0c3"), out);

    struct HmacCase { Bytes key; Bytes data; const char* digest; };
    // The keys lie on both sides of SHA-1's 64-byte block: shorter ones are filled up with zeros,
    // while the 80-byte key is hashed first.
    const HmacCase hmac[] = {
        {Bytes(20, 0x0b), Text("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {Text("Jefe"), Text("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {Bytes(20, 0xaa), Bytes(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {Bytes(80, 0xaa), Text("Test Using Larger Than Block-Size Key - Hash Key First"), "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const HmacCase& c : hmac)
        EXPECT_EQ(Hex(c.digest), HmacSha1(c.key, c.data));
}

TEST(Vx2Crypto, Md5MatchesTheReferenceSuiteAndNettle)
{
    struct Case { const char* input; const char* digest; };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case& c : cases)
    {
        // Both entry points must give the same digest in upper-case hex, as the comparison is by
        // exact text.
        EXPECT_EQ(c.digest, MD5Core::GetHashString(c.input));
        EXPECT_EQ(c.digest, MD5Encryptor::GetMD5(c.input));
    }

    // Lengths around the one- and two-block padding edges, and long inputs.
    std::mt19937 random(1234);
    // The first 140 rounds take each length from 0 to 139 once. This covers 55 and 56, where the 9
    // bytes of end mark and length stop fitting in one block, and 119 and 120, the same edge for
    // two blocks. Later rounds pick lengths below 4096.
    for (int round = 0; round < 300; ++round)
    {
        size_t length = round < 140 ? size_t(round) : random() % 4096;
        Bytes data(length);
        for (uint8_t& b : data)
            b = uint8_t(random());
        md5_ctx ctx;
        md5_init(&ctx);
        md5_update(&ctx, data.size(), data.data());
        uint8_t expected[MD5_DIGEST_SIZE];
        md5_digest(&ctx, sizeof(expected), expected);
        MD5Core::Digest digest = MD5Core::GetHash(data.data(), data.size());
        ASSERT_EQ(0, std::memcmp(expected, digest.data(), 16)) << "length " << length;
    }
}

TEST(Vx2Crypto, Base64MatchesTheStandardVectorsAndRefusesOtherText)
{
    const char* vectors[][2] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (auto& v : vectors)
    {
        Bytes plain = Text(v[0]), back;
        EXPECT_EQ(v[1], Base64Encode(plain.data(), plain.size()));
        ASSERT_TRUE(Base64Decode(v[1], back));
        EXPECT_EQ(plain, back);
    }
    Bytes out;
    // In order: a length that is not a multiple of four, too much padding, padding before the end,
    // a character outside the alphabet, and a letter after padding.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9*", "Zg=a"})
        EXPECT_FALSE(Base64Decode(bad, out)) << bad;
}

TEST(Vx2Crypto, AesEncryptorSizesRoundTripAndRefusals)
{
    AESEncryptor aes("secret", BITS128);
    for (size_t n : {size_t(0), size_t(15), size_t(16), size_t(1000)})
    {
        Bytes plain(n, 0x5a), cipher, again, back;
        ASSERT_EQ(kVx2Ok, aes.Encrypt(plain.data(), plain.size(), cipher));
        // The size rounds up to the next multiple of 16, with a full extra block when it already
        // is one: 0 and 15 give 16, 16 gives 32, and 1000 gives 1008.
        EXPECT_EQ(16 * (n / 16 + 1), cipher.size());
        ASSERT_EQ(kVx2Ok, aes.Encrypt(plain.data(), plain.size(), again));
        // The same password, salt and input give the same ciphertext, so nothing random enters the
        // key or IV.
        EXPECT_EQ(cipher, again);
        ASSERT_EQ(kVx2Ok, aes.Decrypt(cipher.data(), cipher.size(), back));
        EXPECT_EQ(plain, back);
    }

    Bytes plain = Text("the inventory"), cipher, out;
    ASSERT_EQ(kVx2Ok, aes.Encrypt(plain.data(), plain.size(), cipher));
    // These two passwords give a last block whose padding is invalid.
    EXPECT_EQ(kVx2InvalidData, AESEncryptor("other", BITS128).Decrypt(cipher.data(), cipher.size(), out));
    EXPECT_TRUE(out.empty());
    // Padding makes every ciphertext at least one block long, so an empty input is as invalid as
    // one of 15 bytes.
    EXPECT_EQ(kVx2InvalidData, aes.Decrypt(cipher.data(), 0, out));
    EXPECT_EQ(kVx2InvalidData, aes.Decrypt(cipher.data(), 15, out));

    // A salt needs at least 8 bytes. The constructor has no status to return, so a short salt
    // shows up as an error from Encrypt.
    EXPECT_EQ(kVx2InvalidArgument, AESEncryptor("p", BITS128, Bytes(7, 1)).Encrypt(plain.data(), plain.size(), out));
    EXPECT_EQ(kVx2Ok, AESEncryptor("p", BITS128, Bytes(8, 1)).Encrypt(plain.data(), plain.size(), out));
    AESEncryptor unknown("p", BITS128);
    // A key size the encryptor does not know is likewise reported by the calls that need the key,
    // in both directions.
    unknown.SetEncryptionBits(AESBits(3));
    EXPECT_EQ(kVx2InvalidArgument, unknown.Encrypt(plain.data(), plain.size(), out));
    EXPECT_EQ(kVx2InvalidArgument, unknown.Decrypt(cipher.data(), cipher.size(), out));

    // The salt is a setting: a changed setting changes the key.
    Bytes withDefault;
    ASSERT_EQ(kVx2Ok, AESEncryptor("p", BITS128).Encrypt(plain.data(), plain.size(), withDefault));
    // Must be set before the next encryptor is constructed, which gets no salt of its own and so
    // uses this default.
    Vx2GlobalSettings::defaultEncryptionSalt = "00112233445566778899";
    Bytes withOther;
    ASSERT_EQ(kVx2Ok, AESEncryptor("p", BITS128).Encrypt(plain.data(), plain.size(), withOther));
    // The setting is global, so it is put back before the comparison; later tests then see the
    // built-in salt again.
    Vx2GlobalSettings::ResetToBuiltInDefaults();
    EXPECT_NE(withDefault, withOther);
    // Proves that the reset worked: a new encryptor without its own salt has the built-in one.
    EXPECT_EQ(Hex("5a3e91c70b2f6d48e81a0c9b3f7725"), AESEncryptor("p", BITS128).Salt());
}

TEST(Vx2Crypto, TextFormsUseUtf16AndBase64)
{
    AESEncryptor aes("pw", BITS256);
    std::string base64;
    ASSERT_EQ(kVx2Ok, aes.EncryptText(u"h\u00e9llo", base64));
    std::u16string back;
    ASSERT_EQ(kVx2Ok, aes.DecryptText(base64, back));
    EXPECT_EQ(u"h\u00e9llo", back);
    // Text that is not Base64 fails as a bad argument before any decryption, unlike a damaged
    // ciphertext, which gives kVx2InvalidData.
    EXPECT_EQ(kVx2InvalidArgument, aes.DecryptText("not base64!", back));
}

TEST(Vx2Crypto, ObfuscationIsItsOwnInverseAndRefusesAnEmptyKey)
{
    Bytes data = {1, 2, 3, 4, 5};
    Bytes original = data;
    ASSERT_EQ(kVx2Ok, Obfuscator::Obfuscate(data.data(), data.size(), "A"));
    // One ASCII character: even bytes XOR its code, odd bytes its zero high byte.
    EXPECT_EQ((Bytes{1 ^ 'A', 2, 3 ^ 'A', 4, 5 ^ 'A'}), data);
    ASSERT_EQ(kVx2Ok, Obfuscator::Obfuscate(data.data(), data.size(), "A"));
    EXPECT_EQ(original, data);
    // The key's UTF-8 text becomes little-endian UTF-16. U+00E9 gives E9 00, and U+1F300 lies
    // beyond 16 bits, so it becomes the surrogates D83C and DF00, stored as 3C D8 00 DF.
    EXPECT_EQ((Bytes{0xe9, 0x00, 0x3c, 0xd8, 0x00, 0xdf}), Obfuscator::GetBytes("\xc3\xa9\xf0\x9f\x8c\x80"));
    // With no key bytes there is nothing to XOR with, so the call fails and must leave the data as
    // it was.
    EXPECT_EQ(kVx2InvalidData, Obfuscator::Obfuscate(data.data(), data.size(), ""));
    EXPECT_EQ(original, data);
    // With no data the empty key does not matter, and the null pointer is accepted because the
    // size is 0.
    EXPECT_EQ(kVx2Ok, Obfuscator::Obfuscate(nullptr, 0, ""));
}
