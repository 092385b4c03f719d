#include <gtest/gtest.h>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Tools/TestMain/LogCapture.h"

using namespace Prismcode;

// A material pass applied on the real ES 3.0 device: what the pass's render
// state and the material's values ask for is what GL holds afterwards.
namespace
{
int32_t Id(const char* name) { return FastPropertyName(name).index; }

GLint Get(GLenum name)
{
    GLint value = -1;
    gGL.GetIntegerv(name, &value);
    return value;
}

class PassOnES3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GLESContext* context = GLESContext::Create(3);
        ASSERT_NE(context, nullptr);
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(16, 16);
        m_Device = CreateGfxDeviceGLES30();
        ASSERT_NE(m_Device, nullptr);
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr); // deletes the device
        SetGLESMainContext(nullptr);
        gGraphicsCaps = GraphicsCaps();
    }

    GfxDevice* m_Device = nullptr;
    LogCapture m_Log;
};

// Blending by material property, RGB-only writes, depth test GEqual without
// writes, front faces culled and a stencil test whose reference is a
// material property (so it lands on the back faces, the ones drawn).
Pass* MakeStatePass(std::vector<int32_t>& stateIDs)
{
    Pass* pass = TEVLO_NEW(Pass, kMemShader)(kPassNormal);
    PassState& s = pass->GetState();
    s.srcBlend = s.srcBlendAlpha = StateValue(kBlendSrcAlpha);
    s.dstBlend = s.dstBlendAlpha = StateValue(0, Id("_DstBlend"));
    s.colorMask = StateValue(14);
    s.zWrite = StateValue(0);
    s.zTest = StateValue(kFuncGEqual);
    s.cullMode = StateValue(kCullFront);
    s.stencil.comp = StateValue(kFuncEqual);
    s.stencil.pass = StateValue(kStencilOpReplace);
    s.stencilReadMask = StateValue(15);
    s.stencilRef = StateValue(0, Id("_StencilRef"));

    PropertySheet defaults;
    defaults.SetFloat(Id("_DstBlend"), 0);
    defaults.SetFloat(Id("_StencilRef"), 0);
    ShaderArray<int32_t> ids;
    s.CollectStatePropertyRefs(defaults, ids);
    stateIDs.assign(ids.begin(), ids.end());
    return pass;
}

uint32_t KeyFor(Pass& pass, const std::vector<int32_t>& stateIDs, const PropertySheet& sheet)
{
    const uint32_t key = ComputePropertyValuesHash(stateIDs.data(), stateIDs.size(), &sheet);
    pass.GetState().GetStateForProperties(key, &sheet);
    return key;
}
}

TEST_F(PassOnES3, RenderStateAndMaterialValuesReachGL)
{
    std::vector<int32_t> stateIDs;
    Pass* pass = MakeStatePass(stateIDs);
    PropertySheet material;
    material.SetFloat(Id("_DstBlend"), kBlendOneMinusSrcAlpha);
    material.SetFloat(Id("_StencilRef"), 3.9f);
    const uint32_t key = KeyFor(*pass, stateIDs, material);
    pass->ApplyPass(key, &material, nullptr);

    EXPECT_EQ(gGL.IsEnabled(GL_BLEND), GL_TRUE);
    EXPECT_EQ(Get(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(Get(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Get(GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA);
    EXPECT_EQ(Get(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
    GLint mask[4] = {-1, -1, -1, -1};
    gGL.GetIntegerv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], 1);
    EXPECT_EQ(mask[1], 1);
    EXPECT_EQ(mask[2], 1);
    EXPECT_EQ(mask[3], 0);

    EXPECT_EQ(gGL.IsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(Get(GL_DEPTH_FUNC), GL_GEQUAL);
    EXPECT_EQ(Get(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_EQ(gGL.IsEnabled(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(Get(GL_CULL_FACE_MODE), GL_FRONT);

    // Front faces are culled, so the pass's one stencil block is the back's.
    EXPECT_EQ(gGL.IsEnabled(GL_STENCIL_TEST), GL_TRUE);
    EXPECT_EQ(Get(GL_STENCIL_BACK_FUNC), GL_EQUAL);
    EXPECT_EQ(Get(GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_REPLACE);
    EXPECT_EQ(Get(GL_STENCIL_BACK_REF), 3);
    EXPECT_EQ(Get(GL_STENCIL_BACK_VALUE_MASK), 15);
    EXPECT_EQ(Get(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));

    // The same pass with the same values again leaves GL alone.
    StartGLESTrace();
    ClearGLESTrace();
    pass->ApplyPass(key, &material, nullptr);
    StopGLESTrace();
    std::vector<std::string> calls;
    for (const std::string& c : GetGLESTrace())
        if (c.rfind("glGet", 0) != 0)
            calls.push_back(c);
    ClearGLESTrace();
    EXPECT_TRUE(calls.empty()) << calls.front();

    // Another material's values change what they drive and nothing else.
    PropertySheet other;
    other.SetFloat(Id("_DstBlend"), kBlendOne);
    other.SetFloat(Id("_StencilRef"), -2);
    pass->ApplyPass(KeyFor(*pass, stateIDs, other), &other, nullptr);
    EXPECT_EQ(Get(GL_BLEND_DST_RGB), GL_ONE);
    EXPECT_EQ(Get(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(Get(GL_STENCIL_BACK_REF), 0);
    EXPECT_EQ(Get(GL_DEPTH_FUNC), GL_GEQUAL);
    EXPECT_EQ(Get(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
    pass->Release();
}
