/*
 * Strings cross the stream as a 16-bit byte count and then the raw bytes. Both directions clamp
 * the caller's limit to 4096 and keep one byte of it for the terminator, and the std::string
 * decoder runs the buffer decoder on a stack array.
 */
#include "Platform/NetworkKit/StringCodec.h"
#include <cstring>
#include "Platform/NetworkKit/BitStream.h"

namespace NetKit
{
void EncodeString(const std::string& text, BitStream& stream, size_t maxBytes)
{
    if (maxBytes > kMaxEncodedStringBytes)
        maxBytes = kMaxEncodedStringBytes;
    // The text ends at its first zero byte, because DecodeString refuses a string that holds one.
    size_t length = strnlen(text.c_str(), text.size());
    if (maxBytes == 0)
        length = 0;
    else if (length > maxBytes - 1)
        length = maxBytes - 1;
    stream.Write(uint16_t(length));
    stream.WriteBytes(text.data(), length);
}

bool DecodeString(BitStream& stream, char* buffer, size_t& length, size_t maxBytes)
{
    if (maxBytes > kMaxEncodedStringBytes)
        maxBytes = kMaxEncodedStringBytes;
    const size_t start = stream.GetReadOffset();
    uint16_t count = 0;
    if (!stream.Read(count))
        return false;
    // Checked before the copy: with maxBytes 4, a count of 3 passes and 4 is refused.
    if (maxBytes == 0 || count > maxBytes - 1 || stream.GetNumberOfUnreadBits() / 8 < count)
    {
        stream.SetReadOffset(start);
        return false;
    }
    stream.ReadBytes(buffer, count);
    if (std::memchr(buffer, 0, count) != nullptr)
    {
        stream.SetReadOffset(start);
        return false;
    }
    length = count;
    return true;
}

bool DecodeString(BitStream& stream, std::string& out, size_t maxBytes)
{
    char buffer[kMaxEncodedStringBytes];
    size_t length = 0;
    if (!DecodeString(stream, buffer, length, maxBytes))
        return false;
    out.assign(buffer, length);
    return true;
}
} // namespace NetKit
