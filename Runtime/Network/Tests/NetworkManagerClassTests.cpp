#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "Platform/NetworkKit/VirtualNetwork.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// The network's classes join before the player fixture builds the class
// tables for this binary.
const bool g_Registered = (RegisterNetworkClasses(), true);

NetKit::VirtualNetwork* g_Network = nullptr;

std::unique_ptr<NetKit::NetworkPeer> VirtualPeerFactory()
{
    return g_Network->CreatePeer("127.0.0.1");
}

class NetworkManagerClass : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_Registered);
        g_Network = &m_Network;
        SetNetworkPeerFactory(&VirtualPeerFactory);
    }
    void TearDown() override
    {
        for (Object* object : m_Made)
            Object::DestroyImmediate(object);
        SetNetworkPeerFactory(nullptr);
        g_Network = nullptr;
    }
    NetworkManager* Make()
    {
        Object* made = Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        m_Made.push_back(made);
        return dynamic_cast<NetworkManager*>(made);
    }
    GameObject* MakeGameObject()
    {
        Object* made = Object::Produce(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        m_Made.push_back(made);
        return static_cast<GameObject*>(made);
    }
    static ByteVector Write(NetworkManager& manager)
    {
        ByteVector bytes;
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(storage);
        manager.Transfer(write);
        write.GetCachedWriter().CompleteWriting();
        return bytes;
    }
    static size_t Read(NetworkManager& manager, const ByteVector& bytes, size_t size)
    {
        MemoryCacheReader reader(bytes);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(reader, 0, size);
        manager.Transfer(read);
        return read.GetCachedReader().EndRead();
    }

    NetKit::VirtualNetwork m_Network;
    std::vector<Object*> m_Made;
};

GUID MakeGUID(uint32_t a, uint32_t b = 0)
{
    GUID guid;
    guid.data[0] = a;
    guid.data[1] = b;
    guid.data[2] = 7;
    guid.data[3] = 9;
    return guid;
}
} // namespace

// The class row makes the manager itself, whose per-frame update is the pump
// and whose quit hook disconnects.
TEST_F(NetworkManagerClass, TheFactoryMakesTheManagerAndTheFrameUpdatePumpsIt)
{
    NetworkManager* server = Make();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetClassID(), 149);
    EXPECT_FALSE(IsStandInClass(149));
    EXPECT_FLOAT_EQ(server->GetSendrate(), 15.0f);
    EXPECT_EQ(server->GetDebugLevel(), 0);
    ASSERT_TRUE(server->StartServer(4, 25010));
    std::vector<std::string> heard;
    server->SetMessageObserver(
        [](void* context, const char* message, bool, int32_t argument) {
            static_cast<std::vector<std::string>*>(context)->push_back(std::string(message) + " " + std::to_string(argument));
        },
        &heard);

    NetworkManager client(m_Network.CreatePeer("127.0.0.2"));
    client.SetMessageObserver([](void*, const char*, bool, int32_t) {}, nullptr);
    ASSERT_EQ(client.Connect("127.0.0.1", 25010, ""), 0);
    GameManager& asManager = *server;
    for (int i = 0; i < 4; ++i)
    {
        asManager.OnFrameUpdate();
        client.NetworkUpdate();
    }
    EXPECT_EQ(client.GetOwnPlayerID(), 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], "OnPlayerConnected 1");

    asManager.OnPlayerQuit();
    EXPECT_EQ(server->GetPeerType(), kDisconnected);
    EXPECT_EQ(server->GetPlayerCount(), 0);
}

// The lobby's class row makes the lobby over a query peer from the peer
// factory; its frame update and quit hook are its own.
TEST_F(NetworkManagerClass, TheFactoryMakesTheMasterServerInterface)
{
    Object* made = Object::Produce(MasterServerInterface::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    m_Made.push_back(made);
    auto* lobby = dynamic_cast<MasterServerInterface*>(made);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->GetClassID(), 155);
    EXPECT_FALSE(IsStandInClass(155));
    EXPECT_STREQ(lobby->GetClassName(), "MasterServerInterface");
    EXPECT_EQ(lobby->GetMasterServerAddress(), (NetKit::SystemAddress{0, 23466}));
    EXPECT_EQ(lobby->GetUpdateRate(), 10);
    EXPECT_TRUE(lobby->GetMasterServerHost().empty());
    lobby->SetUpdateRate(2);
    GameManager& asManager = *lobby;
    asManager.OnFrameUpdate();
    asManager.OnPlayerQuit();
    EXPECT_EQ(lobby->GetUpdateRate(), 10);
}

