/*
 * Exercises how a program picks one of its variants for a set of enabled keywords. SelectVariant
 * scores the variants and remembers the answer in a hash table keyed by the set, so the tests ask
 * twice and watch the table's size and growth. Others cover variants the device cannot run, which
 * are kept or dropped in AddVariant depending on the renderer, and the facts FinishVariants
 * gathers once variants have been added.
 */
#include <gtest/gtest.h>
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

using namespace Prismcode;

namespace
{
// Owns the reference from creation and releases it on leaving the scope. It must not be copied,
// since two holders would release the same reference.
struct ProgramHolder
{
    explicit ProgramHolder(int kind = kShaderVertex) : program(TEVLO_NEW(Program, kMemShader)(4, kind)) {}
    ~ProgramHolder() { program->Release(kMemShader); }
    Program* program;
};
// One keyword lies in the high 32-bit word and one in the low word, so mixing up the two halves
// would show in the scoring.
const uint64_t A = 1ull << 40, B = 1ull << 3;
}

TEST(ProgramVariants, ScoringTable)
{
    DeviceScope scope;
    struct Case
    {
        std::vector<uint64_t> variants;
        uint64_t keywords;
        int expected; // index of the chosen variant
    };
    // An exact match wins. A keyword that no variant knows is ignored, so {0, A} asked for B gives
    // the plain variant. Equal scores go to the variant added first, as with {B, A} asked for
    // both. A lone variant is returned even if its keywords are off.
    for (const Case& c : {Case{{0, A}, A, 1}, Case{{0, A}, 0, 0}, Case{{0, A}, B, 0}, Case{{A | B, A}, A, 1},
             Case{{A | B, A}, A | B, 0}, Case{{A, A}, A, 0}, Case{{A, A}, 0, 0}, Case{{B, A}, A | B, 0},
             Case{{A | B}, 0, 0}})
    {
        // A new program per case starts with an empty cache, so the first call really scores and
        // the second one reads the stored answer.
        ProgramHolder holder;
        std::vector<GpuProgramSet*> sets;
        for (uint64_t v : c.variants)
        {
            sets.push_back(MakeVariant());
            // AddVariant takes the low word first. For A, which is 1 << 40, the words are 0 and
            // 0x100.
            holder.program->AddVariant(sets.back(), uint32_t(v), uint32_t(v >> 32));
        }
        EXPECT_EQ(holder.program->SelectVariant(ShaderKeywordSet::FromBits(c.keywords)), sets[size_t(c.expected)])
            << "keywords " << c.keywords;
        // The cached answer is the same.
        EXPECT_EQ(holder.program->SelectVariant(ShaderKeywordSet::FromBits(c.keywords)), sets[size_t(c.expected)]);
    }
}

TEST(ProgramVariants, AllKeywordsSetIsNeverCachedButStillChosen)
{
    DeviceScope scope;
    ProgramHolder holder;
    GpuProgramSet* plain = MakeVariant();
    GpuProgramSet* withA = MakeVariant();
    holder.program->AddVariant(plain, 0, 0);
    holder.program->AddVariant(withA, uint32_t(A), uint32_t(A >> 32));
    const ShaderKeywordSet all = ShaderKeywordSet::FromBits(~0ull);
    EXPECT_EQ(holder.program->SelectVariant(all), withA);
    EXPECT_EQ(holder.program->SelectVariant(all), withA);
    // Both calls above were answered by scoring and left nothing in the table. An ordinary set, as
    // below, adds one entry.
    EXPECT_EQ(holder.program->GetCacheSize(), 0u);
    holder.program->SelectVariant(ShaderKeywordSet::FromBits(A));
    EXPECT_EQ(holder.program->GetCacheSize(), 1u);
}

TEST(ProgramVariants, CacheGrowsAtHalfAndKeepsAnswers)
{
    DeviceScope scope;
    ProgramHolder holder;
    GpuProgramSet* plain = MakeVariant();
    holder.program->AddVariant(plain, 0, 0);
    EXPECT_EQ(holder.program->GetCacheBucketCount(), 32u);
    // Fifteen different sets, the empty one among them, stay just under half of the 32 buckets.
    for (uint64_t k = 0; k < 15; ++k)
        holder.program->SelectVariant(ShaderKeywordSet::FromBits(k << 5));
    EXPECT_EQ(holder.program->GetCacheBucketCount(), 32u);
    // 99 lies outside 0 to 14, so this is a sixteenth set. It reaches half of 32 and doubles the
    // table to 64.
    holder.program->SelectVariant(ShaderKeywordSet::FromBits(99ull << 5));
    EXPECT_EQ(holder.program->GetCacheBucketCount(), 64u);
    for (uint64_t k = 0; k < 15; ++k)
        EXPECT_EQ(holder.program->SelectVariant(ShaderKeywordSet::FromBits(k << 5)), plain);
    // The repeated questions were hits: 15 + 1 entries, none stored twice while the table was
    // rebuilt.
    EXPECT_EQ(holder.program->GetCacheSize(), 16u);
}

TEST(ProgramVariants, UsabilityAndDroppedVariants)
{
    DeviceScope scope;
    {
        // The null device is renderer 4: unsupported variants stay.
        ProgramHolder holder;
        holder.program->AddVariant(MakeVariant(0, false), 0, 0);
        EXPECT_EQ(holder.program->GetVariantCount(), 1);
        EXPECT_TRUE(holder.program->IsUsable());
    }
    // From here on an unsupported variant is dropped on adding. The block above has already ended,
    // so its program was released under the old renderer.
    scope.device->SetRendererForTest(kGfxRendererOpenGLES30);
    {
        ProgramHolder holder;
        holder.program->AddVariant(MakeVariant(0, false), 0, 0);
        EXPECT_EQ(holder.program->GetVariantCount(), 0);
        EXPECT_FALSE(holder.program->IsUsable());
        // Without variants the selection returns null, and callers have to expect that.
        EXPECT_EQ(holder.program->SelectVariant(ShaderKeywordSet()), nullptr);
    }
    {
        ProgramHolder holder;
        EXPECT_FALSE(holder.program->IsUsable());
        // A GPU program id makes the program usable by itself, yet there is still no variant to
        // select.
        holder.program->SetGpuProgramID(3);
        EXPECT_TRUE(holder.program->IsUsable());
        EXPECT_EQ(holder.program->SelectVariant(ShaderKeywordSet()), nullptr);
    }
    scope.device->SetRendererForTest(kGfxRendererNone);
}

TEST(ProgramVariants, ShadowVariantsAndChannelMask)
{
    DeviceScope scope;
    ProgramHolder holder;
    GpuProgramSet* a = MakeVariant();
    GpuProgramSet* b = MakeVariant();
    a->channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    b->channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    holder.program->AddVariant(a, 0, 0);
    // The mask is the union of the channels of the variants added so far, so FinishVariants has to
    // run again after another one is added.
    EXPECT_EQ(holder.program->FinishVariants(), 1u << kShaderChannelNormal);
    EXPECT_FALSE(holder.program->HasShadowVariants());
    ShaderKeywordSet shadows;
    // The index is looked up by name, because the program recognises shadow variants by their
    // keyword bits.
    shadows.Enable(ShaderKeywordMap::FindOrCreate("SHADOWS_CUBE"));
    holder.program->AddVariant(b, shadows.GetLowWord(), shadows.GetHighWord());
    EXPECT_EQ(holder.program->FinishVariants(), (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0));
    EXPECT_TRUE(holder.program->HasShadowVariants());
}
