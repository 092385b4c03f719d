/*
 * Checks the grid that finds items by cell and the queue that spreads path searches over several
 * updates. The grid tests add boxes under small ids and compare the ids a query returns, including
 * boxes far outside the cell range or made of values that are not numbers. The queue tests follow
 * a request through its life: request returns a handle, update spends a budget of iterations, and
 * getPathResult hands over the path and frees the slot. The queue fixture uses a straight strip of
 * quads, so the path and the number of search nodes are known in advance.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Navigation/Core/NavPathQueue.h"
#include "Runtime/Navigation/Core/NavProximityGrid.h"
#include "Runtime/Navigation/Core/Tests/NavTestTiles.h"

namespace
{
// Returns the ids in the order the grid wrote them. The buffer has at least one entry, so that its
// pointer is usable even for a max of 0, while the grid is still told the real max.
std::vector<uint16_t> Query(const NavProximityGrid& grid, float x0, float z0, float x1, float z1, int order = 0, int max = 64)
{
    std::vector<uint16_t> ids(size_t(max > 0 ? max : 1));
    const int n = grid.queryItems(x0, z0, x1, z1, ids.data(), max, order);
    ids.resize(size_t(n));
    return ids;
}
} // namespace

TEST(NavProximityGrid, ItemsAreFoundOncePerQuery)
{
    NavProximityGrid grid;
    ASSERT_TRUE(grid.init(64));
    EXPECT_EQ(grid.getBucketsSize(), 64);
    // Cells are 1 wide in x and 2 in z, so z = 2.5 falls into row 1 and z = 5.5 into row 2.
    grid.clear(1.0f, 2.0f);
    // 1 covers 2 x 2 cells, 2 and 3 one cell each.
    grid.addItem(1, 0.5f, 0.5f, 1.5f, 2.5f);
    grid.addItem(2, 0.2f, 0.2f, 0.4f, 0.4f);
    grid.addItem(3, 5.5f, 5.5f, 5.6f, 5.6f);
    // Counts one entry for each cell an item covers, not the items: 4 + 1 + 1.
    EXPECT_EQ(grid.getItemCount(), 6);
    int bounds[4];
    grid.getBounds(bounds);
    EXPECT_EQ(bounds[0], 0);
    EXPECT_EQ(bounds[1], 0);
    // The bounds are cell numbers in the order lowest x, lowest z, highest x, highest z.
    EXPECT_EQ(bounds[2], 5);
    EXPECT_EQ(bounds[3], 2);

    // Sorted because this test is about which ids come back, not their order.
    std::vector<uint16_t> all = Query(grid, -10, -10, 10, 10);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, std::vector<uint16_t>({1, 2, 3})) << "a multi-cell query returns item 1 once";
    // One cell (x 0, z 0): 1 and 2, each once.
    std::vector<uint16_t> cell = Query(grid, 0.1f, 0.1f, 0.9f, 1.9f);
    std::sort(cell.begin(), cell.end());
    EXPECT_EQ(cell, std::vector<uint16_t>({1, 2}));
    // Outside the occupied cells.
    EXPECT_TRUE(Query(grid, 20, 20, 30, 30).empty());
    // A cap on the ids.
    EXPECT_EQ(Query(grid, -10, -10, 10, 10, 0, 2).size(), 2u);
    // Clearing empties it.
    grid.clear(1.0f, 1.0f);
    EXPECT_TRUE(Query(grid, -10, -10, 10, 10).empty());
}

TEST(NavProximityGrid, OrderBitsWalkTheCellsBackwards)
{
    NavProximityGrid grid;
    ASSERT_TRUE(grid.init(16));
    grid.clear(1.0f, 1.0f);
    grid.addItem(10, 0.5f, 0.5f, 0.5f, 0.5f); // cell (0, 0)
    grid.addItem(11, 1.5f, 0.5f, 1.5f, 0.5f); // (1, 0)
    grid.addItem(12, 0.5f, 1.5f, 0.5f, 1.5f); // (0, 1)
    grid.addItem(13, 1.5f, 1.5f, 1.5f, 1.5f); // (1, 1)
    // Each cell holds one item, so the ids spell out the walk. x runs in the inner loop; bit 0
    // reverses x and bit 1 reverses z. Order 1 therefore gives 11, 10 and then 13, 12, while order
    // 2 gives the upper row first.
    EXPECT_EQ(Query(grid, 0, 0, 1.9f, 1.9f, 0), std::vector<uint16_t>({10, 11, 12, 13}));
    EXPECT_EQ(Query(grid, 0, 0, 1.9f, 1.9f, 1), std::vector<uint16_t>({11, 10, 13, 12}));
    EXPECT_EQ(Query(grid, 0, 0, 1.9f, 1.9f, 2), std::vector<uint16_t>({12, 13, 10, 11}));
    EXPECT_EQ(Query(grid, 0, 0, 1.9f, 1.9f, 3), std::vector<uint16_t>({13, 12, 11, 10}));
}

TEST(NavProximityGrid, PoolLimitsAndBoxesOutOfRange)
{
    // A pool of 0 stores nothing.
    NavProximityGrid empty;
    ASSERT_TRUE(empty.init(0));
    empty.clear(1.0f, 1.0f);
    empty.addItem(1, 0, 0, 1, 1);
    EXPECT_EQ(empty.getItemCount(), 0);
    EXPECT_TRUE(Query(empty, -5, -5, 5, 5).empty());
    // More than 65535 asked: 65535.
    NavProximityGrid big;
    ASSERT_TRUE(big.init(100000));
    EXPECT_EQ(big.getPoolSize(), 65535);
    // The bucket count is a power of two, here the next one above the pool size.
    EXPECT_EQ(big.getBucketsSize(), 65536);

    // A full pool stops mid-item.
    NavProximityGrid small;
    ASSERT_TRUE(small.init(3));
    small.clear(1.0f, 1.0f);
    // The box covers 2 x 2 cells but the pool has three entries, so the fourth cell goes without
    // the item.
    small.addItem(1, 0.5f, 0.5f, 1.5f, 1.5f);
    EXPECT_EQ(small.getItemCount(), 3);

    NavProximityGrid grid;
    ASSERT_TRUE(grid.init(64));
    grid.clear(1.0f, 1.0f);
    // Cells beyond 16 bits are clamped to the outermost cell, not wrapped
    // onto cell 1 near the origin (65537 in 16 bits is 1).
    grid.addItem(7, 65537.5f, 0.5f, 65537.5f, 0.5f);
    grid.addItem(8, 1.5f, 0.5f, 1.5f, 0.5f);
    EXPECT_EQ(Query(grid, 1.2f, 0.2f, 1.8f, 0.8f), std::vector<uint16_t>({8}));
    // The query's corners are clamped in the same way as an item's, so both meet in the outermost
    // cell and item 7 is still found.
    EXPECT_EQ(Query(grid, 40000.0f, 0.2f, 70000.0f, 0.8f), std::vector<uint16_t>({7}));
    // Far negative: the hash of a negative cell stays in range.
    grid.addItem(9, -1e9f, -1e9f, -1e9f, -1e9f);
    EXPECT_EQ(Query(grid, -2e9f, -2e9f, -1e9f, -1e9f), std::vector<uint16_t>({9}));
    // Boxes that are not numbers are not stored, and find nothing.
    const int before = grid.getItemCount();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    grid.addItem(5, nan, 0, 1, 1);
    grid.addItem(6, 0, 0, inf, 1);
    EXPECT_EQ(grid.getItemCount(), before);
    EXPECT_TRUE(Query(grid, nan, 0, 1, 1).empty());
}

namespace
{
// A strip of 16 quads, 1 wide, in one tile: long enough that a search takes
// more iterations than a small budget.
class PathQueueTest : public testing::Test
{
protected:
    // The tile holds 16 quads side by side, so quad i spans x from i to i + 1 and a path from end
    // to end must pass through all of them.
    void SetUp() override
    {
        NavTileBuildParams params;
        params.bmin[0] = 0, params.bmin[1] = -1, params.bmin[2] = 0;
        params.bmax[0] = 16, params.bmax[1] = 1, params.bmax[2] = 1;
        for (int i = 0; i < 16; ++i)
            params.polygons.push_back(NavTestQuad(float(i), 0, float(i + 1), 1));
        ASSERT_EQ(mesh.init(NavTestMeshParams(16.0f, 4, 64), 4), kNavSuccess);
        ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(params), &base), kNavSuccess);
        ASSERT_TRUE(queue.init(64, 256, &mesh));
    }
    // Takes quad indices and starts and ends in the middle of the quads. The defaults ask for the
    // whole strip, the longest search there is here.
    int Request(unsigned int from = 0, unsigned int to = 15, bool debug = false)
    {
        const float start[] = {float(from) + 0.5f, 0, 0.5f}, end[] = {float(to) + 0.5f, 0, 0.5f};
        return queue.request(base | from, base | to, start, end, filter, debug);
    }
    // Declared before the queue, which is given a pointer to it: members are destroyed in reverse
    // order, so the queue goes first.
    dtNavMesh mesh;
    unsigned int base = 0;
    dtQueryFilter filter;
    NavPathQueue queue;
};
} // namespace

TEST_F(PathQueueTest, ASearchIsSpreadOverUpdatesAndReadOnce)
{
    const int handle = Request();
    ASSERT_NE(handle, 0);
    EXPECT_EQ(queue.getRequestStatus(handle), 0u) << "not started";
    // Four iterations cannot get through 16 quads, so the search has to go on in the next update.
    queue.update(4);
    EXPECT_TRUE(NavStatusInProgress(queue.getRequestStatus(handle)));
    queue.update(100);
    EXPECT_EQ(queue.getRequestStatus(handle), kNavSuccess);
    unsigned int path[64];
    // The stamp starts at a value that the checks do not expect, so it must really have been
    // written.
    int npath = 0, stamp = -5;
    EXPECT_TRUE(NavStatusSucceeded(queue.getPathResult(handle, path, &npath, &stamp, nullptr, 64)));
    ASSERT_EQ(npath, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(path[i], base | unsigned(i));
    EXPECT_EQ(stamp, mesh.getChangeStamp());
    // Read once: the slot is free and the handle names nothing.
    EXPECT_EQ(queue.getRequestStatus(handle), kNavFailure);
    EXPECT_EQ(queue.getPathResult(handle, path, &npath, &stamp, nullptr, 64), kNavFailure);
    // A shorter buffer gets the start of the path.
    const int again = Request();
    queue.update(100);
    queue.getPathResult(again, path, &npath, &stamp, nullptr, 5);
    EXPECT_EQ(npath, 5);
    EXPECT_EQ(path[4], base | 4u);
}

TEST_F(PathQueueTest, EightSlotsUnreadResultsAndHandleNumbers)
{
    int handles[8];
    for (int& h : handles)
    {
        h = Request(0, 1);
        EXPECT_NE(h, 0);
    }
    // 0 means no request was made, which is why the numbering below must step over it.
    EXPECT_EQ(Request(0, 1), 0) << "the ninth request finds no slot";
    // All finish in the first update; the results are left unread.
    queue.update(1000);
    for (int h : handles)
        EXPECT_EQ(queue.getRequestStatus(h), kNavSuccess);
    // Counting from the update that finished them, results survive two more updates and are
    // dropped in the third. A caller has to read within that time, or the path is lost and the
    // slot goes to somebody else.
    queue.update(1000);
    queue.update(1000);
    for (int h : handles)
        EXPECT_EQ(queue.getRequestStatus(h), kNavSuccess) << "still kept two updates after finishing";
    queue.update(1000);
    for (int h : handles)
        EXPECT_EQ(queue.getRequestStatus(h), kNavFailure) << "freed on the third update after finishing";
    EXPECT_NE(Request(0, 1), 0);

    // Handles count on through the negative numbers and skip 0.
    queue.setNextHandle(-2);
    EXPECT_EQ(Request(0, 1), -2);
    EXPECT_EQ(Request(0, 1), -1);
    EXPECT_EQ(Request(0, 1), 1);
    queue.setNextHandle(2147483647);
    EXPECT_EQ(Request(0, 1), 2147483647);
    // The number after the largest int is the smallest one. It is written as a subtraction because
    // 2147483648 does not fit an int literal.
    EXPECT_EQ(Request(0, 1), -2147483647 - 1);
}

TEST_F(PathQueueTest, BadRequestsFailAndStaleResultsCarryNoStamp)
{
    // A start the filter refuses fails in the update.
    dtQueryFilter none;
    none.includeFlags = 0;
    const float start[] = {0.5f, 0, 0.5f}, end[] = {15.5f, 0, 0.5f};
    const int refused = queue.request(base | 0, base | 15, start, end, none, false);
    queue.update(100);
    EXPECT_TRUE(NavStatusFailed(queue.getRequestStatus(refused)));
    // The tile has 16 polygons, so index 60 names none. The request itself is accepted, and the
    // failure shows up after the update.
    const int bogus = queue.request(base | 60, base | 15, start, end, filter, false);
    queue.update(100);
    EXPECT_TRUE(NavStatusFailed(queue.getRequestStatus(bogus)));

    // Marked stale before and while it runs.
    unsigned int path[64];
    int npath = 0, stamp = -5;
    for (int started = 0; started < 2; ++started)
    {
        const int handle = Request();
        // Two iterations start the search but cannot finish it, so the mark arrives while it is
        // running.
        if (started != 0)
            queue.update(2);
        queue.markStale(handle);
        queue.update(1000);
        ASSERT_EQ(queue.getRequestStatus(handle), kNavSuccess);
        queue.getPathResult(handle, path, &npath, &stamp, nullptr, 64);
        // A stamp of 0 tells the reader that the path may be out of date. The search still
        // succeeds and the path is complete.
        EXPECT_EQ(stamp, 0) << started;
        EXPECT_EQ(npath, 16);
    }
}

TEST_F(PathQueueTest, ADebugRequestKeepsItsSearch)
{
    const int handle = Request(0, 15, true);
    queue.update(1000);
    unsigned int path[64];
    int npath = 0, stamp = 0;
    NavPathSnapshotHolder snapshot = nullptr;
    ASSERT_TRUE(NavStatusSucceeded(queue.getPathResult(handle, path, &npath, &stamp, &snapshot, 64)));
    ASSERT_NE(snapshot, nullptr);
    // One node for each quad: the search had to open the whole strip to reach the far end.
    EXPECT_EQ(snapshot->nodeCount, 16);
    EXPECT_EQ(snapshot->startRef, base | 0u);
    EXPECT_EQ(snapshot->endRef, base | 15u);
    int roots = 0;
    for (int i = 0; i < snapshot->nodeCount; ++i)
    {
        // Checked before the chain is followed, because the parents are used as indices below; -1
        // marks the root.
        ASSERT_GE(snapshot->parents[i], -1);
        ASSERT_LT(snapshot->parents[i], snapshot->nodeCount);
        roots += snapshot->parents[i] == -1 ? 1 : 0;
        // Every chain of parents ends at the root.
        int steps = 0;
        // The step limit stops the walk if the parents form a loop. The longest proper chain, from
        // quad 15 back to quad 0, takes 16 steps; a loop would reach 17 and fail the check.
        for (int at = i; at != -1 && steps <= snapshot->nodeCount; at = snapshot->parents[at])
            ++steps;
        EXPECT_LE(steps, snapshot->nodeCount);
    }
    EXPECT_EQ(roots, 1);
    NavPathSnapshotHolder copy = nullptr;
    // Set before copying, so that the copy can be seen to carry the index along.
    NavSetSnapshotAgentIndex(snapshot, 4);
    NavCopySnapshot(copy, snapshot);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->agentIndex, 4);
    EXPECT_EQ(copy->nodeCount, 16);
    EXPECT_EQ(std::vector<int>(copy->parents, copy->parents + 16), std::vector<int>(snapshot->parents, snapshot->parents + 16));
    // The copy is separate and needs its own release. Releasing also sets the holder to null, so
    // it can be passed to getPathResult again below.
    NavReleaseSnapshot(snapshot);
    NavReleaseSnapshot(copy);
    EXPECT_EQ(snapshot, nullptr);

    // Without the debug flag nothing is kept.
    const int plain = Request();
    queue.update(1000);
    queue.getPathResult(plain, path, &npath, &stamp, &snapshot, 64);
    EXPECT_EQ(snapshot, nullptr);
}
