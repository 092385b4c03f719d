// Materials written by the data builder into a data folder and loaded back
// through the persistent manager, shader reference and all.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Materials/Tests/MaterialTestSupport.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

using namespace materialtest;

namespace
{
// Gives each test an empty folder of its own: leftovers are deleted before it is created, and the
// process ID keeps parallel runs apart. With the variable unset, process 812 and "roundtrip" give
// /tmp/materials-812-roundtrip.
std::string DataFolder(const char* name)
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string folder = std::string(root != nullptr ? root : "/tmp") + "/materials-" + std::to_string(::getpid()) + "-" + name;
    DeleteFileOrDirectory(folder);
    CreateDirectoryRecursive(folder);
    return folder;
}

// The builder creates the object, so the Reset and AwakeFromLoad that Material::Produce would run
// are called here by hand.
Material* NewMaterial(DataFolderBuilder& builder, Shader* shader, const char* name)
{
    Material* material = builder.Create<Material>("sharedassets0.assets");
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetName(name);
    material->SetShader(shader);
    return material;
}
}

TEST(MaterialFiles, MaterialsRoundTripThroughTheDataBuilder)
{
    DeviceScope scope;
    MaterialObjects objects;
    objects.MakeErrorShader();
    const std::string folder = DataFolder("roundtrip");
    // The lookups below name the file only as sharedassets0.assets, so the base directory must
    // point at this folder before they run.
    SetBaseDirectoryForRelativePaths(folder);
    PersistentManager* manager = CreatePersistentManager();
    {
        DataFolderBuilder builder;
        Shader* shader = builder.Create<Shader>("sharedassets0.assets");
        ASSERT_TRUE(shader->SetScriptText(kTintShader));
        Material* changed = NewMaterial(builder, shader, "Changed");
        // Each value differs from the shader's default (0.125 against 0.5 here), so a property
        // lost on the way cannot pass by falling back.
        changed->SetFloat(Id("_Cutoff"), 0.125f);
        changed->SetColor(Id("_Color"), ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
        changed->SetTextureScale(Id("_MainTex"), Vector2f(3, 2));
        // B comes before A on purpose: keywords keep the order in which they were enabled, and a
        // sorted list would fail the comparison below.
        changed->SetShaderKeywords({"FILE_KW_B", "FILE_KW_A"});
        changed->SetCustomRenderQueue(2600);
        // One whose saved values were never filled in: the file still lists
        // every property of its shader.
        Material* untouched = NewMaterial(builder, shader, "Untouched");
        // The run-time sheet goes as well as the saved values, so what is read back has to come
        // from the defaults the shader declares.
        untouched->ReleasePropertySheet();
        untouched->GetSavedProperties().Clear();
        ASSERT_TRUE(builder.WriteFolder(folder));
    }

    LogCapture log;
    // Changed was created second in this file and Untouched third, after the shader, hence IDs 2
    // and 3.
    Material* changed = InstanceIDToObjectOfClass<Material>(manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 2));
    ASSERT_NE(changed, nullptr);
    EXPECT_STREQ(changed->GetName(), "Changed");
    // Asks the reference itself, because GetShader answers the default shader when the reference
    // is empty and would hide a lost one.
    ASSERT_NE(changed->GetShaderPPtr().Get(), nullptr);
    EXPECT_EQ(changed->GetShaderPPtr().Get()->GetShaderName(), "Test/Tint");
    // Checked ahead of the property getters, so that it shows what loading built.
    EXPECT_TRUE(changed->HasRuntimeSheet());
    EXPECT_EQ(changed->GetFloat(Id("_Cutoff")), 0.125f);
    EXPECT_EQ(changed->GetColor(Id("_Color")), ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(changed->GetTextureScale(Id("_MainTex")), Vector2f(3, 2));
    EXPECT_EQ(changed->GetShaderKeywords(), (std::vector<std::string>{"FILE_KW_B", "FILE_KW_A"}));
    // The keyword set is held apart from the list of names, so matching names alone would not show
    // that it was filled.
    EXPECT_TRUE(changed->GetShaderKeywordSet().IsEnabled(ShaderKeywordMap::FindOrCreate("FILE_KW_A")));
    EXPECT_EQ(changed->GetActualRenderQueue(), 2600);

    Material* untouched = InstanceIDToObjectOfClass<Material>(manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 3));
    ASSERT_NE(untouched, nullptr);
    const TevloPropertySheet& saved = untouched->GetSavedProperties();
    // The two floats are _Cutoff and _DstBlend; the colour and the texture are kept in maps of
    // their own.
    EXPECT_EQ(saved.m_Floats.size(), 2u);
    EXPECT_EQ(saved.m_Floats.at(Id("_Cutoff")), 0.5f);
    EXPECT_EQ(saved.m_Colors.at(Id("_Color")), ColorRGBAf(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(saved.m_TexEnvs.count(Id("_MainTex")), 1u);
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");

    // The loaded shader is left to MaterialObjects, which destroys what appeared after it was
    // constructed.
    for (Material* m : {changed, untouched})
        Object::DestroyImmediate(m);
    DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
}

// Cut material files end in the reader's error, never in a crash, and
// leave a material that still works.
TEST(MaterialFiles, TruncatedMaterialsAreRefusedCleanly)
{
    DeviceScope scope;
    MaterialObjects objects;
    objects.MakeErrorShader();
    Shader* shader = objects.MakeShader(kTintShader);
    Material* source = Material::CreateMaterial(shader, 0);
    source->SetShaderKeywords({"CUT_KW"});
    ByteVector bytes;
    {
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(storage);
        source->Transfer(transfer);
        ASSERT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    }
    // Every length tried is shorter than the whole, starting with an empty file: 23 bytes would
    // give cuts at 0, 5, 10, 15 and 20. The full length is left out because reading it would not
    // overrun.
    for (size_t cut = 0; cut < bytes.size(); cut += 5)
    {
        LogCapture log;
        const ByteVector part(bytes.begin(), bytes.begin() + ptrdiff_t(cut));
        Material* read = static_cast<Material*>(Object::Produce(Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        MemoryCacheReader storage(part);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().InitRead(storage, 0, part.size());
        read->Transfer(transfer);
        // The overrun is a state of the reader that is asked for after the transfer; the printed
        // cut tells which length failed.
        EXPECT_TRUE(transfer.GetCachedReader().IsOutOfBounds()) << cut;
        transfer.GetCachedReader().EndRead();
        read->AwakeFromLoad(kDidLoadFromDisk);
        // Uses the half-read material: the setter and the pass must cope with whatever fields the
        // cut left unread. The result of SetPass is ignored, since null is a permitted answer.
        read->SetFloat(Id("_Cutoff"), 1);
        read->SetPass(0, 0);
        Object::DestroyImmediate(read);
    }
}
