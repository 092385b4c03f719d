#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Vx2Error.h"

// The ciphers of encrypted save bodies. The scheme is part of the file format:
// the key and the IV both come from the password and a fixed salt, and nothing
// authenticates the bytes. It obscures a save from casual reading and editing;
// it does not protect it from anyone who has this library.
namespace TalvernSecurity
{
using Bytes = std::vector<uint8_t>;

enum AESBits : int32_t
{
    BITS128 = 0,
    BITS192 = 1,
    BITS256 = 2,
};

class AESEncryptor
{
public:
    // The salt is the library's salt setting.
    AESEncryptor(const std::string& password, AESBits bits);
    AESEncryptor(const std::string& password, AESBits bits, const Bytes& salt);

    const std::string& Password() const { return m_Password; }
    void SetPassword(const std::string& value) { m_Password = value; }
    AESBits EncryptionBits() const { return m_Bits; }
    void SetEncryptionBits(AESBits value) { m_Bits = value; }
    const Bytes& Salt() const { return m_Salt; }
    void SetSalt(const Bytes& value) { m_Salt = value; }

    // kVx2InvalidArgument for an unknown key length or a salt shorter than 8
    // bytes; Decrypt gives kVx2InvalidData for a length that is not a positive
    // multiple of 16 and for bad padding.
    Vx2Error Encrypt(const uint8_t* data, size_t length, Bytes& out) const;
    Vx2Error Decrypt(const uint8_t* data, size_t length, Bytes& out) const;
    // Text forms: the UTF-16LE bytes of the text, the cipher text as Base64.
    Vx2Error EncryptText(const std::u16string& text, std::string& base64) const;
    Vx2Error DecryptText(const std::string& base64, std::u16string& text) const;

    // The cipher step alone: AES-CBC with PKCS#7 padding; the key is 16, 24
    // or 32 bytes, the IV 16.
    static Vx2Error iEncrypt(const uint8_t* data, size_t length, const Bytes& key, const Bytes& iv, Bytes& out);
    static Vx2Error iDecrypt(const uint8_t* data, size_t length, const Bytes& key, const Bytes& iv, Bytes& out);

private:
    Vx2Error DeriveKeyAndIV(Bytes& key, Bytes& iv) const;

    std::string m_Password;
    AESBits m_Bits;
    Bytes m_Salt;
};

// XOR with the UTF-16LE bytes of the key; applying it twice restores the data.
struct Obfuscator
{
    // kVx2InvalidData for an empty key over non-empty data.
    static Vx2Error Obfuscate(uint8_t* data, size_t length, const std::string& key);
    static Bytes GetBytes(const std::string& text);
};

// The MD5 digest, step by step.
struct ABCDStruct
{
    uint32_t A, B, C, D;
};

struct MD5Core
{
    using Digest = std::array<uint8_t, 16>;

    static Digest GetHash(const uint8_t* input, size_t length);
    static Digest GetHash(const std::string& utf8);
    static std::string GetHashString(const uint8_t* input, size_t length);
    static std::string GetHashString(const std::string& utf8);

    // One 64-byte block into the chaining words.
    static void GetHashBlock(const uint8_t* block, ABCDStruct& abcd);
    // Pads the last partial block (fewer than 64 bytes) and hashes it.
    static Digest GetHashFinalBlock(const uint8_t* input, size_t length, ABCDStruct abcd, uint64_t totalLength);
    // 64 bytes into sixteen little-endian words.
    static void Converter(const uint8_t* block, uint32_t out[16]);
    static uint32_t r1(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t);
    static uint32_t r2(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t);
    static uint32_t r3(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t);
    static uint32_t r4(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t);
    static uint32_t LSR(uint32_t i, int s);
};

struct MD5Encryptor
{
    static std::string GetMD5(const uint8_t* input, size_t length) { return MD5Core::GetHashString(input, length); }
    static std::string GetMD5(const std::string& utf8) { return MD5Core::GetHashString(utf8); }
};

// The key derivation of AES bodies (RFC 8018 with HMAC-SHA1) and its MAC.
void Pbkdf2HmacSha1(const std::string& password, const Bytes& salt, unsigned iterations, size_t length, Bytes& out);
Bytes HmacSha1(const Bytes& key, const Bytes& data);

// Standard Base64 with padding; decoding refuses anything else.
std::string Base64Encode(const uint8_t* data, size_t length);
bool Base64Decode(const std::string& text, Bytes& out);
// Hexadecimal text into bytes; false for an odd length or a non-digit.
bool HexToBytes(const std::string& hex, Bytes& out);
}
