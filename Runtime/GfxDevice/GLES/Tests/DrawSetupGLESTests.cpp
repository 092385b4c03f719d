// The draw set-up, the buffers' checks of mesh data and immediate-mode cut
// points on the fake ES tables: the values and calls they make.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "Runtime/Core/ExternalAllocations.h"
#include "Runtime/GfxDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES/DrawSetupGLES.h"
#include "Runtime/GfxDevice/GLES/DynamicVBOGLES.h"
#include "Runtime/GfxDevice/GLES/VertexBufferGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
using Calls = std::vector<std::string>;
// Matrices here are column-major: element [c * 4 + r] is column c, row r, so [0] is the x scale,
// [12] the x translation and [15] the last diagonal element.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Counts the recorded calls that begin with the given text. A bare function name counts that
// function with whatever arguments, and also longer names that start the same way; a full GLESCall
// string counts that exact call.
size_t CountPrefix(const Calls& calls, const std::string& prefix)
{
    // rfind with position 0 can match at the start of the string alone, which makes it a
    // starts-with test that does not scan the rest of the call.
    return size_t(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// Each record is enabled on the same device and its vector read back after BeforeDrawCall, so a
// value left over from the case before would show up as a mismatch.
TEST(GLESDrawSetup, FogParametersFromTheFogRecord)
{
    FakeDevice fake(2, FakeDriver(2));
    GfxDeviceGLES& d = *fake.device;
    struct Case
    {
        // The first two lines are the fog record that goes in; x to w are the components expected
        // in kShaderVecFFFogParams.
        int mode;
        float density, start, end;
        float x, y, z, w;
    };
    // x is density / sqrt(ln 2) and y is density / ln 2, so density 0.5 gives 0.6005612 and
    // 0.7213475. Linear fog adds z = -1 / (end - start) and w = end / (end - start): 0 to 4 gives
    // -0.25 and 1. With start equal to end (10 and 10) both are expected as zero, not as the
    // result of a division by zero. Density still fills x and y in linear mode, as the last case
    // shows.
    const Case cases[] = {{kFogExp, 0.5f, 0, 0, 0.6005612f, 0.7213475f, 0, 0}, {kFogLinear, 0, 10, 10, 0, 0, -0.0f, 0},
        {kFogLinear, 1, 0, 4, 1.2011224f, 1.442695f, -0.25f, 1}};
    for (const Case& c : cases)
    {
        GfxFogParams fog;
        fog.fogMode = c.mode;
        fog.density = c.density;
        fog.start = c.start;
        fog.end = c.end;
        d.EnableFog(fog);
        d.BeforeDrawCall(false);
        const float* p = d.GetBuiltinParamValues().vectors[kShaderVecFFFogParams];
        EXPECT_FLOAT_EQ(p[0], c.x);
        EXPECT_FLOAT_EQ(p[1], c.y);
        // EXPECT_FLOAT_EQ takes 0.0 and -0.0 as equal, so the sign of a zero z is not checked
        // here.
        EXPECT_FLOAT_EQ(p[2], c.z);
        EXPECT_FLOAT_EQ(p[3], c.w);
    }
}

// The combined matrix is refreshed by SetViewMatrix, not by SetProjectionMatrix, so a new
// projection shows up in it once a view matrix is set afterwards. Code that changes both has to
// set the projection first.
TEST(GLESDrawSetup, ViewProjectionFollowsTheViewMatrix)
{
    FakeDevice fake(3, FakeDriver(3));
    GfxDeviceGLES& d = *fake.device;
    float projection[16];
    std::memcpy(projection, kIdentity, sizeof(projection));
    // With an identity view, element [0] of the product equals this x scale, so the one number
    // tells which projection went into the product.
    projection[0] = 2;
    d.SetProjectionMatrix(projection);
    d.SetViewMatrix(kIdentity);
    EXPECT_EQ(d.GetBuiltinParamValues().matrices[kShaderMatViewProj][0], 2);
    projection[0] = 3;
    d.SetProjectionMatrix(projection);
    EXPECT_EQ(d.GetBuiltinParamValues().matrices[kShaderMatViewProj][0], 2) << "until the next view matrix";
    d.SetViewMatrix(kIdentity);
    EXPECT_EQ(d.GetBuiltinParamValues().matrices[kShaderMatViewProj][0], 3);
}

TEST(GLESDrawSetup, TextureParametersAndTransforms)
{
    FakeDevice fake(3, FakeDriver(3));
    GfxDeviceGLES& d = *fake.device;
    const TextureID id = d.CreateTextureID();
    // Trilinear filtering ends up as plain GL_LINEAR for minification here, with no mipmap filter,
    // and each parameter is sent exactly once. The call also leaves the texture bound on unit 0,
    // which is why the first SetTexture below already counts as a repeated bind.
    const Calls calls = fake.Calls([&] { d.SetTextureParams(id, kTexDim2D, kTexFilterTrilinear, kTexWrapClamp, 1, false, 0); });
    const std::string linear = std::to_string(GL_LINEAR);
    EXPECT_EQ(CountPrefix(calls, GLESCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)), 1u);
    EXPECT_EQ(CountPrefix(calls, GLESCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR)), 1u);
    EXPECT_EQ(CountPrefix(calls, GLESCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE)), 1u);
    // A second bind of the same texture on the unit is skipped.
    EXPECT_EQ(fake.Calls([&] { d.SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0); }), Calls{});

    float m[16];
    std::memcpy(m, kIdentity, sizeof(m));
    // A last element other than 1 makes the 2D transform projective. The same matrix on a cube map
    // must clear the flag again, so the flag depends on the dimension as well as on the matrix.
    m[15] = 2;
    d.SetTextureTransform(1, kTexDim2D, 0, false, m);
    EXPECT_TRUE(d.GetDrawState().ff.units[1].projected);
    d.SetTextureTransform(1, kTexDimCUBE, 0, false, m);
    EXPECT_FALSE(d.GetDrawState().ff.units[1].projected);
    // No matrix is passed here; the generation mode 3 by itself marks the unit as needing the
    // vertex position.
    d.SetTextureTransform(2, kTexDim2D, 3, true, nullptr);
    EXPECT_TRUE(d.GetDrawState().ff.units[2].usesPosition);
    d.DeleteTexture(id);
}

