// The library's components as loaded data: random field bytes go through
// the engine's field transfer (which repairs them after reading), then one
// canvas update; nothing may crash, and every vertex handed to a renderer
// must be finite.
#include <cmath>
#include <random>
#include <string>
#include <vector>
#include "Libraries/UI/Image.h"
#include "Libraries/UI/Masking.h"
#include "Libraries/UI/RawImage.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/VertexEffects.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldCommands.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
namespace TE = TevloEngine;

// Feeds the whole buffer through a cached binary read into the instance's script fields. Nothing
// frames the data, so a byte's meaning depends only on where the transfer has got to.
void ReadFields(const ByteVector& bytes, ScriptObject* instance)
{
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
    TransferScriptFields(transfer, instance, instance->klass, nullptr);
    transfer.GetCachedReader().EndRead();
}

// Bytes biased towards the values that break things: NaN and infinite
// floats, large and negative integers.
ByteVector Noise(std::mt19937& random, size_t size)
{
    // Each word matters both as a float and as an integer: 0x80000000 is negative zero or the
    // lowest int, 0xffffffff is a NaN or -1, 0x4b000000 is 8388608.0f.
    static const uint32_t kWords[] = {0x7fc00000u, 0xff800000u, 0x7f800000u, 0x80000000u, 0x7fffffffu, 0xffffffffu, 0u, 1u,
        0x3f800000u, 0x4b000000u};
    ByteVector bytes;
    while (bytes.size() < size)
    {
        uint32_t w = random() % 3 == 0 ? uint32_t(random()) : kWords[random() % (sizeof kWords / sizeof kWords[0])];
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(w >> (8 * i)));
    }
    // Whole words are appended, then cut: a size of 5 builds 8 bytes and keeps 5, so the last
    // value can be incomplete. Size 0 gives an empty buffer.
    bytes.resize(size);
    return bytes;
}
} // namespace

TEST_F(UILibraryTest, LoadedFieldsOfAnyValueDrawFiniteVertices)
{
    // The fixed seed repeats the same sequence on each run, so the round number in a failure
    // message is enough to find the case again.
    std::mt19937 random(1219);
    GameObject& canvas = MakeUI("canvas");
    AddNative(canvas, "Canvas");
    LogCapture quiet;
    for (int round = 0; round < 200; ++round)
    {
        GameObject& go = MakeUI("loaded", &canvas);
        // Sides run from 0 to 299, so empty rects are drawn too.
        Size(go, float(random() % 300), float(random() % 300));
        std::vector<ScriptObject*> components;
        switch (round % 4)
        {
        case 0: components.push_back(Add<TE::UI::Image>(go)); break;
        case 1: components.push_back(Add<TE::UI::RawImage>(go)); break;
        case 2:
            components.push_back(Add<TE::UI::Image>(go));
            components.push_back(Add<TE::UI::Outline>(go));
            break;
        case 3:
            components.push_back(Add<TE::UI::Image>(go));
            components.push_back(Add<TE::UI::Shadow>(go));
            components.push_back(Add<TE::UI::Mask>(go));
            break;
        }
        for (ScriptObject* c : components)
        {
            ASSERT_NE(c, nullptr);
            ReadFields(Noise(random, random() % 96), c);
        }
        // The cast relies on each case above adding its Image or RawImage first. Reading fields
        // bypasses the setters, so the rebuild has to be requested by hand.
        static_cast<TE::UI::Graphic*>(components[0])->SetAllDirty();
        TE::Canvas::SendWillRenderCanvases();
        const ::UI::CanvasRenderer& r = *go.QueryComponentOfType<::UI::CanvasRenderer>();
        for (int i = 0; i < r.GetVertexCount(); ++i)
        {
            const ::UI::UIVertex& v = r.GetVertices()[i];
            const float values[] = {v.position.x, v.position.y, v.position.z, v.uv0.x, v.uv0.y, v.uv1.x, v.uv1.y};
            for (float f : values)
                ASSERT_TRUE(std::isfinite(f)) << "round " << round << " vertex " << i;
        }
        // Removing the object each round keeps its random fields out of the next round's canvas
        // update.
        DestroyObjectChecked(&go, true);
    }
}
