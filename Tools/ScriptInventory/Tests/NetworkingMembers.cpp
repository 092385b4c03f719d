// Networking: the legacy network's values that scripts receive (players, view
// IDs, message records, the connection messages' codes), the remote-call
// attribute and the state stream.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace
{
const InventoryRow kNetworkingRows[] = {
    // ---- The connection messages' argument types
    Base("TevloEngine.NetworkDisconnection", "System.Enum"),
    Enum("TevloEngine.NetworkDisconnection"),
    Base("TevloEngine.NetworkConnectionError", "System.Enum"),
    Enum("TevloEngine.NetworkConnectionError"),
    Base("TevloEngine.MasterServerEvent", "System.Enum"),
    Enum("TevloEngine.MasterServerEvent"),
    // ---- RPC
    Base("TevloEngine.RPC", "System.Attribute"),
    Method("TevloEngine.RPC", ".ctor", "", "System.Void"),
    // ---- NetworkPlayer
    Base("TevloEngine.NetworkPlayer", "System.ValueType"),
    ValueType("TevloEngine.NetworkPlayer"),
    Field("TevloEngine.NetworkPlayer", "index", "System.Int32"),
    // ---- NetworkViewID
    Base("TevloEngine.NetworkViewID", "System.ValueType"),
    ValueType("TevloEngine.NetworkViewID"),
    Field("TevloEngine.NetworkViewID", "m_LevelPrefix", "System.UInt32"),
    Field("TevloEngine.NetworkViewID", "m_ID", "System.UInt32"),
    Field("TevloEngine.NetworkViewID", "m_Type", "System.UInt32"),
    // ---- NetworkMessageInfo
    Base("TevloEngine.NetworkMessageInfo", "System.ValueType"),
    ValueType("TevloEngine.NetworkMessageInfo"),
    Field("TevloEngine.NetworkMessageInfo", "m_TimeStamp", "System.Double"),
    Field("TevloEngine.NetworkMessageInfo", "m_Sender", "System.Int32"),
    Field("TevloEngine.NetworkMessageInfo", "m_ViewID", "TevloEngine.NetworkViewID"),
    // ---- BitStream
    Base("TevloEngine.BitStream", "System.Object"),
    Field("TevloEngine.BitStream", "m_Ptr", "System.IntPtr"),
    Method("TevloEngine.BitStream", ".ctor", "", "System.Void"),
    Method("TevloEngine.BitStream", "Serializeb", "System.Boolean&", "System.Void"),
    Method("TevloEngine.BitStream", "Serializei", "System.Int32&", "System.Void"),
    Method("TevloEngine.BitStream", "Serializef", "System.Single&,System.Single", "System.Void"),
    Method("TevloEngine.BitStream", "INTERNAL_CALL_Serializev", "TevloEngine.Vector3&,System.Single", "System.Void"),
    Method("TevloEngine.BitStream", "INTERNAL_CALL_Serializeq", "TevloEngine.Quaternion&,System.Single", "System.Void"),
    Method("TevloEngine.BitStream", "INTERNAL_CALL_Serializen", "TevloEngine.NetworkViewID&", "System.Void"),
    Method("TevloEngine.BitStream", "get_isReading", "", "System.Boolean"),
    Method("TevloEngine.BitStream", "get_isWriting", "", "System.Boolean"),
};
} // namespace

TEVLO_INVENTORY_MEMBERS(Networking, "TevloEngine", kNetworkingRows)
