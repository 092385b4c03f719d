/*
 * Writes one program asset into a built data file, reads it back and checks which texts survive.
 * The name, script and path must return unchanged, while the two run-time texts must come back
 * empty.
 */
#include <gtest/gtest.h>
#include "Runtime/Shaders/Compute/CGProgram.h"
#include "Runtime/Shaders/Compute/Tests/ComputeTestSupport.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

TEST(CGProgram, FileObjectLoadsAsTextAssetWithAnEmptyTextName)
{
    EXPECT_TRUE(IsDerivedFrom(CGProgram::kClassID, TextAsset::kClassID));
    Object* loaded = nullptr;
    {
        // The builder and log capture end with this scope, so the later checks use only the loaded
        // object.
        DataFolderBuilder builder;
        CGProgram* program = builder.Create<CGProgram>("sharedassets0.assets");
        ASSERT_NE(program, nullptr);
        program->SetName("Blur");
        program->SetScriptText("float4 frag() : COLOR { return 1; }");
        program->SetPathName("Assets/Blur.cginc");
        // Run-time texts stay out of the file.
        program->SetProgramText("compiled");
        program->SetProgramName("BlurProgram");
        LogCapture log;
        loaded = ReadBuiltObject(builder, "sharedassets0.assets");
        EXPECT_EQ(log.Count(), 0u);
    }
    ASSERT_NE(loaded, nullptr);
    // The literal pins the class number, so a changed kClassID fails here.
    EXPECT_EQ(loaded->GetClassID(), 109);
    auto* text = dynamic_cast<TextAsset*>(loaded);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetName(), "Blur");
    EXPECT_EQ(text->GetScript(), "float4 frag() : COLOR { return 1; }");
    EXPECT_EQ(text->GetPathName(), "Assets/Blur.cginc");
    // Empty although the source object's program name was set, which shows that the name was not
    // written.
    EXPECT_EQ(text->GetScriptClassName(), "");
    EXPECT_EQ(static_cast<CGProgram*>(text)->GetProgramText(), "");
    Object::DestroyImmediate(loaded);
}
