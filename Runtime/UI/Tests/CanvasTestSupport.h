#pragma once
#include <gtest/gtest.h>
#include <deque>
#include <vector>
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/UI/CanvasElement.h"

namespace uitest
{

// Element arrays as a canvas's element list holds them, with vertex buffers
// of their own: quads over a rect in canvas space, placeholders of nested
// canvases.
class ElementList
{
public:
    ElementList() { m_Elements.reserve(4096); }

    // `vertexCount` vertices in quads over `rect` (the last quad cut short
    // when the count is no multiple of four); uv0 runs 0..1 over the rect,
    // uv1 is half of it.
    UI::CanvasElement& Quad(int32_t material, int32_t texture, const Rectf& rect, int32_t vertexCount = 4)
    {
        std::vector<UI::UIVertex>& buffer = m_Buffers.emplace_back(size_t(std::max(vertexCount, 0)));
        const float xs[4] = {rect.x, rect.x, rect.x + rect.width, rect.x + rect.width};
        const float ys[4] = {rect.y, rect.y + rect.height, rect.y + rect.height, rect.y};
        const float us[4] = {0, 0, 1, 1};
        const float vs[4] = {0, 1, 1, 0};
        for (size_t i = 0; i < buffer.size(); ++i)
        {
            UI::UIVertex& v = buffer[i];
            const size_t c = i % 4;
            v.position = Vector3f(xs[c], ys[c], 0);
            v.normal = Vector3f(0, 0, -1);
            v.color = ColorRGBA32(255, 255, 255, 255);
            v.uv0 = Vector2f(us[c], vs[c]);
            v.uv1 = Vector2f(us[c] * 0.5f, vs[c] * 0.5f);
            v.tangent = Vector4f(1, 0, 0, -1);
        }
        UI::CanvasElement& e = m_Elements.emplace_back();
        e.material = material;
        e.texture = texture;
        e.orderAnchor = int32_t(m_Elements.size() - 1);
        e.rect = rect;
        e.boundsMin = Vector3f(rect.x, rect.y, 0);
        e.boundsMax = Vector3f(rect.x + rect.width, rect.y + rect.height, 0);
        e.vertices = buffer.empty() ? nullptr : buffer.data();
        e.vertexCount = vertexCount;
        return e;
    }

    UI::CanvasElement& Placeholder(const Rectf& rect, int32_t canvasID = 0)
    {
        UI::CanvasElement& e = m_Elements.emplace_back();
        e.orderAnchor = 0;
        e.rect = rect;
        e.nestedCanvas = true;
        e.nestedCanvasID = canvasID;
        return e;
    }

    void SetVertexColor(size_t element, ColorRGBA32 color)
    {
        auto* v = const_cast<UI::UIVertex*>(m_Elements[element].vertices);
        for (int32_t i = 0; i < m_Elements[element].vertexCount; ++i)
            v[i].color = color;
    }

    UI::CanvasElement& At(size_t i) { return m_Elements[i]; }
    const UI::CanvasElement* Data() const { return m_Elements.data(); }
    int32_t Count() const { return int32_t(m_Elements.size()); }

private:
    std::vector<UI::CanvasElement> m_Elements;
    std::deque<std::vector<UI::UIVertex>> m_Buffers;
};

inline int AnswerLinear() { return 1; }
inline int AnswerGamma() { return 0; }

// The project's colour space for one scope.
class ColorSpaceScope
{
public:
    explicit ColorSpaceScope(bool linear) { SetActiveColorSpaceFunction(linear ? &AnswerLinear : &AnswerGamma); }
    ~ColorSpaceScope() { SetActiveColorSpaceFunction(nullptr); }
};

// The engine started once per binary with the mesh and texture classes,
// without graphics; textures made by a test are destroyed after it.
inline void EnsureBatchingEngine()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    InstallRendererModule();
    InstallTextureModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
}

class CanvasBatchTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureBatchingEngine(); }
    void TearDown() override
    {
        for (int id : m_Objects)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        m_Objects.clear();
    }
    Texture2D& NewTexture()
    {
        auto* texture = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTexture, kCreateObjectDefault));
        Object::AssignRunTimeInstanceID(texture);
        texture->Reset();
        texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0);
        m_Objects.push_back(texture->GetInstanceID());
        return *texture;
    }

private:
    std::vector<int> m_Objects;
};

} // namespace uitest