// A texture's parameters go to that texture even when the draw state left
// another unit active with unit 0 already holding it: unit 0 is made active
// before the first parameter, and the texture on the other unit is not
// touched.
TEST(GLESDrawSetup, TextureParametersGoToTheirTextureWhateverUnitIsActive)
{
    for (int major : {2, 3})
    {
        SCOPED_TRACE(major);
        FakeDevice fake(major, FakeDriver(major));
        GfxDeviceGLES& d = *fake.device;
        const TextureID a = d.CreateTextureID(), b = d.CreateTextureID();
        // Both textures get their first parameters before they are bound, so the calls captured
        // later belong to the change of filter and not to the set-up of a new texture.
        d.SetTextureParams(a, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
        d.SetTextureParams(b, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
        d.SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0);
        // This bind comes last and leaves unit 1 active with b on it, while unit 0 still holds a.
        // If the parameters were sent without switching units, they would land on b.
        d.SetTexture(kShaderFragment, 1, 0, b, kTexDim2D, 0);
        // The filter changes from bilinear to nearest, so there is a parameter that has to be
        // written.
        const Calls calls = fake.Calls([&] { d.SetTextureParams(a, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0); });
        const auto first = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("glTexParameter", 0) == 0; });
        // The searches below run up to this position, so they mean nothing unless a parameter call
        // was found.
        ASSERT_NE(first, calls.end());
        const auto unit0 = std::find(calls.begin(), first, GLESCall("glActiveTexture", GL_TEXTURE0));
        EXPECT_NE(unit0, first) << "unit 0 active before the parameters";
        // find returns the end of its range when nothing matches, so equality means unit 1 was not
        // made active again between the switch to unit 0 and the first parameter.
        EXPECT_EQ(std::find(unit0, first, GLESCall("glActiveTexture", GL_TEXTURE0 + 1)), first);
        d.DeleteTexture(a);
        d.DeleteTexture(b);
    }
}

// A bind the unit already holds issues no bind; ES 2.0 still makes that
// unit the active one, ES 3.0 issues nothing at all.
TEST(GLESDrawSetup, ARepeatedBindActivatesItsUnitOnlyOnES2)
{
    for (int major : {2, 3})
    {
        SCOPED_TRACE(major);
        FakeDevice fake(major, FakeDriver(major));
        GfxDeviceGLES& d = *fake.device;
        const TextureID a = d.CreateTextureID(), b = d.CreateTextureID();
        d.SetTextureParams(a, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
        d.SetTextureParams(b, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
        d.SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0);
        // Unit 1 is now the active one, so going back to unit 0 is a real change of state and the
        // ES 2.0 call cannot be missing just because the unit was already active.
        d.SetTexture(kShaderFragment, 1, 0, b, kTexDim2D, 0);
        const Calls calls = fake.Calls([&] { d.SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0); });
        // The whole list is compared, so a stray bind or parameter call fails the test as well as
        // a wrong unit.
        EXPECT_EQ(calls, major == 2 ? Calls{GLESCall("glActiveTexture", GL_TEXTURE0)} : Calls{});
        d.DeleteTexture(a);
        d.DeleteTexture(b);
    }
}

// Deleting a texture resets the whole record of every unit that held it, as
// an invalidation does; the other units keep theirs.
TEST(GLESDrawSetup, DeletingATextureResetsTheUnitsThatHeldIt)
{
    FakeDevice fake(2, FakeDriver(2));
    GfxDeviceGLES& d = *fake.device;
    const TextureID a = d.CreateTextureID(), b = d.CreateTextureID();
    d.SetTextureParams(a, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
    d.SetTextureParams(b, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
    d.SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0);
    d.SetTexture(kShaderFragment, 1, 0, b, kTexDim2D, 0);
    float m[16];
    std::memcpy(m, kIdentity, sizeof(m));
    // A translation of 5 and generation mode 2 put both units into a state that differs from the
    // reset one: matrix[12] is not 0 and usesPosition is true. Without that, the checks after the
    // deletion would pass even if nothing was reset.
    m[12] = 5;
    d.SetTextureTransform(0, kTexDim2D, 2, false, m);
    d.SetTextureTransform(1, kTexDim2D, 2, false, m);
    d.DeleteTexture(a);
    // This refers to the live draw state, so the fields below are read as the deletion left them.
    // A reset record has -1 for both the texture and the generation mode, and an identity matrix.
    const TextureUnitStateGLES& gone = d.GetDrawState().ff.units[0];
    EXPECT_EQ(gone.boundTexture, -1);
    EXPECT_EQ(gone.texGen, -1);
    EXPECT_TRUE(gone.identity);
    EXPECT_EQ(gone.matrix[12], 0.0f);
    EXPECT_FALSE(gone.usesPosition);
    // Unit 1 was given the same transform but holds b, so it proves that the reset goes by the
    // texture held and does not sweep all the units.
    const TextureUnitStateGLES& kept = d.GetDrawState().ff.units[1];
    EXPECT_NE(kept.boundTexture, -1);
    EXPECT_EQ(kept.matrix[12], 5.0f);
    EXPECT_TRUE(kept.usesPosition);
    d.DeleteTexture(b);
}

// On the emulator an ES 3.0 deletion takes one fresh texture name at once
// and leaves it unused; elsewhere, and on ES 2.0, nothing is generated.
TEST(GLESDrawSetup, TheEmulatorTakesAFreshNameAfterEachDeletion)
{
    // Both conditions are needed for a fresh name: the first case has both, the second lacks the
    // emulator and the third lacks ES 3.0.
    const struct
    {
        int major;
        bool emulator;
        size_t generated;
    } cases[] = {{3, true, 1}, {3, false, 0}, {2, true, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.major);
        // The lambda is wrapped in GLESCapsOverride because a lambda and nullptr have no common
        // type for the conditional; nullptr stands for no change to the caps.
        FakeDevice fake(c.major, FakeDriver(c.major),
            c.emulator ? GLESCapsOverride([](GraphicsCaps& caps) { caps.isMaliEmulator = true; }) : nullptr);
        GfxDeviceGLES& d = *fake.device;
        const TextureID id = d.CreateTextureID();
        // CreateTextureID alone gives no GL name; setting the parameters does, so the deletion has
        // something to delete.
        d.SetTextureParams(id, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
        const Calls calls = fake.Calls([&] { d.DeleteTexture(id); });
        const auto deleted = std::find_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("glDeleteTextures", 0) == 0; });
        ASSERT_NE(deleted, calls.end());
        // The same count is expected from the deletion onwards and over all the calls. Together
        // the two checks say that the name is taken after glDeleteTextures and that none is
        // generated before it.
        EXPECT_EQ(CountPrefix(Calls(deleted, calls.end()), "glGenTextures"), c.generated);
        EXPECT_EQ(CountPrefix(calls, "glGenTextures"), c.generated);
        // A texture without a GL name deletes nothing and takes nothing.
        EXPECT_EQ(fake.Calls([&] { d.DeleteTexture(d.CreateTextureID()); }), Calls{});
    }
}

