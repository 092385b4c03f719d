#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tools/TestMain/LogCapture.h"

// Shader classes registered once per process; per test a null device, the
// built-in error shader made from its source, an empty shader-name index in
// its slot, and every object the test made destroyed afterwards.
class ShaderAssetTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A shader with the text set (and parsed).
    Shader* MakeShader(const std::string& text, bool inIndex = true, int hideFlags = 0);
    // A shader holding the text without parsing it yet.
    Shader* MakeUnparsedShader(const std::string& text);
    ScriptMapper& Index() { return *m_Mapper; }
    Shader* ErrorShader() const { return m_ErrorShader; }
    // A folder of its own for this test.
    std::string TestFolder() const;

    LogCapture m_Log;

private:
    std::vector<int> m_ExistingIDs;
    Shader* m_ErrorShader = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Object* m_PreviousMapper = nullptr;
};

void EnsureShaderAssetTestClasses();
