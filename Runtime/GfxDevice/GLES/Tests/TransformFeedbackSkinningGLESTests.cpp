// GPU skinning by transform feedback on the machine's ES 3.0 against a CPU
// reference written here, for 1, 2 and 4 bones per vertex through each of
// the three bone routes; and the queue and failure rules on the fake GL.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDevice/GLES/TransformFeedbackSkinningGLES.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Each channel bit adds its own size to the vertex: 12 bytes for the position, 12 for the normal
// and 16 for the tangent. All three together make the mask 0x23 and a 40-byte stride.
constexpr uint32_t kPosition = 1, kNormal = 2, kTangent = 0x20;
GLuint g_Destination = 0;
// Only compared, never used as a buffer.
int g_VBOTag = 0;
// The device holds this pointer and hands it back to QueryDestination, which compares it and
// answers with the real GL buffer name. Any other pointer gives 0.
VBO* DestinationVBO() { return reinterpret_cast<VBO*>(&g_VBOTag); }
GLuint QueryDestination(VBO* vbo) { return vbo == DestinationVBO() ? g_Destination : 0; }

struct Bone
{
    float m[16]; // column-major
};

// Builds a rotation about an axis, times a uniform scale, plus a translation. The axis is divided
// by its length, so it must not be zero. A quarter turn about z gives c = 0, s = 1, t = 1 and
// sends x to y.
Bone MakeBone(float angle, float ax, float ay, float az, float tx, float ty, float tz, float scale)
{
    const float len = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= len;
    ay /= len;
    az /= len;
    const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const float r[3][3] = {{t * ax * ax + c, t * ax * ay - s * az, t * ax * az + s * ay},
                           {t * ax * ay + s * az, t * ay * ay + c, t * ay * az - s * ax},
                           {t * ax * az - s * ay, t * ay * az + s * ax, t * az * az + c}};
    Bone b{};
    // r is indexed row first but m is column-major, so r[0][1] lands in m[4]. The scale stays
    // uniform, so normals can go through the same matrix and only need normalizing afterwards.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            b.m[col * 4 + row] = r[row][col] * scale;
    b.m[12] = tx;
    b.m[13] = ty;
    b.m[14] = tz;
    b.m[15] = 1;
    return b;
}

// The reference: M = sum of weight x bone over the positive weights (the
// first always counts), indices clamped to the rounded bone count, bones
// past the given ones zero.
void Blend(const std::vector<Bone>& bones, int rounded, const int* index, const float* weight, int count, float out[12])
{
    // out holds three rows of four with the translation last in each row, the transpose of the
    // Bone layout. The constant bottom row is dropped.
    std::memset(out, 0, 12 * sizeof(float));
    for (int k = 0; k < count; ++k)
    {
        if (k > 0 && weight[k] <= 0)
            continue;
        const int i = std::clamp(index[k], 0, rounded - 1);
        // With 5 bones rounded to 8, index 50 clamps to 7, which lies past the given bones and
        // adds nothing. With a single influence the whole matrix is then zero.
        if (i >= int(bones.size()))
            continue;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                out[row * 4 + col] += bones[size_t(i)].m[col * 4 + row] * weight[k];
    }
}

// w is 1 for positions, so the translation applies, and 0 for normals and tangents, so it drops
// out.
void Apply(const float m[12], const float* v, float w, float out[3])
{
    for (int row = 0; row < 3; ++row)
        out[row] = m[row * 4] * v[0] + m[row * 4 + 1] * v[1] + m[row * 4 + 2] * v[2] + m[row * 4 + 3] * w;
}

void Normalize(float v[3])
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        v[i] /= len;
}

