// The built-in shaders drawn on the real ES 2.0 and ES 3.0 devices: what
// their passes put on the screen, read back from the display.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/Shaders/Assets/BuiltinShaders.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Tools/TestMain/LogCapture.h"

void EnsureShaderAssetTestClasses();

namespace
{
// The display is 16 by 16 pixels, so the points read back, (8, 8) and (3, 12), lie well inside a
// quad that covers it.
constexpr int kSize = 16;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Pixel
{
    int r, g, b;
};

::testing::AssertionResult Near(const Pixel& actual, const Pixel& expected)
{
    // Each channel may differ by 2 of 255, which allows for rounding: 0.25 * 255 is 63.75 and is
    // expected as 64.
    if (std::abs(actual.r - expected.r) > 2 || std::abs(actual.g - expected.g) > 2 || std::abs(actual.b - expected.b) > 2)
        return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") vs (" << expected.r
                                             << ", " << expected.g << ", " << expected.b << ")";
    return ::testing::AssertionSuccess();
}

// The parameter is the major ES version. Each test starts with the error shader installed, the
// clear shader made, identity matrices and a black screen at depth 1.
class BuiltinShadersOnGLES : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Set before the context is created, so that Mesa compiles the shaders in each run instead
        // of taking them from its disk cache.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        EnsureShaderAssetTestClasses();
        GLESContext* context = GLESContext::Create(GetParam());
        ASSERT_NE(context, nullptr);
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(kSize, kSize);
        GfxDevice* device = WrapGLESTestDevice(GetParam() == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20());
        ASSERT_NE(device, nullptr);
        // The device has to be in place before the first shader is made: Parse asks it for its
        // renderer and uses 0 when there is none.
        SetGfxDevice(device);
        Prismcode::InitPrismcode();
        // Parsing looks up other shaders through these functions, so they are installed before any
        // text is parsed.
        InstallShaderAssetSeams();
        // The error shader is made and published first. A text that fails to parse takes the
        // runtime shader set here and would otherwise be left with none.
        m_Error = Make("Internal-ErrorShader.shader");
        Shader::SetErrorShader(m_Error);
        m_Clear = Make("Internal-Clear.shader");
        device->SetViewMatrix(kIdentity);
        device->SetProjectionMatrix(kIdentity);
        device->SetWorldMatrix(kIdentity);
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
    }
    void TearDown() override
    {
        // Destroying m_Error leaves its runtime shader alive, because that one is shared;
        // ReleaseErrorShaderRuntime frees it. Both steps come before the device is removed, since
        // runtime shaders can hold device resources.
        Object::DestroyImmediate(m_Clear);
        Object::DestroyImmediate(m_Error);
        ReleaseErrorShaderRuntime();
        SetGfxDevice(nullptr);
        SetGLESMainContext(nullptr);
        // The capabilities are global, so they go back to their defaults before the next device is
        // created.
        gGraphicsCaps = GraphicsCaps();
    }
    static GLenum GLError()
    {
        // GL keeps an error until it is asked for, so one reported here may stem from any earlier
        // call.
        GLESTestDirectScope direct(GetGfxDevice());
        return gGL.GetError();
    }
    // Makes a shader without a file and parses its text at once. An unknown file name gives empty
    // text. The caller destroys the object.
    static Shader* Make(const char* fileName)
    {
        auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScriptText(GetBuiltinShaderText(fileName));
        return shader;
    }
    // A quad over the whole screen at depth z, in the colour given, wound
    // clockwise as seen (the front face of the engine's meshes).
    static void DrawScreenQuad(float r, float g, float b, float z = 0.5f)
    {
        GfxDevice& device = GetGfxDevice();
        device.ImmediateColor(r, g, b, 1);
        device.ImmediateBegin(kPrimitiveQuads);
        // With identity matrices the corners are clip coordinates already, so -1 to 1 spans the
        // whole screen.
        device.ImmediateVertex(-1, -1, z);
        device.ImmediateVertex(-1, 1, z);
        device.ImmediateVertex(1, 1, z);
        device.ImmediateVertex(1, -1, z);
        device.ImmediateEnd();
    }
    // The same quad as a mesh with green vertex colours, drawn with the
    // channel bindings the pass asked for.
    static void DrawScreenMesh(const ChannelBindings& bindings)
    {
        struct Vertex
        {
            float x, y, z;
            UInt8 color[4];
        };
        const Vertex vertices[4] = {{-1, -1, 0.5f, {0, 255, 0, 255}}, {-1, 1, 0.5f, {0, 255, 0, 255}}, {1, 1, 0.5f, {0, 255, 0, 255}},
            {1, -1, 0.5f, {0, 255, 0, 255}}};
        // Two triangles share the diagonal from corner 0 to corner 2, and both keep the clockwise
        // winding.
        UInt16 indices[6] = {0, 1, 2, 0, 2, 3};
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        // The colour begins at byte 12, after three 4-byte floats, and its 4 bytes bring the
        // stride to 16.
        data.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
        data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        data.streams[0].stride = sizeof(Vertex);
        data.buffer = reinterpret_cast<UInt8*>(const_cast<Vertex*>(vertices));
        data.bufferSize = int32_t(sizeof(vertices));
        data.vertexCount = 4;
        GfxDevice& device = GetGfxDevice();
        VBO* vbo = device.CreateVBO();
        vbo->UpdateVertexData(data);
        IndexBufferData ib;
        ib.indices = indices;
        ib.count = 6;
        vbo->UpdateIndexData(ib);
        vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        device.DeleteVBO(vbo);
    }
    // Reads one pixel, counted from the lower left corner as GL does, and drops its alpha.
    static Pixel Read(int x, int y)
    {
        GLESTestDirectScope direct(GetGfxDevice());
        unsigned char p[4] = {0, 0, 0, 0};
        gGL.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Pixel{p[0], p[1], p[2]};
    }

    Shader* m_Error = nullptr;
    Shader* m_Clear = nullptr;
    // Captures from before SetUp, so that a failed check can print what was logged while the
    // shaders were made.
    LogCapture m_Log;
};
} // namespace

