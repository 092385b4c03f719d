#pragma once
// Meshes for the crowd's checks, built with the tile builder.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/Tests/NavTestTiles.h"

// An L of tiles 8 wide with 2 x 2 quads each: the arm along x (tiles (0, 0),
// (1, 0), (2, 0)) and the arm along z (tiles (2, 1), (2, 2)); the inner
// corner is at (16, 0, 8). Beside the top of the L an island (tile (1, 2),
// quad x 9..14, z 17..23), reached only by a connection from (18, 0, 20) to
// (12, 0, 20); above the top an upper floor (tile (2, 2) layer 1, height 4,
// x 17..23, z 17..23), reached only by a vertical connection from
// (20, 0, 20) to (20, 4, 20).
struct NavCrowdLScene
{
    static constexpr float kTile = 8.0f;
    dtNavMesh mesh;

    void Build()
    {
        ASSERT_EQ(mesh.init(NavTestMeshParams(kTile, 8, 16), 8), kNavSuccess);
        const int arm[][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}};
        for (const auto& t : arm)
            ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(NavTestGridTile(t[0], t[1], kTile, 2))), kNavSuccess);
        NavTileBuildParams top = NavTestGridTile(2, 2, kTile, 2);
        NavBuildOffMeshConnection across, up;
        across.start[0] = 18, across.start[2] = 20;
        across.end[0] = 12, across.end[2] = 20;
        up.start[0] = 20, up.start[2] = 20;
        up.end[0] = 20, up.end[1] = 4, up.end[2] = 20;
        top.offMeshConnections = {across, up};
        ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(top)), kNavSuccess);

        NavTileBuildParams island;
        island.x = 1, island.y = 2;
        island.bmin[0] = 8, island.bmin[1] = -1, island.bmin[2] = 16;
        island.bmax[0] = 16, island.bmax[1] = 1, island.bmax[2] = 24;
        island.polygons = {NavTestQuad(9, 17, 14, 23)};
        ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(island)), kNavSuccess);

        NavTileBuildParams upper;
        upper.x = 2, upper.y = 2, upper.layer = 1;
        upper.bmin[0] = 16, upper.bmin[1] = 3, upper.bmin[2] = 16;
        upper.bmax[0] = 24, upper.bmax[1] = 5, upper.bmax[2] = 24;
        upper.polygons = {NavTestQuad(17, 17, 23, 23, 4.0f)};
        ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(upper)), kNavSuccess);
    }
};

// An open square of 4 x 4 tiles 16 wide with 4 x 4 quads each.
struct NavCrowdOpenScene
{
    dtNavMesh mesh;
    void Build()
    {
        ASSERT_EQ(mesh.init(NavTestMeshParams(16.0f, 16, 16), 16), kNavSuccess);
        for (int ty = 0; ty < 4; ++ty)
            for (int tx = 0; tx < 4; ++tx)
                ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(NavTestGridTile(tx, ty, 16.0f, 4))), kNavSuccess);
    }
};

inline CrowdAgentParams NavCrowdTestAgent(float radius = 0.4f, float maxSpeed = 3.5f)
{
    CrowdAgentParams params;
    params.radius = radius;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = maxSpeed;
    params.updateFlags = CrowdAgent::kUseNeighbours | CrowdAgent::kAutoTraverseOffMesh | CrowdAgent::kAutoBraking;
    return params;
}

// The polygon under a point, searched close to it.
inline unsigned int NavCrowdPolyAt(const dtNavMesh& mesh, const float* pos, float* nearest)
{
    dtNavMeshQuery* query = createNavMeshQuery(&mesh, 16);
    const float extents[] = {0.5f, 0.5f, 0.5f};
    dtQueryFilter filter;
    unsigned int ref = 0;
    if (query != nullptr)
        query->findNearestPoly(pos, extents, filter, &ref, nearest);
    destroyNavMeshQuery(query);
    return ref;
}

// 500 agents on the open square, each walking to a far point, for 600
// frames at 1/60 s: a hash of every agent's position and velocity bits,
// taken every 60 frames.
inline uint64_t NavCrowdRunHash(const dtNavMesh& mesh, int agents = 500, int frames = 600, int every = 60)
{
    Crowd crowd;
    EXPECT_TRUE(crowd.Init(agents, 100));
    EXPECT_TRUE(crowd.SetNavMesh(&mesh, 0.5f));
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    std::vector<int> handles;
    for (int i = 0; i < agents; ++i)
    {
        const float pos[] = {1.0f + next() * 62.0f, 0.0f, 1.0f + next() * 62.0f};
        // One draw per statement: the order of function arguments is the
        // compiler's, and the hash must not depend on it.
        const float radius = 0.3f + 0.2f * next();
        const float speed = 2.5f + next() * 2.0f;
        CrowdAgentParams params = NavCrowdTestAgent(radius, speed);
        params.priority = int(next() * 3.0f);
        params.avoidanceType = uint8_t(i % 5);
        int handle = -1;
        if (!crowd.AddAgent(handle, pos, params))
            continue;
        handles.push_back(handle);
        // Across the square: the mirror point.
        const float target[] = {64.0f - pos[0], 0.0f, 64.0f - pos[2]};
        float nearest[3];
        const unsigned int ref = NavCrowdPolyAt(mesh, target, nearest);
        crowd.RequestMoveTarget(handle, ref, nearest);
    }
    EXPECT_EQ(int(handles.size()), agents);
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const float* v) {
        for (int k = 0; k < 3; ++k)
        {
            uint32_t bits;
            std::memcpy(&bits, &v[k], 4);
            hash = (hash ^ bits) * 1099511628211ull;
        }
    };
    for (int f = 0; f < frames; ++f)
    {
        crowd.Update(1.0f / 60.0f, nullptr);
        if ((f + 1) % every == 0)
            for (int h : handles)
            {
                mix(crowd.GetAgent(h)->npos);
                mix(crowd.GetAgent(h)->vel);
            }
    }
    return hash;
}