class RealSkinning : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Everything below calls GL through this context, so it is made main before the device and
        // the destination buffer are created.
        GLESContext* context = GLESContext::Create(3);
        ASSERT_NE(context, nullptr);
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(8, 8);
        device = static_cast<GfxDeviceGLES30*>(CreateGfxDeviceGLES30());
        ASSERT_NE(device, nullptr);
        gGL.GenBuffers(1, &g_Destination);
        SetSkinDestinationBufferQueryGLES3(&QueryDestination);
        // Taken after device creation, so a test can overwrite the global limits and return to the
        // ones this device runs with.
        savedCaps = gGraphicsCaps;
    }
    void TearDown() override
    {
        SetSkinDestinationBufferQueryGLES3(nullptr);
        // TearDown also runs when an assertion in SetUp fails, so the device may still be null.
        // The buffer and the device are released before the main context is cleared.
        if (device != nullptr)
        {
            gGL.DeleteBuffers(1, &g_Destination);
            TEVLO_DELETE(device, kMemGfxDevice);
        }
        SetGLESMainContext(nullptr);
        // The caps are global, so they return to defaults here and later tests do not inherit this
        // machine's limits.
        gGraphicsCaps = GraphicsCaps();
    }

    std::vector<float> ReadDestination(size_t floats)
    {
        // The filler lies far outside the expected results, so a failed mapping shows up as a
        // mismatch instead of as plausible zeros.
        std::vector<float> out(floats, -1234.0f);
        gGL.BindBuffer(GL_ARRAY_BUFFER, g_Destination);
        if (const void* p = gGL.MapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(floats * 4), GL_MAP_READ_BIT))
        {
            std::memcpy(out.data(), p, floats * 4);
            gGL.UnmapBuffer(GL_ARRAY_BUFFER);
        }
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    }

    LogCapture log;
    GfxDeviceGLES30* device = nullptr;
    GraphicsCaps savedCaps;
};

