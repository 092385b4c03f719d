#pragma once
#include <cstdint>
#include <string>

namespace NetKit
{
class BitStream;
}
struct ScriptString;

// A network view's name on every peer: a scene view ID (type 1, counted per
// level under the level prefix it was loaded with) or one allocated from a
// view-ID batch (type 0). All zero: no ID given yet.
struct NetworkViewID
{
    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    uint32_t type = 0;

    bool operator==(const NetworkViewID& o) const
    {
        return levelPrefix == o.levelPrefix && id == o.id && type == o.type;
    }
    bool operator!=(const NetworkViewID& o) const { return !(*this == o); }
    bool IsZero() const { return levelPrefix == 0 && id == 0 && type == 0; }

    // "SceneID: %u Level Prefix: %u" or "AllocatedID: %u".
    std::string ToString() const;
};

// The compact wire forms: 16 bits for small scene and allocated IDs, 32 for
// larger ones. An ID outside every form writes nothing and answers false.
bool WriteNetworkViewID(const NetworkViewID& viewID, NetKit::BitStream& stream);
// False when the bits left hold no whole form, or for the 64-bit form,
// which is never written; the level prefix and type are then 0.
bool ReadNetworkViewID(NetworkViewID& viewID, NetKit::BitStream& stream);

// A player, to scripts: its player ID.
struct NetworkPlayer
{
    int32_t playerID = -1;
};

// What an RPC or an instantiation tells its script about the call.
struct NetworkMessageInfo
{
    // The sender's clock in seconds.
    double timestamp = 0.0;
    // The sending player's ID; -1 when the sender is not a player.
    int32_t sender = -1;
    NetworkViewID viewID;
};

// The most bytes an RPC string argument takes, terminator included.
inline constexpr size_t kMaxRPCStringBytes = 4096;
// An RPC string argument through the kit's string coding.
bool ReadRPCString(NetKit::BitStream& stream, std::string& out);
// The same as a new script string; null when the stream holds none.
bool ReadRPCString(NetKit::BitStream& stream, ScriptString*& out);
