#include "Tools/DefaultScripts/UIShowcaseScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"
#include "ScriptApi/UI/UIScriptClasses.h"

namespace
{
using namespace TevloEngine;

Material* ClippedCopy(Material* plain)
{
    auto* copy = static_cast<Material*>(ScriptObjectNew(ScriptClassSlot<Material>::klass));
    copy->ConstructWithMaterial(plain);
    // Drawn only where the mask above wrote its value 1.
    copy->SetFloatByName(ScriptStringNew("_Stencil"), 1.0f);
    copy->SetFloatByName(ScriptStringNew("_StencilComp"), 3.0f);
    copy->SetFloatByName(ScriptStringNew("_StencilReadMask"), 1.0f);
    return copy;
}

Texture2D* FilledTexture()
{
    auto* texture = static_cast<Texture2D*>(ScriptObjectNew(ScriptClassSlot<Texture2D>::klass));
    texture->Construct(2, 2);
    auto* pixels = static_cast<ScriptArrayOf<Color>*>(ScriptArrayNew(ScriptClassSlot<Color>::klass, 4));
    const float* t = UIShowcaseLayout::kTexel;
    for (int i = 0; i < 4; ++i)
        pixels->Data()[i] = Color{t[0], t[1], t[2], t[3]};
    texture->SetPixelsAll(pixels);
    texture->ApplyDefault();
    return texture;
}

struct UIShowcaseFeeder : MonoBehaviour
{
    void Start()
    {
        Material* plain = Canvas::GetDefaultCanvasMaterial();
        if (!Object::op_Implicit(plain))
        {
            LogString("UI showcase: no default canvas material");
            return;
        }
        Material* clipped = ClippedCopy(plain);
        Texture2D* texture = FilledTexture();
        int fed = 0;
        for (const UIShowcaseElement& e : UIShowcaseLayout::kElements)
        {
            GameObject* go = GameObject::Find(ScriptStringNew(e.name));
            CanvasRenderer* renderer = Object::op_Implicit(go) ? go->GetComponent<CanvasRenderer>() : nullptr;
            if (!Object::op_Implicit(renderer))
            {
                LogString(std::string("UI showcase: no canvas renderer on ") + e.name);
                continue;
            }
            auto* vertices = static_cast<ScriptArrayOf<UIVertex>*>(ScriptArrayNew(ScriptClassSlot<UIVertex>::klass, 4));
            const float xs[4] = {e.rect[0], e.rect[0], e.rect[2], e.rect[2]};
            const float ys[4] = {e.rect[1], e.rect[3], e.rect[3], e.rect[1]};
            for (int i = 0; i < 4; ++i)
            {
                UIVertex v = UIVertex::simpleVert;
                v.position = Vector3{xs[i], ys[i], 0.0f};
                vertices->Data()[i] = v;
            }
            renderer->SetVertices(vertices, 4);
            renderer->SetMaterial(e.kind == 2 ? clipped : plain, e.kind == 3 ? texture : nullptr);
            renderer->SetColor(Color{e.color[0], e.color[1], e.color[2], e.color[3]});
            if (e.kind == 1)
                renderer->set_isMask(true);
            ++fed;
        }
        LogString("UI showcase: fed " + std::to_string(fed) + " renderers");
    }
};

void RegisterClasses(ScriptImage* image)
{
    ScriptClassBuilder<UIShowcaseFeeder>(image, "", kUIShowcaseFeederClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&UIShowcaseFeeder::Start>("Start", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterUIShowcaseScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kUIShowcaseScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kUIShowcaseScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