// The product is the row-times-column sum of four products taken in order,
// to the bit: signed zeros, tiny and huge values, infinities and NaN.
TEST(GLESDrawSetup, MatrixProductIsTheOrderedSumOfProducts)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float a[4][16], b[4][16];
    for (int i = 0; i < 16; ++i)
    {
        // Set 0 holds ordinary fractions of both signs. Set 1 pairs negative zeros and values near
        // 1e-30 with -1e30, so tiny times huge comes back to ordinary size. Set 2 brings in an
        // infinity and a NaN. Set 3 is the negated identity, -1 on the diagonal and -0.0
        // elsewhere, against zeros of both signs.
        a[0][i] = float(i) * 0.37f - 2.5f;
        b[0][i] = 1.0f / float(i + 3) - 0.1f;
        a[1][i] = (i % 3 == 0) ? -0.0f : 1e-30f * float(i);
        b[1][i] = (i % 2 == 0) ? -1e30f : 3.0f;
        a[2][i] = (i == 5) ? inf : float(15 - i) * 1e7f;
        b[2][i] = (i == 9) ? nan : 1e-7f * float(i + 1);
        a[3][i] = kIdentity[i] * -1.0f;
        b[3][i] = (i % 4 == 3) ? 0.0f : -0.0f;
    }
    // Every left matrix is multiplied with every right one, so the special values of one set also
    // meet the ordinary values of the others, 16 products in all.
    for (int m = 0; m < 4; ++m)
        for (int n = 0; n < 4; ++n)
        {
            float out[16];
            MultiplyMatrices4x4GLES(a[m], b[n], out);
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                {
                    // The sum starts at +0.0 and adds the products for k = 0 to 3 in that order.
                    // Both matter to the last bit: +0.0 plus -0.0 is +0.0, so four negative zeros
                    // do not give a negative zero, and another order can round differently.
                    float sum = 0.0f;
                    for (int k = 0; k < 4; ++k)
                        sum += a[m][k * 4 + r] * b[n][c * 4 + k];
                    // The bits are compared because == would take 0.0 and -0.0 as equal. NaN is
                    // handled apart: it does not equal itself, and its sign and payload bits may
                    // differ between two ways of computing it.
                    UInt32 want, got;
                    std::memcpy(&want, &sum, 4);
                    std::memcpy(&got, &out[c * 4 + r], 4);
                    const bool bothNaN = std::isnan(sum) && std::isnan(out[c * 4 + r]);
                    EXPECT_TRUE(bothNaN || want == got) << m << " x " << n << " [" << c << "][" << r << "]: " << sum << " vs " << out[c * 4 + r];
                }
        }
}

