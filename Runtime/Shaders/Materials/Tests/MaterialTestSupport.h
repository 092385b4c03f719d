/*
 * Gives a test registered classes, shaders built from source strings and textures that saved
 * properties can refer to by number. Constructing MaterialObjects comes first: it sets up the
 * classes once per process, notes which objects already exist and installs the texture resolver.
 * Its destructor removes the resolver and destroys the engine objects added since. The registry of
 * TestTexture is shared by the whole process, and a texture is in it from its construction to its
 * destruction.
 */
#pragma once
// Shaders made from text and materials over them, on the recording device.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TevloPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"
#include "Tools/TestMain/LogCapture.h"

namespace materialtest
{
inline int32_t Id(const char* name) { return FastPropertyName(name).index; }

// Colour, texture and a float, a blend factor that the pass state reads, and
// a fixed-function pass that draws colour times texture.
inline const char* const kTintShader = R"(
Shader "Test/Tint" {
  Properties {
    _Color ("Color", Color) = (1, 0.5, 0.25, 1)
    _MainTex ("Base", 2D) = "white" {}
    _Cutoff ("Cutoff", Float) = 0.5
    _DstBlend ("Dst", Float) = 0
  }
  SubShader {
    Tags { "QUEUE" = "Transparent" "RenderType" = "Glass" }
    Pass {
      Blend One [_DstBlend]
      Color [_Color]
      SetTexture [_MainTex] { combine texture * primary }
    }
  }
}
)";

// Shares only _Color with the tint shader, under a different default, and has two passes, no
// texture and no tags.
inline const char* const kPlainShader = R"(
Shader "Test/Plain" {
  Properties { _Gloss ("Gloss", Float) = 0.25 _Color ("Color", Color) = (0, 0, 1, 1) }
  SubShader { Pass { Color [_Color] } Pass { Color (1, 1, 1, 1) } }
}
)";

inline const char* const kErrorShader = R"(Shader "Hidden/Test Error" { SubShader { Pass { Color (1, 0, 1, 1) } } })";

void RegisterMaterialTestClasses();

// The flag is static in an inline function, so all test sources share it and the class tables are
// built once per process.
inline void EnsureMaterialClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterMaterialTestClasses();
    Prismcode::InitPrismcode();
    InstallShaderAssetSeams();
}

// Overrides the active colour space while it lives. The destructor clears the override and does
// not bring back an earlier one, so scopes must not be nested.
struct ColorSpaceScope
{
    explicit ColorSpaceScope(bool linear) { SetActiveColorSpaceFunction(linear ? &Linear : &Gamma); }
    ~ColorSpaceScope() { SetActiveColorSpaceFunction(nullptr); }
    static int Linear() { return 1; }
    static int Gamma() { return 0; }
};

// A texture that saved references can name.
class TestTexture : public ShaderTestTexture
{
public:
    TestTexture(TextureID id, int32_t instanceID, int32_t width = 4, int32_t height = 4)
        : m_ID(id), m_InstanceID(instanceID), m_Width(width), m_Height(height)
    {
        Registry().insert(this);
    }
    ~TestTexture() override
    {
        // Leaves the registry before detaching, so Resolve cannot hand out a texture that is being
        // destroyed.
        Registry().erase(this);
        DetachAllTexEnvUsers();
    }
    TextureID GetTextureID() const override { return m_ID; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetInstanceID() const { return m_InstanceID; }

    static std::set<TestTexture*>& Registry()
    {
        static std::set<TestTexture*> textures;
        return textures;
    }
    static ShaderTexture* Resolve(int32_t instanceID)
    {
        // Instance IDs should be unique: the set is ordered by address, so of two textures with
        // one ID the lower address wins. An unknown ID gives null.
        for (TestTexture* t : Registry())
            if (t->m_InstanceID == instanceID)
                return t;
        return nullptr;
    }
    // Pixel tests bind textures of their own, which have no instance ID.
    static int32_t InstanceIDOf(const ShaderTexture* texture)
    {
        // The cast gives null for a null pointer as well as for a foreign texture, so both answer
        // 0, and no test texture should use 0 as its ID.
        const TestTexture* test = dynamic_cast<const TestTexture*>(texture);
        return test != nullptr ? test->m_InstanceID : 0;
    }
    static void Install() { SetSavedTextureResolver(SavedTextureResolver{&Resolve, &InstanceIDOf}); }
    static void Uninstall() { SetSavedTextureResolver(SavedTextureResolver{}); }

private:
    TextureID m_ID;
    int32_t m_InstanceID;
    int32_t m_Width, m_Height;
};

// Objects made during a test are destroyed after it.
class MaterialObjects
{
public:
    MaterialObjects()
    {
        EnsureMaterialClasses();
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        // Objects that were there before the test, such as built-in ones, are remembered so that
        // the destructor spares them.
        m_Existing.insert(ids.begin(), ids.end());
        TestTexture::Install();
    }
    ~MaterialObjects()
    {
        TestTexture::Uninstall();
        // Materials first: they release what they hold of their shaders.
        for (int classID : {Material::kClassID, 0})
        {
            // Listed afresh for each round, the second taking every class. Each ID is looked up
            // again before use, because destroying one object may already have removed another on
            // the list.
            std::vector<int> ids;
            Object::FindAllDerivedObjectIDs(classID, &ids, false);
            for (int id : ids)
                if (m_Existing.count(id) == 0)
                    if (Object* o = Object::FindObjectByInstanceID(id))
                        Object::DestroyImmediate(o);
        }
    }
    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        EXPECT_NE(shader, nullptr);
        // A failed parse is not reported here: the shader is returned either way, and a test that
        // cares must check it.
        if (shader != nullptr)
            shader->SetScriptText(text);
        return shader;
    }
    Shader* MakeErrorShader()
    {
        Shader* shader = MakeShader(kErrorShader);
        Shader::SetErrorShader(shader);
        return shader;
    }

private:
    std::set<int> m_Existing;
};
} // namespace materialtest
