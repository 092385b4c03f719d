// The default font asset as the player meets it: the data builder writes the
// resources file, the serialized-file reader makes the script component from
// its bytes, its script fields fill a Glyx.GlyphwellFont, and awaking it
// builds the font's tables; its atlas and material come with it.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "Libraries/Glyphwell/GlyphwellFont.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/SerializedReferenceResolver.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/DistanceFieldFont.h"
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"
#include "Tools/DataBuilder/ResourceFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// References of the file being read resolve to the builder's live objects
// at those places.
struct BuilderResolver : SerializedReferenceResolver
{
    // Has to be set before Index runs, which asks it where each object was placed.
    const DataFolderBuilder* builder = nullptr;
    // Path names in the order of the file's external references; file number 1 means the first
    // entry.
    std::vector<std::string> externals;
    // Maps a file name and the local identifier within that file to the instance ID of a live
    // object.
    std::map<std::pair<std::string, int32_t>, int32_t> live;

    // Adds the live objects of one class that the builder has placed in a file; others have no
    // location and are passed over. References to a class that was never indexed resolve to 0.
    void Index(int classID)
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(classID, &ids, false);
        for (int id : ids)
        {
            std::string file;
            int32_t local = 0;
            if (builder->GetLocation(id, file, local))
                live[{file, local}] = id;
        }
    }
    int32_t FileIDToInstanceID(int32_t fileID, int32_t pathID) override
    {
        // File number 0 is the file being read and externals count from 1, so a number equal to
        // the list's size is still valid: with two externals, 2 gives the second and 3 gives 0. A
        // path of 0 is a null reference.
        if (fileID < 0 || size_t(fileID) > externals.size() || pathID == 0)
            return 0;
        const std::string file = fileID == 0 ? kResourceAssetsFileName : externals[size_t(fileID - 1)];
        auto it = live.find({file, pathID});
        return it != live.end() ? it->second : 0;
    }
    // The test only reads through this resolver, so the writing direction answers with null
    // references.
    void InstanceIDToFileID(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
};
} // namespace

