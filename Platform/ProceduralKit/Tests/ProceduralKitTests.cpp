/*
 * Runs the kit interface from package bytes to computed pixels, and checks that malformed
 * packages, unknown UIDs and mismatched values are refused. One small graph feeds the package,
 * linking and computing tests. LinkAll turns its package into an engine handle: push, reshape,
 * select, link, then create the handle. The callbacks reach the running test through globals, so a
 * test that uses them sets g_Seen and clears g_Renumbered before it links.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <map>
#include "Platform/ProceduralKit/TestKit.h"

using namespace ProceduralKit;

namespace
{
TestKit::Graph TwoOutputGraph()
{
    // Input 11 takes floats and input 12 an image. Output 21 draws on the first and output 22 on
    // the second, so a single computation covers both kinds of source. LinkAll and the byte
    // offsets in the package test rely on these UIDs and on the four-letter name.
    TestKit::Graph graph;
    graph.name = "Main";
    graph.inputs = {{11, 3}, {12, 5}};
    TestKit::Output color;
    color.uid = 21;
    color.width = 2;
    color.height = 2;
    color.sourceInput = 11;
    // Four different bytes, so a swapped channel would show in the round trip. The count of 4
    // leaves out the literal's terminator.
    std::memcpy(color.color, "\x10\x20\x30\x40", 4);
    TestKit::Output image;
    image.uid = 22;
    image.width = 2;
    image.height = 1;
    image.sourceInput = 12;
    graph.outputs = {color, image};
    return graph;
}

// What the callbacks of one computation saw.
struct Seen
{
    // Output indices in the order they completed, not UIDs.
    std::vector<uint32_t> completed;
    int overflows = 0;
    int images = 0;
    // Budget the overflow callback sets. A test that starts a computation under a tight budget
    // must make it large enough for the outputs.
    uint32_t raiseTo = 0;
    Kit* kit = nullptr;
    // Two RGBA pixels, exactly the 2 by 1 size of output 22.
    uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};
// The callbacks capture nothing and find their record here, so it must point to a live Seen with
// its kit set before a computation starts.
Seen* g_Seen = nullptr;
// Old and new UID of each renumbered output. LinkAll treats every entry as a further output to
// link, so entries left from an earlier test would add wrong sources.
std::vector<std::pair<uint32_t, uint32_t>> g_Renumbered;

Callbacks RecordingCallbacks()
{
    Callbacks callbacks;
    // Pixels come from malloc, which is why the computing test releases what it grabs with
    // std::free.
    callbacks.allocate = [](size_t size, size_t) { return std::malloc(size); };
    callbacks.free = [](void* p) { std::free(p); };
    callbacks.outputCompleted = [](Handle*, uint32_t index) { g_Seen->completed.push_back(index); };
    // Runs inside Start and calls back into the kit on the same handle, so SwitchHardware has to
    // work in the middle of a computation.
    callbacks.memoryOverflow = [](Handle* handle) {
        ++g_Seen->overflows;
        HardwareResources resources;
        resources.memoryBudget = g_Seen->raiseTo;
        g_Seen->kit->SwitchHardware(handle, resources);
    };
    // Lends the record's own pixels and echoes the requested size and format. The buffer holds
    // only 8 bytes, so a request for more than two RGBA pixels would need a larger one.
    callbacks.inputImage = [](Handle*, uint32_t, InputImageDesc* desc) {
        ++g_Seen->images;
        desc->pixels = g_Seen->pixels;
        desc->width = uint16_t(desc->requestedWidth);
        desc->height = uint16_t(desc->requestedHeight);
        desc->pixelFormat = uint8_t(desc->requestedPixelFormat);
    };
    return callbacks;
}

// Links the package's outputs, each reshaped as it is, into an engine handle.
Handle* LinkAll(TestKit& kit, Context* context, const std::vector<uint8_t>& package, int pushes, std::vector<uint32_t>& shuffled)
{
    LinkerContext* linker = nullptr;
    LinkerHandle* handle = nullptr;
    EXPECT_EQ(kit.CreateLinkerContext(&linker), 0);
    // Installed before the first push, because the renumbered pairs are read right after the
    // pushes and before Link.
    EXPECT_EQ(kit.SetLinkerCallback(linker, [](void*, int kind, uint32_t from, uint32_t to) {
                  if (kind == kRenumberedOutput)
                      g_Renumbered.push_back({from, to});
              }, nullptr),
              0);
    EXPECT_EQ(kit.CreateLinkerHandle(&handle, linker), 0);
    std::vector<uint32_t> sources = {21, 22};
    for (int p = 0; p < pushes; ++p)
        EXPECT_EQ(kit.PushPackage(handle, package.data(), package.size()), 0);
    // With two pushes this makes four sources: 21, 22 and the new UIDs of the second copy.
    for (const auto& r : g_Renumbered)
        sources.push_back(r.second);
    for (uint32_t uid : sources)
    {
        ChannelRecord record;
        // Channel c is taken from channel c of the same output, so reshaping changes the UID but
        // not the content.
        for (int c = 0; c < 4; ++c)
            record.entries[c] = {uid, c, 0, 0};
        uint32_t reshaped = 0;
        EXPECT_EQ(kit.ShuffleOutput(handle, &reshaped, 0, 1, record), 0);
        shuffled.push_back(reshaped);
    }
    EXPECT_EQ(kit.StartSelection(handle), 0);
    // Selection goes by the source UIDs, while callers get the reshaped ones in shuffled to use
    // with the engine handle.
    for (uint32_t uid : sources)
        EXPECT_EQ(kit.SelectOutput(handle, uid), 0);
    EXPECT_NE(kit.SelectOutput(handle, 999), 0);
    // These bytes are never freed here, so the engine handle is created before the linker handle
    // is destroyed. Callers use the engine handle after the linker is gone.
    const uint8_t* linked = nullptr;
    size_t size = 0;
    EXPECT_EQ(kit.Link(handle, &linked, &size), 0);
    Handle* engine = nullptr;
    EXPECT_EQ(kit.CreateHandle(&engine, context, linked, size), 0);
    kit.DestroyLinkerHandle(handle);
    kit.DestroyLinkerContext(linker);
    return engine;
}
} // namespace

TEST(ProceduralKit, TheDefaultKitCannotLinkOrCompute)
{
    DefaultKit kit;
    // A non-null start value proves that the failing call itself writes null.
    LinkerContext* linker = reinterpret_cast<LinkerContext*>(1);
    EXPECT_EQ(kit.CreateLinkerContext(&linker), kNotAvailable);
    EXPECT_EQ(linker, nullptr);
    Context* context = kit.CreateContext(nullptr);
    ASSERT_NE(context, nullptr);
    Handle* handle = reinterpret_cast<Handle*>(1);
    const uint8_t bytes[4] = {};
    EXPECT_EQ(kit.CreateHandle(&handle, context, bytes, 4), kNotAvailable);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(kit.Start(nullptr), kNotAvailable);
    kit.ReleaseContext(context);
    EXPECT_EQ(&GetKit(), &GetKit());
    TestKit test;
    SetKit(&test);
    EXPECT_EQ(&GetKit(), &test);
    // The global kit must be reset before the local one goes out of scope, or GetKit would keep
    // referring to a destroyed object.
    SetKit(nullptr);
    EXPECT_NE(&GetKit(), &test);
}

TEST(ProceduralKit, PackagesRoundTripAndBadOnesAreRefused)
{
    const std::vector<uint8_t> good = TestKit::WritePackage({TwoOutputGraph()});
    std::vector<TestKit::Graph> graphs;
    ASSERT_TRUE(TestKit::ReadPackage(good.data(), good.size(), graphs));
    ASSERT_EQ(graphs.size(), 1u);
    EXPECT_EQ(graphs[0].name, "Main");
    EXPECT_EQ(graphs[0].outputs[0].sourceInput, 11u);
    EXPECT_EQ(std::memcmp(graphs[0].outputs[0].color, "\x10\x20\x30\x40", 4), 0);
    // Overwrites one 32-bit word in place; the offset must leave four bytes before the end.
    auto poke = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // Offsets: magic 0, graph count 4, name count 8, name 12..15, input
    // count 16, output count 20, inputs from 24 (8 bytes each), outputs from
    // 40 (20 bytes each).
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
    };
    // Each entry breaks one rule of an otherwise valid package. In the pixel limit case both sides
    // are 65535, which is allowed by itself, so only the check on the area can refuse it.
    const Case cases[] = {
        {"bad magic", [&](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"huge graph count", [&](std::vector<uint8_t>& b) { poke(b, 4, 0xFFFFFFFF); }},
        {"name beyond the bytes", [&](std::vector<uint8_t>& b) { poke(b, 8, 0x7FFFFFFF); }},
        {"input count beyond the bytes", [&](std::vector<uint8_t>& b) { poke(b, 16, 200); }},
        {"output count above the limit", [&](std::vector<uint8_t>& b) { poke(b, 20, 100000); }},
        {"an input UID of 0", [&](std::vector<uint8_t>& b) { poke(b, 24, 0); }},
        {"an unknown value kind", [&](std::vector<uint8_t>& b) { poke(b, 28, 6); }},
        {"a duplicate UID", [&](std::vector<uint8_t>& b) { poke(b, 32, 11); }},
        {"width 0", [&](std::vector<uint8_t>& b) { poke(b, 44, 0); }},
        {"width above 65535", [&](std::vector<uint8_t>& b) { poke(b, 44, 65536); }},
        {"height above 65535", [&](std::vector<uint8_t>& b) { poke(b, 48, 70000); }},
        {"more than 4 Mi pixels", [&](std::vector<uint8_t>& b) { poke(b, 44, 65535); poke(b, 48, 65535); }},
        {"an unknown source input", [&](std::vector<uint8_t>& b) { poke(b, 52, 99); }},
        {"trailing bytes", [&](std::vector<uint8_t>& b) { b.push_back(0); }},
    };
    TestKit kit;
    for (const Case& c : cases)
    {
        // A fresh copy for each case keeps the changes from adding up.
        std::vector<uint8_t> bad = good;
        c.change(bad);
        EXPECT_FALSE(TestKit::ReadPackage(bad.data(), bad.size(), graphs)) << c.what;
        LinkerContext* linker = nullptr;
        LinkerHandle* handle = nullptr;
        kit.CreateLinkerContext(&linker);
        kit.CreateLinkerHandle(&handle, linker);
        EXPECT_NE(kit.PushPackage(handle, bad.data(), bad.size()), 0) << c.what;
        kit.DestroyLinkerHandle(handle);
        kit.DestroyLinkerContext(linker);
    }
    // The package is 80 bytes long, and every shorter prefix, from 0 to 79 bytes, must be refused.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(TestKit::ReadPackage(good.data(), cut, graphs)) << cut;
    EXPECT_FALSE(TestKit::ReadPackage(nullptr, 0, graphs));
}

TEST(ProceduralKit, ASecondPushRenumbersThroughTheCallbackAndLinkedBytesAreChecked)
{
    TestKit kit;
    Seen seen;
    seen.kit = &kit;
    g_Seen = &seen;
    g_Renumbered.clear();
    Context* context = kit.CreateContext(nullptr);
    kit.SetCallbacks(context, RecordingCallbacks());
    const std::vector<uint8_t> package = TestKit::WritePackage({TwoOutputGraph()});
    std::vector<uint32_t> shuffled;
    Handle* engine = LinkAll(kit, context, package, 2, shuffled);
    ASSERT_NE(engine, nullptr);
    // Only the second copy is renumbered, so two pushes of two outputs give two pairs.
    ASSERT_EQ(g_Renumbered.size(), 2u);
    EXPECT_EQ(g_Renumbered[0].first, 21u);
    EXPECT_EQ(g_Renumbered[1].first, 22u);
    EXPECT_NE(g_Renumbered[0].second, 21u);
    Description d;
    uint32_t inputs = 0;
    // Counts by asking until an index is refused: two inputs from each of two pushes give 4.
    while (kit.GetInputDescription(engine, inputs, &d) == 0)
        ++inputs;
    EXPECT_EQ(inputs, 4u);
    EXPECT_EQ(kit.GetOutputDescription(engine, 0, &d), 0);
    EXPECT_EQ(d.uid, shuffled[0]);
    kit.ReleaseHandle(engine);
    EXPECT_EQ(kit.GetLiveHandleCount(), 0);
    // Linked bytes that lie about themselves make no handle.
    const uint8_t junk[24] = {'T', 'L', 'K', '1', 24};
    Handle* bad = nullptr;
    EXPECT_NE(kit.CreateHandle(&bad, context, junk, sizeof(junk)), 0);
    EXPECT_EQ(bad, nullptr);
    kit.ReleaseContext(context);
}

TEST(ProceduralKit, ComputingFillsThePushedOutputsFromTheInputs)
{
    TestKit kit;
    Seen seen;
    seen.kit = &kit;
    // 1 MiB is far above the 16 bytes of the larger output, so one raise is enough.
    seen.raiseTo = 1u << 20;
    g_Seen = &seen;
    g_Renumbered.clear();
    Context* context = kit.CreateContext(nullptr);
    kit.SetCallbacks(context, RecordingCallbacks());
    std::vector<uint32_t> shuffled;
    Handle* engine = LinkAll(kit, context, TestKit::WritePackage({TwoOutputGraph()}), 1, shuffled);
    ASSERT_NE(engine, nullptr);
    // 1.0 gives 255, 0.5 gives 127.5 and is expected as 128, -3.0 saturates to 0 and 0.0 gives 0.
    // The last byte differs from the output's own alpha of 0x40, so it shows that the fourth
    // channel comes from the input too.
    const float tint[4] = {1.0f, 0.5f, -3.0f, 0.0f};
    EXPECT_EQ(kit.PushInput(engine, 0, 0, 3, tint), 0);
    // A type other than the input's own is refused, and the tint pushed before it stays in force.
    EXPECT_NE(kit.PushInput(engine, 0, 0, 4, tint), 0);
    // Pushed by address and read again after Start for the requested size, so it has to stay alive
    // until then.
    InputImageDesc image;
    EXPECT_EQ(kit.PushInput(engine, 0, 1, 5, &image), 0);
    EXPECT_EQ(kit.PushInput(engine, kPushHint, 1, 5, nullptr), 0);
    EXPECT_EQ(kit.GetHintCount(), 1);
    // A budget below the output asks for more.
    HardwareResources small;
    small.memoryBudget = 1;
    EXPECT_EQ(kit.SwitchHardware(engine, small), 0);
    EXPECT_EQ(kit.PushOutputs(engine, kPushOutputs, shuffled.data(), 2), 0);
    const uint32_t unknown = 12345;
    // The refused push leaves the two outputs already pushed in place, as the completed list
    // shows.
    EXPECT_NE(kit.PushOutputs(engine, kPushOutputs, &unknown, 1), 0);
    EXPECT_EQ(kit.Start(engine), 0);
    EXPECT_EQ(seen.completed, (std::vector<uint32_t>{0, 1}));
    // The 16-byte output exceeds the budget of 1 and triggers the raise; the 8-byte one then fits.
    EXPECT_EQ(seen.overflows, 1);
    EXPECT_EQ(seen.images, 1);
    EXPECT_EQ(image.requestedWidth, 2u);
    EXPECT_EQ(image.requestedHeight, 1u);
    OutputData color, fromImage;
    ASSERT_EQ(kit.GrabOutput(engine, shuffled[0], &color), 0);
    ASSERT_EQ(kit.GrabOutput(engine, shuffled[1], &fromImage), 0);
    // An output can be grabbed once. The pixels then belong to the caller, who frees them below.
    EXPECT_NE(kit.GrabOutput(engine, shuffled[1], &fromImage), 0);
    ASSERT_NE(color.pixels, nullptr);
    EXPECT_EQ(color.width, 2);
    EXPECT_EQ(color.height, 2);
    EXPECT_EQ(color.mipCount, 1);
    // Three components from the float input (saturated), alpha from the
    // output's colour.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(std::vector<uint8_t>(color.pixels + p * 4, color.pixels + p * 4 + 4), (std::vector<uint8_t>{255, 128, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(fromImage.pixels, fromImage.pixels + 8), std::vector<uint8_t>(seen.pixels, seen.pixels + 8));
    std::free(color.pixels);
    std::free(fromImage.pixels);
    EXPECT_EQ(kit.End(engine, kEndStarted), 0);
    kit.ReleaseHandle(engine);
    kit.ReleaseContext(context);
}
