#pragma once
// What the pixel suites that draw loaded data share around their device: an
// error shader, the built-in textures, a fresh folder that the test's data is
// written to and read back from through a persistent manager, and the objects
// that existed before the test, so that only what the test made is destroyed
// after it.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"

// A quad that shows its material's main texture as it is, and the identity
// matrix the quads are drawn with.
inline const char* const kTexturedShader = R"shader(
Shader "Test/Textured Quad" {
  Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
  SubShader {
    Pass {
      Cull Off ZTest Always ZWrite Off Blend Off
      SetTexture [_MainTex] { combine texture }
    }
  }
}
)shader";
inline const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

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

// Two width × height RGBA images equal within 2 per channel; otherwise both
// are written beside the log as <base>-actual.png and <base>-expected.png and
// the failure names the worst channel and its values.
inline ::testing::AssertionResult PixelsMatchWithinTwo(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int width,
                                                        int height, const std::string& base)
{
    if (actual.size() != size_t(width) * size_t(height) * 4 || expected.size() != actual.size())
        return ::testing::AssertionFailure() << "images of " << actual.size() << " and " << expected.size() << " bytes for " << width << " x "
                                             << height;
    int worst = 0, wx = 0, wy = 0, wc = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const size_t i = size_t((y * width + x) * 4 + c);
                const int d = std::abs(int(actual[i]) - int(expected[i]));
                if (d > worst)
                    worst = d, wx = x, wy = y, wc = c;
            }
    if (worst <= 2)
        return ::testing::AssertionSuccess();
    WriteImageToPNGFile(ImageRef(width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(actual.data())), base + "-actual.png");
    WriteImageToPNGFile(ImageRef(width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(expected.data())), base + "-expected.png");
    const size_t at = size_t((wy * width + wx) * 4 + wc);
    return ::testing::AssertionFailure() << "channel " << wc << " off by " << worst << " at (" << wx << ", " << wy << "): "
                                         << int(actual[at]) << " for " << int(expected[at]) << "; images in " << base
                                         << "-actual.png and -expected.png";
}

// The same for two size × size images.
inline ::testing::AssertionResult PixelsMatchWithinTwo(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int size,
                                                        const std::string& base)
{
    return PixelsMatchWithinTwo(actual, expected, size, size, base);
}