TEST(GlyphwellFontAsset, TheBuildersResourcesFileGivesAWorkingFont)
{
    LogCapture log;
    DataFolderBuilder builder;
    // The builder's script manager must not replace the running one, which
    // knows the test's assemblies.
    Object* inForce = GetManagerTable().GetManagerIfExists(kMonoManagerSlot);
    auto* manager = dynamic_cast<MonoManager*>(builder.CreateObject("mainData", MonoManager::kClassID));
    // Restored before the null check, because a failing ASSERT_NE returns at once and would leave
    // the slot as CreateObject left it.
    GetManagerTable().SetManager(kMonoManagerSlot, inForce);
    ASSERT_NE(manager, nullptr);
    MonoBehaviour* built = AddDefaultGlyphwellFontData(builder, *manager);
    ASSERT_NE(built, nullptr) << log.AllText();
    EXPECT_EQ(manager->GetAssemblyNames().back(), "Glyphwell.dll");
    std::string file;
    int32_t assetLocal = 0;
    // The local identifier found here is what later picks the component out of the serialized
    // file.
    ASSERT_TRUE(builder.GetLocation(built->GetInstanceID(), file, assetLocal));
    EXPECT_EQ(file, kResourceAssetsFileName);

    // The script asset stays the builder's live one; it finds its class as a
    // loaded one does.
    ASSERT_NE(built->GetScript(), nullptr);
    built->GetScript()->Rebuild();

    ByteVector bytes;
    ASSERT_TRUE(builder.BuildFile(kResourceAssetsFileName, bytes));
    SerializedFile serialized;
    ASSERT_TRUE(serialized.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(bytes), 0));
    BuilderResolver resolver;
    resolver.builder = &builder;
    // The order must be kept, since references name an external by its position.
    for (const auto& ref : serialized.GetExternalRefs())
        resolver.externals.push_back(ref.pathName);
    // The script, atlas and material are what the component refers to. Without the script in the
    // index, the component would have no class to make its instance from.
    for (int classID : {MonoScript::kClassID, Texture2D::kClassID, Material::kClassID, Shader::kClassID})
        resolver.Index(classID);
    // The resolver is installed globally, so it is in force for this one read only. It goes back
    // before any assertion can return, as the local resolver is gone once the test ends.
    SerializedReferenceResolver* previous = SetSerializedReferenceResolver(&resolver);
    Object* read = nullptr;
    serialized.ReadObject(assetLocal, 0, kCreateObjectDefault, true, nullptr, read);
    SetSerializedReferenceResolver(previous);
    ASSERT_NE(read, nullptr);
    auto* behaviour = dynamic_cast<MonoBehaviour*>(read);
    ASSERT_NE(behaviour, nullptr);
    ASSERT_NE(behaviour->GetScript(), nullptr) << behaviour->GetScriptInstanceID();
    ASSERT_NE(behaviour->GetClass(), nullptr) << behaviour->GetScript()->GetScriptClassName() << " in " << behaviour->GetScript()->GetAssemblyName() << " " << log.AllText();
    auto* font = static_cast<Glyx::GlyphwellFont*>(behaviour->GetInstance());
    ASSERT_NE(font, nullptr) << log.AllText();
    EXPECT_EQ(font->klass, ScriptClassSlot<Glyx::GlyphwellFont>::klass);
    // Reading fills the stored fields only; the dictionaries are not stored and stay null until
    // the component awakes.
    EXPECT_EQ(font->m_characterDictionary, nullptr);
    // Awaking the component makes the font build its character and kerning dictionaries from the
    // fields just read.
    behaviour->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(font->m_characterDictionary, nullptr) << log.AllText();
    ASSERT_NE(font->m_kerningDictionary, nullptr);

    const DistanceFieldFont* sampled = GetDefaultDistanceFieldFont();
    ASSERT_NE(sampled, nullptr);
    ASSERT_NE(font->m_fontInfo, nullptr);
    EXPECT_EQ(font->m_fontInfo->CharacterCount, int32_t(sampled->glyphs.size()));
    const Glyx::GlyphInfo* v = Glyx::FindGlyph(font->m_characterDictionary, 'V');
    ASSERT_NE(v, nullptr);
    // The sampled glyphs start at code 32, so 'V', code 86, is at index 54. The dictionary is
    // searched by the code itself.
    EXPECT_EQ(v->xAdvance, sampled->glyphs['V' - 32].xAdvance);
    // The key is made from both codes, left one first.
    EXPECT_NE(Glyx::FindKerningPair(font->m_kerningDictionary, Glyx::KerningPairKey::KeyOf('A', 'V')), nullptr);
    // The atlas and the material, the distance-field shader over the atlas.
    ASSERT_NE(font->atlas, nullptr);
    ASSERT_NE(font->material, nullptr);
    // The font holds script objects; their instance IDs lead to the engine's texture and material,
    // whose data is checked below.
    auto* atlas = dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(font->atlas->GetInstanceID()));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetDataWidth(), sampled->atlasWidth);
    auto* material = dynamic_cast<Material*>(Object::FindObjectByInstanceID(font->material->GetInstanceID()));
    ASSERT_NE(material, nullptr);
    // The material stores its texture as an instance ID, so this shows that it points at the same
    // atlas as the font.
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex").index].m_Texture, atlas->GetInstanceID());
    // The material has to carry the scale the atlas was sampled with; a scale of 0 or less would
    // not count as a distance-field material.
    EXPECT_EQ(material->GetSavedProperties().m_Floats[FastPropertyName("_GradientScale").index], sampled->gradientScale);
    // Only the component read from the file is destroyed here; the atlas and material it refers to
    // are the builder's own objects.
    Object::DestroyImmediate(read);
}