TEST_P(BuiltinShadersOnGLES, ErrorShaderDrawsMagenta)
{
    // The error shader is never "supported": its runtime shader is the error one.
    ASSERT_EQ(m_Error->GetRuntimeShader(), Shader::GetErrorRuntimeShader());
    ASSERT_NE(m_Error->GetRuntimeShader(), nullptr) << m_Log.AllText();
    const ChannelBindings* bindings = m_Error->ApplyPass(0, 0, 0, nullptr);
    ASSERT_NE(bindings, nullptr);
    // The mesh is green, so a magenta pixel shows that the shader ignores the vertex colours.
    DrawScreenMesh(*bindings);
    EXPECT_TRUE(Near(Read(8, 8), {255, 0, 255}));
    EXPECT_EQ(GLError(), GLenum(GL_NO_ERROR));
    // A shader whose text is broken draws the same.
    Shader* broken = Make("Diffuse.shader");
    EXPECT_TRUE(broken->IsSupported()) << m_Log.AllText();
    EXPECT_FALSE(broken->SetScriptText("Shader \"Broken\" { SubShader { Pass { ZTest Sometimes } } }"));
    const float black[4] = {0, 0, 0, 1};
    // Wipes the magenta of the first draw, which would otherwise satisfy the next read even if
    // nothing were drawn.
    GetGfxDevice().Clear(kGfxClearAll, black, 1.0f, 0);
    bindings = broken->ApplyPass(0, 0, 0, nullptr);
    ASSERT_NE(bindings, nullptr);
    DrawScreenMesh(*bindings);
    EXPECT_TRUE(Near(Read(3, 12), {255, 0, 255}));
    Object::DestroyImmediate(broken);
}

// Pass n of the clear shader writes what clear flags n ask for: the colour
// passes draw the quad's colour over everything, depth-only leaves colour.
TEST_P(BuiltinShadersOnGLES, ClearShaderPassesFollowTheClearFlags)
{
    ASSERT_TRUE(m_Clear->IsSupported()) << m_Log.AllText();
    const int sub = m_Clear->GetActiveSubShaderIndex();
    // Passes 0 to 7 stand for the eight combinations of three clear flag bits.
    ASSERT_EQ(m_Clear->GetPassCount(sub), 8);
    struct Case
    {
        int pass;
        Pixel expected;
    };
    const float gray[4] = {0.5f, 0.5f, 0.5f, 1};
    // Passes 1, 3 and 7 contain the colour bit and show the quad: 0.25, 0.5 and 0.75 read back as
    // 64, 128 and 191. Passes 2 and 0 lack it, so the gray of the clear stays, 0.5 being read as
    // 128.
    for (const Case& c : {Case{1, {64, 128, 191}}, Case{2, {128, 128, 128}}, Case{3, {64, 128, 191}}, Case{7, {64, 128, 191}},
             Case{0, {128, 128, 128}}})
    {
        GetGfxDevice().Clear(kGfxClearAll, gray, 0.0f, 0); // depth 0: the quad is behind, and ZTest Always still draws it
        ASSERT_NE(m_Clear->ApplyPass(sub, c.pass, 0, nullptr), nullptr) << c.pass;
        DrawScreenQuad(0.25f, 0.5f, 0.75f);
        EXPECT_TRUE(Near(Read(8, 8), c.expected)) << "pass " << c.pass;
    }
    EXPECT_EQ(GLError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Devices, BuiltinShadersOnGLES, ::testing::Values(2, 3),
    [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
