/*
 * Takes a sheet of saved shader properties through writing, reading, type description, reference
 * remapping, merging and application to a live PropertySheet. In memory the values are keyed by
 * integer ids that belong to the running process, while files carry the property names. One
 * Transfer method on the sheet serves the writer, the reader, the type tree builder and the
 * remapper, so a change to it affects all four. Hand-made byte sequences cover duplicate and
 * broken input. The last test supplies textures through a global pointer and a resolver, both of
 * which it resets at the end.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TevloPropertySheet.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/TestMain/LogCapture.h"

using namespace Prismcode;

namespace
{
// A name unknown so far gets its index here, so the order of first calls decides which of two ids
// is smaller.
int32_t Id(const char* name) { return FastPropertyName(name).index; }

ByteVector Write(TevloPropertySheet& sheet)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(storage);
    sheet.Transfer(transfer);
    // The vector is returned only after CompleteWriting has finished the cached output.
    EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// Reads the bytes; answers whether the reader stayed inside them.
bool Read(TevloPropertySheet& sheet, const ByteVector& bytes)
{
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
    sheet.Transfer(transfer);
    // Asked after the whole transfer, so one answer covers an overrun at any point in it, and
    // before EndRead ends the session.
    const bool ok = !transfer.GetCachedReader().IsOutOfBounds();
    transfer.GetCachedReader().EndRead();
    return ok;
}

// Hand-made file bytes.
struct Bytes
{
    ByteVector data;
    // Appends the four bytes as they lie in memory. Each method returns the object itself, so a
    // file can be written as one chain.
    Bytes& Int(int32_t v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        data.insert(data.end(), p, p + 4);
        return *this;
    }
    Bytes& Float(float v)
    {
        // Copying the bits through memcpy keeps the exact float pattern without breaking the
        // aliasing rules.
        int32_t bits;
        std::memcpy(&bits, &v, 4);
        return Int(bits);
    }
    // Writes the length, the characters without a terminator, then zeros up to a multiple of four.
    // "_A" takes 4 + 2 + 2 = 8 bytes, while "_Dup" needs no padding. Padding by total size works
    // because every method here leaves the data at a multiple of four.
    Bytes& Name(const std::string& text)
    {
        Int(int32_t(text.size()));
        data.insert(data.end(), text.begin(), text.end());
        while (data.size() % 4 != 0)
            data.push_back(0);
        return *this;
    }
};

// The offset is that of the length field, not of the text. Nothing is checked against the size of
// the data, so the caller must point at a complete name.
std::string NameAt(const ByteVector& bytes, size_t offset)
{
    int32_t length;
    std::memcpy(&length, bytes.data() + offset, 4);
    return std::string(reinterpret_cast<const char*>(bytes.data()) + offset + 4, size_t(length));
}

// Selects the colour space for as long as the object lives. The destructor sets null and does not
// bring back an earlier function, so these scopes cannot be nested.
struct LinearScope
{
    explicit LinearScope(bool linear) { SetActiveColorSpaceFunction(linear ? &Linear : &Gamma); }
    ~LinearScope() { SetActiveColorSpaceFunction(nullptr); }
    static int Linear() { return 1; }
    static int Gamma() { return 0; }
};

// Textures that saved references name, by instance ID.
class FakeTexture : public ShaderTexture
{
public:
    FakeTexture(TextureID id, int32_t instanceID) : m_ID(id), m_InstanceID(instanceID) {}
    ~FakeTexture() override { DetachAllTexEnvUsers(); }
    TextureID GetTextureID() const override { return m_ID; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    int32_t GetDataWidth() const override { return 8; }
    int32_t GetDataHeight() const override { return 4; }
    float GetTexelSizeX() const override { return 1.0f / 8; }
    float GetTexelSizeY() const override { return 1.0f / 4; }
    float GetUVScaleX() const override { return 1.0f; }
    float GetUVScaleY() const override { return 1.0f; }
    float GetMipBias() const override { return 0.0f; }
    TextureID m_ID;
    int32_t m_InstanceID;
};
// The resolver consists of plain functions with no context argument, so the texture has to reach
// them through a global.
FakeTexture* g_Texture = nullptr;
// Any id other than that of the current texture gives null, which is how the last test gets a
// reference to nothing.
ShaderTexture* ResolveFake(int32_t id) { return g_Texture != nullptr && g_Texture->m_InstanceID == id ? g_Texture : nullptr; }
// The cast holds only because FakeTexture is the one kind of texture these tests hand out; null
// must not be passed.
int32_t InstanceIDOfFake(const ShaderTexture* t) { return static_cast<const FakeTexture*>(t)->m_InstanceID; }
}

TEST(SavedProperties, FilesListPropertiesByNameAndReadBackUnderThisProcessesIDs)
{
    // Ids given in the order Cutoff, Color: the file still lists Color first.
    const int32_t cutoff = Id("_SavedOrder_Cutoff");
    const int32_t color = Id("_SavedOrder_Color");
    // Without this order, sorting by id and sorting by name would give the same file and the check
    // on the first name would prove nothing.
    ASSERT_LT(cutoff, color);
    TevloPropertySheet sheet;
    sheet.m_Floats[cutoff] = 0.5f;
    sheet.m_Floats[color] = 2.0f;
    sheet.m_Colors[Id("_SavedOrder_Tint")] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    TevloTexEnv env;
    env.m_Scale = Vector2f(2, 3);
    env.m_Offset = Vector2f(0.25f, -1);
    // Just an instance ID; no texture needs to exist for the sheet to be written or read.
    env.m_Texture = 77;
    sheet.m_TexEnvs[Id("_SavedOrder_Tex")] = env;

    const ByteVector bytes = Write(sheet);
    // Texture map: count, name, reference (instance ID and 0), scale, offset.
    size_t at = 0;
    int32_t count;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(NameAt(bytes, 4), "_SavedOrder_Tex");
    // The sum is 24, where the reference starts: the map count, the name length and the padded
    // text.
    at = 4 + 4 + 16; // "_SavedOrder_Tex" is 15 bytes, padded to 16
    int32_t ref[2];
    std::memcpy(ref, bytes.data() + at, 8);
    EXPECT_EQ(ref[0], 77);
    EXPECT_EQ(ref[1], 0);
    // Skips the 8 bytes of the reference and the four floats of scale and offset, which leads from
    // 24 to 48, the count of the float map.
    at += 8 + 16;
    std::memcpy(&count, bytes.data() + at, 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(NameAt(bytes, at + 4), "_SavedOrder_Color");
    EXPECT_EQ(bytes.size() % 4, 0u);

    TevloPropertySheet copy;
    copy.m_Floats[Id("_SavedOrder_Stale")] = 9; // reading replaces everything
    ASSERT_TRUE(Read(copy, bytes));
    EXPECT_EQ(copy.m_Floats.size(), 2u);
    EXPECT_EQ(copy.m_Floats.at(cutoff), 0.5f);
    EXPECT_EQ(copy.m_Floats.at(color), 2.0f);
    EXPECT_EQ(copy.m_Colors.at(Id("_SavedOrder_Tint")), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(copy.m_TexEnvs.at(Id("_SavedOrder_Tex")), env);

    // A name this process has never seen gets an id of its own on reading.
    const ByteVector fresh = Bytes().Int(0).Int(1).Name("_SavedOrder_NeverSeenBefore").Float(4).Int(0).data;
    TevloPropertySheet unseen;
    ASSERT_TRUE(Read(unseen, fresh));
    ASSERT_EQ(unseen.m_Floats.size(), 1u);
    // The id is taken from the map itself. Calling Id() with this name earlier would have
    // registered it and spoiled the case.
    EXPECT_STREQ(FastPropertyName::GetName(unseen.m_Floats.begin()->first), "_SavedOrder_NeverSeenBefore");
}

TEST(SavedProperties, TheFirstOfTwoEqualNamesWins)
{
    // No textures, then two floats and two colours, each pair under one name. The repeated float
    // must still be consumed although its value is dropped, or the colour count after it would be
    // read from the wrong place.
    const ByteVector bytes = Bytes().Int(0).Int(2).Name("_Dup").Float(1).Name("_Dup").Float(2).Int(2)
        .Name("_DupC").Float(1).Float(1).Float(1).Float(1).Name("_DupC").Float(0).Float(0).Float(0).Float(0).data;
    TevloPropertySheet sheet;
    ASSERT_TRUE(Read(sheet, bytes));
    ASSERT_EQ(sheet.m_Floats.size(), 1u);
    EXPECT_EQ(sheet.m_Floats.at(Id("_Dup")), 1.0f);
    EXPECT_EQ(sheet.m_Colors.at(Id("_DupC")), ColorRGBAf(1, 1, 1, 1));
}

TEST(SavedProperties, InvalidFilesEndInAClearErrorNotACrash)
{
    // A complete file of 96 bytes with one entry in each map, also used as the source of the
    // truncated cases.
    const ByteVector good = Bytes().Int(1).Name("_MainTex").Int(5).Int(0).Float(1).Float(1).Float(0).Float(0)
        .Int(1).Name("_Glossiness").Float(0.5f).Int(1).Name("_Color").Float(1).Float(0).Float(0).Float(1).data;
    {
        // Shows first that the uncut file reads well, so the later failures come from the cutting
        // and not from a mistake in the bytes.
        TevloPropertySheet sheet;
        ASSERT_TRUE(Read(sheet, good));
        EXPECT_EQ(sheet.m_TexEnvs.size() + sheet.m_Floats.size() + sheet.m_Colors.size(), 3u);
    }
    struct Case
    {
        const char* what;
        ByteVector bytes;
    };
    // The counts and lengths are wrong in both directions: negative, or larger than the remaining
    // bytes. A reader that trusted 0x7FFFFFFF would loop or allocate far beyond the data.
    std::vector<Case> cases = {
        {"empty", {}},
        {"negative texture count", Bytes().Int(-1).Int(0).Int(0).data},
        {"count far beyond the bytes", Bytes().Int(0x7FFFFFFF).Int(0).Int(0).data},
        {"count of two with one entry", Bytes().Int(0).Int(2).Name("_A").Float(1).data},
        {"name longer than the file", Bytes().Int(0).Int(1).Int(1 << 30).data},
        {"negative name length", Bytes().Int(0).Int(1).Int(-5).Float(1).Int(0).data},
        {"colour cut short", Bytes().Int(0).Int(0).Int(1).Name("_C").Float(1).Float(1).data},
    };
    // Every cut of a good file.
    for (size_t cut = 1; cut < good.size(); cut += 3)
        cases.push_back({"truncated", ByteVector(good.begin(), good.begin() + ptrdiff_t(cut))});
    // The cuts at 1, 4, 7 and so on up to 94 add 32 cases. A step of three against fields of four
    // bytes makes them fall at every position within a field.
    for (const Case& c : cases)
    {
        LogCapture log;
        TevloPropertySheet sheet;
        EXPECT_FALSE(Read(sheet, c.bytes)) << c.what;
        EXPECT_GT(log.Count(), 0u) << c.what;
        // Entries read before the error may remain in the sheet. The bound of three, the number in
        // the uncut file, catches entries made up from a bad count.
        EXPECT_LE(sheet.m_TexEnvs.size() + sheet.m_Floats.size() + sheet.m_Colors.size(), 3u) << c.what;
    }
}

TEST(SavedProperties, TypeTreeDescribesNamesAsTextAndMarksSmallValues)
{
    TevloPropertySheet sheet;
    TypeTree root;
    TypeTreeTransfer transfer(0, root, &sheet, sizeof(sheet));
    transfer.Transfer(sheet, "m_SavedProperties");
    EXPECT_EQ(root.m_Type, "TevloPropertySheet");
    EXPECT_EQ(root.m_Version, 2);
    const char* maps[] = {"m_TexEnvs", "m_Floats", "m_Colors"};
    // Matched to the maps by index. These are the type names as the tree records them, so the
    // colour is "ColorRGBA" although the C++ type is ColorRGBAf.
    const char* values[] = {"TevloTexEnv", "float", "ColorRGBA"};
    for (int i = 0; i < 3; ++i)
    {
        const TypeTree* map = FindTypeTreeNodeByPath(root, maps[i]);
        ASSERT_NE(map, nullptr) << maps[i];
        EXPECT_EQ(map->m_Type, "map");
        // Each map is described as an Array whose data node is a pair, so the key of the floats is
        // found at "m_Floats.Array.data.first".
        const std::string pair = std::string(maps[i]) + ".Array.data";
        const TypeTree* data = FindTypeTreeNodeByPath(root, pair.c_str());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->m_Type, "pair");
        const TypeTree* first = FindTypeTreeNodeByPath(root, (pair + ".first").c_str());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->m_Type, "FastPropertyName");
        // The key is described by its text and not by an integer, in line with files that store
        // names.
        EXPECT_EQ(first->m_Children.front().m_Name, "name");
        EXPECT_EQ(first->m_Children.front().m_Type, "string");
        const TypeTree* second = FindTypeTreeNodeByPath(root, (pair + ".second").c_str());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->m_Type, values[i]);
    }
    const TypeTree* color = FindTypeTreeNodeByPath(root, "m_Colors.Array.data.second");
    // Only this bit is compared, so other flags on the node do not matter.
    EXPECT_EQ(color->m_MetaFlag & 0x200000u, 0x200000u);
    const TypeTree* texture = FindTypeTreeNodeByPath(root, "m_TexEnvs.Array.data.second.m_Texture");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->m_Type, "PPtr<Texture>");
    EXPECT_EQ(texture->m_Children.front().m_Name, "m_FileID");
    for (const char* v : {"m_TexEnvs.Array.data.second.m_Scale", "m_TexEnvs.Array.data.second.m_Offset"})
    {
        const TypeTree* node = FindTypeTreeNodeByPath(root, v);
        ASSERT_NE(node, nullptr) << v;
        EXPECT_EQ(node->m_Type, "Vector2f");
        EXPECT_EQ(node->m_MetaFlag & 0x200000u, 0x200000u);
    }
}

TEST(SavedProperties, RemappingVisitsEveryTextureReference)
{
    // Records each id it is given and returns the double, so the test sees both what was visited
    // and whether the result was stored.
    struct Doubler : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            seen.push_back(id);
            return id * 2;
        }
    } functor;
    TevloPropertySheet sheet;
    sheet.m_TexEnvs[Id("_RemapA")].m_Texture = 3;
    sheet.m_TexEnvs[Id("_RemapB")].m_Texture = 5;
    ReferenceRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    sheet.Transfer(remap);
    // Two entries, two calls: each reference is visited exactly once, in this order. The returned
    // 6 and 10 then replace 3 and 5 in the sheet.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(sheet.m_TexEnvs.at(Id("_RemapA")).m_Texture, 6);
    EXPECT_EQ(sheet.m_TexEnvs.at(Id("_RemapB")).m_Texture, 10);
}

TEST(SavedProperties, MissingDefaultsAreAddedWithoutTouchingSavedValuesOrTextureCompanions)
{
    InitPrismcode();
    PropertySheet defaults;
    defaults.SetFloat(Id("_DefGloss"), 0.5f);
    defaults.SetFloat(Id("_DefCutoff"), 0.25f);
    defaults.SetVectorXYZW(Id("_DefColor"), 1, 0.5f, 0.25f, 1);
    // Marks the vector as a colour; the saved sheet is expected to hold it in m_Colors.
    defaults.AddColorProperty(Id("_DefColor"));
    TexEnv& env = defaults.AddTexEnvFromDeclaration(Id("_DefTex"), nullptr, "white", kTexDim2D, 0);
    // Column by column: the scale 2 and 3 sits on the diagonal at indices 0 and 5, the offset 0.5
    // and 0.75 at 12 and 13.
    const float matrix[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.5f, 0.75f, 0, 1};
    env.SetMatrix(matrix);
    // Declaring the texture also created these two companion vectors. Their presence is confirmed
    // here so that their absence from the saved colours below means they were skipped.
    ASSERT_TRUE(defaults.GetVectors().count(Id("_DefTex_ST")));
    ASSERT_TRUE(defaults.GetVectors().count(Id("_DefTex_TexelSize")));

    TevloPropertySheet saved;
    saved.m_Floats[Id("_DefGloss")] = 0.9f;
    saved.AddMissingDefaults(defaults);
    EXPECT_EQ(saved.m_Floats.at(Id("_DefGloss")), 0.9f);
    EXPECT_EQ(saved.m_Floats.at(Id("_DefCutoff")), 0.25f);
    // Just _DefColor: neither companion vector of _DefTex was taken over as a colour.
    EXPECT_EQ(saved.m_Colors.size(), 1u);
    EXPECT_EQ(saved.m_Colors.at(Id("_DefColor")), ColorRGBAf(1, 0.5f, 0.25f, 1));
    ASSERT_EQ(saved.m_TexEnvs.size(), 1u);
    const TevloTexEnv& tex = saved.m_TexEnvs.at(Id("_DefTex"));
    EXPECT_EQ(tex.m_Scale, Vector2f(2, 3));
    EXPECT_EQ(tex.m_Offset, Vector2f(0.5f, 0.75f));
    // The default contributes tiling but no texture reference, and 0 stands for none.
    EXPECT_EQ(tex.m_Texture, 0);

    // Merging keeps this sheet's values and takes only what it lacks.
    TevloPropertySheet other;
    other.m_Floats[Id("_DefGloss")] = 0.1f;
    other.m_Floats[Id("_DefExtra")] = 7;
    saved.Merge(other);
    EXPECT_EQ(saved.m_Floats.at(Id("_DefGloss")), 0.9f);
    EXPECT_EQ(saved.m_Floats.at(Id("_DefExtra")), 7.0f);
}

TEST(SavedProperties, ApplyingWritesWhatTheSheetHasConvertingColoursInLinearSpace)
{
    InitPrismcode();
    FakeTexture texture(41, 1234);
    g_Texture = &texture;
    // Must be in place before ApplyToSheet, which needs it to turn the saved instance ID 1234 into
    // a texture.
    SetSavedTextureResolver(SavedTextureResolver{&ResolveFake, &InstanceIDOfFake});
    for (bool linear : {false, true})
    {
        LinearScope space(linear);
        PropertySheet sheet;
        // Only properties declared on the live sheet can receive a value. _ApUnknown is left
        // undeclared on purpose, and _ApVector is declared but not marked as a colour.
        sheet.SetFloat(Id("_ApGloss"), 0);
        sheet.SetVectorXYZW(Id("_ApColor"), 0, 0, 0, 0);
        sheet.AddColorProperty(Id("_ApColor"));
        sheet.SetVectorXYZW(Id("_ApVector"), 0, 0, 0, 0);
        sheet.AddTexEnvFromDeclaration(Id("_ApTex"), nullptr, "white", kTexDim2D, 0);
        sheet.AddTexEnvFromDeclaration(Id("_ApBare"), nullptr, "white", kTexDim2D, 0);

        TevloPropertySheet saved;
        saved.m_Floats[Id("_ApGloss")] = 0.75f;
        saved.m_Floats[Id("_ApUnknown")] = 3;
        saved.m_Colors[Id("_ApColor")] = ColorRGBAf(0.5f, 0.5f, 2.0f, 0.5f);
        saved.m_Colors[Id("_ApVector")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
        saved.m_TexEnvs[Id("_ApTex")] = TevloTexEnv{Vector2f(2, 2), Vector2f(0.5f, 0), 1234};
        saved.m_TexEnvs[Id("_ApBare")] = TevloTexEnv{Vector2f(4, 1), Vector2f(0, 0), 99};
        saved.ApplyToSheet(sheet);

        EXPECT_EQ(sheet.GetFloat(Id("_ApGloss")), 0.75f);
        EXPECT_FALSE(sheet.HasProperty(Id("_ApUnknown")));
        float c[4];
        sheet.GetVector(Id("_ApColor"), c);
        // In linear space 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4, about 0.214, by the sRGB curve.
        EXPECT_NEAR(c[0], linear ? 0.214f : 0.5f, 1e-3f);
        // Above 1 a plain power applies: 2^2.4 is about 5.28, whereas the sRGB formula would give
        // about 4.95.
        EXPECT_NEAR(c[2], linear ? std::pow(2.0f, 2.4f) : 2.0f, 1e-4f);
        // Alpha is the same in both colour spaces, as it is never converted.
        EXPECT_EQ(c[3], 0.5f);
        sheet.GetVector(Id("_ApVector"), c);
        EXPECT_EQ(c[0], 0.5f) << "only colour properties are converted";
        const TexEnv* tex = sheet.GetTexEnv(Id("_ApTex"));
        ASSERT_NE(tex, nullptr);
        // The saved instance ID 1234 was resolved to the texture, and the live sheet holds that
        // texture's own ID, 41.
        EXPECT_EQ(tex->GetAssignedTextureID(), 41);
        EXPECT_EQ(tex->GetTiling()[0], 2.0f);
        // Tiling holds the scale in its first two elements and the offset after them, so index 2
        // is the x offset.
        EXPECT_EQ(tex->GetTiling()[2], 0.5f);
        // A reference that names no texture keeps the declared default bound.
        const TexEnv* bare = sheet.GetTexEnv(Id("_ApBare"));
        // Instance ID 99 resolves to null, so no texture is assigned, but the saved scale of 4 is
        // still applied.
        EXPECT_EQ(bare->GetAssignedTextureID(), 0);
        EXPECT_EQ(bare->GetDimension(), kTexDim2D);
        EXPECT_EQ(bare->GetTiling()[0], 4.0f);
    }
    // The texture is local to this test, so neither the resolver nor the global may go on
    // referring to it afterwards.
    SetSavedTextureResolver(SavedTextureResolver{});
    g_Texture = nullptr;
}
