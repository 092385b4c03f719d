// The crowd's job groups on worker threads, also run under ThreadSanitizer:
// the same positions whatever the number of workers, and no data race.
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
}
