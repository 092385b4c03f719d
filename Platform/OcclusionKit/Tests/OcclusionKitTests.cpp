/*
 * Checks both kits through the public interface: the default kit's refusal to answer, the test
 * kit's gates, hidden boxes and capacity limits, and the rejection of damaged bytes. Test data is
 * built with TestKit::Write and loaded back, so writer and reader are checked against each other.
 */
#include <gtest/gtest.h>
#include "Platform/OcclusionKit/OcclusionKit.h"

using namespace OcclusionKit;

TEST(OcclusionKit, TheDefaultKitKeepsTheBytesAndAnswersNotAvailable)
{
    DefaultKit kit;
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    auto data = kit.LoadData(bytes, sizeof(bytes));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetBytes(), std::vector<uint8_t>(bytes, bytes + 5));
    EXPECT_EQ(data->GetObjectCount(), 0);
    EXPECT_EQ(data->GetGateCount(), 0);
    EXPECT_EQ(kit.LoadData(bytes, 0), nullptr);
    auto query = kit.CreateQuery(*data);
    int32_t visible[4];
    // Starts non-zero so that the 0 expected below proves the query wrote it.
    size_t count = 7;
    EXPECT_EQ(query->QueryVisibleObjects(View(), visible, 4, count), kResultNotAvailable);
    EXPECT_EQ(count, 0u);
    const float sphere[4] = {0, 0, 0, 1};
    count = 7;
    EXPECT_EQ(query->QueryVisibleLights(View(), sphere, 1, visible, 4, count), kResultNotAvailable);
    EXPECT_EQ(count, 0u);
}

TEST(OcclusionKit, TheTestKitGatesObjectsAndHidesBoxes)
{
    TestKit kit;
    // Object 1 depends on gate 0, whose user index is 3; the others have no gate. The one hidden
    // box spans -1 to 1 on each axis.
    const auto bytes = TestKit::Write({{0, -1}, {1, 0}, {2, -1}}, {3}, {{{-1, -1, -1}, {1, 1, 1}}});
    auto data = kit.LoadData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetObjectCount(), 3);
    EXPECT_EQ(data->GetGateUserIndex(0), 3);
    EXPECT_EQ(data->GetObjectUserIndex(5), -1);
    auto query = kit.CreateQuery(*data);
    int32_t visible[8];
    size_t count = 0;
    ASSERT_EQ(query->QueryVisibleObjects(View(), visible, 8, count), kResultOK);
    EXPECT_EQ(count, 3u);
    query->SetGateOpen(0, false);
    ASSERT_EQ(query->QueryVisibleObjects(View(), visible, 8, count), kResultOK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(visible[0], 0);
    EXPECT_EQ(visible[1], 2);
    // The capacity bounds the output.
    ASSERT_EQ(query->QueryVisibleObjects(View(), visible, 1, count), kResultOK);
    EXPECT_EQ(count, 1u);
    // outMax reaches x = 2, past the hidden box's 1, so that box is only partly covered and stays
    // visible.
    const float inMin[3] = {-0.5f, -0.5f, -0.5f}, inMax[3] = {0.5f, 0.5f, 0.5f}, outMax[3] = {2, 0.5f, 0.5f};
    EXPECT_FALSE(query->IsBoxVisible(inMin, inMax));
    EXPECT_TRUE(query->IsBoxVisible(inMin, outMax));
    // Light spheres: the hidden one (its box inside the hidden box) is left
    // out, within the capacity.
    const float spheres[] = {0, 0, 0, 0.5f, 3, 0, 0, 1, 0, 0, 0, 2};
    // The bounding boxes span -0.5 to 0.5 (hidden), 2 to 4 along x (outside), and -2 to 2 (larger
    // than the hidden box), which leaves spheres 1 and 2.
    ASSERT_EQ(query->QueryVisibleLights(View(), spheres, 3, visible, 8, count), kResultOK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(visible[0], 1);
    EXPECT_EQ(visible[1], 2);
    ASSERT_EQ(query->QueryVisibleLights(View(), spheres, 3, visible, 1, count), kResultOK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(kit.GetLightQueryCount(), 2);
}

TEST(OcclusionKit, DamagedTestDataLoadsAsNothing)
{
    TestKit kit;
    const auto good = TestKit::Write({{0, -1}, {1, 0}}, {2}, {});
    // The whole data is 36 bytes: 16 of header, 16 for two objects and 4 for one gate. The cuts
    // therefore end inside the magic, the counts and the records in turn.
    for (size_t cut = 1; cut < good.size(); ++cut)
        EXPECT_EQ(kit.LoadData(good.data(), cut), nullptr) << cut;
    auto bad = good;
    bad[28] = 5; // object 1's gate beyond the gate count
    EXPECT_EQ(kit.LoadData(bad.data(), bad.size()), nullptr);
    auto huge = good;
    // With the low three bytes set, the count reads 0x00FFFFFF, or 16777215, above the limit of
    // 1048576.
    huge[4] = huge[5] = huge[6] = 0xFF; // an object count far beyond the bytes
    EXPECT_EQ(kit.LoadData(huge.data(), huge.size()), nullptr);
    // A header with three zero counts is complete data, so only the deprecated flag sets it apart.
    const auto old = TestKit::Write({}, {}, {}, true);
    auto data = kit.LoadData(old.data(), old.size());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->IsDeprecatedFormat());
}
