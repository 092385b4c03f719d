#pragma once
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Sprite;

// A renderer with a unit box around its origin, standing in the slot of a
// renderer class this binary does not build.
class BoxRenderer : public Renderer
{
public:
    static constexpr int kClassID = 26;
    BoxRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererParticle, label, mode) {}
    int GetClassID() const override { return kClassID; }
    void UpdateLocalAABB() override { m_LocalAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)); }
    void Render(int, const ChannelBindings&) override { ++renderCount; }
    int renderCount = 0;
};

// The engine started once per binary with the renderer and texture classes;
// each test gets its own renderer scene, and its objects are destroyed after it.
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    GameObject& MakeObject(const char* name);
    template<class T>
    T& AddTo(GameObject& go, const char* className)
    {
        T* component = dynamic_cast<T*>(AddComponentNamed(go, className));
        EXPECT_NE(component, nullptr) << className;
        return *component;
    }
    BoxRenderer& Make(const char* name) { return AddTo<BoxRenderer>(MakeObject(name), "ParticleRenderer"); }
    // A full-rectangle sprite of width x height pixels at 100 pixels per unit.
    Sprite& MakeSprite(int width, int height);

    RendererScene m_Scene;

private:
    Component* AddComponentNamed(GameObject& go, const char* className);
    std::vector<int> m_Objects;
};
