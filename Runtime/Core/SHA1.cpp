/*
 * Hashes the bytes in one pass with Nettle and spells the digest as text; with size 0 the data
 * pointer is not read.
 */
#include "Runtime/Core/SHA1.h"
#include <nettle/sha1.h>

std::string ComputeSHA1HexString(const void* data, size_t size)
{
    sha1_ctx context;
    sha1_init(&context);
    if (size > 0)
        sha1_update(&context, size, static_cast<const uint8_t*>(data));
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, SHA1_DIGEST_SIZE, digest);
    static const char kDigits[] = "0123456789abcdef";
    std::string text(SHA1_DIGEST_SIZE * 2, '0');
    for (int i = 0; i < SHA1_DIGEST_SIZE; ++i)
    {
        // The high four bits come first, so byte 0xA5 becomes "a5".
        text[i * 2] = kDigits[digest[i] >> 4];
        text[i * 2 + 1] = kDigits[digest[i] & 15];
    }
    return text;
}