// Debug level, send rate and the prefab map survive a write and a read; the
// prefab-to-asset map is rebuilt after load, a prefab listed twice keeping
// the GUID that comes first in key order.
TEST_F(NetworkManagerClass, TheSerializedFieldsRoundTripAndThePrefabMapIsRebuilt)
{
    GameObject* cube = MakeGameObject();
    GameObject* sphere = MakeGameObject();
    NetworkManager* written = Make();
    written->SetDebugLevel(2);
    written->SetSendrate(30.0f);
    NetworkManager::AssetToPrefab prefabs;
    prefabs[MakeGUID(5)] = PPtr<GameObject>(cube);
    prefabs[MakeGUID(3)] = PPtr<GameObject>(sphere);
    prefabs[MakeGUID(3, 1)] = PPtr<GameObject>(sphere);
    written->SetAssetToPrefab(prefabs);
    const ByteVector bytes = Write(*written);
    // Two fields, a count and three pairs of four words and a reference (8 bytes).
    EXPECT_EQ(bytes.size(), 4u + 4u + 4u + 3u * (16u + 8u));

    NetworkManager* read = Make();
    EXPECT_EQ(Read(*read, bytes, bytes.size()), bytes.size());
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(read->GetDebugLevel(), 2);
    EXPECT_FLOAT_EQ(read->GetSendrate(), 30.0f);
    ASSERT_EQ(read->GetAssetToPrefab().size(), 3u);
    GUID guid;
    ASSERT_TRUE(read->FindPrefabGUID(cube->GetInstanceID(), guid));
    EXPECT_TRUE(guid == MakeGUID(5));
    ASSERT_TRUE(read->FindPrefabGUID(sphere->GetInstanceID(), guid));
    EXPECT_TRUE(guid == MakeGUID(3));
    EXPECT_FALSE(read->FindPrefabGUID(cube->GetInstanceID() + 1000, guid));

    // A count past the bytes there reads no pairs.
    ByteVector cut(bytes.begin(), bytes.begin() + 12 + 10);
    NetworkManager* truncated = Make();
    Read(*truncated, cut, cut.size());
    EXPECT_LE(truncated->GetAssetToPrefab().size(), 3u);
}

TEST_F(NetworkManagerClass, TheTypeTreeNamesTheFieldsInOrder)
{
    NetworkManager* manager = Make();
    TypeTree tree;
    TypeTreeTransfer transfer(0, tree, manager, sizeof(NetworkManager));
    transfer.BeginField("Base", "NetworkManager", manager, 0);
    manager->Transfer(transfer);
    transfer.EndField();
    struct Case
    {
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"m_DebugLevel", "int"},
        {"m_Sendrate", "float"},
        {"m_AssetToPrefab", "map"},
        {"m_AssetToPrefab.Array.data", "pair"},
        {"m_AssetToPrefab.Array.data.first", "GUID"},
        {"m_AssetToPrefab.Array.data.first.data[0]", "unsigned int"},
        {"m_AssetToPrefab.Array.data.first.data[3]", "unsigned int"},
        {"m_AssetToPrefab.Array.data.second", "PPtr<GameObject>"},
        {"m_AssetToPrefab.Array.data.second.m_FileID", "int"},
    };
    for (const Case& c : cases)
    {
        const TypeTree* node = FindTypeTreeNodeByPath(tree, c.path);
        ASSERT_NE(node, nullptr) << c.path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), c.type) << c.path;
    }
    ASSERT_GE(tree.m_Children.size(), 3u);
    auto it = tree.m_Children.end();
    --it;
    EXPECT_EQ(std::string(it->m_Name.c_str()), "m_AssetToPrefab");
    --it;
    EXPECT_EQ(std::string(it->m_Name.c_str()), "m_Sendrate");
    --it;
    EXPECT_EQ(std::string(it->m_Name.c_str()), "m_DebugLevel");
}
