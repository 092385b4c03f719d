// A procedural material's own rules: how input values are clamped and
// stored, the time input, cloning, reference resolution and the serialized
// form with its fix-ups and its refusal of bad bytes.
#include <cfloat>
#include <climits>
#include <cstring>
#include "Runtime/Image/Image.h"
#include "Runtime/Substance/Tests/SubstanceTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

using namespace substancetest;

namespace
{
// A run-time material. Its after-load step found no outputs, which marks
// it as one that cannot be generated: the tests start from clear flags.
ProceduralMaterial* MakeMaterial()
{
    ProceduralMaterial* m = ProceduralMaterial::CreateInstance(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    EXPECT_EQ(m->GetSubstanceFlags(), uint32_t(kSubstanceCannotGenerate));
    // Later tests compare the whole flag word, for example against 0 or 0x21, so a leftover
    // kSubstanceCannotGenerate bit would break those comparisons.
    m->SetSubstanceFlags(0);
    return m;
}

// Serializes through the object's own Transfer, which is why the object is not const: the pass can
// change it. After a call here a material's flags go from 0x10021 to 0x21, and a texture's format
// from 7 to 0. Tests that look at the object afterwards rely on this.
ByteVector Write(Object& object)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(storage);
    object.Transfer(transfer);
    EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// Loads bytes into an existing object and reports whether the reader stayed inside them. False
// does not mean the object is untouched: fields met before the end may already be filled, so tests
// on bad bytes also check what was left behind. An empty vector is a legal argument and is used as
// the shortest truncation.
bool Read(Object& object, const ByteVector& bytes)
{
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
    object.Transfer(transfer);
    // The verdict is taken before EndRead closes the reader, while its position still belongs to
    // this read.
    const bool ok = !transfer.GetCachedReader().IsOutOfBounds();
    transfer.GetCachedReader().EndRead();
    return ok;
}

// Components that are not given are 0 and the texture reference keeps its default, so Value(1)
// sets a scalar input and nothing else.
SubstanceValue Value(float x, float y = 0, float z = 0, float w = 0)
{
    SubstanceValue v;
    v.scalar[0] = x;
    v.scalar[1] = y;
    v.scalar[2] = z;
    v.scalar[3] = w;
    return v;
}
} // namespace

// Gives one value to one input per row and compares the first stored component exactly, without a
// tolerance.
TEST(ProceduralMaterial, InputValuesAreClampedAndRoundedByTheirKind)
{
    SubstanceScope scope("values", true, false);
    struct Case
    {
        const char* what;
        int32_t type, internalType;
        uint32_t flags;
        float minimum, maximum;
        std::vector<int32_t> items;
        float given, stored;
    };
    // An enum value is truncated just to look it up. 2.7 becomes 2: with items 1 and 3 there is no
    // match and the first item, 1, is stored; with items 2 and 3 there is a match and the given
    // 2.7 is stored, not 2. Integers are rounded, so 3.6 gives 4 without the clamp flag and the
    // maximum 3 with it. 1e20 saturates, and float(INT32_MAX) is 2147483648. Without the flag,
    // minimum and maximum have no effect.
    const Case cases[] = {
        {"enum without the value", 7, 4, 0, -FLT_MAX, FLT_MAX, {1, 3}, 2.7f, 1.0f},
        {"enum with the truncated value", 7, 4, 0, -FLT_MAX, FLT_MAX, {2, 3}, 2.7f, 2.7f},
        {"enum given a huge value", 7, 4, 0, -FLT_MAX, FLT_MAX, {5}, 3e30f, 5.0f},
        {"clamped integer above", 1, 4, kSubstanceInputClamp, 0, 3, {}, 3.6f, 3.0f},
        {"clamped integer below", 1, 4, kSubstanceInputClamp, 0, 3, {}, -1.4f, 0.0f},
        {"unclamped integer", 1, 4, 0, 0, 3, {}, 3.6f, 4.0f},
        {"unclamped integer beyond int32", 1, 4, 0, 0, 3, {}, 1e20f, float(INT32_MAX)},
        {"clamped float above", 1, 0, kSubstanceInputClamp, 0.25f, 0.75f, {}, 1.0f, 0.75f},
        {"clamped float below", 1, 0, kSubstanceInputClamp, 0.25f, 0.75f, {}, 0.1f, 0.25f},
        {"unclamped float", 1, 0, 0, 0.25f, 0.75f, {}, 1.0f, 1.0f},
        {"an image kind stores nothing", 1, 5, 0, 0, 1, {}, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // A new material per row keeps one row's stored value and flags from reaching the next.
        ProceduralMaterial* m = MakeMaterial();
        SubstanceInput input = MakeProceduralInput("In", c.internalType, 5, {});
        input.type = c.type;
        input.flags = c.flags;
        input.minimum = c.minimum;
        input.maximum = c.maximum;
        for (int32_t item : c.items)
            input.enumValues.push_back({item, "item"});
        m->GetInputs() = {input};
        m->SetInputValue("In", Value(c.given));
        EXPECT_EQ(m->FindInput("In")->value.scalar[0], c.stored) << c.what;
        Object::DestroyImmediate(m);
    }
}

// Walks one material through an unknown name, an equal value, a texture input and a real change.
// The order matters because the flags accumulate: the calls that must leave no trace come first,
// while both flag words are still 0.
TEST(ProceduralMaterial, ChangesAreFlaggedOnlyWhenTheValueDiffers)
{
    SubstanceScope scope("flags", true, false);
    ProceduralMaterial* m = MakeMaterial();
    m->SetLoadingBehavior(kSubstanceCache);
    m->GetInputs() = {MakeProceduralInput("Level", 0, 5, {}, 0.5f), MakeProceduralInput("Image", 5, 6, {})};
    m->GetInputs()[1].type = 8;
    // A name that matches no input is ignored. The zero material flags checked below cover this
    // call as well as the next.
    m->SetInputValue("Missing", Value(1));
    // 0.5 is the value the input was made with, so neither the input nor the material is marked.
    m->SetInputValue("Level", Value(0.5f));
    EXPECT_EQ(m->FindInput("Level")->flags, 0u);
    EXPECT_EQ(m->GetSubstanceFlags(), 0u);
    // A texture input given the texture it has is still sent again.
    m->SetInputValue("Image", SubstanceValue());
    EXPECT_EQ(m->FindInput("Image")->flags, uint32_t(kSubstanceInputChanged));
    EXPECT_EQ(m->GetSubstanceFlags(), uint32_t(kSubstanceInputsChangedSinceLoad));
    // The texture input has already set this bit. Clearing it lets the last check prove that the
    // change from 0.5 to 0.75 sets it again by itself.
    m->ClearSubstanceFlags(kSubstanceInputsChangedSinceLoad);
    m->SetInputValue("Level", Value(0.75f));
    EXPECT_EQ(m->FindInput("Level")->flags, uint32_t(kSubstanceInputChanged));
    EXPECT_EQ(m->GetSubstanceFlags(), uint32_t(kSubstanceInputsChangedSinceLoad));
    Object::DestroyImmediate(m);
}

// An update has to move two things together, the input's value and the remembered last time. When
// none is due, both must stay as they were, at 0 and 1.
TEST(ProceduralMaterial, TheTimeInputFollowsItsUpdateRate)
{
    SubstanceScope scope("time", true, false);
    struct Case
    {
        int32_t rate;
        float time;
        bool updates;
    };
    // The rate acts as an interval in milliseconds. With 42 and a last time of 1.0, the time 1.042
    // is just at the limit and changes nothing, while 1.05 is past it. Time that runs backwards,
    // 0.9, updates at once instead of waiting to catch up. Rates of 0 and -1 switch updates off,
    // even after four seconds.
    const Case cases[] = {{42, 1.042f, false}, {42, 0.9f, true}, {42, 1.05f, true}, {0, 5.0f, false}, {-1, 5.0f, false}};
    for (const Case& c : cases)
    {
        ProceduralMaterial* m = MakeMaterial();
        m->GetInputs() = {MakeProceduralInput("$time", 0, 5, {})};
        m->SetAnimationUpdateRate(c.rate);
        m->SetLastAnimationTime(1.0f);
        m->UpdateAnimation(c.time);
        EXPECT_EQ(m->FindInput("$time")->value.scalar[0], c.updates ? c.time : 0.0f) << c.rate << " " << c.time;
        EXPECT_EQ(m->GetLastAnimationTime(), c.updates ? c.time : 1.0f) << c.time;
        Object::DestroyImmediate(m);
    }
}

// A clone shares the original's output texture but gets its own flag word and a cleared hash, and
// it is not entered in the system's animated list even when the original is.
TEST(ProceduralMaterial, ClonesTakeTheFlagsOfASharingCopyAndNoTimeUpdates)
{
    SubstanceScope scope("clone-flags", true, false);
    auto* texture = static_cast<ProceduralTexture*>(Object::Produce(ProceduralTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    auto* archive = static_cast<SubstanceArchive*>(Object::Produce(SubstanceArchive::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    struct Case
    {
        uint32_t flags, cloned;
    };
    // The rows follow one rule: bit 0x20 is removed, bits 0x08 and 0x80 are set, and the other
    // bits are kept. So 0xA4 loses 0x20 to become 0x84 and gains 0x08 to become 0x8C, and 0x1028
    // keeps its 0x1000 and ends as 0x1088. Starting from 0 gives the two added bits alone, 0x88.
    const Case cases[] = {{0xA0, 0x88}, {0xA4, 0x8C}, {0x1028, 0x1088}, {0, 0x88}};
    for (const Case& c : cases)
    {
        ProceduralMaterial* m = MakeMaterial();
        m->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
        m->SetSubstancePackage(PPtr<SubstanceArchive>(archive));
        m->SetSubstanceFlags(c.flags);
        // A non-zero byte is planted so that the clone's 0 shows a reset and not a copy of an
        // empty hash.
        m->GetHash().bytes[3] = 9;
        // Called for all rows, but the system takes the material in only if its flags contain
        // kSubstanceAnimated.
        scope.system->RegisterAnimated(m);
        EXPECT_EQ(scope.system->IsAnimated(m), (c.flags & kSubstanceAnimated) != 0);
        ProceduralMaterial* clone = m->Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetSubstanceFlags(), c.cloned) << std::hex << c.flags;
        EXPECT_EQ(clone->GetHash().bytes[3], 0);
        // The same texture pointer is expected, not a duplicate. That is why the texture is
        // destroyed once, after the loop, and not with each clone.
        EXPECT_EQ(clone->GetOutputs(), std::vector<ProceduralTexture*>{texture});
        // The clone's after-load step ran before it had the flags.
        EXPECT_FALSE(scope.system->IsAnimated(clone));
        Object::DestroyImmediate(clone);
        Object::DestroyImmediate(m);
        // Destroying a material must also take it off the animated list, or the system would keep
        // a pointer to a dead object.
        EXPECT_FALSE(scope.system->IsAnimated(m));
    }
    Object::DestroyImmediate(texture);
    Object::DestroyImmediate(archive);
}

// Resolving needs at least one output texture, and also a package unless the loading behavior is
// 3. A failure shows as kSubstanceCannotGenerate; a success also makes the texture point back to
// its material.
TEST(ProceduralMaterial, UnresolvableReferencesMeanTheMaterialCannotBeGenerated)
{
    SubstanceScope scope("resolve", true, false);
    struct Case
    {
        int32_t behavior;
        bool textures;
        bool package;
        bool cannot;
    };
    // A package without textures is not enough. The loop below then tries textures without a
    // package for the behaviors that need one, 0, 1, 2, 4 and 5; behavior 3 is the exception and
    // passes. The last row has both references and passes with behavior 1, which failed with
    // either one missing.
    std::vector<Case> cases = {{1, false, true, true}};
    for (int32_t behavior : {0, 1, 2, 4, 5})
        cases.push_back({behavior, true, false, true});
    cases.push_back({3, true, false, false});
    cases.push_back({1, true, true, false});
    for (const Case& c : cases)
    {
        ProceduralMaterial* m = MakeMaterial();
        m->SetLoadingBehavior(c.behavior);
        ProceduralTexture* t = nullptr;
        SubstanceArchive* a = nullptr;
        if (c.textures)
        {
            t = static_cast<ProceduralTexture*>(Object::Produce(ProceduralTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            m->GetTextureReferences().push_back(PPtr<ProceduralTexture>(t));
        }
        if (c.package)
        {
            a = static_cast<SubstanceArchive*>(Object::Produce(SubstanceArchive::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            m->SetSubstancePackage(PPtr<SubstanceArchive>(a));
        }
        // Must come after the references and the behavior are set, since the result is worked out
        // from them here.
        m->ResolveReferences(false);
        EXPECT_EQ((m->GetSubstanceFlags() & kSubstanceCannotGenerate) != 0, c.cannot) << c.behavior << c.textures << c.package;
        if (t != nullptr && !c.cannot)
        {
            // The back link is checked just for rows that can be generated; nothing is demanded of
            // it in the others.
            EXPECT_EQ(t->GetSubstanceMaterial(), m);
        }
        // The material goes first because it refers to the texture and the package.
        Object::DestroyImmediate(m);
        if (t != nullptr)
            Object::DestroyImmediate(t);
        if (a != nullptr)
            Object::DestroyImmediate(a);
    }
}

// Follows the flags through three states: as set, as left in the object by writing, and as read
// back. Bits are dropped at different stages, so the written object and the one read from its
// bytes differ.
TEST(ProceduralMaterialFile, FlagsAreWrittenAsTheyAreAndReadWithoutTheRunTimeBits)
{
    SubstanceScope scope("file-flags", true, false);
    ProceduralMaterial* m = MakeMaterial();
    m->SetName("Bricks");
    // Of 0x10021, writing removes 0x10000 from the object and leaves 0x21; reading then drops 0x01
    // and gives 0x20. The input's 0x1F comes back as 0x1B, which is 0x1F without 0x04.
    m->SetSubstanceFlags(0x10021);
    SubstanceInput input = MakeProceduralInput("Level", 0, 5, {3, 1});
    input.flags = 0x1F;
    m->GetInputs() = {input};
    const ByteVector bytes = Write(*m);
    EXPECT_EQ(m->GetSubstanceFlags(), 0x21u);
    // An empty graph name is written empty and then becomes the object name.
    EXPECT_EQ(m->GetPrototypeName(), "Bricks");
    ProceduralMaterial* read = MakeMaterial();
    ASSERT_TRUE(Read(*read, bytes));
    EXPECT_EQ(read->GetSubstanceFlags(), 0x20u);
    ASSERT_EQ(read->GetInputs().size(), 1u);
    EXPECT_EQ(read->GetInputs()[0].flags, 0x1Bu);
    // The identifiers were given as 3, 1 and are held in a set, so their order is not kept and
    // duplicates could not be.
    EXPECT_EQ(read->GetInputs()[0].alteredTexturesUID, (std::set<uint32_t>{1, 3}));
    EXPECT_EQ(read->GetPrototypeName(), "Bricks");
    // The file ends with the update rate and the sixteen hash bytes.
    int32_t rate = 0;
    // Four bytes of rate before sixteen of hash put the rate 20 bytes from the end. It is copied
    // out because that offset need not suit an int32_t pointer. The test sets no rate, so 42 is
    // the default.
    std::memcpy(&rate, bytes.data() + bytes.size() - 20, 4);
    EXPECT_EQ(rate, 42);
    Object::DestroyImmediate(m);
    Object::DestroyImmediate(read);
}

// A round trip through Write and Read cannot reveal two swapped fields, because both use the same
// Transfer. Comparing the names in sequence can, and a changed order would make existing files
// unreadable in the plain binary form.
TEST(ProceduralMaterialFile, TheTypeTreeListsTheFieldsInOrder)
{
    SubstanceScope scope("file-tree", true, false);
    ProceduralMaterial* m = MakeMaterial();
    TypeTree tree;
    TypeTreeTransfer describe(0, tree, m, sizeof(ProceduralMaterial));
    describe.TransferRoot(*m, "ProceduralMaterial");
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name.c_str());
    const std::vector<std::string> tail = {"m_Width", "m_Height", "m_GenerateMipmaps", "m_Textures", "m_Flags", "m_LoadingBehavior",
                                           "m_SubstancePackage", "m_Inputs", "m_PrototypeName", "m_AnimationUpdateRate", "m_Hash"};
    // Has to stop the test on failure: the next statement steps back from the end by the tail's
    // length, which would leave the vector if it were shorter. Just the tail is compared, so
    // fields of base classes may precede it.
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - std::ptrdiff_t(tail.size()), names.end()), tail);
    Object::DestroyImmediate(m);
}

// Every prefix of a material's bytes and some corrupt counts read without a
// crash, leaving bounded collections.
TEST(ProceduralMaterialFile, TruncatedAndCorruptBytesAreRefused)
{
    SubstanceScope scope("file-bad", true, false);
    ProceduralMaterial* m = MakeMaterial();
    SubstanceInput input = MakeProceduralInput("Level", 0, 5, {3, 1});
    input.enumValues = {{1, "one"}, {2, "two"}};
    input.componentLabels = {"x"};
    // Two inputs are written, with labels, enum items and identifiers, so that counts and strings
    // are nested inside another collection. Two is then the largest input count any damaged copy
    // may produce.
    m->GetInputs() = {input, input};
    m->SetPrototypeName("Graph");
    const ByteVector bytes = Write(*m);
    LogCapture log;
    // Steps of three make the cuts fall at varying offsets within the 4-byte words: 0, 3, 6, 9 and
    // so on. The full length is excluded, so each read has to run out of bytes and return false.
    for (size_t cut = 0; cut < bytes.size(); cut += 3)
    {
        ProceduralMaterial* read = MakeMaterial();
        ByteVector truncated(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(Read(*read, truncated)) << cut;
        EXPECT_LE(read->GetInputs().size(), 2u);
        Object::DestroyImmediate(read);
    }
    // Counts far beyond the bytes: every 32-bit word in turn made huge.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        ByteVector corrupt = bytes;
        // Still positive as a signed 32-bit number, so a check for negative counts alone would let
        // it through.
        const int32_t huge = 0x7FFFFFF0;
        std::memcpy(corrupt.data() + at, &huge, 4);
        ProceduralMaterial* read = MakeMaterial();
        // The result is ignored on purpose: not all words are counts, and a huge number in a plain
        // field can still be read to the end. What matters is that the collections stay small.
        Read(*read, corrupt);
        EXPECT_LE(read->GetInputs().size(), 2u) << at;
        EXPECT_LE(read->GetTextureReferences().size(), 2u) << at;
        Object::DestroyImmediate(read);
    }
    Object::DestroyImmediate(m);
}

// Covers what a baked texture must satisfy to be kept: positive dimensions, a level count that
// fits the chain, and a byte count equal to what those parameters need.
TEST(ProceduralTextureFile, FormatsOutsideTheRangeReadAsZeroAndBadBakedBytesAreDropped)
{
    SubstanceScope scope("texture-file", true, false);
    auto make = [] {
        auto* t = static_cast<ProceduralTexture*>(Object::Produce(ProceduralTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        t->Reset();
        return t;
    };
    ProceduralTexture* t = make();
    t->SetFormat(7);
    t->GetBakedData() = std::vector<uint8_t>(16, 9);
    t->GetBakedParameters() = {2, 2, 1, kTexFormatRGBA32};
    const ByteVector bytes = Write(*t);
    // Writing has already replaced the 7 in the object itself.
    EXPECT_EQ(t->GetFormat(), 0);
    struct Case
    {
        const char* what;
        TextureParameters parameters;
        size_t bakedBytes;
        bool kept;
    };
    // RGBA32 takes 4 bytes a pixel, so 2 by 2 needs 16 bytes and its full chain 16 + 4 = 20. A
    // third level does not exist, since 1 by 1 is the last, so 24 bytes are refused. 65536 by
    // 65536 needs 2^34 bytes, which 32-bit arithmetic would wrap to 0, and the row with INT32_MAX
    // levels must be turned down without walking through them.
    const Case cases[] = {
        {"matching", {2, 2, 1, kTexFormatRGBA32}, 16, true},
        {"short of its size", {4, 4, 1, kTexFormatRGBA32}, 16, false},
        {"longer than its size", {1, 1, 1, kTexFormatRGBA32}, 16, false},
        {"a negative height", {2, -2, 1, kTexFormatRGBA32}, 16, false},
        {"no levels", {2, 2, 0, kTexFormatRGBA32}, 16, false},
        {"huge", {65536, 65536, 1, kTexFormatRGBA32}, 16, false},
        {"its full mip chain", {2, 2, 2, kTexFormatRGBA32}, 20, true},
        {"levels past its chain", {2, 2, 3, kTexFormatRGBA32}, 24, false},
        {"billions of levels", {2, 2, INT32_MAX, kTexFormatRGBA32}, 16, false},
    };
    for (const Case& c : cases)
    {
        ProceduralTexture* source = make();
        source->GetBakedData() = std::vector<uint8_t>(c.bakedBytes, 9);
        source->GetBakedParameters() = c.parameters;
        ProceduralTexture* read = make();
        // Bad baked data is not a failed read: the bytes are consumed in full and the call
        // succeeds, but the content is dropped.
        EXPECT_TRUE(Read(*read, Write(*source))) << c.what;
        EXPECT_EQ(!read->GetBakedData().empty(), c.kept) << c.what;
        // Data and parameters must go together, so a dropped image also has width 0.
        EXPECT_EQ(read->GetBakedParameters().width != 0, c.kept) << c.what;
        Object::DestroyImmediate(source);
        Object::DestroyImmediate(read);
    }
    ProceduralTexture* read = make();
    ASSERT_TRUE(Read(*read, bytes));
    EXPECT_EQ(read->GetFormat(), 0);
    LogCapture log;
    for (size_t cut = 0; cut < bytes.size(); cut += 5)
    {
        ProceduralTexture* part = make();
        EXPECT_FALSE(Read(*part, ByteVector(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)))) << cut;
        // Even after a cut, pixels must not remain without the dimensions that describe them.
        EXPECT_TRUE(part->GetBakedData().empty() || part->GetBakedParameters().width != 0);
        Object::DestroyImmediate(part);
    }
    Object::DestroyImmediate(t);
    Object::DestroyImmediate(read);
}

// Checks the exact byte layout first, then linked data saved under names, then reading back. The
// bytes are taken before any linked data is added, so the second part has no influence on them.
TEST(SubstanceArchiveFile, PackageBytesArePaddedAndLinkedDataIsStoredOnce)
{
    SubstanceScope scope("archive", true, false);
    auto* a = static_cast<SubstanceArchive*>(Object::Produce(SubstanceArchive::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    a->SetPackageData({1, 2, 3, 4, 5});
    const ByteVector bytes = Write(*a);
    // An empty name (4 bytes), the count 5, five bytes and three of padding.
    ASSERT_EQ(bytes.size(), 4u + 4u + 8u);
    EXPECT_EQ(bytes[4], 5);
    // 4 name bytes, 4 count bytes and 5 data bytes end at offset 13, which is the first padding
    // byte. The 5 found at offset 4 is the low byte of the little-endian count.
    EXPECT_EQ(bytes[13], 0);
    LogCapture log;
    const uint8_t linked[] = {7, 7};
    EXPECT_TRUE(a->SaveLinkedBinaryData("Main", linked, 2));
    // A name can be used once. The different length here shows that the refusal goes by name, not
    // by content, and the later check of the second byte shows that the first block is still
    // whole.
    EXPECT_FALSE(a->SaveLinkedBinaryData("Main", linked, 1));
    EXPECT_TRUE(a->SaveLinkedBinaryData("Other", linked, 2));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Trying to save linked substance data to a package that already has it"});
    EXPECT_EQ(a->GetLinkedBinaryDataCount(), 2u);
    EXPECT_EQ(a->GetLinkedBinaryData("Main")[1], 7);
    auto* read = static_cast<SubstanceArchive*>(Object::Produce(SubstanceArchive::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(Read(*read, bytes));
    EXPECT_EQ(read->GetBufferSize(), 5u);
    log.Clear();
    // Goes byte by byte to include lengths 13 to 15, which hold all five package bytes and lack
    // just padding; these must fail too.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(Read(*read, ByteVector(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)))) << cut;
    Object::DestroyImmediate(a);
    Object::DestroyImmediate(read);
}

// Follows an image input from the material's list to its slot, then through conversion on request,
// reuse, refusal and release.
TEST(ProceduralComputation, ImageInputsArePreparedInTheFormatTheKitAsksFor)
{
    SubstanceScope scope("image-input", true, false);
    auto* output = static_cast<ProceduralTexture*>(Object::Produce(ProceduralTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    auto* archive = static_cast<SubstanceArchive*>(Object::Produce(SubstanceArchive::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    auto* source = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    source->Reset();
    ASSERT_TRUE(source->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
    // Rows bottom first: (1 2 3 4) (5 6 7 8) / (9 ...) (13 ...).
    for (int i = 0; i < 16; ++i)
        source->GetRawImageData()[i] = uint8_t(i + 1);
    ProceduralMaterial* m = MakeMaterial();
    m->GetTextureReferences().push_back(PPtr<ProceduralTexture>(output));
    m->SetSubstancePackage(PPtr<SubstanceArchive>(archive));
    SubstanceInput withTexture = MakeProceduralInput("Image", 5, 30, {});
    // Requests name an input by this index, not by its position: 7 leads to slot 0 and 8 to slot
    // 1.
    withTexture.internalIndex = 7;
    withTexture.value.texture = PPtr<Texture2D>(source);
    SubstanceInput empty = MakeProceduralInput("Empty", 5, 31, {});
    empty.internalIndex = 8;
    m->GetInputs() = {withTexture, empty};
    // Builds the slots from the inputs, so the list must be complete before this call. An input
    // without a texture gets a slot as well.
    m->ResolveReferences(false);
    ASSERT_EQ(m->GetTextureInputs().size(), 2u);
    // This reference is used to the end of the test, so nothing after it may resize the slot list;
    // FreeTextureInputs empties slots but leaves them in place.
    SubstanceTextureInput& slot = m->GetTextureInputs()[0];
    EXPECT_EQ(slot.texture, source);

    struct Case
    {
        uint32_t index;
        int8_t format;
        size_t bufferBytes;
    };
    // Four pixels in 32 bytes are 8 bytes each, and in 24 bytes 6 each. Format 0 needs no extra
    // buffer, and the description then points straight at the image's own pixels.
    const Case cases[] = {{7, 16, 32}, {7, 24, 24}, {7, 0, 0}, {8, 16, 32}};
    LogCapture log;
    for (const Case& c : cases)
    {
        SubstanceInputImageDesc desc;
        desc.requestedWidth = 2;
        desc.requestedHeight = 2;
        desc.requestedPixelFormat = c.format;
        desc.requestedMipCount = 1;
        m->ApplyTextureInput(c.index, desc);
        SubstanceTextureInput& s = m->GetTextureInputs()[c.index == 7 ? 0 : 1];
        ASSERT_NE(s.image, nullptr);
        EXPECT_EQ(s.bufferBytes, c.bufferBytes) << int(c.format);
        EXPECT_EQ(s.desc->width, 2);
        EXPECT_EQ(s.desc->pixelFormat, uint8_t(c.format));
        EXPECT_EQ(s.desc->pixels, c.bufferBytes != 0 ? static_cast<void*>(s.buffer) : static_cast<void*>(s.image->GetImageData()));
        if (c.index == 8)
        {
            // No texture: transparent black.
            for (size_t i = 0; i < c.bufferBytes / 2; ++i)
                EXPECT_EQ(s.buffer[i], 0);
        }
        else if (c.format == 16)
        {
            // Flipped: the top row comes first; each byte becomes byte × 257.
            EXPECT_EQ(s.buffer[0], 9 * 257);
            // Element 15 is the last byte of the bottom source row, 8, giving 2056. The factor 257
            // maps 0 to 255 exactly onto 0 to 65535, since 255 × 257 = 65535.
            EXPECT_EQ(s.buffer[15], 8 * 257);
        }
    }
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
    // The same request again keeps the image and extracts once more.
    Image* image = slot.image;
    // Byte 8 starts the second stored row, the top one, and so becomes byte 0 after the flip. The
    // last request for this slot had the same size and format, so the image object can stay while
    // its pixels are fetched again.
    source->GetRawImageData()[8] = 200;
    SubstanceInputImageDesc again;
    again.requestedWidth = 2;
    again.requestedHeight = 2;
    again.requestedPixelFormat = 0;
    m->ApplyTextureInput(7, again);
    EXPECT_EQ(slot.image, image);
    EXPECT_EQ(slot.image->GetImageData()[0], 200);

    struct Refused
    {
        uint32_t index;
        int8_t format;
        uint32_t width;
        const char* message;
    };
    // The rows fail for an index that no input has, a format that is not supported, and a width
    // that is too large. Format 16 was accepted above at width 2, so the width alone causes the
    // last refusal.
    const Refused refused[] = {
        {9, 0, 2, "Failed to push Substance texture input"},
        {7, 5, 2, "Failed to push Substance texture input : unsupported format"},
        {7, 16, 70000, "Failed to push Substance texture input"},
    };
    for (const Refused& r : refused)
    {
        log.Clear();
        SubstanceInputImageDesc desc;
        desc.requestedWidth = r.width;
        desc.requestedHeight = 2;
        desc.requestedPixelFormat = r.format;
        m->ApplyTextureInput(r.index, desc);
        // The whole list is compared, so a refusal must log exactly one message. This depends on
        // the log being cleared in each round.
        EXPECT_EQ(log.Messages(), std::vector<std::string>{r.message}) << r.width;
    }
    // Releases the images but keeps the slots and their descriptions.
    m->FreeTextureInputs();
    EXPECT_EQ(slot.image, nullptr);
    EXPECT_NE(slot.desc, nullptr);
    Object::DestroyImmediate(m);
    for (Object* o : std::vector<Object*>{output, archive, source})
        Object::DestroyImmediate(o);
}
