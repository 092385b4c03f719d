#pragma once
// The common ground of the animated drawing suites: the classes started once,
// a device of the case's version, the shader seams, a renderer scene of its
// own and a data folder for the case's files.
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include "Runtime/Animation/Animator.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"

namespace animationtest
{
void StartAnimationTestClasses();

class AnimationPixelTest : public ::testing::TestWithParam<int>
{
protected:
    // A device of `size` pixels square and the folder `name` for the data.
    void SetUpPixels(const char* name, int size)
    {
        static bool s_Classes = (StartAnimationTestClasses(), true);
        ASSERT_TRUE(s_Classes);
        ASSERT_NE(GetAnimatorManager(), nullptr);
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), size, true);
        ASSERT_NE(m_Scope->device, nullptr);
        m_Device = m_Scope->device;
        Prismcode::InitPrismcode();
        InstallShaderAssetSeams();
        SetRendererScene(&m_RendererScene);
        m_Data.SetUp(name, GetParam());
    }

    // Destroys the objects of the given classes that the case made, then the
    // data and the device.
    void TearDownPixels(std::initializer_list<int> newObjectClasses)
    {
        m_Data.DestroyNewObjects(newObjectClasses);
        Renderer::UpdateAllQueuedRenderers();
        m_Data.TearDown();
        SetRendererScene(nullptr);
        m_Scope.reset();
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    GfxDevice* m_Device = nullptr;
    PixelTestData m_Data;
    RendererScene m_RendererScene;
};
} // namespace animationtest
