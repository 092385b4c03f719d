// The procedural-texture system's own rules: waking its thread, integrating
// finished requests, queueing, the memory budget and its processors, and a
// generation thread that runs while the main thread changes inputs.
#include <cstring>
#include <sched.h>
#include "Runtime/Substance/Tests/SubstanceTestSupport.h"

using namespace substancetest;

namespace
{
constexpr const char* kFile = "sharedassets0.assets";

// Builds a package and matching material data whose numbers must agree: input 11 feeds output 21,
// and the material names the same two as Tint and Diffuse. Because the output takes its source
// straight from input 11, a test can predict the pixels from the Tint value.
ProceduralMaterialData OneOutputMaterial()
{
    ProceduralKit::TestKit::Graph graph;
    graph.name = "Main";
    graph.inputs = {{11, 3}};
    ProceduralKit::TestKit::Output output;
    output.uid = 21;
    output.width = 4;
    output.height = 4;
    output.sourceInput = 11;
    graph.outputs = {output};
    ProceduralMaterialData data;
    data.package = ProceduralKit::TestKit::WritePackage({graph});
    data.inputs = {MakeProceduralInput("Tint", 3, 11, {21})};
    ProceduralMaterialData::Output diffuse;
    diffuse.name = "Diffuse";
    diffuse.packageUID = 21;
    data.outputs = {diffuse};
    return data;
}

// Writes, loads and waits until generation is over, so callers start with an empty queue. Returns
// null if loading fails, and callers must check for that.
ProceduralMaterial* LoadLinked(SubstanceScope& scope)
{
    {
        DataFolderBuilder builder;
        AddProceduralMaterial(builder, kFile, OneOutputMaterial());
        scope.Write(builder);
    }
    auto* material = scope.Load<ProceduralMaterial>(kFile, 2);
    if (material != nullptr)
        scope.system->WaitForCompletion(nullptr);
    return material;
}
} // namespace

TEST(SubstanceSystem, ManyUpdatesBeforeAPassSignalTheThreadOnce)
{
    SubstanceScope scope("signal", true, false);
    // Nothing to do: no signal.
    scope.system->Update(false);
    EXPECT_EQ(scope.system->GetWakeSignalCount(), 0);
    EXPECT_TRUE(scope.system->IsIdle());
    {
        DataFolderBuilder builder;
        AddProceduralMaterial(builder, kFile, OneOutputMaterial());
        scope.Write(builder);
    }
    // Loads directly and not through LoadLinked, whose wait would consume the pending request this
    // test needs. With no generation thread in this scope, the request stays pending through all
    // the updates.
    ASSERT_NE(scope.Load<ProceduralMaterial>(kFile, 2), nullptr);
    EXPECT_EQ(scope.system->GetPendingCount(), 1u);
    // No generation pass has run: one signal for all of them.
    for (int i = 0; i < 5; ++i)
        scope.system->Update(false);
    EXPECT_EQ(scope.system->GetWakeSignalCount(), 1);
}

// One update integrates at most 41 requests: 45 become 4, and the next update takes the rest. The
// cap keeps a long backlog from being handled within a single update.
TEST(SubstanceSystem, FinishedRequestsAreIntegratedFortyOneAtATime)
{
    SubstanceScope scope("integrate", true, false);
    ProceduralMaterial* material = ProceduralMaterial::CreateInstance(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    for (int i = 0; i < 45; ++i)
    {
        auto* request = new SubstanceRequest;
        request->material = material;
        scope.system->AddFinishedForTests(request);
    }
    scope.system->Update(false);
    EXPECT_EQ(scope.system->GetFinishedCount(), 4u);
    scope.system->Update(false);
    EXPECT_EQ(scope.system->GetFinishedCount(), 0u);
    // The requests point to the material, so it is destroyed after the last of them has been
    // integrated.
    Object::DestroyImmediate(material);
}

// The same call, QueueInputValue, has two outcomes. With a request in the queue the value joins
// it; without one it is parked, and an update followed by a wait does not bring it to the
// material.
TEST(SubstanceSystem, QueueingTwiceMakesOneRequestAndAnUnqueuedInputIsLost)
{
    SubstanceScope scope("queue", true, false);
    ProceduralMaterial* material = LoadLinked(scope);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetSubstanceHandle(), nullptr);
    scope.system->QueueSubstance(material);
    scope.system->QueueSubstance(material);
    EXPECT_EQ(scope.system->GetQueueCount(), 1u);
    // A queued request takes new values itself.
    material->QueueInputValue("Tint", 1, 0, 0, 1);
    EXPECT_EQ(scope.system->GetParkedCount(), 0u);
    // Runs the queued request, which carries the value 1 into the material, and leaves the queue
    // empty for the second half.
    scope.system->WaitForCompletion(nullptr);
    EXPECT_EQ(material->FindInput("Tint")->value.scalar[0], 1.0f);
    material->QueueInputValue("Tint", 0.5f, 0, 0, 1);
    EXPECT_EQ(scope.system->GetParkedCount(), 1u);
    scope.system->Update(false);
    scope.system->WaitForCompletion(nullptr);
    // Still the value from the first half: the parked 0.5 was not applied.
    EXPECT_EQ(material->FindInput("Tint")->value.scalar[0], 1.0f);
}

