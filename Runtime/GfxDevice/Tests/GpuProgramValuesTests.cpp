/*
 * Checks how PrepareValues turns property values into the packed block a program reads, and which
 * of them get a patch so that a recorded display list can refresh them when played. FakeSheet
 * answers every lookup with a value, its address and the kind of place it came from; that kind
 * decides between no patch, a patch and a failed recording. The last test covers the same choice
 * for single float and vector references.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <vector>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureBinding.h"

namespace
{
// Property values by id, each with the place it was found.
class FakeSheet : public ShaderValueSource
{
public:
    // One property as the fake reports it. floats also serves for ints, texture ids and buffers,
    // and must not be empty, because several lookups read its first element.
    struct Value
    {
        PropertySource kind;
        std::vector<float> floats;
        // Consulted only for textures, whose matrix can come from another place than the texture
        // itself.
        PropertySource matrixKind = kPropertySourceNoName;
    };
    std::map<int32_t, Value> values;

    // Null for an absent id, which the lookups below turn into a zero value, a null address and
    // kPropertySourceDefault. The pointer goes straight into the map, so it lasts only while that
    // entry exists.
    const Value* Get(int32_t id) const
    {
        const auto it = values.find(id);
        return it == values.end() ? nullptr : &it->second;
    }
    float FindFloat(int32_t id, const void*& src, PropertySource& kind) const override
    {
        const Value* v = Get(id);
        kind = v ? v->kind : kPropertySourceDefault;
        src = v ? v->floats.data() : nullptr;
        return v ? v->floats[0] : 0.0f;
    }
    // Components beyond the stored floats read as 0, so a short value cannot run past its vector.
    void FindVector(int32_t id, float out[4], const void*& src, PropertySource& kind) const override
    {
        const Value* v = Get(id);
        kind = v ? v->kind : kPropertySourceDefault;
        src = v ? v->floats.data() : nullptr;
        for (int i = 0; i < 4; ++i)
            out[i] = v && size_t(i) < v->floats.size() ? v->floats[i] : 0.0f;
    }
    int32_t FindMatrix(int32_t id, float* out, int32_t capacity, const void*& src, PropertySource& kind) const override
    {
        const Value* v = Get(id);
        kind = v ? v->kind : kPropertySourceDefault;
        src = v ? v->floats.data() : nullptr;
        // Copies no more than the caller has room for and returns the number really written, 0 for
        // an absent id.
        const int32_t n = v ? std::min(int32_t(v->floats.size()), capacity) : 0;
        for (int32_t i = 0; i < n; ++i)
            out[i] = v->floats[i];
        return n;
    }
    int32_t FindInt(int32_t id, const void*& src, PropertySource& kind) const override
    {
        const Value* v = Get(id);
        kind = v ? v->kind : kPropertySourceDefault;
        src = v ? v->floats.data() : nullptr;
        return v ? int32_t(v->floats[0]) : 0;
    }
    void FindTextureBinding(int32_t id, int32_t, TextureDimension dim, Prismcode::TextureBinding& out, const Prismcode::TexEnv*& env,
        PropertySource& textureKind, PropertySource& matrixKind) const override
    {
        // Clears the whole binding first, so fields the fake does not set cannot differ between
        // runs.
        std::memset(&out, 0, sizeof(out));
        const Value* v = Get(id);
        out.textureID = v ? int32_t(v->floats[0]) : 0;
        out.flags = UInt32(dim);
        env = nullptr;
        textureKind = v ? v->kind : kPropertySourceDefault;
        matrixKind = v ? v->matrixKind : kPropertySourceNoName;
    }
};

// Copies the bytes out, so the offset need not suit a float's alignment.
float FloatAt(const std::vector<UInt8>& buffer, size_t offset)
{
    float f;
    std::memcpy(&f, buffer.data() + offset, sizeof(f));
    return f;
}
int32_t IntAt(const std::vector<UInt8>& buffer, size_t offset)
{
    int32_t i;
    std::memcpy(&i, buffer.data() + offset, sizeof(i));
    return i;
}
}

TEST(GpuProgramValues, ValuesAreWrittenInNameOrderWithTheirLayouts)
{
    FakeSheet sheet;
    sheet.values[20] = {kPropertySourceSheet, {1, 2, 3, 4}};
    sheet.values[10] = {kPropertySourceSheet, {7, 8, 9, 10}};
    sheet.values[30] = {kPropertySourceSheet, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
    sheet.values[40] = {kPropertySourceSheet, {33}};
    sheet.values[50] = {kPropertySourceSheet, {5}};

    GpuProgramParameters params;
    // Added as 20 before 10 on purpose: the block must come out in id order, whatever the order of
    // the calls.
    params.AddVectorParam(0, 0, 4, "_B", 20, -1, nullptr);
    params.AddVectorParam(1, 0, 1, "_A", 10, -1, nullptr);
    params.AddMatrixParam(2, 0, "_M", 30, 3, 3, -1, nullptr);
    params.AddTextureParam(0, 0, 40, kTexDim2D, nullptr);
    params.AddBufferParam(3, 50, nullptr);
    // The 16 extra bytes hold a marker value, so a write past the reserved size shows up.
    std::vector<UInt8> buffer(size_t(params.GetValuesSize()) + 16, 0xEE);
    // Returns the position after the last byte written, which must agree exactly with the size
    // computed while the parameters were added.
    UInt8* end = params.PrepareValues(sheet, buffer.data());
    ASSERT_EQ(end - buffer.data(), params.GetValuesSize());

    // _A (id 10) first: one float, then three zeros.
    EXPECT_EQ(FloatAt(buffer, 0), 7.0f);
    // The sheet holds 8 here, but _A was declared with one component, so the rest of its 16 bytes
    // is zeroed.
    EXPECT_EQ(FloatAt(buffer, 4), 0.0f);
    EXPECT_EQ(FloatAt(buffer, 12), 0.0f);
    EXPECT_EQ(FloatAt(buffer, 16), 1.0f);
    EXPECT_EQ(FloatAt(buffer, 28), 4.0f);
    // The 3x3 matrix: its count, its floats, zeros up to a whole 4x4.
    EXPECT_EQ(IntAt(buffer, 32), 9);
    // The ninth and last of the sheet's floats; the block leaves room for sixteen, and the rest
    // are zeros.
    EXPECT_EQ(FloatAt(buffer, 36 + 8 * 4), 9.0f);
    EXPECT_EQ(FloatAt(buffer, 36 + 15 * 4), 0.0f);
    // Two vectors end at 32, then the matrix's 4-byte count and 64 bytes of floats end at 100. The
    // texture's 80 bytes put the buffer at 180 and the end at 184.
    const size_t texture = 36 + 64;
    EXPECT_EQ(IntAt(buffer, texture), 33);
    EXPECT_EQ(IntAt(buffer, texture + 80), 5);
    EXPECT_EQ(buffer[texture + 84], 0xEE) << "nothing written past the reserved size";
}

TEST(GpuProgramValues, PatchesFollowWhereValuesCameFrom)
{
    FakeSheet sheet;
    sheet.values[1] = {kPropertySourceSheet, {1, 1, 1, 1}};
    sheet.values[2] = {kPropertySourceGlobal, {2, 2, 2, 2}};
    sheet.values[3] = {kPropertySourceBuiltin, {3, 3, 3, 3}};
    // id 4 is absent: a default.
    sheet.values[5] = {kPropertySourceGlobal, {77}, kPropertySourceDefault};
    sheet.values[6] = {kPropertySourceSheet, {78}, kPropertySourceNoName};
    sheet.values[7] = {kPropertySourceSheet, {79}, kPropertySourceBuiltin};

    GpuProgramParameters params;
    // Four vectors of 16 bytes, so ids 1 to 4 start at offsets 0, 16, 32 and 48 and the textures
    // follow at 64.
    for (int32_t id = 1; id <= 4; ++id)
        params.AddVectorParam(id, 0, 4, "_V", id, -1, nullptr);
    params.AddTextureParam(0, 0, 5, kTexDim2D, nullptr);
    params.AddTextureParam(1, 1, 6, kTexDim2D, nullptr);
    params.AddTextureParam(2, 2, 7, kTexDim2D, nullptr);
    std::vector<UInt8> buffer(size_t(params.GetValuesSize()));
    DisplayListPatches patches;
    bool failed = false;
    // The third argument is the start of the block, from which patch offsets are counted; it
    // equals the write position only because this is the first write.
    params.PrepareValues(sheet, buffer.data(), buffer.data(), &patches, &failed);
    EXPECT_FALSE(failed);

    // Id 1 came from the sheet itself and needs no patch. The global, the built-in and the missing
    // value each get one.
    ASSERT_EQ(patches.vectorPatches.size(), 3u);
    EXPECT_EQ(patches.vectorPatches[0].nameID, 2);
    EXPECT_EQ(patches.vectorPatches[0].offset, 16);
    EXPECT_NE(patches.vectorPatches[0].source, nullptr);
    EXPECT_EQ(patches.vectorPatches[1].nameID, 3);
    EXPECT_EQ(patches.vectorPatches[2].nameID, 4);
    EXPECT_EQ(patches.vectorPatches[2].source, nullptr) << "a default is looked up again when played";

    ASSERT_EQ(patches.texEnvPatches.size(), 2u);
    // The patch names the property, id 5, and not the texture 77 found for it.
    EXPECT_EQ(patches.texEnvPatches[0].textureID, 5);
    // For id 5 both the texture and its matrix came from outside the sheet, giving 3. Id 7 has
    // only such a matrix, giving 2, and id 6 has neither and is skipped.
    EXPECT_EQ(patches.texEnvPatches[0].flags, 3);
    EXPECT_EQ(patches.texEnvPatches[0].offset, 64);
    EXPECT_EQ(patches.texEnvPatches[1].textureID, 7);
    EXPECT_EQ(patches.texEnvPatches[1].flags, 2);
    // Id 7 is the third texture, after two entries of 80 bytes each.
    EXPECT_EQ(patches.texEnvPatches[1].offset, 64 + 160);

    // A default texture cannot be refreshed: the recording fails.
    GpuProgramParameters withDefault;
    withDefault.AddTextureParam(0, 0, 99, kTexDim2D, nullptr);
    std::vector<UInt8> small(80);
    DisplayListPatches more;
    withDefault.PrepareValues(sheet, small.data(), small.data(), &more, &failed);
    // failed was false after the first call, so this call set it. No patch is recorded along with
    // it.
    EXPECT_TRUE(failed);
    EXPECT_TRUE(more.IsEmpty());
}

TEST(GpuProgramValues, ValueReferences)
{
    FakeSheet sheet;
    sheet.values[8] = {kPropertySourceGlobal, {0.5f}};
    sheet.values[9] = {kPropertySourceSheet, {4, 3, 2, 1}};
    float out[4] = {};
    const UInt8* start = reinterpret_cast<const UInt8*>(out);
    DisplayListPatches patches;

    // An id of -1 makes the reference a literal; any other id is looked up and the stored number
    // is ignored.
    ResolveFloatRef(&patches, GfxFloatRef{2.5f, -1}, out, start, sheet);
    EXPECT_EQ(out[0], 2.5f);
    EXPECT_TRUE(patches.IsEmpty()) << "a literal needs no patch";

    // The final -1 means that no single property gives the whole vector, so each component is
    // resolved alone. Components 1 and 2 read the global id 8 and get float patches at bytes 4 and
    // 8; the literals get none.
    const GfxVectorRef perComponent = {{{1, -1}, {0, 8}, {0, 8}, {3, -1}}, -1};
    ResolveVectorRef(&patches, perComponent, out, start, sheet);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 0.5f, 0.5f, 3}));
    ASSERT_EQ(patches.floatPatches.size(), 2u);
    EXPECT_EQ(patches.floatPatches[0].offset, 4);
    EXPECT_EQ(patches.floatPatches[1].offset, 8);

    // Here the vector's own id, 9, takes precedence over the four literal zeros.
    const GfxVectorRef whole = {{{0, -1}, {0, -1}, {0, -1}, {0, -1}}, 9};
    ResolveVectorRef(&patches, whole, out, start, sheet);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{4, 3, 2, 1}));
    EXPECT_TRUE(patches.vectorPatches.empty()) << "the sheet's own value needs no patch";
    // Still holds the two float patches from the per-component step, so the clear has something to
    // remove.
    patches.Clear();
    EXPECT_TRUE(patches.IsEmpty());
}