// Which attribute arrays a draw feeds from the pass's bindings: each bound
// slot's attribute in ascending order (slots 1-3 to attributes 0-2, texture
// coordinates 0-7 to attributes 3-10, nothing for the bare texture
// coordinate slot or the generic ones), only below the attribute limit, and
// the arrays the last draw left on that this one does not feed switched off
// in ascending order.
TEST(GLESVertexBuffers, AttributesFedFollowTheBoundSlots)
{
    // The steps run one after another on the same mesh, so the arrays that one step leaves enabled
    // are part of the starting state of the next. Changing their order changes the expected
    // disables.
    struct Step
    {
        const char* name;
        std::vector<std::pair<int, int>> bindings; // source channel, slot
        std::vector<int> fed; // with no attribute limit
    };
    // The colour and normal step binds its slots in reverse, so its ascending result shows that
    // the order comes from the slots and not from the order of the Bind calls. In the third step
    // TexCoord2 feeds attribute 5 and TexCoord7 attribute 10, while the bare slot feeds nothing.
    const std::vector<Step> steps = {
        {"position and uv", {{kShaderChannelVertex, kVertexCompVertex}, {kShaderChannelTexCoord0, kVertexCompTexCoord0}}, {0, 3}},
        {"position, colour and normal",
            {{kShaderChannelNormal, kVertexCompNormal}, {kShaderChannelColor, kVertexCompColor}, {kShaderChannelVertex, kVertexCompVertex}},
            {0, 1, 2}},
        {"high texture coordinates", {{kShaderChannelTexCoord1, kVertexCompTexCoord7}, {kShaderChannelTangent, kVertexCompTexCoord2},
            {kShaderChannelVertex, kVertexCompTexCoord}}, {5, 10}},
        {"generic slots only", {{kShaderChannelVertex, kVertexCompAttrib0}, {kShaderChannelNormal, kVertexCompAttrib0 + 3}}, {}},
        {"every texture coordinate", {{kShaderChannelTexCoord0, kVertexCompTexCoord0}, {kShaderChannelTexCoord0, kVertexCompTexCoord0 + 1},
            {kShaderChannelTexCoord1, kVertexCompTexCoord0 + 2}, {kShaderChannelTexCoord1, kVertexCompTexCoord0 + 3},
            {kShaderChannelTangent, kVertexCompTexCoord0 + 4}, {kShaderChannelTangent, kVertexCompTexCoord0 + 5},
            {kShaderChannelNormal, kVertexCompTexCoord0 + 6}, {kShaderChannelVertex, kVertexCompTexCoord7}},
            {3, 4, 5, 6, 7, 8, 9, 10}},
    };
    // Takes the first argument of every call to one function. The opening parenthesis keeps longer
    // function names out, and stoi stops at the comma, so "glVertexAttribPointer(3, 2, ..." gives
    // 3.
    auto attributesOf = [](const Calls& calls, const std::string& function) {
        std::vector<int> out;
        for (const std::string& c : calls)
            if (c.rfind(function + "(", 0) == 0)
                out.push_back(std::stoi(c.substr(function.size() + 1)));
        return out;
    };
    for (int major : {2, 3})
        for (int limit : {16, 6})
        {
            GLESOverrides o = FakeDriver(major);
            // The limit is put into the driver's answers before the device is made from them. A
            // limit of 6 leaves attributes 0 to 5, so the step with every texture coordinate feeds
            // 3, 4 and 5 instead of 3 to 10.
            o.integers[GL_MAX_VERTEX_ATTRIBS] = {limit};
            FakeDevice fake(major, o);
            // Position, normal, colour, two uv sets and a tangent in one stream.
            std::vector<UInt8> bytes(4 * 60, 0);
            VertexBufferData data;
            // The fields are stream, byte offset, format and component count. The channels follow
            // each other without gaps: 12 + 12 + 4 + 8 + 8 + 16 bytes make the stride of 60.
            data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
            data.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
            data.channels[kShaderChannelColor] = ChannelInfo{0, 24, kChannelFormatColor, 4};
            data.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 28, kChannelFormatFloat, 2};
            data.channels[kShaderChannelTexCoord1] = ChannelInfo{0, 36, kChannelFormatFloat, 2};
            data.channels[kShaderChannelTangent] = ChannelInfo{0, 44, kChannelFormatFloat, 4};
            // One bit for each of the six channels placed in this stream; a channel whose bit is
            // missing from its stream's mask gets the draw refused.
            data.streams[0].channelMask = 0x3Fu;
            data.streams[0].stride = 60;
            data.buffer = bytes.data();
            data.bufferSize = int32_t(bytes.size());
            data.vertexCount = 4;
            VBO* vbo = fake.device->CreateVBO();
            vbo->UpdateVertexData(data);
            std::vector<UInt16> indices = {0, 1, 2, 0, 2, 3};
            IndexBufferData ib;
            ib.indices = indices.data();
            ib.count = int32_t(indices.size());
            vbo->UpdateIndexData(ib);
            // The arrays the previous step left on, empty for a new device. With a limit of 16,
            // the first step leaves 0 and 3 and the second feeds 0, 1 and 2, so 3 alone is
            // switched off; the third feeds 5 and 10 and switches off 0, 1 and 2.
            std::vector<int> enabled;
            for (const Step& step : steps)
            {
                ChannelBindings bindings;
                for (const auto& [source, slot] : step.bindings)
                    bindings.Bind(source, slot);
                const Calls calls = fake.Calls([&] { vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4); });
                std::vector<int> fed, disabled;
                for (int a : step.fed)
                    if (a < limit)
                        fed.push_back(a);
                for (int a : enabled)
                    if (std::find(fed.begin(), fed.end(), a) == fed.end())
                        disabled.push_back(a);
                EXPECT_EQ(attributesOf(calls, "glVertexAttribPointer"), fed) << major << " " << limit << ": " << step.name;
                EXPECT_EQ(attributesOf(calls, "glDisableVertexAttribArray"), disabled) << major << " " << limit << ": " << step.name;
                // The draw is issued even in the step with generic slots, where no array is fed at
                // all.
                EXPECT_EQ(CountPrefix(calls, "glDrawElements"), 1u) << major << " " << limit << ": " << step.name;
                enabled = fed;
            }
            fake.device->DeleteVBO(vbo);
        }
}

