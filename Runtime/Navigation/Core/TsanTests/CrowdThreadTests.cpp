// The crowd's job groups on worker threads, also run under ThreadSanitizer:
// the same positions whatever the number of workers, and no data race. The
// hash is also pinned, so that the sanitizer's build (another compiler) is
// held to the same positions as the main one; a change to how agents move
// changes it on purpose, and then the new value goes here.
#include <gtest/gtest.h>
#include <cstdio>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Navigation/Core/Tests/NavCrowdScene.h"

TEST(CrowdThreads, WorkerCountsGiveOnePositionHash)
{
    NavCrowdOpenScene scene;
    scene.Build();
    std::vector<uint64_t> hashes;
    for (int workers : {0, 1, 3, 7})
    {
        DestroyJobScheduler();
        CreateJobScheduler(workers);
        hashes.push_back(NavCrowdRunHash(scene.mesh));
        std::printf("%d workers: position hash %016llx\n", workers, static_cast<unsigned long long>(hashes.back()));
    }
    DestroyJobScheduler();
    for (size_t i = 1; i < hashes.size(); ++i)
        EXPECT_EQ(hashes[i], hashes[0]) << "worker count number " << i;
    EXPECT_EQ(hashes[0], 0xd884486b98ea76b4ull);
}