TEST(SubstanceSystem, BudgetsAndProcessorsFollowTheirTables)
{
    struct Budget
    {
        int level;
        bool prioritized;
        uint32_t bytes;
    };
    // With priority, levels 0 to 2 double from 64 to 256 MiB, level 3 gives 0 and level 4 returns
    // to 64 MiB. Without it, levels 4 and 9 give 1 byte, while level 0 keeps its 64 MiB.
    const Budget budgets[] = {{0, true, 64u << 20},  {1, true, 128u << 20}, {2, true, 256u << 20}, {3, true, 0},
                              {4, true, 64u << 20},  {4, false, 1},         {9, false, 1},         {0, false, 64u << 20}};
    for (const Budget& b : budgets)
        EXPECT_EQ(SubstanceSystem::GetBudgetOfLevel(b.level, b.prioritized), b.bytes) << b.level << b.prioritized;
    struct Processors
    {
        int usage, count;
        int allowed; // entries 0..allowed-1 are 0x09, the rest 0x01
    };
    // Usage 1 allows one processor. Usage 2 allows half, rounded down but at least one: 8 gives 4,
    // 3 gives 1 and 1 gives 1. Usages 0 and 3 fill all 32 entries whatever the count.
    const Processors processors[] = {{1, 8, 1}, {1, 1, 1}, {2, 8, 4}, {2, 1, 1}, {2, 3, 1}, {0, 8, 32}, {3, 2, 32}};
    for (const Processors& p : processors)
    {
        uint8_t entries[32];
        SubstanceSystem::FillProcessorEntries(p.usage, p.count, entries);
        for (int j = 0; j < 32; ++j)
            EXPECT_EQ(entries[j], j < p.allowed ? 0x09 : 0x01) << p.usage << " " << p.count << " " << j;
    }
}

// The processor count is the number of processors this thread may run on,
// not the machine's: pinned to one, usage 2 lets the kit use that one only.
TEST(SubstanceSystem, TheBudgetCountsTheProcessorsThisProcessMayUse)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    int first = 0;
    // Looks for a processor already in the mask, since the process may not be permitted to use
    // number 0.
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    // Stays at -2 if loading fails, so the final check then fails as well. No assertion may return
    // from the block below, because the saved mask still has to be restored after it.
    int allowed = -2;
    {
        SubstanceScope scope("processors", true, false);
        scope.system->SetProcessorUsage(2);
        ProceduralMaterial* material = LoadLinked(scope);
        if (material != nullptr)
            allowed = scope.kit->GetLastAllowedProcessorCount();
    }
    sched_setaffinity(0, sizeof(saved), &saved);
    EXPECT_EQ(allowed, 1);
}

TEST(SubstanceSystem, ProgressOfAnEmptyWaitIsComplete)
{
    SubstanceScope scope("progress", true, false);
    // Starts at 0 so that the final 1 must have been written by the wait, even with nothing to
    // wait for.
    float progress = 0.0f;
    SubstanceSystem::ProgressRecord record;
    record.progress = &progress;
    scope.system->WaitForCompletion(&record);
    EXPECT_EQ(progress, 1.0f);
}

// The generation thread computes while the main thread changes the input,
// asks for rebuilds and integrates; at the end the last value is what the
// device shows.
TEST(SubstanceSystemThreads, InputsChangeWhileTheGenerationThreadComputes)
{
    // The last argument gives the system its own generation thread; the other tests here run
    // without one.
    SubstanceScope scope("threads", true, true);
    ProceduralMaterial* material = LoadLinked(scope);
    ASSERT_NE(material, nullptr);
    ProceduralTexture* texture = material->GetOutputs().at(0);
    ASSERT_NE(material->GetSubstanceHandle(), nullptr);
    constexpr int kSteps = 200;
    for (int i = 1; i <= kSteps; ++i)
    {
        // The values climb in steps of 0.005 and end at 200 / 200, exactly 1.
        material->QueueInputValue("Tint", float(i) / kSteps, 0, 0, 1);
        material->RebuildTextures();
        scope.system->Update(false);
    }
    // Without this wait the thread could still be computing an earlier value when the device's
    // uploads are read.
    scope.system->WaitForCompletion(nullptr);
    const Upload* last = scope.device->LastUploadOf(texture->GetTextureID());
    ASSERT_NE(last, nullptr);
    // 4 by 4 pixels of 4 bytes make 64. In the first pixel, the first and fourth bytes are 255,
    // from the final Tint value of 1 and the constant 1 in the fourth component.
    ASSERT_EQ(last->data.size(), 64u);
    EXPECT_EQ(last->data[0], 255);
    EXPECT_EQ(last->data[3], 255);
    EXPECT_TRUE(scope.system->IsIdle());
}
