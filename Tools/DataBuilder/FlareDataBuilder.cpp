/*
 * Puts lens flare test data into a data folder: the flare shader, a plain texture, the flare
 * asset, and scene objects that show or block a flare. Each function creates its objects through
 * the builder, resets them and then fills in values, returning null as soon as something cannot be
 * made. Objects made before such a failure stay in the builder. An asset is made before what
 * points at it, so the texture comes before the flare and the flare before its source.
 */
#include "Tools/DataBuilder/FlareDataBuilder.h"

#include <algorithm>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"

namespace
{
constexpr int kFlareShaderLocalID = 102;

// Blend One One adds the sprite to the image, so the default black texture adds nothing. The
// generated programs go inside the open "vp" block, which the last piece of text closes.
std::string FlareShaderText()
{
    std::string s = "// Lens flare sprites: the flare texture times the vertex colour, added\n"
                    "// over the finished image.\n"
                    "Shader \"Hidden/Internal-Flare\" {\n  Properties { _FlareTexture (\"Flare\", 2D) = \"black\" {} }\n  SubShader {\n"
                    "    Tags { \"Queue\" = \"Transparent\" }\n"
                    "    Pass {\n      Cull Off ZWrite Off ZTest Always Blend One One Fog { Mode Off }\n      Program \"vp\" {\n";
    s += TintedSpritePrograms("_FlareTexture", "TEX(_FlareTexture, uv) * tint");
    s += "      }\n    }\n  }\n  Fallback Off\n}\n";
    return s;
}

template<class T>
T* AddComponentTo(DataFolderBuilder& builder, const std::string& fileName, Transform& t)
{
    T* component = builder.Create<T>(fileName);
    if (component == nullptr)
        return nullptr;
    // Reset comes before the caller's own settings, which it could otherwise overwrite.
    component->Reset();
    t.GetGameObjectPtr()->AppendComponentNoNotify(*component);
    return component;
}
} // namespace

Shader* AddFlareShaderData(DataFolderBuilder& builder)
{
    return AddShaderAsset(builder, kDefaultResourcesFileName, FlareShaderText(), kFlareShaderLocalID);
}

Texture2D* AddFlareTexture(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& color)
{
    // The callback fills each texel with the same four bytes. Clamping keeps the conversion within
    // a byte and adding 0.5 rounds: 0.5 becomes 127.5 + 0.5 = 128, and 2.0 becomes 255.
    Texture2D* texture = AddGeneratedTexture(builder, fileName, "Flare Texture", 2, 2, kTexFormatRGBA32, false, [&](uint8_t* texel, int, int) {
        const float v[4] = {color.r, color.g, color.b, color.a};
        for (int i = 0; i < 4; ++i)
            texel[i] = uint8_t(std::clamp(v[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    });
    if (texture == nullptr)
        return nullptr;
    // Filter mode 0 is point and wrap mode 1 is clamp.
    texture->GetSettingsNoApply().m_FilterMode = 0;
    texture->GetSettingsNoApply().m_WrapMode = 1;
    return texture;
}

Flare* AddFlareAsset(DataFolderBuilder& builder, const std::string& fileName, const char* name, Texture2D* texture, int layout,
                     const std::vector<FlareElement>& elements, bool useFog)
{
    auto* flare = builder.Create<Flare>(fileName);
    if (flare == nullptr)
        return nullptr;
    flare->Reset();
    flare->SetName(name);
    // The texture may live in another file, which then joins this file's externals when it is
    // written.
    flare->SetTexture(texture);
    flare->SetTextureLayout(layout);
    flare->SetElements(elements);
    flare->SetUseFog(useFog);
    return flare;
}

LensFlare* AddLensFlareObject(DataFolderBuilder& builder, const std::string& fileName, const LensFlareSceneObject& object, Flare* flare)
{
    // The null parent makes this a root object, so the local position and angles set below are
    // also its world ones.
    Transform* transform = AddSceneGameObject(builder, fileName, object.name, nullptr);
    if (transform == nullptr)
        return nullptr;
    auto* lensFlare = AddComponentTo<LensFlare>(builder, fileName, *transform);
    if (lensFlare == nullptr)
        return nullptr;
    transform->SetLocalPosition(object.position);
    transform->SetLocalEulerAngles(object.eulerAngles);
    transform->GetGameObject().SetLayer(object.layer);
    lensFlare->SetFlare(flare);
    lensFlare->SetColor(object.color);
    lensFlare->SetBrightness(object.brightness);
    lensFlare->SetFadeSpeed(object.fadeSpeed);
    lensFlare->SetIgnoreLayers(object.ignoreLayers);
    lensFlare->SetDirectional(object.directional);
    return lensFlare;
}

FlareLayer* AddFlareLayer(DataFolderBuilder& builder, const std::string& fileName, Camera& camera)
{
    // A camera whose game object has no transform gets no layer, and the result is null.
    Transform* transform = camera.GetGameObject().QueryTransform();
    return transform != nullptr ? AddComponentTo<FlareLayer>(builder, fileName, *transform) : nullptr;
}

BoxCollider* AddBoxOccluder(DataFolderBuilder& builder, const std::string& fileName, const char* name, const Vector3f& centre, float size, int layer)
{
    Transform* transform = AddSceneGameObject(builder, fileName, name, nullptr);
    if (transform == nullptr)
        return nullptr;
    auto* box = AddComponentTo<BoxCollider>(builder, fileName, *transform);
    if (box == nullptr)
        return nullptr;
    transform->SetLocalPosition(centre);
    transform->GetGameObject().SetLayer(layer);
    // The one edge length serves all three axes, so the box is a cube centred on the object's
    // position as long as the collider's centre is at its origin.
    box->SetSize(Vector3f(size, size, size));
    return box;
}
