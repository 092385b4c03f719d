/*
 * Checks the table of navigation layers: its defaults after a reset, cost lookup by index, the
 * type tree it describes, and storing and reading it back. The fixture gives every test a freshly
 * reset table, and its helpers turn a table into bytes and read a chosen length of those bytes
 * into another one. Tests change layers through GetLayer and look at costs through GetLayerCost,
 * so the lookup is exercised along with the data.
 */
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/TestMain/LogCapture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
class NavMeshLayersTest : public NavigationTest
{
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        m_Layers = Make();
    }
    void TearDown() override
    {
        Object::DestroyImmediate(m_Layers);
    }
    // The caller owns the result and has to pass it to DestroyImmediate; only m_Layers is
    // destroyed by TearDown. The unchecked cast relies on the class row yielding a real
    // NavMeshLayers, which TheModuleProducesTheTable confirms with a dynamic_cast.
    static NavMeshLayers* Make()
    {
        auto* layers = static_cast<NavMeshLayers*>(Object::Produce(NavMeshLayers::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        layers->Reset();
        return layers;
    }
    static ByteVector Write(NavMeshLayers& layers)
    {
        ByteVector bytes;
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(storage);
        layers.Transfer(write);
        write.GetCachedWriter().CompleteWriting();
        return bytes;
    }
    // A `size` below bytes.size() ends the readable range early, which is how a cut-off table is
    // imitated. The result is what EndRead reports; for a complete read it equals the number of
    // bytes written.
    static size_t Read(NavMeshLayers& layers, const ByteVector& bytes, size_t size)
    {
        MemoryCacheReader reader(bytes);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(reader, 0, size);
        layers.Transfer(read);
        return read.GetCachedReader().EndRead();
    }

    NavMeshLayers* m_Layers = nullptr;
};
} // namespace

TEST_F(NavMeshLayersTest, ResetGivesBuiltInLayersAndUnitUserCosts)
{
    EXPECT_EQ(m_Layers->GetLayer(0).name, "Default");
    EXPECT_EQ(m_Layers->GetLayer(1).name, "Not Walkable");
    EXPECT_EQ(m_Layers->GetLayer(2).name, "Jump");
    EXPECT_EQ(m_Layers->GetLayer(3).name, "");
    // Edit types of layers 0 to 2; every layer from 3 on is expected to have 3.
    const int expectedEdit[] = {2, 0, 2};
    for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
    {
        EXPECT_FLOAT_EQ(m_Layers->GetLayerCost(i), i == 2 ? 2.0f : 1.0f) << i;
        EXPECT_EQ(m_Layers->GetLayer(i).editType, i < 3 ? expectedEdit[i] : 3) << i;
    }
}