TEST_F(RealSkinning, EveryRouteMatchesTheReferenceForOneTwoAndFourBones)
{
    // The fixed seed makes a failing vertex reproducible.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Bone> bones;
    // The z part of the axis is at least 0.5, so it never has zero length. Scales run from 0.8 to
    // 1.2, which shows up any normal that is left unnormalized.
    for (int i = 0; i < 5; ++i)
        bones.push_back(MakeBone(0.3f + i, unit(random), unit(random), 0.5f + i, unit(random) * 3, unit(random) * 3, unit(random), 0.8f + 0.1f * i));
    const int rounded = 8;
    const int vertexCount = 37;

    struct Route
    {
        const char* name;
        int kind;
    };
    for (Route route : {Route{"uniform array", 0}, Route{"uniform block", 1}, Route{"texture", 2}})
        for (int bonesPerVertex : {1, 2, 4})
            for (uint32_t channels : {kPosition | kNormal | kTangent, kPosition})
            {
                SCOPED_TRACE(testing::Message() << route.name << ", " << bonesPerVertex << " bones, channels " << channels);
                // The previous pass may have altered the limits, so each pass starts from the
                // saved ones. The changes then add up: no uniform components rules out the array,
                // and switching off uniform blocks as well leaves only the texture.
                gGraphicsCaps = savedCaps;
                if (route.kind >= 1)
                    gGraphicsCaps.vertexUniformComponentLimit = 0;
                if (route.kind == 2)
                    gGraphicsCaps.uniformBufferSkinning = false;
                const bool full = channels != kPosition;
                const int stride = full ? 40 : 12;
                const int outFloats = full ? 10 : 3;

                std::vector<float> vertices;
                std::vector<uint8_t> influences;
                std::vector<std::vector<int>> indices(vertexCount);
                std::vector<std::vector<float>> weights(vertexCount);
                for (int v = 0; v < vertexCount; ++v)
                {
                    const float p[3] = {unit(random), unit(random), unit(random)};
                    vertices.insert(vertices.end(), p, p + 3);
                    if (full)
                    {
                        // The fixed 0.7 here and the 0.5 in the tangent keep both vectors away
                        // from zero length before they are normalized.
                        const float n[3] = {unit(random), unit(random), 0.7f};
                        const float t[4] = {0.5f, unit(random), unit(random), v % 2 ? 1.0f : -1.0f};
                        vertices.insert(vertices.end(), n, n + 3);
                        vertices.insert(vertices.end(), t, t + 4);
                    }
                    // Steps of two modulo five give distinct bones within one vertex: vertex 4
                    // with four influences uses 4, 1, 3, 0.
                    for (int k = 0; k < bonesPerVertex; ++k)
                        indices[size_t(v)].push_back(int((v + 2 * k) % 5));
                    // Weights sum to 1. With four bones, every third vertex has a zero third
                    // weight followed by 0.3, so a shader that stopped at the first zero would
                    // lose the last bone.
                    if (bonesPerVertex == 1)
                        weights[size_t(v)] = {1.0f};
                    else if (bonesPerVertex == 2)
                        weights[size_t(v)] = {0.7f, 0.3f};
                    else
                        weights[size_t(v)] = {0.4f, 0.3f, v % 3 == 0 ? 0.0f : 0.2f, v % 3 == 0 ? 0.3f : 0.1f};
                    // Weights precede indices in each influence, 16 bytes for two bones and 32 for
                    // four. One bone has no weights at all, just a 4-byte index.
                    if (bonesPerVertex > 1)
                    {
                        const uint8_t* w = reinterpret_cast<const uint8_t*>(weights[size_t(v)].data());
                        influences.insert(influences.end(), w, w + 4 * bonesPerVertex);
                    }
                    const uint8_t* i = reinterpret_cast<const uint8_t*>(indices[size_t(v)].data());
                    influences.insert(influences.end(), i, i + 4 * bonesPerVertex);
                }
                // Vertex 3 starts at byte 12 because one-bone influences are 4 bytes each. The
                // reference reads the same changed index and expects the origin. This runs with
                // positions only, since a zero matrix would leave a normal with no length to
                // divide by.
                if (!full && bonesPerVertex == 1)
                    indices[3][0] = 50, std::memcpy(&influences[3 * 4], &indices[3][0], 4); // clamped to the last row

                // The buffer needs its full size before skinning, because transform feedback
                // writes into existing storage and does not grow it: 37 vertices take 1480 bytes
                // with all channels, or 444 with positions only.
                gGL.BindBuffer(GL_ARRAY_BUFFER, g_Destination);
                gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * outFloats * 4), nullptr, GL_STREAM_COPY);
                gGL.BindBuffer(GL_ARRAY_BUFFER, 0);

                GPUSkinningInfo* info = device->CreateGPUSkinningInfo();
                ASSERT_NE(info, nullptr);
                // The layout is set before the source data is supplied, because that upload checks
                // the stride against the channels.
                info->SetVertexCount(vertexCount);
                info->SetChannelMap(channels);
                info->SetStride(stride);
                info->SetDestVBO(DestinationVBO());
                info->SetBonesPerVertex(bonesPerVertex);
                device->UpdateSkinSourceData(info, vertices.data(), reinterpret_cast<const BoneInfluence*>(influences.data()), true);
                float poses[5][16];
                for (int b = 0; b < 5; ++b)
                    std::memcpy(poses[b], bones[size_t(b)].m, sizeof(poses[b]));
                device->UpdateSkinBonePoses(info, 5, poses);
                auto* tf = static_cast<TransformFeedbackSkinningInfo*>(info);
                ASSERT_NE(tf->GetMethod(), nullptr);
                // Without this check a wrong route choice could go unnoticed, as all routes should
                // produce the same numbers.
                EXPECT_EQ(tf->GetMethod()->kind, route.kind);
                EXPECT_EQ(tf->GetBoneCount(), rounded);
                ASSERT_TRUE(info->CanSkinOnGPU());
                // Passing true draws at once, so the result can be read back without ending the
                // frame.
                device->SkinOnGPU(info, true);
                EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));

                const std::vector<float> out = ReadDestination(size_t(vertexCount * outFloats));
                for (int v = 0; v < vertexCount; ++v)
                {
                    float m[12];
                    Blend(bones, rounded, indices[size_t(v)].data(), weights[size_t(v)].data(), bonesPerVertex, m);
                    const float* in = &vertices[size_t(v) * size_t(stride / 4)];
                    float expected[10];
                    Apply(m, in, 1.0f, expected);
                    if (full)
                    {
                        Apply(m, in + 3, 0.0f, expected + 3);
                        Normalize(expected + 3);
                        Apply(m, in + 6, 0.0f, expected + 6);
                        Normalize(expected + 6);
                        // The tangent's fourth component is a sign, +1 or -1, and must come
                        // through untouched by the bones.
                        expected[9] = in[9];
                    }
                    for (int c = 0; c < outFloats; ++c)
                        ASSERT_NEAR(out[size_t(v * outFloats + c)], expected[c], 1e-4f) << "vertex " << v << " component " << c;
                }
                device->DeleteGPUSkinningInfo(info);
            }
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(RealSkinning, AQueuedSkinGoesWithItsInfoOrItsBufferAndTheFrameEndDrawsTheRest)
{
    const float vertex[3] = {1, 2, 3};
    const int32_t index = 0;
    // An identity matrix with 5 in the x translation, which sits at element 12 in column-major
    // order.
    float pose[1][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}};
    auto make = [&] {
        GPUSkinningInfo* info = device->CreateGPUSkinningInfo();
        info->SetVertexCount(1);
        info->SetChannelMap(kPosition);
        info->SetStride(12);
        info->SetDestVBO(DestinationVBO());
        info->SetBonesPerVertex(1);
        device->UpdateSkinSourceData(info, vertex, reinterpret_cast<const BoneInfluence*>(&index), true);
        device->UpdateSkinBonePoses(info, 1, pose);
        return info;
    };
    GPUSkinningInfo* a = make();
    GPUSkinningInfo* b = make();
    // Passing false only queues. Both infos share one destination, yet each keeps its own entry.
    device->SkinOnGPU(a, false);
    device->SkinOnGPU(b, false);
    EXPECT_EQ(GetSkinningQueueLengthGLES3(), 2u);
    device->DeleteGPUSkinningInfo(a);
    EXPECT_EQ(GetSkinningQueueLengthGLES3(), 1u);
    // Forgetting the destination drops the entry still waiting on it and clears the pointer in b,
    // so b needs SetDestVBO again before it can skin.
    ForgetSkinDestinationGLES3(DestinationVBO());
    EXPECT_EQ(GetSkinningQueueLengthGLES3(), 0u);
    EXPECT_EQ(b->GetDestVBO(), nullptr);

    // Storage is first needed here, as the earlier queued skins were removed before they were
    // drawn.
    gGL.BindBuffer(GL_ARRAY_BUFFER, g_Destination);
    gGL.BufferData(GL_ARRAY_BUFFER, 12, nullptr, GL_STREAM_COPY);
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    b->SetDestVBO(DestinationVBO());
    device->SkinOnGPU(b, false);
    device->EndFrame();
    EXPECT_EQ(GetSkinningQueueLengthGLES3(), 0u);
    // x starts at 1 and the bone moves it by 5.
    EXPECT_FLOAT_EQ(ReadDestination(3)[0], 6.0f);
    device->DeleteGPUSkinningInfo(b);
}