// ES 2.0 uploads 124-byte immediate vertices (8 coordinates), ES 3.0
// 412-byte ones (32 coordinates); ES 3.0 takes a GL buffer from 2048 bytes
// on, which five of its vertices reach.
TEST(GLESDrawSetup, ImmediateVerticesHaveEachDevicesSize)
{
    // A vertex is 28 bytes plus 12 for each texture coordinate: 28 + 8 * 12 = 124 and 28 + 32 * 12
    // = 412. Four ES 3.0 vertices take 1648 bytes and stay in client memory; five take 2060 and
    // pass the limit of 2048. The ES 2.0 case is in a buffer with just 372 bytes.
    const struct
    {
        int major;
        int stride;
        int vertices;
        bool inBuffer;
    } cases[] = {{2, 124, 3, true}, {3, 412, 4, false}, {3, 412, 5, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.major) + " " + std::to_string(c.vertices));
        GLESOverrides o = FakeDriver(c.major);
        FakeDevice fake(c.major, o, [](GraphicsCaps& caps) { caps.useClientArraysForDynamic = false; });
        GfxDeviceGLES& d = *fake.device;
        d.ImmediateTexCoordAll(0.5f, 0.25f, 0);
        // Read after the device is made, since the limit belongs to that device's caps. It says
        // how many coordinates ImmediateTexCoordAll is expected to set.
        const int coords = c.major == 3 ? std::min(gGraphicsCaps.textureCoordLimit, 32) : 8;
        EXPECT_EQ(d.GetDrawState().immediate.current.texCoords[coords - 1][0], 0.5f);
        // The coordinate just past the last one set must still be zero; with all 32 set there is
        // no next one to look at.
        if (coords < 32)
        {
            EXPECT_EQ(d.GetDrawState().immediate.current.texCoords[coords][0], 0.0f);
        }
        const Calls calls = fake.Calls([&] {
            d.ImmediateBegin(kPrimitiveLines);
            for (int i = 0; i < c.vertices; ++i)
                d.ImmediateVertex(float(i), 0, 0);
            d.ImmediateEnd();
        });
        const std::string position = GLESCall("glVertexAttribPointer", 0, 3, GL_FLOAT, 0, c.stride);
        // The closing parenthesis is cut off so that the pointer, the last argument, can have any
        // value: it differs between a buffer offset and a client address.
        EXPECT_EQ(CountPrefix(calls, position.substr(0, position.size() - 1)), 1u) << ::testing::PrintToString(calls);
        const std::string unbound = GLESCall("glBindBuffer", GL_ARRAY_BUFFER, 0);
        const auto bind = std::find_if(calls.begin(), calls.end(), [&](const std::string& call) {
            return call.rfind("glBindBuffer(" + std::to_string(GL_ARRAY_BUFFER) + ", ", 0) == 0;
        });
        ASSERT_NE(bind, calls.end());
        // The buffer the attributes read is the first one bound to the array target before them.
        const auto pointerAt = std::find_if(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("glVertexAttribPointer", 0) == 0; });
        // Every later bind overwrites this, so it ends as the array buffer binding in effect when
        // the first attribute pointer is set. A bind of 0 there means the attributes read client
        // memory.
        std::string last;
        for (auto it = calls.begin(); it != pointerAt; ++it)
            if (it->rfind("glBindBuffer(" + std::to_string(GL_ARRAY_BUFFER) + ", ", 0) == 0)
                last = *it;
        EXPECT_EQ(last != unbound, c.inBuffer) << last;
    }
}

// With 8 vertex attributes, four stages are accepted and five refused with a null handle.
TEST(GLESDrawSetup, CombinersNeedAnAttributePerStage)
{
    GLESOverrides o = FakeDriver(2);
    o.integers[GL_MAX_VERTEX_ATTRIBS] = {8};
    FakeDevice fake(2, o);
    // The descriptor is just a non-null address: it points at the overrides, not at real combiner
    // data. The test therefore depends on creation not reading descriptor fields through it.
    TextureCombinersHandle h = fake.device->CreateTextureCombiners(5, reinterpret_cast<const TextureCombinerDesc*>(&o), nullptr, false, false);
    EXPECT_EQ(h, nullptr);
    h = fake.device->CreateTextureCombiners(4, reinterpret_cast<const TextureCombinerDesc*>(&o), nullptr, false, false);
    EXPECT_NE(h, nullptr);
    fake.device->DeleteTextureCombiners(h);
    // Deletion takes the handle by reference and sets it to null, so the caller is not left with a
    // stale one.
    EXPECT_EQ(h, nullptr);
}

TEST(GLESDrawSetup, ImmediateColorBytesAndCutPoints)
{
    for (int major : {2, 3})
    {
        FakeDevice fake(major, FakeDriver(major));
        GfxDeviceGLES& d = *fake.device;
        d.ImmediateColor(1.5f, -0.2f, 0.5f, 1);
        // Points into the live immediate state, so the check after the second ImmediateColor sees
        // the new bytes without fetching the pointer again.
        const UInt8* c = d.GetDrawState().immediate.current.color;
        // Components are clamped to 0..1 and then truncated, not rounded: 1.5 gives 255, -0.2
        // gives 0 and 0.5 gives 127 from 127.5. NaN has to come out as 0.
        EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{255, 0, 127, 255}));
        d.ImmediateColor(std::nanf(""), 1, 1, 1);
        EXPECT_EQ(c[0], 0);
        // An empty list makes no GL call.
        EXPECT_EQ(fake.Calls([&] {
            d.ImmediateBegin(kPrimitiveTriangles);
            d.ImmediateEnd();
        }),
            Calls{});
        struct Case
        {
            GfxPrimitiveType kind;
            int vertices;
            Calls draws;
        };
        // Long lists are cut where a primitive ends: 2046 is a multiple of three and 2044 of two.
        // Triangles and lines add up to the 2100 vertices given, but the strip draws 2044 + 58 =
        // 2102, because two vertices are sent twice. For quads, 2047 vertices make 511 whole ones,
        // or 3066 indices, in one draw. A line strip draws nothing.
        const Case cases[] = {
            {kPrimitiveTriangles, 2100, {"glDrawArrays(4, 0, 2046)", "glDrawArrays(4, 0, 54)"}},
            {kPrimitiveLines, 2100, {"glDrawArrays(1, 0, 2044)", "glDrawArrays(1, 0, 56)"}},
            // The strip goes on from its last two vertices.
            {kPrimitiveTriangleStrip, 2100, {"glDrawArrays(5, 0, 2044)", "glDrawArrays(5, 0, 58)"}},
            // Two quads give 12 indices; a stray third vertex is left out.
            {kPrimitiveQuads, 11, {"glDrawElements(4, 12, 5123, 0)"}},
            {kPrimitiveQuads, 2047, {"glDrawElements(4, 3066, 5123, 0)"}},
            {kPrimitiveLineStrip, 4, {}},
        };
        for (const Case& k : cases)
        {
            const Calls calls = fake.Calls([&] {
                d.ImmediateBegin(k.kind);
                for (int i = 0; i < k.vertices; ++i)
                    d.ImmediateVertex(float(i), 0, 0);
                d.ImmediateEnd();
            });
            Calls draws;
            // Binds, buffer uploads and attribute set-up differ between the two versions, so the
            // draw calls alone are compared.
            for (const std::string& call : calls)
                if (call.rfind("glDraw", 0) == 0)
                    draws.push_back(call);
            EXPECT_EQ(draws, k.draws) << major << " kind " << k.kind;
            // The vertices are dropped at the end of every list, including the line strip that was
            // not drawn, so nothing leaks into the next case.
            EXPECT_TRUE(d.GetDrawState().immediate.vertices.empty());
        }
        // Unit 8 is refused on ES 3.0 as well, although its vertices can hold more coordinates
        // than that.
        d.ImmediateTexCoord(8, 0, 0, 0);
        EXPECT_TRUE(fake.log.Contains("Invalid unit for texcoord"));
    }
}

