/*
 * Turns bytes into AES-CBC cipher text and back with nettle, next to the MD5, XOR, Base64 and hex
 * helpers. Each AESEncryptor call derives the key and IV again from password and salt, then hands
 * them to a static cipher step that picks the AES variant by key length. Both directions thus
 * reach the same pair without storing it. The text forms only convert around the byte forms, and
 * MD5 runs whole blocks first and a padded tail last.
 */
#include "Libraries/Vaultkeep/Vx2Crypto.h"
#include <nettle/aes.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>
#include <cstring>
#include "Libraries/Vaultkeep/Vx2Settings.h"
#include "Runtime/Core/UTF8.h"

namespace TalvernSecurity
{
namespace
{
// AES works on 16-byte blocks for all key lengths, and CBC needs an IV of the same size.
constexpr size_t kBlock = 16;
// The count is not stored with the cipher text, so changing it makes existing data undecryptable.
constexpr unsigned kIterations = 50;

// Left undefined, so a context type without its own specialization fails to compile. Enc and Dec
// take a void pointer because nettle's CBC functions expect that signature.
template<class Ctx>
struct AesOps;

template<>
struct AesOps<aes128_ctx>
{
    static void SetEncrypt(aes128_ctx* c, const uint8_t* k) { aes128_set_encrypt_key(c, k); }
    static void SetDecrypt(aes128_ctx* c, const uint8_t* k) { aes128_set_decrypt_key(c, k); }
    static void Enc(const void* c, size_t n, uint8_t* d, const uint8_t* s) { aes128_encrypt(static_cast<const aes128_ctx*>(c), n, d, s); }
    static void Dec(const void* c, size_t n, uint8_t* d, const uint8_t* s) { aes128_decrypt(static_cast<const aes128_ctx*>(c), n, d, s); }
};
template<>
struct AesOps<aes192_ctx>
{
    static void SetEncrypt(aes192_ctx* c, const uint8_t* k) { aes192_set_encrypt_key(c, k); }
    static void SetDecrypt(aes192_ctx* c, const uint8_t* k) { aes192_set_decrypt_key(c, k); }
    static void Enc(const void* c, size_t n, uint8_t* d, const uint8_t* s) { aes192_encrypt(static_cast<const aes192_ctx*>(c), n, d, s); }
    static void Dec(const void* c, size_t n, uint8_t* d, const uint8_t* s) { aes192_decrypt(static_cast<const aes192_ctx*>(c), n, d, s); }
};
template<>
struct AesOps<aes256_ctx>
{
    static void SetEncrypt(aes256_ctx* c, const uint8_t* k) { aes256_set_encrypt_key(c, k); }
    static void SetDecrypt(aes256_ctx* c, const uint8_t* k) { aes256_set_decrypt_key(c, k); }
    static void Enc(const void* c, size_t n, uint8_t* d, const uint8_t* s) { aes256_encrypt(static_cast<const aes256_ctx*>(c), n, d, s); }
    static void Dec(const void* c, size_t n, uint8_t* d, const uint8_t* s) { aes256_decrypt(static_cast<const aes256_ctx*>(c), n, d, s); }
};

template<class Ctx>
void CbcEncrypt(const Bytes& key, const Bytes& ivIn, uint8_t* buffer, size_t length)
{
    Ctx ctx;
    AesOps<Ctx>::SetEncrypt(&ctx, key.data());
    uint8_t iv[kBlock];
    // nettle writes the last cipher block back into the IV it is given, so it gets a copy and the
    // caller's IV stays as it was.
    std::memcpy(iv, ivIn.data(), kBlock);
    // Works in place; the length must be a multiple of 16, which the padding in iEncrypt ensures.
    cbc_encrypt(&ctx, AesOps<Ctx>::Enc, kBlock, iv, length, buffer, buffer);
}

template<class Ctx>
void CbcDecrypt(const Bytes& key, const Bytes& ivIn, uint8_t* buffer, size_t length)
{
    Ctx ctx;
    // CBC decryption runs the inverse cipher, which needs its own key schedule; one made by
    // SetEncrypt would give wrong bytes.
    AesOps<Ctx>::SetDecrypt(&ctx, key.data());
    uint8_t iv[kBlock];
    std::memcpy(iv, ivIn.data(), kBlock);
    cbc_decrypt(&ctx, AesOps<Ctx>::Dec, kBlock, iv, length, buffer, buffer);
}

int KeyLength(AESBits bits)
{
    switch (bits)
    {
    case BITS128: return 16;
    case BITS192: return 24;
    case BITS256: return 32;
    }
    // Reached when an integer outside the enum was cast to AESBits; DeriveKeyAndIV turns the 0
    // into an error.
    return 0;
}

Bytes DefaultSalt()
{
    Bytes salt;
    // If the setting is not valid hex the salt stays empty, and DeriveKeyAndIV then refuses it as
    // too short.
    HexToBytes(Vx2GlobalSettings::defaultEncryptionSalt, salt);
    return salt;
}
}

// The salt setting is read here once; changing it later does not affect an existing encryptor.
AESEncryptor::AESEncryptor(const std::string& password, AESBits bits) : m_Password(password), m_Bits(bits), m_Salt(DefaultSalt()) {}

AESEncryptor::AESEncryptor(const std::string& password, AESBits bits, const Bytes& salt) : m_Password(password), m_Bits(bits), m_Salt(salt) {}

Vx2Error AESEncryptor::DeriveKeyAndIV(Bytes& key, Bytes& iv) const
{
    int k = KeyLength(m_Bits);
    if (k == 0 || m_Salt.size() < 8)
        return kVx2InvalidArgument;
    Bytes derived;
    // Key and IV are cut from one derived run. For BITS128 that is 16 + 16 = 32 bytes, 0 to 15 the
    // key and 16 to 31 the IV; for BITS256 it is 48 bytes, split at 32.
    Pbkdf2HmacSha1(m_Password, m_Salt, kIterations, size_t(k) + kBlock, derived);
    key.assign(derived.begin(), derived.begin() + k);
    iv.assign(derived.begin() + k, derived.end());
    return kVx2Ok;
}

Vx2Error AESEncryptor::iEncrypt(const uint8_t* data, size_t length, const Bytes& key, const Bytes& iv, Bytes& out)
{
    // The cipher helpers read fixed numbers of bytes from both vectors, so the sizes must be
    // checked before either is used. This error leaves out untouched.
    if (iv.size() != kBlock || (key.size() != 16 && key.size() != 24 && key.size() != 32))
        return kVx2InvalidArgument;
    // Always 1 to 16, so the last byte can always be read as the padding count. A length of 20
    // gets 12 bytes of value 12; a length of 32 gets a whole extra block of 16s.
    size_t padding = kBlock - length % kBlock;
    out.assign(data, data + length);
    out.insert(out.end(), padding, uint8_t(padding));
    if (key.size() == 16)
        CbcEncrypt<aes128_ctx>(key, iv, out.data(), out.size());
    else if (key.size() == 24)
        CbcEncrypt<aes192_ctx>(key, iv, out.data(), out.size());
    else
        CbcEncrypt<aes256_ctx>(key, iv, out.data(), out.size());
    return kVx2Ok;
}

Vx2Error AESEncryptor::iDecrypt(const uint8_t* data, size_t length, const Bytes& key, const Bytes& iv, Bytes& out)
{
    if (iv.size() != kBlock || (key.size() != 16 && key.size() != 24 && key.size() != 32))
        return kVx2InvalidArgument;
    out.clear();
    if (length == 0 || length % kBlock != 0)
        return kVx2InvalidData;
    // Decrypts a copy, so out stays empty unless the padding proves valid.
    Bytes plain(data, data + length);
    if (key.size() == 16)
        CbcDecrypt<aes128_ctx>(key, iv, plain.data(), plain.size());
    else if (key.size() == 24)
        CbcDecrypt<aes192_ctx>(key, iv, plain.data(), plain.size());
    else
        CbcDecrypt<aes256_ctx>(key, iv, plain.data(), plain.size());
    // At least one block is present here, so back() exists, and the limit of 16 keeps the
    // subtraction below from wrapping. A wrong password normally fails at these checks, since its
    // output rarely ends in valid padding.
    uint8_t padding = plain.back();
    if (padding == 0 || padding > kBlock)
        return kVx2InvalidData;
    for (size_t i = plain.size() - padding; i < plain.size(); ++i)
        if (plain[i] != padding)
            return kVx2InvalidData;
    plain.resize(plain.size() - padding);
    out.swap(plain);
    return kVx2Ok;
}

Vx2Error AESEncryptor::Encrypt(const uint8_t* data, size_t length, Bytes& out) const
{
    Bytes key, iv;
    if (Vx2Error e = DeriveKeyAndIV(key, iv))
        return e;
    return iEncrypt(data, length, key, iv, out);
}

Vx2Error AESEncryptor::Decrypt(const uint8_t* data, size_t length, Bytes& out) const
{
    Bytes key, iv;
    if (Vx2Error e = DeriveKeyAndIV(key, iv))
        return e;
    return iDecrypt(data, length, key, iv, out);
}

Vx2Error AESEncryptor::EncryptText(const std::u16string& text, std::string& base64) const
{
    Bytes plain;
    // Low byte first whatever the host's byte order: U+20AC becomes AC 20.
    for (char16_t c : text)
    {
        plain.push_back(uint8_t(c & 0xFF));
        plain.push_back(uint8_t(c >> 8));
    }
    Bytes cipher;
    if (Vx2Error e = Encrypt(plain.data(), plain.size(), cipher))
        return e;
    base64 = Base64Encode(cipher.data(), cipher.size());
    return kVx2Ok;
}

Vx2Error AESEncryptor::DecryptText(const std::string& base64, std::u16string& text) const
{
    Bytes cipher, plain;
    if (!Base64Decode(base64, cipher))
        return kVx2InvalidArgument;
    if (Vx2Error e = Decrypt(cipher.data(), cipher.size(), plain))
        return e;
    // Cleared only after decryption succeeded, so on an error the caller's text is unchanged.
    text.clear();
    for (size_t i = 0; i + 1 < plain.size(); i += 2)
        text.push_back(char16_t(plain[i] | (plain[i + 1] << 8)));
    return kVx2Ok;
}

Bytes Obfuscator::GetBytes(const std::string& text)
{
    std::vector<uint16_t> units;
    Utf8ToUtf16String(text, units);
    Bytes bytes;
    bytes.reserve(units.size() * 2);
    // A character outside the basic plane is two units and so gives four key bytes.
    for (uint16_t u : units)
    {
        bytes.push_back(uint8_t(u & 0xFF));
        bytes.push_back(uint8_t(u >> 8));
    }
    return bytes;
}

Vx2Error Obfuscator::Obfuscate(uint8_t* data, size_t length, const std::string& key)
{
    if (length == 0)
        return kVx2Ok;
    Bytes keyBytes = GetBytes(key);
    // The loop takes the index modulo the key size, so an empty key must stop here.
    if (keyBytes.empty())
        return kVx2InvalidData;
    // The key repeats over the data: with 4 key bytes, data[5] is combined with keyBytes[1].
    for (size_t i = 0; i < length; ++i)
        data[i] ^= keyBytes[i % keyBytes.size()];
    return kVx2Ok;
}

// MD5 (RFC 1321).
uint32_t MD5Core::LSR(uint32_t i, int s) { return (i << s) | (i >> (32 - s)); }
// The bits of b choose between c and d: c where b is 1, d where it is 0. LSR rotates left, and
// GetHashBlock passes shifts from 4 to 23, so neither of its shifts reaches the full 32 bits.
uint32_t MD5Core::r1(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) { return b + LSR(a + ((b & c) | (~b & d)) + x + t, s); }
// The same choice steered by d: b where d is 1, c where it is 0.
uint32_t MD5Core::r2(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) { return b + LSR(a + ((b & d) | (c & ~d)) + x + t, s); }
uint32_t MD5Core::r3(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) { return b + LSR(a + (b ^ c ^ d) + x + t, s); }
uint32_t MD5Core::r4(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) { return b + LSR(a + (c ^ (b | ~d)) + x + t, s); }

void MD5Core::Converter(const uint8_t* block, uint32_t out[16])
{
    // Built by shifts, so the result does not depend on the host's byte order: 01 02 03 04 becomes
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
        out[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 | uint32_t(block[i * 4 + 3]) << 24;
}

void MD5Core::GetHashBlock(const uint8_t* block, ABCDStruct& abcd)
{
    uint32_t x[16];
    Converter(block, x);
    // The steps work on copies because the incoming words are added back at the end.
    uint32_t a = abcd.A, b = abcd.B, c = abcd.C, d = abcd.D;
    static const uint32_t T[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int S1[4] = {7, 12, 17, 22}, S2[4] = {5, 9, 14, 20}, S3[4] = {4, 11, 16, 23}, S4[4] = {6, 10, 15, 21};
    // Four rounds of 16 steps, each visiting all 16 words in its own order. Step 17 is in the
    // second round and takes word (1 + 85) % 16 = 6 with shift S2[1] = 9.
    for (int i = 0; i < 64; ++i)
    {
        uint32_t f;
        if (i < 16)
            f = r1(a, b, c, d, x[i], S1[i % 4], T[i]);
        else if (i < 32)
            f = r2(a, b, c, d, x[(1 + 5 * i) % 16], S2[i % 4], T[i]);
        else if (i < 48)
            f = r3(a, b, c, d, x[(5 + 3 * i) % 16], S3[i % 4], T[i]);
        else
            f = r4(a, b, c, d, x[(7 * i) % 16], S4[i % 4], T[i]);
        // Rotate the words: the new value takes a's place, then shifts right.
        a = d;
        // This order matters: each word is read before it is overwritten, and f was computed from
        // the old four.
        d = c;
        c = b;
        b = f;
    }
    // Adding to the incoming words, with wraparound, chains this block to the ones before it.
    abcd.A += a;
    abcd.B += b;
    abcd.C += c;
    abcd.D += d;
}

MD5Core::Digest MD5Core::GetHashFinalBlock(const uint8_t* input, size_t length, ABCDStruct abcd, uint64_t totalLength)
{
    // Zero-filled, which supplies the padding between the 0x80 marker and the length. Fewer than
    // 64 input bytes plus 9 always fit in two blocks.
    uint8_t working[128] = {};
    // memcpy must not get a null pointer even for zero bytes, and empty input may come with one.
    if (length != 0)
        std::memcpy(working, input, length);
    working[length] = 0x80;
    // The marker and the 8-byte length need 9 bytes: 55 input bytes still fit one block, 56 take
    // two.
    size_t blocks = length + 9 > 64 ? 2 : 1;
    uint64_t bits = totalLength * 8;
    // The bit count of the whole message, not just this tail, goes low byte first into the last 8
    // bytes. A 3-byte message puts 24 at working[56].
    for (int i = 0; i < 8; ++i)
        working[blocks * 64 - 8 + i] = uint8_t(bits >> (8 * i));
    GetHashBlock(working, abcd);
    if (blocks == 2)
        GetHashBlock(working + 64, abcd);
    Digest digest;
    const uint32_t words[4] = {abcd.A, abcd.B, abcd.C, abcd.D};
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 4; ++i)
            digest[w * 4 + i] = uint8_t(words[w] >> (8 * i));
    return digest;
}

MD5Core::Digest MD5Core::GetHash(const uint8_t* input, size_t length)
{
    ABCDStruct abcd = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    size_t offset = 0;
    // The offset never passes length, so the unsigned difference cannot wrap. 130 bytes give two
    // blocks here and a tail of 2; exactly 64 give one block and an empty tail, which still needs
    // its padding block.
    while (length - offset >= 64)
    {
        GetHashBlock(input + offset, abcd);
        offset += 64;
    }
    return GetHashFinalBlock(input + offset, length - offset, abcd, length);
}

MD5Core::Digest MD5Core::GetHash(const std::string& utf8)
{
    return GetHash(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
}

std::string MD5Core::GetHashString(const uint8_t* input, size_t length)
{
    // Digits come out in upper case, so comparing with a lower-case digest must ignore case.
    static const char digits[] = "0123456789ABCDEF";
    Digest d = GetHash(input, length);
    std::string text;
    for (uint8_t b : d)
    {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string MD5Core::GetHashString(const std::string& utf8)
{
    return GetHashString(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
}

void Pbkdf2HmacSha1(const std::string& password, const Bytes& salt, unsigned iterations, size_t length, Bytes& out)
{
    out.resize(length);
    // nettle requires at least one iteration. The password's bytes go in as they are, without a
    // terminator.
    pbkdf2_hmac_sha1(password.size(), reinterpret_cast<const uint8_t*>(password.data()), iterations, salt.size(), salt.data(), length, out.data());
}

Bytes HmacSha1(const Bytes& key, const Bytes& data)
{
    hmac_sha1_ctx ctx;
    hmac_sha1_set_key(&ctx, key.size(), key.data());
    hmac_sha1_update(&ctx, data.size(), data.data());
    Bytes digest(SHA1_DIGEST_SIZE);
    hmac_sha1_digest(&ctx, digest.size(), digest.data());
    return digest;
}

std::string Base64Encode(const uint8_t* data, size_t length)
{
    // The exact padded size, 4 characters for every started group of 3 bytes: 10 bytes give 16.
    // The raw encoder adds no terminator, so nothing is written past it.
    std::string text(BASE64_ENCODE_RAW_LENGTH(length), '\0');
    base64_encode_raw(text.data(), length, data);
    return text;
}

bool Base64Decode(const std::string& text, Bytes& out)
{
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    // Padding only at the very end.
    size_t pad = text.find('=');
    // The first '=' may only be the last or second-last character, with nothing but '=' after it.
    // "QQ==" passes with pad 2, as 2 + 2 is not below 4; "Q===" fails with pad 1.
    if (pad != std::string::npos && (pad + 2 < text.size() || text.find_first_not_of('=', pad) != std::string::npos))
        return false;
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    // An upper bound that ignores padding; the resize after decoding trims it. "QQ==" reserves 3
    // bytes and yields 1.
    out.resize(BASE64_DECODE_LENGTH(text.size()));
    size_t written = out.size();
    // The update refuses characters outside the alphabet, the final call input that stops inside a
    // group.
    if (!base64_decode_update(&ctx, &written, out.data(), text.size(), text.data()) || !base64_decode_final(&ctx))
    {
        out.clear();
        return false;
    }
    out.resize(written);
    return true;
}

bool HexToBytes(const std::string& hex, Bytes& out)
{
    out.clear();
    if (hex.size() % 2 != 0)
        return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0)
        {
            // Drops the pairs already converted, so a failure never leaves a partial result.
            out.clear();
            return false;
        }
        // The first digit is the high half: "3f" gives 3 << 4 | 15 = 63.
        out.push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}
}
