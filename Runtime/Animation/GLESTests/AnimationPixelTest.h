#pragma once
// The common ground of the animated drawing suites: the classes started once,
// a device of the case's version, the shader seams, a renderer scene of its
// own and a data folder for the case's files.
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>
#include "Runtime/Animation/Animator.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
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

    // Every object of `scene` read and woken as a level loads, root objects
    // activating their hierarchies; `ids` gets their instance IDs.
    void LoadSceneObjects(const char* scene, std::vector<int32_t>& ids)
    {
        SerializedFile* file = m_Data.manager->GetSerializedFile(scene);
        ASSERT_NE(file, nullptr);
        for (const SerializedObjectInfo& info : file->GetObjects())
        {
            ids.push_back(m_Data.manager->GetInstanceIDFromPathAndFileID(scene, info.localIdentifier));
            ASSERT_NE(m_Data.manager->ReadObject(ids.back()), nullptr);
        }
        for (int32_t id : ids)
            m_Data.manager->MakeObjectUnpersistent(id, 1);
        for (int32_t id : ids)
            if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
                if (go->QueryTransform()->GetParent() == nullptr)
                    go->ActivateHierarchy(0);
    }

    // The last object of type T among `ids`, or null.
    template<class T>
    static T* FindLoaded(const std::vector<int32_t>& ids)
    {
        T* found = nullptr;
        for (int32_t id : ids)
            if (auto* object = dynamic_cast<T*>(Object::FindObjectByInstanceID(id)))
                found = object;
        return found;
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    GfxDevice* m_Device = nullptr;
    PixelTestData m_Data;
    RendererScene m_RendererScene;
};
} // namespace animationtest