// ---- mesh data that does not describe a drawable mesh

struct LayoutCase
{
    // The default values describe a mesh that draws; each case changes just what its name says,
    // along with whatever keeps the rest consistent.
    const char* name;
    // Zero stands for the usual place at byte 12, right after the position; any other value is the
    // byte offset itself.
    int channelOffset = 0;   // of the colour channel
    int stride = 16;
    int dataBytes = 64;      // 4 vertices of 16 bytes
    int stream = 0;          // of the colour channel
    int format = kChannelFormatColor;
    std::vector<UInt16> indices = {0, 1, 2, 0, 2, 3};
    // An offset in bytes, not in indices: the six 16-bit indices take 12 bytes.
    UInt32 firstIndexByte = 0;
    UInt32 indexCount = 6;
    // Draws with the index list passed to DrawCustomIndexed instead of the mesh's own index
    // buffer.
    bool custom = false;
    bool draws = false;
};

TEST(GLESVertexBuffers, InvalidLayoutsAreRefusedWithoutADraw)
{
    // The entries are filled in by index, so a new case needs this count raised too.
    std::vector<LayoutCase> cases(10);
    cases[0].name = "valid";
    cases[0].draws = true;
    cases[1].name = "index past the vertices";
    // Four vertices allow indices 0 to 3, so 4 is the first value out of range.
    cases[1].indices = {0, 1, 2, 0, 2, 4};
    cases[2].name = "range past the indices";
    // Six indices from byte 4 end at byte 16, past the 12 bytes there are.
    cases[2].firstIndexByte = 4;
    cases[3].name = "odd index offset";
    cases[3].firstIndexByte = 1;
    // Three indices from byte 1 end at byte 7, well inside the 12, so the odd offset is the one
    // thing wrong.
    cases[3].indexCount = 3;
    cases[4].name = "stride below the channels";
    cases[4].stride = 8;
    // Four vertices of 8 bytes fit these 32 exactly, which leaves the stride itself, below the 16
    // bytes the channels need, as the reason for the refusal.
    cases[4].dataBytes = 32;
    cases[5].name = "channel past the stride";
    // The four colour bytes from 14 end at 18, beyond the stride of 16.
    cases[5].channelOffset = 14;
    cases[6].name = "stream past the data";
    // Four bytes short of the 64 that four vertices of 16 bytes take.
    cases[6].dataBytes = 60;
    cases[7].name = "channel in a stream that does not hold it";
    cases[7].stream = 2;
    cases[8].name = "invalid format";
    cases[8].format = 9;
    cases[9].name = "custom index past the vertices";
    cases[9].custom = true;
    cases[9].indices = {0, 1, 7};
    cases[9].indexCount = 3;
    for (int major : {2, 3})
        for (const LayoutCase& c : cases)
        {
            FakeDevice fake(major, FakeDriver(major));
            std::vector<UInt8> bytes(size_t(std::max(c.dataBytes, 0)), 0);
            VertexBufferData data;
            data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
            data.channels[kShaderChannelColor] = ChannelInfo{UInt8(c.stream), UInt8(c.channelOffset + 12), UInt8(c.format), 4};
            // A given offset replaces the sum set above, so 14 means byte 14 and not 26.
            if (c.channelOffset != 0)
                data.channels[kShaderChannelColor].offset = UInt8(c.channelOffset);
            // Stream 0 claims position and colour in every case, even when the colour channel
            // itself names stream 2, so the two descriptions then contradict each other.
            data.streams[0].channelMask = 1u | 4u;
            data.streams[0].stride = UInt8(c.stride);
            data.buffer = bytes.data();
            data.bufferSize = c.dataBytes;
            data.vertexCount = 4;
            VBO* vbo = fake.device->CreateVBO();
            vbo->UpdateVertexData(data);
            // A copy, because the index pointer is not const. It outlives the draw, and the custom
            // draw reads its indices straight from it.
            std::vector<UInt16> indices = c.indices;
            IndexBufferData ib;
            ib.indices = indices.data();
            ib.count = int32_t(indices.size());
            vbo->UpdateIndexData(ib);
            ChannelBindings bindings;
            bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
            bindings.Bind(kShaderChannelColor, kVertexCompColor);
            const Calls calls = fake.Calls([&] {
                if (c.custom)
                    vbo->DrawCustomIndexed(bindings, indices.data(), c.indexCount, kPrimitiveTriangles, 0, 4, 4);
                else
                    vbo->DrawVBO(bindings, c.firstIndexByte, c.indexCount, kPrimitiveTriangles, 0, 4);
            });
            EXPECT_EQ(CountPrefix(calls, "glDrawElements"), c.draws ? 1u : 0u) << major << ": " << c.name;
            if (!c.draws)
            {
                // A refusal must also leave a message in the log; a silently dropped draw fails
                // the test.
                EXPECT_FALSE(fake.log.Messages().empty()) << major << ": " << c.name;
            }
            fake.device->DeleteVBO(vbo);
        }
}

