#include "Tools/DataBuilder/LightSceneBuilder.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"

namespace
{
// The fragment stage of both passes, shared by both languages: `n` the
// world normal, `p` the world position.
#define TEVLO_LIT_COMMON                                                                                                           \
    "uniform highp vec4 _Color;\n"                                                                                                 \
    "uniform highp vec4 _WorldSpaceLightPos0;\n"                                                                                   \
    "uniform highp vec4 _LightColor0;\n"                                                                                           \
    "uniform highp mat4 _LightMatrix0;\n"                                                                                          \
    "uniform highp vec4 tevlo_SHAr;\n"                                                                                             \
    "uniform highp vec4 tevlo_SHAg;\n"                                                                                             \
    "uniform highp vec4 tevlo_SHAb;\n"                                                                                             \
    "highp float Attenuate(highp vec3 p) {\n"                                                                                      \
    "  if (_WorldSpaceLightPos0.w == 0.0) return 1.0;\n"                                                                           \
    "  highp vec3 l = (_LightMatrix0 * vec4(p, 1.0)).xyz; highp float x = dot(l, l);\n"                                            \
    "  if (x > 1.0) return 0.0;\n"                                                                                                 \
    "  highp float a = 1.0 / (1.0 + 25.0 * x);\n"                                                                                  \
    "  if (x >= 0.64) a *= 1.0 - (x - 0.64) / 0.36;\n"                                                                             \
    "  return max(a, 0.0);\n"                                                                                                      \
    "}\n"                                                                                                                          \
    "highp vec3 Diffuse(highp vec3 n, highp vec3 p) {\n"                                                                           \
    "  highp vec3 l = _WorldSpaceLightPos0.xyz - p * _WorldSpaceLightPos0.w;\n"                                                    \
    "  highp float len = length(l); if (len > 0.0) l /= len;\n"                                                                    \
    "  return _LightColor0.rgb * max(dot(n, l), 0.0) * Attenuate(p);\n"                                                            \
    "}\n"                                                                                                                          \
    "highp vec3 Ambient(highp vec3 n) {\n"                                                                                         \
    "  highp vec4 v = vec4(n, 1.0); return vec3(dot(tevlo_SHAr, v), dot(tevlo_SHAg, v), dot(tevlo_SHAb, v));\n"                    \
    "}\n"

std::string PassText(const char* lightMode, const char* state, const char* colour)
{
    std::string s = std::string("    Pass {\n      Tags { \"LIGHTMODE\" = \"") + lightMode + "\" }\n      " + state + "\n";
    s += "      Program \"vp\" {\n        SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\n"
         "attribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n"
         "varying highp vec3 wpos;\nvarying highp vec3 wnormal;\n"
         "void main() { wpos = (_Object2World * _glesVertex).xyz; wnormal = (_Object2World * vec4(_glesNormal, 0.0)).xyz; "
         "gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n" TEVLO_LIT_COMMON
         "varying highp vec3 wpos;\nvarying highp vec3 wnormal;\n"
         "void main() { highp vec3 n = normalize(wnormal); gl_FragColor = vec4(";
    s += colour;
    s += ", _Color.a); }\n#endif\n\" }\n";
    s += "        SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\n"
         "in vec4 _glesVertex;\nin vec3 _glesNormal;\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n"
         "out highp vec3 wpos;\nout highp vec3 wnormal;\n"
         "void main() { wpos = (_Object2World * _glesVertex).xyz; wnormal = (_Object2World * vec4(_glesNormal, 0.0)).xyz; "
         "gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n" TEVLO_LIT_COMMON
         "in highp vec3 wpos;\nin highp vec3 wnormal;\nout mediump vec4 _glesFragColor;\n"
         "void main() { highp vec3 n = normalize(wnormal); _glesFragColor = vec4(";
    s += colour;
    s += ", _Color.a); }\n#endif\n\" }\n      }\n    }\n";
    return s;
}

std::string LitDiffuseShaderText()
{
    std::string s = "// Per-pixel diffuse: ambient and the main directional light in the base\n"
                    "// pass, each further light added by its own pass.\n"
                    "Shader \"Lit/Diffuse\" {\n  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                    "  SubShader {\n    Tags { \"RenderType\" = \"Opaque\" }\n";
    s += PassText("FORWARDBASE", "Cull Off ZWrite On ZTest LEqual", "_Color.rgb * (Ambient(n) + Diffuse(n, wpos))");
    s += PassText("FORWARDADD", "Cull Off ZWrite Off ZTest LEqual Blend One One", "_Color.rgb * Diffuse(n, wpos)");
    s += "  }\n  Fallback Off\n}\n";
    return s;
}
} // namespace

Shader* AddLitDiffuseShader(DataFolderBuilder& builder, const std::string& fileName)
{
    Shader* shader = builder.Create<Shader>(fileName);
    if (shader == nullptr || !shader->SetScriptText(LitDiffuseShaderText()))
        return nullptr;
    return shader;
}

Light* AddLightObject(DataFolderBuilder& builder, const std::string& fileName, const LightSceneObject& object)
{
    Transform* transform = AddSceneGameObject(builder, fileName, object.name, nullptr);
    if (transform == nullptr)
        return nullptr;
    auto* light = dynamic_cast<Light*>(builder.CreateObject(fileName, Light::kClassID));
    if (light == nullptr)
        return nullptr;
    transform->SetLocalPosition(object.position);
    transform->SetLocalEulerAngles(object.eulerAngles);
    light->Reset();
    light->SetType(object.type);
    light->SetColor(object.color);
    light->SetIntensity(object.intensity);
    light->SetRange(object.range);
    light->SetSpotAngle(object.spotAngle);
    light->SetRenderMode(object.renderMode);
    light->SetShadows(object.shadows);
    transform->GetGameObject().AppendComponentNoNotify(*light);
    return light;
}

Camera* AddLitQuadScene(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& albedo)
{
    Camera* camera = AddMainCamera(builder, fileName);
    if (camera == nullptr)
        return nullptr;
    camera->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, 0, -10));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    if (auto* settings = builder.Create<RenderSettings>(fileName))
    {
        settings->Reset();
        const float a = LitSceneLayout::kAmbient;
        settings->SetAmbientLight(ColorRGBAf(a, a, a, 1));
    }
    Shader* shader = AddLitDiffuseShader(builder, fileName);
    Mesh* quad = AddGridMesh(builder, fileName, "Lit Quad", 1, 1, false);
    if (shader == nullptr || quad == nullptr)
        return camera;
    Material* material = AddFlatColorMaterial(builder, fileName, *shader, "Lit Material", albedo);
    if (material != nullptr)
        AddMeshRendererObject(builder, fileName, "Lit Quad", *quad, Vector3f(-1.5f, -1.5f, LitSceneLayout::kQuadZ), Vector3f(3, 3, 1),
                              {material});
    return camera;
}
