/*
 * Exercises a property block as two parallel arrays: small fixed-size entries that describe a
 * name, shape and offset, and one run of floats that those offsets index. The tests fill a block
 * through its add and replace calls, then check the raw arrays as well as the lookups. They also
 * cover refused writes, colour conversion, blocks that view a caller's arrays, and the view handed
 * to the device. Colour tests depend on a process-wide colour space function, which a scope object
 * sets and clears.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Compared with the complete logged message, so any change to the wording has to be made in both
// places.
const char* kShapeError = "The material property is different from already stored property.";

// Selects the active colour space for one block of code. The destructor resets the function to
// null and not to an earlier one, so two of these must not overlap.
struct ColorSpaceScope
{
    explicit ColorSpaceScope(bool linear) { SetActiveColorSpaceFunction(linear ? &Linear : &Gamma); }
    ~ColorSpaceScope() { SetActiveColorSpaceFunction(nullptr); }
    static int Linear() { return 1; }
    static int Gamma() { return 0; }
};

// Returns a copy, so a snapshot taken before a call still holds the old floats after it.
std::vector<float> Values(const ShaderPropertyBlock& b) { return std::vector<float>(b.GetValues(), b.GetValues() + b.GetValueCount()); }
}

TEST(ShaderPropertyBlock, EntriesDescribeTheirValuesInTheSharedArray)
{
    ShaderPropertyBlock block;
    const float vec[4] = {1, 2, 3, 4};
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(100 + i);
    block.AddPropertyFloat(7, 0.5f);
    block.AddPropertyVector(8, vec);
    block.AddPropertyMatrix(9, matrix);
    block.AddPropertyTexture(10, kTexDim3D, 4242);
    const float array[6] = {1, 1, 2, 2, 3, 3};
    // One row, two columns and three elements take 1 * 2 * 3 = 6 floats.
    block.AddProperty(11, array, 1, 2, 3);
    block.AddPropertyFloat(7, 9.0f); // no duplicate test: the first stays found

    ASSERT_EQ(block.GetEntryCount(), 6u);
    EXPECT_EQ(block.GetValueCount(), 1u + 4 + 16 + 1 + 6 + 1);
    const ShaderPropertyBlockEntry* e = block.GetEntries();
    const struct
    {
        // Each offset is the sum of the float counts before it: 0, then +1 = 1, +4 = 5, +16 = 21,
        // +1 = 22 and +6 = 28. The last float brings the total to 29.
        int32_t name, rows, cols, dim, arraySize, offset;
    } expected[] = {{7, 1, 1, 0, 1, 0}, {8, 1, 4, 0, 1, 1}, {9, 4, 4, 0, 1, 5}, {10, 1, 1, kTexDim3D, 1, 21}, {11, 1, 2, 0, 3, 22}, {7, 1, 1, 0, 1, 28}};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(e[i].nameID, expected[i].name) << i;
        EXPECT_EQ(e[i].rows, expected[i].rows) << i;
        EXPECT_EQ(e[i].cols, expected[i].cols) << i;
        EXPECT_EQ(e[i].texDim, expected[i].dim) << i;
        EXPECT_EQ(e[i].arraySize, expected[i].arraySize) << i;
        EXPECT_EQ(e[i].offset, expected[i].offset) << i;
    }
    // The byte layout that crosses the command stream.
    uint8_t raw[16];
    // Entry 3 is the texture. Its name takes bytes 0 to 3, rows byte 4, columns byte 5, dimension
    // byte 6, array size bytes 8 to 11 and offset bytes 12 to 15.
    std::memcpy(raw, &e[3], 16);
    int32_t name, arraySize, offset;
    std::memcpy(&name, raw, 4);
    std::memcpy(&arraySize, raw + 8, 4);
    std::memcpy(&offset, raw + 12, 4);
    EXPECT_EQ(name, 10);
    EXPECT_EQ(raw[4], 1);
    EXPECT_EQ(raw[5], 1);
    EXPECT_EQ(raw[6], kTexDim3D);
    EXPECT_EQ(arraySize, 1);
    EXPECT_EQ(offset, 21);
    int32_t texture;
    // A texture ID sits in its float slot as integer bits, so it is copied out bytewise; reading
    // the slot as a float would give an unrelated number.
    std::memcpy(&texture, block.GetValues() + 21, 4);
    EXPECT_EQ(texture, 4242);

    EXPECT_EQ(*block.FindFloat(7), 0.5f);
    EXPECT_EQ(block.FindVector(8)[3], 4.0f);
    // The matrix was filled with 100 + i, so element 15 is 115.
    EXPECT_EQ(block.Find(9, 4, 4)[15], 115.0f);
    // A lookup matches the shape as well as the name: 7 exists, but as one float, so asking for a
    // vector finds nothing.
    EXPECT_EQ(block.FindVector(7), nullptr);
    EXPECT_EQ(block.FindFloat(12345), nullptr);

    // The copy must own its arrays, since the source is cleared before the copy is read.
    ShaderPropertyBlock copy(block);
    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(copy.GetEntryCount(), 6u);
    EXPECT_EQ(*copy.FindFloat(7), 0.5f);
}

TEST(ShaderPropertyBlock, ReplaceOrAddKeepsShapesAndReportsMismatches)
{
    LogCapture log;
    ShaderPropertyBlock block;
    const float v1[4] = {1, 2, 3, 4}, v2[4] = {5, 6, 7, 8};
    block.ReplaceOrAddVector(1, v1);
    block.ReplaceOrAddVector(1, v2);
    block.ReplaceOrAddFloat(2, 0.25f);
    block.ReplaceOrAddFloat(2, 0.75f);
    block.ReplaceOrAddTexture(3, kTexDim2D, 10);
    block.ReplaceOrAddTexture(3, kTexDimCUBE, 11);
    // The arguments are name, value, column count and component index. The first call creates four
    // zeros and writes 9 at index 2; the second writes 8 at index 0, which leaves 8, 0, 9, 0.
    block.ReplaceOrAddComponent(4, 9.0f, 4, 2);
    block.ReplaceOrAddComponent(4, 8.0f, 4, 0);
    EXPECT_EQ(block.GetEntryCount(), 4u);
    // Slot 5 holds the bits of a texture ID, not a meaningful float, so it is compared with
    // itself.
    EXPECT_EQ(Values(block), (std::vector<float>{5, 6, 7, 8, 0.75f, Values(block)[5], 8, 0, 9, 0}));
    EXPECT_EQ(block.GetEntries()[2].texDim, kTexDimCUBE);
    EXPECT_TRUE(log.Messages().empty());

    // Another shape under the same name changes nothing.
    const std::vector<float> before = Values(block);
    struct Case
    {
        const char* what;
        void (*call)(ShaderPropertyBlock&);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    const Case cases[] = {
        {"vector over a float", [](ShaderPropertyBlock& b) { const float v[4] = {}; b.ReplaceOrAddVector(2, v); }},
        {"texture over a vector", [](ShaderPropertyBlock& b) { b.ReplaceOrAddTexture(1, kTexDim2D, 1); }},
        {"float over a vector", [](ShaderPropertyBlock& b) { b.ReplaceOrAddFloat(1, 1); }},
        {"three columns over four", [](ShaderPropertyBlock& b) { b.ReplaceOrAddComponent(4, 1, 3, 0); }},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        c.call(block);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{kShapeError}) << c.what;
        // The snapshot is taken once before the loop, so damage done by one case would also show
        // in the cases after it.
        EXPECT_EQ(Values(block), before) << c.what;
        EXPECT_EQ(block.GetEntryCount(), 4u) << c.what;
    }
    // A component outside the property is refused rather than written.
    log.Clear();
    // With four columns the valid indices are 0 to 3, so 4 is the first one refused.
    block.ReplaceOrAddComponent(4, 1, 4, 4);
    EXPECT_EQ(Values(block), before);
    EXPECT_EQ(log.Count(), 1u);
}

TEST(ShaderPropertyBlock, ColoursGoToLinearSpaceAndBack)
{
    {
        // The inner braces end this scope before the gamma one begins; otherwise its destructor
        // would clear the function the gamma scope had installed.
        ColorSpaceScope linear(true);
        ShaderPropertyBlock block;
        block.ReplaceOrAddColorComponent(5, 0.5f, 4, 3);
        ASSERT_EQ(block.GetValueCount(), 4u);
        EXPECT_EQ(block.GetValues()[0], 0.0f);
        // The sRGB curve gives ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214.
        EXPECT_NEAR(block.GetValues()[3], 0.214f, 1e-3f); // alpha too, for components

        block.AddPropertyColor(6, ColorRGBAf(0.5f, 1.0f, 2.0f, 0.5f));
        const float* v = block.FindVector(6);
        EXPECT_NEAR(v[0], 0.214f, 1e-3f);
        EXPECT_NEAR(v[1], 1.0f, 1e-6f);
        // Above 1 the expected curve is a plain power of 2.4, so 2 becomes about 5.28 and is not
        // clamped.
        EXPECT_NEAR(v[2], std::pow(2.0f, 2.4f), 1e-4f);
        // A whole colour keeps its alpha unconverted, unlike the single component above.
        EXPECT_EQ(v[3], 0.5f);
        ColorRGBAf back;
        ASSERT_TRUE(block.GetColor(6, back));
        EXPECT_NEAR(back.r, 0.5f, 1e-3f);
        EXPECT_NEAR(back.b, 2.0f, 1e-3f);
        EXPECT_EQ(back.a, 0.5f);

        // A failed lookup must leave the output argument as the caller set it.
        ColorRGBAf untouched(9, 9, 9, 9);
        EXPECT_FALSE(block.GetColor(77, untouched));
        EXPECT_EQ(untouched, ColorRGBAf(9, 9, 9, 9));
    }
    ColorSpaceScope gamma(false);
    ShaderPropertyBlock block;
    block.AddPropertyColor(6, ColorRGBAf(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(block.FindVector(6)[0], 0.5f);
}

TEST(ShaderPropertyBlock, ViewsBorrowUntilTheyChange)
{
    ShaderPropertyBlockEntry entries[1] = {{3, 1, 4, 0, 0, 1, 0}};
    float values[4] = {1, 2, 3, 4};
    {
        ShaderPropertyBlock view(entries, 1, values, 4);
        EXPECT_EQ(view.GetEntries(), entries);
        EXPECT_EQ(view.FindVector(3)[2], 3.0f);
        const float v[4] = {9, 9, 9, 9};
        view.ReplaceOrAddVector(3, v);
        view.AddPropertyFloat(4, 1);
        // The first change moves the block to storage of its own, so the pointer no longer equals
        // the caller's array.
        EXPECT_NE(view.GetEntries(), entries);
        EXPECT_EQ(view.FindVector(3)[0], 9.0f);
        EXPECT_EQ(view.GetEntryCount(), 2u);
    } // frees only what it copied
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(entries[0].nameID, 3);

    // An entry that names floats past the viewed ones is not read.
    ShaderPropertyBlockEntry wild[1] = {{3, 1, 4, 0, 0, 1, 2}};
    // Offset 2 plus four floats ends at 6, past the 4 values in view.
    ShaderPropertyBlock view(wild, 1, values, 4);
    EXPECT_EQ(view.FindVector(3), nullptr);
}

TEST(ShaderPropertyBlock, TheDeviceReadsABlocksBytes)
{
    Prismcode::InitPrismcode();
    ShaderPropertyBlock block;
    block.AddPropertyFloat(1, 2.0f);
    block.AddPropertyFloat(2, 3.0f);
    GfxPropertyBlockView view;
    ASSERT_TRUE(GetShaderPropertyBlockView(block, view));
    // Two entries of 16 bytes make 32; valueCount counts floats, not bytes.
    EXPECT_EQ(view.descriptionBytes, 32u);
    EXPECT_EQ(view.valueCount, 2u);
    EXPECT_EQ(view.values[1], 3.0f);
}