// ---- the fake GL

TEST(SkinningGLES3, BoneCountsRoundToEightsAndChooseTheirRoute)
{
    FakeDevice fake(3, FakeDriver(3));
    auto* device = static_cast<GfxDeviceGLES30*>(fake.device);
    gGraphicsCaps.gpuSkinningSupported = true;
    gGraphicsCaps.vertexUniformComponentLimit = 1024; // uniform route below 82
    gGraphicsCaps.uniformBufferSkinning = true;
    gGraphicsCaps.uniformBlockSizeLimit = 16384; // 341 bones
    gGraphicsCaps.textureSizeLimit = 4096;
    struct Case
    {
        int bones, rounded, kind;
    };
    // The rounded count decides the route: 81 becomes 88, which passes the uniform limit although
    // 80 fits. 400 is already a multiple of eight and exceeds the 341 bones of a block, so it goes
    // to the texture.
    const Case cases[] = {{1, 8, 0}, {8, 8, 0}, {9, 16, 0}, {64, 64, 0}, {80, 80, 0}, {81, 88, 1}, {400, 400, 2}};
    for (const Case& c : cases)
    {
        GPUSkinningInfo* info = device->CreateGPUSkinningInfo();
        info->SetStride(12);
        info->SetChannelMap(kPosition);
        std::vector<float> poses(size_t(c.bones) * 16, 0.0f);
        info->UpdateBonePoses(c.bones, reinterpret_cast<const float(*)[16]>(poses.data()));
        auto* tf = static_cast<TransformFeedbackSkinningInfo*>(info);
        EXPECT_EQ(tf->GetBoneCount(), c.rounded) << c.bones;
        EXPECT_EQ(tf->GetMethod()->kind, c.kind) << c.bones;
        device->DeleteGPUSkinningInfo(info);
    }
    // The fields do not overlap: channels from bit 0, bones per vertex from 16, route from 19,
    // bone count from 25. 64 shifted by 25 is 2 to the 31st, too large for a signed 32-bit int,
    // hence the 64-bit casts.
    EXPECT_EQ(SkinningProgramKeyGLES3(0x23, 4, 2, 64), uint64_t(0x23) + (uint64_t(4) << 16) + (uint64_t(2) << 19) + (uint64_t(64) << 25));
    const std::string one = SkinningVertexShaderTextGLES3(kPosition, 1, 0, 8);
    // The one-bone source stream carries no weights, so its shader must not declare an input for
    // them.
    EXPECT_EQ(one.find("in_boneWeights"), std::string::npos);
    EXPECT_NE(one.find("const int max_bone_count = 8;"), std::string::npos);
    gGraphicsCaps = GraphicsCaps();
}