// Positions only, in one stream of the given stride over zeroed bytes.
VertexBufferData PositionsOnly(std::vector<UInt8>& bytes, int vertexCount, int stride)
{
    // The caller owns the bytes and the returned data points into them, so the vector must stay
    // alive and must not be resized while that data is in use.
    bytes.assign(size_t(vertexCount) * size_t(stride), 0);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1;
    // The stride is stored in one byte, so a value above 255 would wrap; it also has to cover the
    // 12 bytes of a position.
    data.streams[0].stride = UInt8(stride);
    data.buffer = bytes.data();
    data.bufferSize = int32_t(bytes.size());
    data.vertexCount = vertexCount;
    return data;
}

// The byte size recorded for a GL buffer's storage; -1 when none is.
int64_t RecordedBytes(GLuint name)
{
    size_t size = 0;
    // Name 0 is not looked up and gives -1 like an unknown name. The size is filled in by the
    // lookup, which runs before the result is chosen.
    return name != 0 && FindExternalAllocation(GLBufferAccountingKeyGLES(name), &size) ? int64_t(size) : -1;
}

// Every GL buffer of an ES 2.0 mesh is accounted at its storage size until
// it is deleted, and each fill counts one upload of its bytes.
TEST(GLESVertexBuffers, BufferStorageIsAccountedAndEveryFillCounted)
{
    FakeDevice fake(2, FakeDriver(2));
    GfxDeviceGLES& d = *fake.device;
    // A reference to the device's running totals, so each check below reads the count since the
    // device was made, not since the last fill.
    const GfxDeviceStats::DrawStats& stats = d.GetFrameStats().GetDrawStats();
    std::vector<UInt8> bytes;
    const VertexBufferData data = PositionsOnly(bytes, 65, 16);
    VBO* vbo = d.CreateVBO();
    // The casts are unchecked; they hold because this device is an ES 2.0 one.
    auto* gles2 = static_cast<GLES2VBO*>(static_cast<BufferedVBO*>(vbo));
    // Set before the data comes in: with this mode, 1040 bytes of vertices (65 * 16) are kept in
    // three buffers, so one update makes three uploads.
    vbo->SetVertexStreamMode(0, kStreamModeWritePersist);
    vbo->UpdateVertexData(data);
    ASSERT_TRUE(gles2->AreVerticesInBuffers());
    // The names are saved now because the later checks ask about buffers the mesh has already
    // given up.
    const GLuint names[3] = {gles2->GetVertexBufferName(0), gles2->GetVertexBufferName(1), gles2->GetVertexBufferName(2)};
    for (GLuint name : names)
        EXPECT_EQ(RecordedBytes(name), 1040) << name;
    EXPECT_EQ(stats.vertexBufferUploads, 3);
    EXPECT_EQ(stats.vertexBufferUploadBytes, 3 * 1040);

    // A refill of the same size keeps the records and still counts.
    vbo->UpdateVertexData(data);
    EXPECT_EQ(stats.vertexBufferUploads, 6);
    EXPECT_EQ(RecordedBytes(names[0]), 1040);

    // Static data drops the second and third buffers with their records.
    vbo->SetVertexStreamMode(0, kStreamModeNoAccess);
    vbo->UpdateVertexData(data);
    EXPECT_EQ(RecordedBytes(names[0]), 1040);
    EXPECT_EQ(RecordedBytes(names[1]), -1);
    EXPECT_EQ(RecordedBytes(names[2]), -1);
    // Six uploads from the two earlier fills plus one for the single buffer that is left.
    EXPECT_EQ(stats.vertexBufferUploads, 7);

    const std::vector<UInt16> indices = {0, 1, 2, 0, 2, 3};
    IndexBufferData ib;
    ib.indices = const_cast<UInt16*>(indices.data());
    ib.count = int32_t(indices.size());
    vbo->UpdateIndexData(ib);
    EXPECT_EQ(stats.indexBufferUploads, 1);
    EXPECT_EQ(stats.indexBufferUploadBytes, 12);
    GLuint indexName = 0;
    // The index buffer's name is read from the calls: the first bind of the element array target
    // during a refill carries it as its second argument. The refill is itself an upload, hence the
    // count of 2 below.
    for (const std::string& c : fake.Calls([&] { vbo->UpdateIndexData(ib); }))
        if (c.rfind("glBindBuffer(" + std::to_string(GL_ELEMENT_ARRAY_BUFFER) + ", ", 0) == 0 && indexName == 0)
            indexName = GLuint(std::stoul(c.substr(c.find(", ") + 2)));
    EXPECT_EQ(RecordedBytes(indexName), 12);
    EXPECT_EQ(stats.indexBufferUploads, 2);

    d.DeleteVBO(vbo);
    EXPECT_EQ(RecordedBytes(names[0]), -1);
    EXPECT_EQ(RecordedBytes(indexName), -1);
}

// A statistics clock that moves a quarter second at every reading.
double g_DrawClock = 0.0;
// Whatever is timed with one reading before and one after takes 0.25 s, or 250000000 ticks. A
// quarter is exact in binary, so no rounding creeps into the differences, and the starting value
// does not matter.
double QuarterSecondClock()
{
    g_DrawClock += 0.25;
    return g_DrawClock;
}

