/*
 * Sets up and unwinds the global state that shader tests share: device, index slot, error shader
 * and log. SetUp notes which objects already exist, and TearDown destroys the ones not on that
 * list, so tests need not delete their shaders. The Make helpers build on each other, one storing
 * the text and the other also parsing and indexing it.
 */
#include "Runtime/Shaders/Assets/Tests/ShaderAssetFixture.h"
#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/Assets/BuiltinShaders.h"
#include "Runtime/Shaders/PropertySheet.h"

void ShaderAssetTest::SetUp()
{
    EnsureShaderAssetTestClasses();
    Prismcode::InitPrismcode();
    InstallShaderAssetSeams();
    SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
    // Taken before the index and the error shader are made, so TearDown destroys those two as
    // well.
    Object::FindAllDerivedObjectIDs(0, &m_ExistingIDs, false);

    m_PreviousMapper = GetManagerTable().GetManagerIfExists(kScriptMapperSlot);
    m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    GetManagerTable().SetManager(kScriptMapperSlot, m_Mapper);

    m_ErrorShader = MakeShader(GetBuiltinShaderText("Internal-ErrorShader.shader"), false);
    ASSERT_TRUE(m_ErrorShader->IsSupported());
    Shader::SetErrorShader(m_ErrorShader);
    m_Log.Clear();
}

void ShaderAssetTest::TearDown()
{
    // Emptied first, so the slot does not point at the index once the loop below has destroyed it.
    GetManagerTable().SetManager(kScriptMapperSlot, nullptr);
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(0, &ids, false);
    // Newest first, so that shaders go before what they were made from.
    std::sort(ids.rbegin(), ids.rend());
    for (int id : ids)
        if (std::find(m_ExistingIDs.begin(), m_ExistingIDs.end(), id) == m_ExistingIDs.end())
            Object::DestroyImmediate(Object::FindObjectByInstanceID(id));
    GetManagerTable().SetManager(kScriptMapperSlot, m_PreviousMapper);
    // Destroying the error shader asset is not enough, as its runtime shader is held apart from
    // it.
    ReleaseErrorShaderRuntime();
    SetShaderMaterialHooks(ShaderMaterialHooks());
    SetGfxDevice(nullptr);
    gGraphicsCaps = GraphicsCaps();
}

Shader* ShaderAssetTest::MakeUnparsedShader(const std::string& text)
{
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScript(text);
    return shader;
}

Shader* ShaderAssetTest::MakeShader(const std::string& text, bool inIndex, int hideFlags)
{
    Shader* shader = MakeUnparsedShader(text);
    shader->SetHideFlags(hideFlags);
    shader->SetScriptText(text);
    // Follows the parse because the shader takes its name from the parsed text.
    if (inIndex && m_Mapper != nullptr)
        m_Mapper->AddShader(*shader);
    return shader;
}

std::string ShaderAssetTest::TestFolder() const
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string folder = root != nullptr ? root : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process 4711 running ShadowPasses gets /tmp/shaderassets-4711-ShadowPasses by default. A
    // second call in the same test returns the same path, emptied again.
    folder += "/shaderassets-" + std::to_string(::getpid()) + "-" + info->name();
    DeleteFileOrDirectory(folder);
    CreateDirectory(folder);
    return folder;
}