TEST(SkinningGLES3, InfosThatCannotSkinOnTheGPUSaySoAndQueueNothing)
{
    FakeDevice fake(3, FakeDriver(3));
    auto* device = static_cast<GfxDeviceGLES30*>(fake.device);
    gGraphicsCaps.gpuSkinningSupported = true;
    gGraphicsCaps.vertexUniformComponentLimit = 1024;
    const float vertex[10] = {};
    const int32_t index = 0;
    float pose[1][16] = {};

    // A stride that disagrees with the channels.
    GPUSkinningInfo* info = device->CreateGPUSkinningInfo();
    info->SetVertexCount(1);
    info->SetChannelMap(kPosition | kNormal);
    info->SetStride(12);
    // Three influences are not a supported layout and round up to four. The count then returns to
    // 1 so that the single index below is a complete influence.
    info->SetBonesPerVertex(3);
    EXPECT_EQ(info->GetBonesPerVertex(), 4);
    info->SetBonesPerVertex(1);
    info->UpdateSourceData(vertex, &index, true);
    EXPECT_TRUE(fake.log.Contains("does not match the vertex channels"));
    EXPECT_FALSE(info->CanSkinOnGPU());

    // The fake GL compiles nothing: the program fails and the mesh stays on
    // the CPU instead of skinning through a missing program.
    info->SetStride(24);
    info->SetDestVBO(DestinationVBO());
    info->UpdateSourceData(vertex, &index, true);
    info->UpdateBonePoses(1, pose);
    EXPECT_TRUE(fake.log.Contains("ERROR: Unable to compile Transform Feedback"));
    EXPECT_FALSE(info->CanSkinOnGPU());
    // A false argument would normally add an entry, so the queue length shows that the refusal
    // happens before queueing. The true call after it takes the immediate path and must simply
    // return.
    info->SkinOnGPU(false);
    EXPECT_EQ(GetSkinningQueueLengthGLES3(), 0u);
    info->SkinOnGPU(true);
    device->DeleteGPUSkinningInfo(info);
    // A program that failed to build must not stay counted once its info is gone.
    EXPECT_EQ(GetSkinningProgramCountGLES3(), 0u);
    gGraphicsCaps = GraphicsCaps();
}
} // namespace
