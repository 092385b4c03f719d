#include "Platform/NetworkKit/StringCodec.h"
#include <cstring>
#include "Platform/NetworkKit/BitStream.h"

namespace NetKit
{
void EncodeString(const std::string& text, BitStream& stream, size_t maxBytes)
{
    if (maxBytes > kMaxEncodedStringBytes)
        maxBytes = kMaxEncodedStringBytes;
    size_t length = strnlen(text.c_str(), text.size());
    if (maxBytes == 0)
        length = 0;
    else if (length > maxBytes - 1)
        length = maxBytes - 1;
    stream.Write(uint16_t(length));
    stream.WriteBytes(text.data(), length);
}

bool DecodeString(BitStream& stream, std::string& out, size_t maxBytes)
{
    if (maxBytes > kMaxEncodedStringBytes)
        maxBytes = kMaxEncodedStringBytes;
    const size_t start = stream.GetReadOffset();
    uint16_t length = 0;
    if (!stream.Read(length))
        return false;
    if (maxBytes == 0 || length > maxBytes - 1 || stream.GetNumberOfUnreadBits() / 8 < length)
    {
        stream.SetReadOffset(start);
        return false;
    }
    std::string text(length, '\0');
    stream.ReadBytes(text.data(), length);
    if (std::memchr(text.data(), 0, length) != nullptr)
    {
        stream.SetReadOffset(start);
        return false;
    }
    out = std::move(text);
    return true;
}
} // namespace NetKit
