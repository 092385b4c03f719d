/*
 * Builds a small scene whose image can be worked out by hand, and the script component that
 * captures it. AddRenderShowcaseScene makes the camera first, then the shaders, the quad mesh and
 * the sprite material, and places objects only when all of those exist; rectangles and sky colours
 * come from RenderShowcaseLayout. AddShowcaseCaptureScript finds the camera by name, so the scene
 * has to be built before it runs.
 */
#include "Tools/DataBuilder/RenderSceneBuilder.h"

#include <cstdio>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/SpriteDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include "Tools/DefaultScripts/ShowcaseScripts.h"

namespace
{
const char* const kShowcaseOpaqueShader = R"shader(
Shader "Showcase/Opaque Color" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader { Tags { "RenderType" = "Opaque" } Pass { Cull Off ZWrite On Color [_Color] } }
}
)shader";

// With this blend, blue at alpha 0.5 over the red quad gives (0.5, 0, 0.5). ZWrite Off keeps the
// strip out of the depth buffer, so it hides nothing drawn after it.
const char* const kShowcaseTransparentShader = R"shader(
Shader "Showcase/Transparent Color" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader {
    Tags { "QUEUE" = "Transparent" "RenderType" = "Transparent" }
    Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Color [_Color] }
  }
}
)shader";

// Writes one pass for each row of kSkyFaces, in the table's order. Reordering the rows moves the
// colours to other faces.
std::string SkyShaderText()
{
    std::string text = "Shader \"Showcase/Six Sided Sky\" {\n  SubShader {\n    Cull Off ZWrite Off Fog { Mode Off }\n";
    for (const auto& face : RenderShowcaseLayout::kSkyFaces)
    {
        char pass[96];
        // Bytes become fractions of 255: 40 is printed as 0.156863. %g keeps six significant
        // digits, so a line stays well within the 96 characters.
        std::snprintf(pass, sizeof(pass), "    Pass { Color (%g, %g, %g, 1) }\n", face[0] / 255.0, face[1] / 255.0, face[2] / 255.0);
        text += pass;
    }
    return text + "  }\n}\n";
}

// Stored as text, parsed by the player on load for its device: the data
// builder's own process has no device to parse it for.
Shader* MakeShader(DataFolderBuilder& builder, const std::string& fileName, const std::string& text)
{
    return AddShaderAsset(builder, fileName, text);
}

// The rectangle's lower left corner becomes the position and its extent the scale, so the mesh has
// to span 0 to 1 from its own origin. kRedQuad gives position (-0.75, -0.5) and scale (0.5, 1, 1).
void AddQuad(DataFolderBuilder& builder, const std::string& fileName, const char* name, Mesh& quad, Material& material, const float rect[4], float z)
{
    AddMeshRendererObject(builder, fileName, name, quad, Vector3f(rect[0], rect[1], z), Vector3f(rect[2] - rect[0], rect[3] - rect[1], 1),
                          {&material});
}
} // namespace

Camera* AddRenderShowcaseScene(DataFolderBuilder& builder, const std::string& fileName, Material* sharedSpriteMaterial)
{
    Camera* camera = AddMainCamera(builder, fileName);
    if (camera == nullptr)
        return nullptr;
    camera->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, 0, -10));
    camera->SetOrthographic(true);
    // The size is half the view's height: y from -1 to 1 is visible, which holds every rectangle
    // of the layout.
    camera->SetOrthographicSize(1.0f);
    camera->SetClearFlags(Camera::kSkybox);
    Shader* sky = MakeShader(builder, fileName, SkyShaderText());
    Shader* opaque = MakeShader(builder, fileName, kShowcaseOpaqueShader);
    Shader* transparent = MakeShader(builder, fileName, kShowcaseTransparentShader);
    Mesh* quad = AddGridMesh(builder, fileName, "Showcase Quad", 1, 1, false);
    Material* spriteMaterial = sharedSpriteMaterial;
    if (spriteMaterial == nullptr)
    {
        // The engine's own sprite shader, its copy in this file.
        Shader* spriteShader = MakeShader(builder, fileName, GetSpritesDefaultShaderText());
        spriteMaterial = spriteShader != nullptr ? AddFlatColorMaterial(builder, fileName, *spriteShader, "Showcase Sprite Material", ColorRGBAf(1, 1, 1, 1)) : nullptr;
    }
    // The camera is returned even when a part is lacking, so a result other than null doesn't
    // prove that the quads and the sprite were added.
    if (sky == nullptr || opaque == nullptr || transparent == nullptr || quad == nullptr || spriteMaterial == nullptr)
        return camera;
    auto* skybox = dynamic_cast<Skybox*>(builder.CreateObject(fileName, Skybox::kClassID));
    if (skybox != nullptr)
    {
        skybox->SetMaterial(AddFlatColorMaterial(builder, fileName, *sky, "Showcase Sky", ColorRGBAf(1, 1, 1, 1)));
        camera->GetGameObject().AppendComponentNoNotify(*skybox);
    }
    Material* red = AddFlatColorMaterial(builder, fileName, *opaque, "Showcase Red", ColorRGBAf(1, 0, 0, 1));
    Material* blue = AddFlatColorMaterial(builder, fileName, *transparent, "Showcase Blue", ColorRGBAf(0, 0, 1, 0.5f));
    AddQuad(builder, fileName, "Showcase Red Quad", *quad, *red, RenderShowcaseLayout::kRedQuad, 0.0f);
    // At z -1 the strip is 9 units from the camera, the red quad and the sprite 10.
    AddQuad(builder, fileName, "Showcase Blue Strip", *quad, *blue, RenderShowcaseLayout::kBlueStrip, -1.0f);
    // A 4 x 4 green texture drawn 0.5 units wide: 8 texels per unit.
    Texture2D* green = AddGeneratedTexture(builder, fileName, "Showcase Green", 4, 4, kTexFormatRGBA32, false, [](uint8_t* texel, int, int) {
        texel[0] = 0;
        texel[1] = 255;
        texel[2] = 0;
        texel[3] = 255;
    });
    // Only the material made here gets the texture; one handed in by the caller is left as it
    // came.
    if (green != nullptr && spriteMaterial != sharedSpriteMaterial)
        SetBuiltMaterialTexture(*spriteMaterial, "_MainTex", *green);
    if (green != nullptr)
        if (Sprite* sprite = AddSpriteAsset(builder, fileName, "Showcase Green Sprite", *green, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 8.0f))
        {
            SpriteSceneObject object;
            object.name = "Showcase Sprite";
            object.sprite = sprite;
            const float* r = RenderShowcaseLayout::kGreenSprite;
            // The sprite's pivot is its middle, so it is placed at the centre of its rectangle: x
            // (0.25 + 0.75) / 2 = 0.5, y 0.
            object.position = Vector3f((r[0] + r[2]) / 2, (r[1] + r[3]) / 2, 0.0f);
            AddSpriteSceneObject(builder, fileName, object, spriteMaterial);
        }
    return camera;
}

void AddShowcaseCaptureScript(DataFolderBuilder& builder, MonoManager& manager)
{
    GameObject* camera = FindObjectNamed<GameObject>("Main Camera");
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID));
    if (camera == nullptr || script == nullptr || behaviour == nullptr)
        return;
    // The assembly is listed only once the camera and both objects are known to exist.
    manager.GetAssemblyNames().push_back(kShowcaseScriptsAssembly);
    script->Init(kShowcaseCaptureClassName, kShowcaseCaptureClassName, "", kShowcaseScriptsAssembly, false);
    behaviour->SetScriptReference(script->GetInstanceID());
    camera->AppendComponentNoNotify(*behaviour);
}
