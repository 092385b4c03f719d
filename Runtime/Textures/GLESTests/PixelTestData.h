#pragma once
// What the pixel suites that draw loaded data share around their device: an
// error shader, the built-in textures, a fresh folder that the test's data is
// written to and read back from through a persistent manager, and the objects
// that existed before the test, so that only what the test made is destroyed
// after it.
#include <initializer_list>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"

struct PixelTestData
{
    // On the current device, after the shader runtime has started: the data
    // folder is "<prefix>-<process>-es<version>" in the test's temporary
    // folder. Objects made before this call are left alone by
    // DestroyNewObjects.
    void SetUp(const std::string& prefix, int version)
    {
        error = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        error->SetScriptText(R"(Shader "Hidden/Test Error" { SubShader { Pass { Color (1, 0, 1, 1) } } })");
        Shader::SetErrorShader(error);
        BuiltinTextures::Create();
        folder = PixelTestOutputFolder() + "/" + prefix + "-" + std::to_string(::getpid()) + "-es" + std::to_string(version);
        DeleteFileOrDirectory(folder);
        CreateDirectoryRecursive(folder);
        SetBaseDirectoryForRelativePaths(folder);
        manager = CreatePersistentManager();
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        existing.insert(ids.begin(), ids.end());
    }

    // Destroys what the test made, class by class in the order given (0:
    // every class), so that materials can go before the shaders and textures
    // they hold.
    void DestroyNewObjects(std::initializer_list<int> classOrder) const
    {
        for (int classID : classOrder)
        {
            std::vector<int> ids;
            Object::FindAllDerivedObjectIDs(classID, &ids, false);
            for (int id : ids)
                if (existing.count(id) == 0)
                    if (Object* o = Object::FindObjectByInstanceID(id))
                        Object::DestroyImmediate(o);
        }
    }

    // After the objects: the manager, the folder, the built-in textures and
    // the error shader.
    void TearDown()
    {
        if (manager != nullptr)
            DestroyPersistentManager();
        manager = nullptr;
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(folder);
        BuiltinTextures::Destroy();
        Shader::SetErrorShader(nullptr);
        if (error != nullptr)
            Object::DestroyImmediate(error);
        error = nullptr;
    }

    Shader* error = nullptr;
    std::string folder;
    PersistentManager* manager = nullptr;
    std::set<int> existing;
};
