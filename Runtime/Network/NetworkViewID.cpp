#include "Runtime/Network/NetworkViewID.h"
#include <cstdio>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/StringCodec.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

std::string NetworkViewID::ToString() const
{
    char text[64];
    if (type == 1)
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", id, levelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", id);
    return text;
}

bool WriteNetworkViewID(const NetworkViewID& viewID, NetKit::BitStream& stream)
{
    // Each form is its marker bits, then the level prefix for a scene ID,
    // then the ID, written as one field.
    if (viewID.type == 1)
    {
        if (viewID.id < 1024 && viewID.levelPrefix <= 15)
        {
            stream.WriteBits(viewID.levelPrefix << 10 | viewID.id, 16); // 00
            return true;
        }
        if (viewID.id <= 0x3FFF && viewID.levelPrefix <= 0x7FFF)
        {
            stream.WriteBits(0x4u << 29 | viewID.levelPrefix << 14 | viewID.id, 32); // 100
            return true;
        }
        return false;
    }
    if (viewID.type == 0)
    {
        if (viewID.id <= 0x3FFF)
        {
            stream.WriteBits(0x1u << 14 | viewID.id, 16); // 01
            return true;
        }
        if (viewID.id <= 0x1FFFFFFF)
        {
            stream.WriteBits(0x5u << 29 | viewID.id, 32); // 101
            return true;
        }
    }
    return false;
}

bool ReadNetworkViewID(NetworkViewID& viewID, NetKit::BitStream& stream)
{
    viewID.levelPrefix = 0;
    viewID.type = 0;
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    const size_t start = stream.GetReadOffset();
    bool isLong = false, wide = false, allocated = false;
    stream.ReadBit(isLong);
    if (isLong)
    {
        stream.ReadBit(wide);
        // The 64-bit form is never written: whatever follows it cannot be
        // read in step, so the read fails.
        if (wide || stream.GetNumberOfUnreadBits() < 30)
        {
            stream.SetReadOffset(start);
            return false;
        }
    }
    stream.ReadBit(allocated);
    uint32_t prefix = 0, id = 0;
    if (!isLong)
    {
        if (allocated)
            stream.ReadBits(id, 14);
        else
        {
            stream.ReadBits(prefix, 4);
            stream.ReadBits(id, 10);
        }
    }
    else if (allocated)
        stream.ReadBits(id, 29);
    else
    {
        stream.ReadBits(prefix, 15);
        stream.ReadBits(id, 14);
    }
    viewID.id = id;
    viewID.levelPrefix = prefix;
    viewID.type = allocated ? 0 : 1;
    return true;
}

bool ReadRPCString(NetKit::BitStream& stream, std::string& out)
{
    return NetKit::DecodeString(stream, out, kMaxRPCStringBytes);
}

bool ReadRPCString(NetKit::BitStream& stream, ScriptString*& out)
{
    char text[kMaxRPCStringBytes];
    size_t length = 0;
    if (!NetKit::DecodeString(stream, text, length, kMaxRPCStringBytes))
    {
        out = nullptr;
        return false;
    }
    out = ScriptStringNewWithLength(text, length);
    return true;
}