// With the module installed the class row makes the table itself, not the
// identity-only stand-in.
TEST_F(NavMeshLayersTest, TheModuleProducesTheTable)
{
    Object* produced = Object::Produce(NavMeshLayers::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(produced, nullptr);
    EXPECT_NE(dynamic_cast<NavMeshLayers*>(produced), nullptr);
    // The literal pins the number itself, which a comparison with kClassID would not.
    EXPECT_EQ(produced->GetClassID(), 126);
    Object::DestroyImmediate(produced);
}

TEST_F(NavMeshLayersTest, CostOutsideTheTableIsAnErrorAndZero)
{
    // 32 is the first index past the table and -1 the last before it; 31, checked below, is the
    // highest valid one.
    for (int index : {32, -1, 1000})
    {
        LogCapture log;
        EXPECT_EQ(m_Layers->GetLayerCost(index), 0.0f) << index;
        EXPECT_TRUE(log.Contains("Index out of bounds")) << index;
    }
    LogCapture log;
    EXPECT_EQ(m_Layers->GetLayerCost(31), 1.0f);
    EXPECT_FALSE(log.Contains("Index out of bounds"));
}

TEST_F(NavMeshLayersTest, TypeTreeNamesLayersAndMarksWhatCannotBeEdited)
{
    TypeTree tree;
    TypeTreeTransfer transfer(0, tree, m_Layers, sizeof(NavMeshLayers));
    transfer.BeginField("Base", "NavMeshLayers", m_Layers, 0);
    m_Layers->Transfer(transfer);
    transfer.EndField();

    struct Case
    {
        const char* field;
        uint32_t nameFlag;
        uint32_t costFlag;
    };
    // User layers count from 0 after the three built-in ones: "User Layer 0" is index 3 and "User
    // Layer 28" is index 31, the last. Of the built-in costs only that of layer 1 carries the 0x10
    // flag.
    const Case cases[] = {
        {"Built-in Layer 0", 0x10, 0},
        {"Built-in Layer 1", 0x10, 0x10},
        {"Built-in Layer 2", 0x10, 0},
        {"User Layer 0", 0, 0},
        {"User Layer 28", 0, 0},
    };
    for (const Case& c : cases)
    {
        const TypeTree* layer = FindTypeTreeNodeByPath(tree, c.field);
        ASSERT_NE(layer, nullptr) << c.field;
        EXPECT_EQ(layer->m_Type, "NavMeshLayerData") << c.field;
        const std::string path = c.field;
        const TypeTree* name = FindTypeTreeNodeByPath(tree, (path + ".name").c_str());
        const TypeTree* cost = FindTypeTreeNodeByPath(tree, (path + ".cost").c_str());
        const TypeTree* edit = FindTypeTreeNodeByPath(tree, (path + ".editType").c_str());
        ASSERT_TRUE(name && cost && edit) << c.field;
        EXPECT_EQ(name->m_Type, "string");
        EXPECT_EQ(cost->m_Type, "float");
        EXPECT_EQ(edit->m_Type, "int");
        EXPECT_EQ(name->m_MetaFlag & 0x10u, c.nameFlag) << c.field;
        EXPECT_EQ(cost->m_MetaFlag & 0x10u, c.costFlag) << c.field;
        EXPECT_EQ(edit->m_MetaFlag & 0x11u, 0x11u) << c.field;
    }
    // One past the end of either naming range must not exist.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "User Layer 29"), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "Built-in Layer 3"), nullptr);
}

TEST_F(NavMeshLayersTest, RoundTripKeepsNamesAndCostsAndMendsUnusableCosts)
{
    m_Layers->GetLayer(3).name = "Water";
    m_Layers->GetLayer(3).cost = 5.5f;
    // Costs 4 to 7 come back changed: a finite negative becomes 0, while NaN and both infinities
    // become 1. Negative infinity therefore counts as non-finite, not as a negative to clamp.
    m_Layers->GetLayer(4).cost = -2.0f;
    m_Layers->GetLayer(5).cost = std::numeric_limits<float>::quiet_NaN();
    m_Layers->GetLayer(6).cost = std::numeric_limits<float>::infinity();
    m_Layers->GetLayer(7).cost = -std::numeric_limits<float>::infinity();
    const ByteVector bytes = Write(*m_Layers);

    NavMeshLayers* loaded = Make();
    // Both tables start out with "Default" here, so without this change the name check below would
    // pass even if nothing were read.
    loaded->GetLayer(0).name = "changed";
    EXPECT_EQ(Read(*loaded, bytes, bytes.size()), bytes.size());
    EXPECT_EQ(loaded->GetLayer(0).name, "Default");
    EXPECT_EQ(loaded->GetLayer(3).name, "Water");
    EXPECT_FLOAT_EQ(loaded->GetLayerCost(3), 5.5f);
    EXPECT_EQ(loaded->GetLayerCost(4), 0.0f);
    EXPECT_EQ(loaded->GetLayerCost(5), 1.0f);
    EXPECT_EQ(loaded->GetLayerCost(6), 1.0f);
    EXPECT_EQ(loaded->GetLayerCost(7), 1.0f);
    EXPECT_FLOAT_EQ(loaded->GetLayerCost(2), 2.0f);
    Object::DestroyImmediate(loaded);
}

// A cut-off table reads without a crash, and what it leaves has usable costs.
TEST_F(NavMeshLayersTest, TruncatedDataReadsWithoutCrashing)
{
    m_Layers->GetLayer(9).name = "Road";
    const ByteVector bytes = Write(*m_Layers);
    // The lengths run from no data at all to a table lacking just its final byte.
    for (size_t keep : {size_t(0), size_t(3), size_t(17), bytes.size() / 2, bytes.size() - 1})
    {
        NavMeshLayers* loaded = Make();
        Read(*loaded, bytes, keep);
        for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        {
            const float cost = loaded->GetLayerCost(i);
            // Positive infinity would pass the sign test alone, hence the check for finiteness.
            EXPECT_TRUE(std::isfinite(cost) && cost >= 0.0f) << keep << " " << i;
        }
        Object::DestroyImmediate(loaded);
    }
}
