/*
 * Exercises the behaviour a graphics device has before any backend is involved, using a null
 * device in place of real hardware. Results are read back either from the device's built-in shader
 * vectors or from small subclasses whose overrides log the calls they receive. Event callbacks,
 * reload functions and the main device are registered globally, so the tests that set them take
 * them out again before they end. The null device and recorders created inside a test start fresh
 * each time, while static logs are cleared by hand.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/TextureBinding.h"

namespace
{
// Matrices are column-major, so the entries of one row lie four floats apart: row 2 is m[2], m[6],
// m[10], m[14].
std::vector<float> Row(const float* m, int row) { return {m[row], m[4 + row], m[8 + row], m[12 + row]}; }
std::vector<float> Vec(const float* v) { return {v[0], v[1], v[2], v[3]}; }
}

TEST(CalculateDeviceProjection, MapsClipDepthAndFlipsOnRequest)
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GfxDevice::CalculateDeviceProjection(m, true, true);
    EXPECT_EQ(Row(m, 1), (std::vector<float>{0, 1, 0, 0})) << "GL conventions leave it unchanged";
    EXPECT_EQ(Row(m, 2), (std::vector<float>{0, 0, 1, 0}));

    // The same array can be used again because the first call left it an identity. Depth row 2
    // becomes the mean of rows 2 and 3, here ((0, 0, 1, 0) + (0, 0, 0, 1)) / 2, which maps a depth
    // of -w..w to 0..w.
    GfxDevice::CalculateDeviceProjection(m, false, false);
    EXPECT_EQ(Row(m, 2), (std::vector<float>{0, 0, 0.5f, 0.5f}));
    EXPECT_EQ(Row(m, 1), (std::vector<float>{0, 1, 0, 0}));

    // Sixteen distinct values show which entries are mixed. Row 1 (2, 6, 10, 14) is negated, and
    // row 2 is averaged with row 3: (3 + 4) / 2 = 3.5 up to (15 + 16) / 2 = 15.5.
    float p[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    GfxDevice::CalculateDeviceProjection(p, false, true);
    EXPECT_EQ(Row(p, 1), (std::vector<float>{-2, -6, -10, -14}));
    EXPECT_EQ(Row(p, 2), (std::vector<float>{3.5f, 7.5f, 11.5f, 15.5f}));
}

class VertexLightTest : public ::testing::Test
{
protected:
    NullGfxDevice device;
    // Bound once, the reference shows whatever the latest setup call wrote. It must stay declared
    // after the device, since members are initialised in declaration order.
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const float* Vector(int index) const { return values.vectors[index]; }
};

TEST_F(VertexLightTest, DirectionalAndPointLights)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetViewMatrix(identity);
    GfxVertexLight directional;
    directional.type = kLightDirectional;
    directional.position[0] = 0;
    directional.position[1] = 0;
    directional.position[2] = 1;
    directional.color[1] = 0.5f;
    device.SetupVertexLightParams(0, directional);
    // The direction is stored negated, pointing towards the light, and w = 0 marks it as a
    // direction that translation does not move.
    EXPECT_EQ(Vec(Vector(kShaderVecLightPosition0)), (std::vector<float>{0, 0, -1, 0}));
    EXPECT_EQ(Vec(Vector(kShaderVecLightColor0)), (std::vector<float>{0, 0.5f, 0, 0}));

    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    device.SetViewMatrix(view);
    GfxVertexLight point;
    point.position[0] = 1;
    point.position[1] = 2;
    point.position[2] = 3;
    point.range = 2;
    point.quadAtten = 0.25f;
    device.SetupVertexLightParams(3, point);
    // The translation of the view matrix is added to the position: (1, 2, 3) + (10, 20, 30), with
    // w = 1 for a point. Light 3 is found by adding 3 to the first light's slot, as the slots of
    // one kind are consecutive.
    EXPECT_EQ(Vec(Vector(kShaderVecLightPosition0 + 3)), (std::vector<float>{11, 22, 33, 1}));
    // Without a cone the first two terms are the neutral -1 and 1. The third is the quadratic
    // attenuation as given, the fourth the range squared, 2 x 2 = 4.
    EXPECT_EQ(Vec(Vector(kShaderVecLightAtten0 + 3)), (std::vector<float>{-1, 1, 0.25f, 4}));
    EXPECT_EQ(Vec(Vector(kShaderVecSpotDirection0 + 3)), (std::vector<float>{0, 0, 1, 0}));
}

TEST_F(VertexLightTest, SpotLightAttenuation)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetViewMatrix(identity);
    GfxVertexLight spot;
    spot.spotAngle = 90;
    spot.spotDirection[0] = 0;
    spot.spotDirection[1] = 1;
    spot.spotDirection[2] = 0;
    device.SetupVertexLightParams(1, spot);
    const float* atten = Vector(kShaderVecLightAtten0 + 1);
    // The cone terms use half angles: 90 degrees gives an outer cosine of cos 45 = 0.7071. The
    // inner cone is half as wide, cos 22.5 = 0.9239, so the scale is 1 / 0.2168, about 4.61. The
    // reciprocal enlarges rounding errors, hence its wider tolerance.
    const float cosOuter = std::cos(3.14159274f / 4);
    EXPECT_NEAR(atten[0], cosOuter, 1e-6f);
    EXPECT_NEAR(atten[1], 1.0f / (std::cos(3.14159274f / 8) - cosOuter), 1e-4f);
    EXPECT_EQ(Vec(Vector(kShaderVecSpotDirection0 + 1)), (std::vector<float>{0, -1, 0, 0}));
}

TEST(BaseDeviceDefaults, BuiltinsAndIndicesStartAsDocumented)
{
    NullGfxDevice device;
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The x components of vectors 8 to 15 start at 1, those of the others at 0.
    for (int i = 0; i < kShaderVecCount; ++i)
        EXPECT_EQ(values.vectors[i][0], i >= 8 && i < 16 ? 1.0f : 0.0f) << i;
    for (const BuiltinParamIndex& entry : device.GetBuiltinParamIndices().entries)
    {
        EXPECT_EQ(entry.gpuIndex, -1);
        EXPECT_EQ(entry.cbID, -1);
    }
    // Addresses are compared, not contents: each stage must point at the one table the device
    // itself hands out.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        EXPECT_EQ(device.GetStageBuiltinParamIndices()[stage], &device.GetBuiltinParamIndices());
    EXPECT_EQ(device.GetDefaultRenderTextureFormat(), 0);
    EXPECT_EQ(device.GetDefaultHDRRenderTextureFormat(), 2);
    EXPECT_EQ(device.GetTexturePresentationSizes(0, 0, 0, 0, 0, 0).first, 1);
}

namespace
{
// The callbacks are plain functions that receive just an id, so they reach the test's local vector
// through this pointer. It has to be set before an event is issued.
std::vector<int>* g_Events = nullptr;
void RecordEvent(int32_t id) { g_Events->push_back(id); }
// Multiplying by 10 tells this callback's entries from those of the other one.
void RecordEventTwice(int32_t id) { g_Events->push_back(id * 10); }

class CountingDevice : public NullGfxDevice
{
public:
    int external = 0;
    void BeginExternalRendering() override
    {
        ++external;
        NullGfxDevice::BeginExternalRendering();
    }
};
}

TEST(IssueRenderEvent, CallsEachCallbackInsideExternalRendering)
{
    std::vector<int> events;
    g_Events = &events;
    RegisterGfxRenderEventCallback(RecordEvent);
    RegisterGfxRenderEventCallback(RecordEventTwice);

    // No main device: nothing is called.
    ASSERT_FALSE(IsGfxDevice());
    NullGfxDevice loose;
    loose.IssueRenderEvent(3);
    EXPECT_TRUE(events.empty());

    CountingDevice* device = TEVLO_NEW(CountingDevice, kMemGfxDevice)();
    SetGfxDevice(device);
    device->IssueRenderEvent(7);
    // One event reaches both callbacks in the order they were registered, and external rendering
    // is begun once for each callback rather than once for the event.
    EXPECT_EQ(events, (std::vector<int>{7, 70}));
    EXPECT_EQ(device->external, 2);
    SetGfxDevice(nullptr);

    // The callbacks are removed before the pointer is cleared, because a later event would
    // otherwise make them write through null.
    UnregisterGfxRenderEventCallback(RecordEvent);
    UnregisterGfxRenderEventCallback(RecordEventTwice);
    g_Events = nullptr;
}

TEST(ReloadGfxResources, RunsTheReloadsOfTheMask)
{
    // Static, so the lambdas below can use it without a capture and still convert to plain
    // function pointers. It keeps its contents between runs of the test, hence the clear.
    static std::vector<int> order;
    order.clear();
    SetGfxReloadFunction(kGfxReloadTextures, [] { order.push_back(4); });
    SetGfxReloadFunction(kGfxReloadShaders, [] { order.push_back(2); });
    SetGfxReloadFunction(kGfxReloadRenderTextures, [] { order.push_back(1); });
    SetGfxReloadFunction(kGfxReloadDeviceBuffers, [] { order.push_back(8); });
    GfxDevice::ReloadGfxResources(kGfxReloadAll);
    EXPECT_EQ(order, (std::vector<int>{4, 2, 1, 8}));
    order.clear();
    GfxDevice::ReloadGfxResources(kGfxReloadShaders);
    EXPECT_EQ(order, (std::vector<int>{2}));
    // Null empties the slots, which would otherwise keep these lambdas for later tests.
    SetGfxReloadFunction(kGfxReloadTextures, nullptr);
    SetGfxReloadFunction(kGfxReloadShaders, nullptr);
    SetGfxReloadFunction(kGfxReloadRenderTextures, nullptr);
    SetGfxReloadFunction(kGfxReloadDeviceBuffers, nullptr);
}

TEST(VBOList, RecreateWalksNewestFirstAndLostMarksEvery)
{
    static std::vector<int> order;
    order.clear();
    // A local class cannot use the automatic variables of its function, but it can reach the
    // static log. Recreation logs the id and loss its negative, so the two walks cannot be
    // confused.
    struct RecordingVBO : BufferedVBO
    {
        explicit RecordingVBO(int n) : id(n) {}
        int id;
        void UpdateVertexData(const VertexBufferData&) override {}
        void UpdateIndexData(const IndexBufferData&) override {}
        void DrawVBO(const ChannelBindings&, UInt32, UInt32, GfxPrimitiveType, UInt32, UInt32) override {}
        void DrawCustomIndexed(const ChannelBindings&, void*, UInt32, GfxPrimitiveType, UInt32, UInt32, UInt32) override {}
        bool IsVertexBufferLost() const override { return false; }
        void Recreate() override { order.push_back(id); }
        void MarkBuffersLost() override { order.push_back(-id); }
    };
    NullGfxDevice device;
    RecordingVBO a(1), b(2), c(3);
    device.RegisterVBO(&a);
    device.RegisterVBO(&b);
    device.RegisterVBO(&c);
    device.RegisterVBO(&a); // registering again moves it to the front
    // After three registrations the list reads 3, 2, 1. Registering the first again moves it
    // without a second entry, giving 1, 3, 2.
    device.RecreateAllVBOs();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
    order.clear();
    device.UnregisterVBO(&c);
    device.MarkAllVBOsLost();
    EXPECT_EQ(order, (std::vector<int>{-1, -2}));
}

TEST(SetTextureFromTexEnv, BindsTheFragmentTextureAndTheTransformOfLowUnits)
{
    struct Call
    {
        int unit;
        TextureID id;
        int dim;
        float bias;
        int texGen;
        bool identity;
        float m0;
    };
    struct RecordingDevice : NullGfxDevice
    {
        std::vector<Call> textures, transforms;
        void SetTexture(ShaderType stage, int32_t unit, int32_t, TextureID id, TextureDimension dim, float bias) override
        {
            EXPECT_EQ(stage, kShaderFragment);
            textures.push_back(Call{unit, id, dim, bias, 0, false, 0});
        }
        void SetTextureTransform(int32_t unit, TextureDimension dim, int32_t texGen, bool identity, const float m[16]) override
        {
            transforms.push_back(Call{unit, 0, dim, 0, texGen, identity, m[0]});
        }
    } device;
    Prismcode::TextureBinding binding = {};
    binding.textureID = 42;
    // The dimension, the shifted texture generation mode and the identity flag share one integer,
    // and the call has to separate them again.
    binding.flags = kTexDimCUBE | (3 << Prismcode::TextureBinding::kTexGenShift) | Prismcode::TextureBinding::kIdentityMatrixFlag;
    binding.mipBias = -0.5f;
    // A non-identity entry next to the identity flag shows that flag and matrix are both passed on
    // as they are.
    binding.matrix[0] = 2.0f;
    device.SetTextureFromTexEnv(2, 2, binding);
    device.SetTextureFromTexEnv(9, 9, binding);
    // Both units bind their texture. An assertion that stops the test guards the indexing that
    // follows.
    ASSERT_EQ(device.textures.size(), 2u);
    EXPECT_EQ(device.textures[0].id, 42);
    EXPECT_EQ(device.textures[0].dim, kTexDimCUBE);
    EXPECT_EQ(device.textures[0].bias, -0.5f);
    ASSERT_EQ(device.transforms.size(), 1u) << "units from 8 on have no transform";
    EXPECT_EQ(device.transforms[0].unit, 2);
    EXPECT_EQ(device.transforms[0].texGen, 3);
    EXPECT_TRUE(device.transforms[0].identity);
    EXPECT_EQ(device.transforms[0].m0, 2.0f);
}