// Each mesh draw (and each ES 2.0 chunk draw) adds the time its draw call
// took, in nanosecond ticks of the statistics clock.
TEST(GLESVertexBuffers, DrawsAddTheirDrawTime)
{
    for (int version : {2, 3})
    {
        SCOPED_TRACE(version);
        FakeDevice fake(version, FakeDriver(version));
        GfxDeviceGLES& d = *fake.device;
        const GfxDeviceStats::DrawStats& stats = d.GetFrameStats().GetDrawStats();
        std::vector<UInt8> bytes;
        const VertexBufferData data = PositionsOnly(bytes, 4, 12);
        VBO* vbo = d.CreateVBO();
        vbo->UpdateVertexData(data);
        const std::vector<UInt16> indices = {0, 1, 2, 0, 2, 3};
        IndexBufferData ib;
        ib.indices = const_cast<UInt16*>(indices.data());
        ib.count = int32_t(indices.size());
        vbo->UpdateIndexData(ib);
        ChannelBindings channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        // Installed once the uploads are done, so the fake time begins with the draws being
        // measured.
        SetGfxStatsClock(&QuarterSecondClock);
        vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(stats.drawTicks, 250000000);
        vbo->DrawCustomIndexed(channels, const_cast<UInt16*>(indices.data()), 6, kPrimitiveTriangles, 0, 4, 4);
        EXPECT_EQ(stats.drawTicks, 500000000);
        DynamicVBO& dynamic = d.GetDynamicVBO();
        void* vertices = nullptr;
        void* chunkIndices = nullptr;
        // Mask 1 asks for positions alone, 12 bytes per vertex, so four vertices fill 48 bytes.
        // The chunk is filled and released with its vertex count before it is drawn.
        ASSERT_TRUE(dynamic.GetChunk(1, 4, 0, kDrawTriangleStrip, &vertices, &chunkIndices));
        std::memset(vertices, 0, 4 * 12);
        dynamic.ReleaseChunk(4, 0);
        dynamic.DrawChunk(channels);
        // The ES 3.0 chunk draw counts no time.
        EXPECT_EQ(stats.drawTicks, version == 2 ? 750000000 : 500000000);
        // The clock is global, so it is put back before the next device or test runs.
        SetGfxStatsClock(nullptr);
        d.DeleteVBO(vbo);
    }
}

// The ES 2.0 dynamic buffer's rings and its shared quad indices are
// accounted while the device lives.
TEST(GLESVertexBuffers, DynamicRingsAndQuadIndicesAreAccounted)
{
    // Declared outside the block so that the names can still be looked up after the device is
    // gone.
    GLuint ring = 0, quads = 0;
    {
        FakeDevice fake(2, FakeDriver(2));
        auto& dynamic = static_cast<DynamicGLES2VBO&>(fake.device->GetDynamicVBO());
        ASSERT_NE(dynamic.GetDynamicStagingMemoryGLES2(GL_ARRAY_BUFFER, 100, true), nullptr);
        ring = dynamic.CommitDynamicStagingGLES2(100, true);
        // The ring's full storage is recorded, not the 100 bytes asked for.
        EXPECT_EQ(RecordedBytes(ring), 8096);

        const UInt32 mask = 1u << kShaderChannelVertex;
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, kDrawQuads, &vertices, &indices));
        std::memset(vertices, 0, 4 * 12);
        dynamic.ReleaseChunk(4, 0);
        ChannelBindings bindings;
        bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
        dynamic.DrawChunk(bindings);
        // Read after a quad chunk has been drawn, so the shared index buffer has been needed by
        // then.
        quads = dynamic.GetQuadIndexBufferName();
        ASSERT_NE(quads, 0u);
        // A quad takes six 16-bit indices, or 12 bytes. 16380 quads use 65520 vertices, which
        // 16-bit indices can still address.
        EXPECT_EQ(RecordedBytes(quads), 16380 * 12);
    }
    EXPECT_EQ(RecordedBytes(ring), -1);
    EXPECT_EQ(RecordedBytes(quads), -1);
}

TEST(GLESVertexBuffers, DynamicStreamsUseClientMemoryUpTo1024Bytes)
{
    // Static, so the lambda below can read it without a capture.
    static bool client;
    client = true;
    FakeDevice fake(2, FakeDriver(2), [](GraphicsCaps& caps) { caps.useClientArraysForDynamic = client; });
    // With a stride of 16, 64 vertices take exactly 1024 bytes and stay in client memory, while 65
    // take 1040 and go into buffers.
    for (int vertices : {64, 65})
    {
        std::vector<UInt8> bytes;
        const VertexBufferData data = PositionsOnly(bytes, vertices, 16);
        VBO* vbo = fake.device->CreateVBO();
        vbo->SetVertexStreamMode(0, kStreamModeWritePersist);
        vbo->UpdateVertexData(data);
        auto* gles2 = static_cast<GLES2VBO*>(static_cast<BufferedVBO*>(vbo));
        EXPECT_EQ(gles2->AreVerticesInBuffers(), vertices == 65) << vertices;
        // The third buffer exists just in the buffered case; without it the name is 0.
        EXPECT_EQ(gles2->GetVertexBufferName(2) != 0, vertices == 65) << vertices;
        if (vertices == 65)
        {
            // Each map writes the next of the three buffers.
            VertexStreamData out;
            // The first fill leaves buffer 0 current, so three maps go to 1, to 2 and back round
            // to 0. The index is read after each map has been closed by its unmap.
            for (int expected : {1, 2, 0})
            {
                ASSERT_TRUE(vbo->MapVertexStream(out, 0));
                vbo->UnmapVertexStream(0);
                EXPECT_EQ(gles2->GetCurrentBufferIndex(), expected);
            }
        }
        fake.device->DeleteVBO(vbo);
    }
}
} // namespace
