/*
 * Builds small scenes for checking lighting: lights, lit cubes and quads, shadow casters, probes,
 * projectors and halos, together with the shaders they need. Shader source is assembled as text,
 * mostly once for GLES 2 and once for GLES 3, and given to a newly created shader object; scene
 * functions then join such shaders to materials, meshes and cameras. Larger scenes start from
 * smaller ones and change them afterwards, finding the quad and its material by name among the
 * loaded objects. Those names therefore have to stay the same on both sides.
 */
#include "Tools/DataBuilder/LightSceneBuilder.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/ShadowShaderText.h"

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

// The normal is transformed with w = 0, so the object's translation does not touch it. It is left
// unnormalised here because interpolation would shorten it anyway; the fragment stage normalises
// it.
const char* const kVertexES2 =
    "attribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n"
    "varying highp vec3 wpos;\nvarying highp vec3 wnormal;\n"
    "void main() { wpos = (_Object2World * _glesVertex).xyz; wnormal = (_Object2World * vec4(_glesNormal, 0.0)).xyz; "
    "gl_Position = glstate_matrix_mvp * _glesVertex; }\n";
// The same stage in GLES 3 words. The names wpos and wnormal must match the inputs that SubProgram
// declares for the fragment stage.
const char* const kVertexES3 =
    "in vec4 _glesVertex;\nin vec3 _glesNormal;\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n"
    "out highp vec3 wpos;\nout highp vec3 wnormal;\n"
    "void main() { wpos = (_Object2World * _glesVertex).xyz; wnormal = (_Object2World * vec4(_glesNormal, 0.0)).xyz; "
    "gl_Position = glstate_matrix_mvp * _glesVertex; }\n";

// The shadow of the main light: the receiver's depth in the light's map
// against the depth stored there; shadowed points keep 1 - strength.
const char* const kShadowES2Depth =
    "uniform highp mat4 _World2Shadow;\nuniform highp vec4 _LightShadowData;\nuniform highp sampler2D _ShadowMapTexture;\n"
    "highp float Shadow(highp vec3 p) { highp vec4 s = _World2Shadow * vec4(p, 1.0);\n"
    "  return texture2D(_ShadowMapTexture, s.xy).r < s.z ? _LightShadowData.x : 1.0; }\n";
// Devices with shadow samplers compare in the sampler; the others read the
// stored depth.
const char* const kShadowES2Native =
    "#ifdef GL_EXT_shadow_samplers\n#extension GL_EXT_shadow_samplers : enable\n"
    "uniform lowp sampler2DShadow _ShadowMapTexture;\n"
    "highp float ShadowSample(highp vec3 s) { return shadow2DEXT(_ShadowMapTexture, s); }\n"
    "#else\nuniform highp sampler2D _ShadowMapTexture;\n"
    "highp float ShadowSample(highp vec3 s) { return texture2D(_ShadowMapTexture, s.xy).r < s.z ? 0.0 : 1.0; }\n#endif\n"
    "uniform highp mat4 _World2Shadow;\nuniform highp vec4 _LightShadowData;\n"
    "highp float Shadow(highp vec3 p) { highp vec4 s = _World2Shadow * vec4(p, 1.0);\n"
    "  return mix(_LightShadowData.x, 1.0, ShadowSample(s.xyz)); }\n";
// The sampler does the depth comparison and returns the lit share. With _LightShadowData.x at
// 0.25, a fully lit point gives 1, a fully shadowed one 0.25 and a half lit one 0.625.
const char* const kShadowES3Native =
    "uniform highp mat4 _World2Shadow;\nuniform highp vec4 _LightShadowData;\nuniform highp sampler2DShadow _ShadowMapTexture;\n"
    "highp float Shadow(highp vec3 p) { highp vec4 s = _World2Shadow * vec4(p, 1.0);\n"
    "  return mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, s.xyz)); }\n";
// Variants without a shadow still define Shadow, so one colour expression compiles in all of them.
const char* const kNoShadow = "highp float Shadow(highp vec3 p) { return 1.0; }\n";
// Spot and point light shadows of the additional pass.
const char* const kSpotShadowES2Depth = kShadowMapES2Depth;
// These texts are put in the same place as the ones above, so they too have to supply the Shadow
// function that the colour expression calls.
const char* const kSpotShadowES2Native = kShadowMapES2Native;
const char* const kSpotShadowES3Native = kShadowMapES3Native;
const char* const kPointShadowES2 = kCubeShadowES2;
const char* const kPointShadowES3 = kCubeShadowES3;

// One variant of a lit pass: both stages in a single text, told apart by the VERTEX and FRAGMENT
// defines. The colour argument is a GLSL expression that may use n, wpos, _Color and the functions
// placed before main.
std::string SubProgram(bool es3, const char* keywords, const char* shadow, const char* colour)
{
    std::string s = std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { ";
    // Without keywords no block is written, which makes this the plain variant of the pass.
    if (keywords != nullptr)
        s += std::string("Keywords { ") + keywords + " } ";
    // In GLES 3 the version directive must come before anything else in the source, so it stands
    // directly behind the marker.
    s += es3 ? "\"!!GLES3#version 300 es\n#ifdef VERTEX\n" : "\"!!GLES\n#ifdef VERTEX\n";
    s += es3 ? kVertexES3 : kVertexES2;
    s += "#endif\n#ifdef FRAGMENT\n";
    // The shadow text goes before the common part because it may begin with an #extension
    // directive, which GLSL wants ahead of ordinary declarations.
    s += shadow;
    // Attenuate works on x, the squared distance in the light's own space, where 1 is the end of
    // the range. At half the range x = 0.25 and the result is 1 / 7.25, about 0.138. From x = 0.64
    // on a linear fade is multiplied in, so that the light reaches exactly 0 at x = 1 instead of
    // ending in a visible edge. A light position with w = 0 is directional and is not attenuated.
    s += TEVLO_LIT_COMMON;
    // GLSL ES 3.00 has no gl_FragColor, so that version declares an output of its own.
    if (es3)
        s += "in highp vec3 wpos;\nin highp vec3 wnormal;\nout mediump vec4 _glesFragColor;\n"
             "void main() { highp vec3 n = normalize(wnormal); _glesFragColor = vec4(";
    else
        s += "varying highp vec3 wpos;\nvarying highp vec3 wnormal;\n"
             "void main() { highp vec3 n = normalize(wnormal); gl_FragColor = vec4(";
    s += colour;
    s += ", _Color.a); }\n#endif\n\" }\n";
    return s;
}

// The base pass receives the main directional light's shadow; the
// additional pass also those of spot and point lights.
std::string PassText(const char* lightMode, const char* state, const char* colour, bool shadowVariants, bool localShadowVariants)
{
    std::string s = std::string("    Pass {\n      Tags { \"LIGHTMODE\" = \"") + lightMode + "\" }\n      " + state + "\n";
    s += "      Program \"vp\" {\n";
    // The two plain variants are always written; the keyword variants are added to them.
    s += SubProgram(false, nullptr, kNoShadow, colour);
    s += SubProgram(true, nullptr, kNoShadow, colour);
    if (shadowVariants)
    {
        // GLES 2 gets two forms, one that reads the stored depth and one for the native keyword.
        // GLES 3 gets only the native form, since shadow samplers are part of that language.
        s += SubProgram(false, "\"SHADOWS_SCREEN\"", kShadowES2Depth, colour);
        s += SubProgram(false, "\"SHADOWS_SCREEN\" \"SHADOWS_NATIVE\"", kShadowES2Native, colour);
        s += SubProgram(true, "\"SHADOWS_SCREEN\" \"SHADOWS_NATIVE\"", kShadowES3Native, colour);
    }
    if (localShadowVariants)
    {
        s += SubProgram(false, "\"SHADOWS_DEPTH\"", kSpotShadowES2Depth, colour);
        s += SubProgram(false, "\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"", kSpotShadowES2Native, colour);
        s += SubProgram(true, "\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"", kSpotShadowES3Native, colour);
        // The cube variants need no native keyword, as they have one text per language.
        s += SubProgram(false, "\"SHADOWS_CUBE\"", kPointShadowES2, colour);
        s += SubProgram(true, "\"SHADOWS_CUBE\"", kPointShadowES3, colour);
    }
    s += "      }\n    }\n";
    return s;
}

// Depth only, pushed away from the light by the light's bias; for a point
// light's cube map the distance to the light over its range, packed into
// the four bytes of the colour.
std::string ShadowCasterPassText()
{
    // Culling is off, so both sides of a surface cast.
    std::string s = "    Pass {\n      Tags { \"LIGHTMODE\" = \"SHADOWCASTER\" }\n      Cull Off ZWrite On ZTest LEqual\n      Program \"vp\" {\n";
    // The first two variants carry the SHADOWS_CUBE keyword and write a distance; the two from the
    // next loop have no keyword and write depth.
    for (int es3 = 0; es3 < 2; ++es3)
    {
        const std::string out = es3 ? "out" : "varying", in = es3 ? "in" : "varying";
        s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { Keywords { \"SHADOWS_CUBE\" } " +
             (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
        s += "#ifdef VERTEX\n";
        s += es3 ? "in vec4 _glesVertex;\n" : "attribute vec4 _glesVertex;\n";
        s += "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n" + out + " highp vec3 wpos;\n"
             "void main() { wpos = (_Object2World * _glesVertex).xyz; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
             "#endif\n#ifdef FRAGMENT\n";
        s += "uniform highp vec4 _LightPositionRange;\n" + in + " highp vec3 wpos;\n";
        s += es3 ? "out mediump vec4 _glesFragColor;\n#define OUTPUT _glesFragColor\n" : "#define OUTPUT gl_FragColor\n";
        // The distance is scaled by w and held below 1, because fract would turn exactly 1 into 0,
        // the nearest distance. Each channel then gives up the part that the next one holds at 255
        // times the precision. For d = 0.5 all four fractions are 0.5, and the first three are
        // stored as 0.5 - 0.5 / 255, about 0.498.
        s += "void main() { highp float d = min(length(wpos - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999);\n"
             "  highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);\n"
             "  OUTPUT = e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0); }\n";
        s += "#endif\n\" }\n";
    }
    for (int es3 = 0; es3 < 2; ++es3)
    {
        s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " + (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
        s += "#ifdef VERTEX\n";
        s += es3 ? "in vec4 _glesVertex;\n" : "attribute vec4 _glesVertex;\n";
        // The bias is multiplied by w because the later perspective divide takes w out again: a
        // bias of 0.01 moves the depth by 0.01 whether w is 1 or 10.
        s += "uniform highp mat4 glstate_matrix_mvp;\nuniform highp vec4 tevlo_LightShadowBias;\n"
             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; gl_Position.z += tevlo_LightShadowBias.x * gl_Position.w; }\n"
             "#endif\n#ifdef FRAGMENT\n";
        // The colour carries nothing here; the result of this variant is the depth that the
        // rasteriser writes.
        s += es3 ? "out mediump vec4 _glesFragColor;\nvoid main() { _glesFragColor = vec4(0.0); }\n" : "void main() { gl_FragColor = vec4(0.0); }\n";
        s += "#endif\n\" }\n";
    }
    s += "      }\n    }\n";
    return s;
}

std::string LitDiffuseShaderText()
{
    std::string s = "// Per-pixel diffuse: ambient and the main directional light (with its\n"
                    "// shadow) in the base pass, each further light added by its own pass\n"
                    "// (with its shadow); casts shadows.\n"
                    "Shader \"Lit/Diffuse\" {\n  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                    "  SubShader {\n    Tags { \"RenderType\" = \"Opaque\" }\n";
    // Shadow multiplies only the direct light, so a fully shadowed point still keeps its ambient
    // part. This pass writes depth for the additive ones that follow.
    s += PassText("FORWARDBASE", "Cull Off ZWrite On ZTest LEqual", "_Color.rgb * (Ambient(n) + Diffuse(n, wpos) * Shadow(wpos))", true, false);
    // Blend One One sums the lights. Ambient is left out, or it would be added again for each
    // further light. Depth is tested with LEqual and not written, so the same surface passes at
    // the depth the base pass left.
    s += PassText("FORWARDADD", "Cull Off ZWrite Off ZTest LEqual Blend One One", "_Color.rgb * Diffuse(n, wpos) * Shadow(wpos)", true, true);
    // The caster pass is shared with the caster-only shader, so a change to it shows in both.
    s += ShadowCasterPassText();
    s += "  }\n  Fallback Off\n}\n";
    return s;
}
// Vertex lighting of the vertex-lit path: the colour times a tenth plus the
// first vertex light's colour by the normal's angle to it (view space, as
// the device keeps the vertex lights).
std::string VertexLitShaderText()
{
    std::string s = "Shader \"Lit/Vertex\" {\n  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n  SubShader {\n"
                    "    Pass {\n      Tags { \"LIGHTMODE\" = \"VERTEX\" }\n      Cull Off ZWrite On ZTest LEqual\n      Program \"vp\" {\n";
    // The whole lighting sum is done in the vertex stage and only its result is interpolated.
    for (int es3 = 0; es3 < 2; ++es3)
    {
        s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " + (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
        s += "#ifdef VERTEX\n";
        s += es3 ? "in vec4 _glesVertex;\nin vec3 _glesNormal;\nout highp vec3 lit;\n"
                 : "attribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\nvarying highp vec3 lit;\n";
        // The normal goes through the inverse transpose, which keeps it at right angles to the
        // surface under uneven scale. The light's position is used as a bare direction, with no
        // falloff by distance. A white light at a cosine of 0.5 on a colour of 0.8 gives 0.8 *
        // (0.1 + 0.5) = 0.48.
        s += "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 glstate_matrix_invtrans_modelview0;\n"
             "uniform highp vec4 tevlo_LightPosition0;\nuniform highp vec4 tevlo_LightColor0;\nuniform highp vec4 _Color;\n"
             "void main() { highp vec3 n = normalize((glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz);\n"
             "  highp float ndl = max(dot(n, normalize(tevlo_LightPosition0.xyz)), 0.0);\n"
             "  lit = _Color.rgb * (vec3(0.1) + tevlo_LightColor0.rgb * ndl); gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
             "#endif\n#ifdef FRAGMENT\n";
        s += es3 ? "in highp vec3 lit;\nout mediump vec4 _glesFragColor;\nvoid main() { _glesFragColor = vec4(lit, 1.0); }\n"
                 : "varying highp vec3 lit;\nvoid main() { gl_FragColor = vec4(lit, 1.0); }\n";
        s += "#endif\n\" }\n";
    }
    s += "      }\n    }\n  }\n  Fallback Off\n}\n";
    return s;
}
} // namespace

Shader* AddVertexLitShader(DataFolderBuilder& builder, const std::string& fileName)
{
    Shader* shader = builder.Create<Shader>(fileName);
    // Null covers both a shader object that could not be created and a text that it did not
    // accept.
    if (shader == nullptr || !shader->SetScriptText(VertexLitShaderText()))
        return nullptr;
    return shader;
}

Shader* AddLitDiffuseShader(DataFolderBuilder& builder, const std::string& fileName)
{
    Shader* shader = builder.Create<Shader>(fileName);
    // Same contract as the vertex-lit shader above: null when either the object or its text fails.
    if (shader == nullptr || !shader->SetScriptText(LitDiffuseShaderText()))
        return nullptr;
    return shader;
}

// Makes a parentless object with the light on it. Null when the object or the light cannot be
// created; a missing flare or cookie is no failure, and that setting is just not touched.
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
    // The reset comes first so that the values from the description are the ones that remain.
    light->Reset();
    light->SetType(object.type);
    light->SetColor(object.color);
    light->SetIntensity(object.intensity);
    light->SetRange(object.range);
    light->SetSpotAngle(object.spotAngle);
    light->SetRenderMode(object.renderMode);
    light->SetShadows(object.shadows);
    light->SetShadowBias(object.shadowBias);
    light->SetCullingMask(object.cullingMask);
    // The flare is passed on as an instance ID and not as a pointer, so the flare object has to
    // exist before this call.
    if (object.flare != nullptr)
        light->SetFlareInstanceID(object.flare->GetInstanceID());
    if (object.cookie != nullptr)
        light->SetCookie(object.cookie);
    light->SetDrawHalo(object.drawHalo);
    // Attached last, when the light already has its final settings.
    transform->GetGameObject().AppendComponentNoNotify(*light);
    return light;
}

// Adds a cube with its own mesh and material, but shares the lit shader with earlier objects where
// one can be found. The size is applied as a uniform scale on the object, not in the mesh.
MeshRenderer* AddLitCube(DataFolderBuilder& builder, const std::string& fileName, const Vector3f& centre, float size, const ColorRGBAf& albedo)
{
    Shader* shader = FindObjectNamed<Shader>("Lit/Diffuse");
    if (shader == nullptr)
    {
        // A shader's object name can differ from the name declared in its text, so a failed search
        // by object name is followed by one over the declared names.
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Shader::kClassID, &ids, false);
        for (int id : ids)
            if (auto* s = dynamic_cast<Shader*>(Object::FindObjectByInstanceID(id)))
                if (s->GetShaderName() == "Lit/Diffuse")
                    shader = s;
    }
    // Only when both searches fail is a new shader written into the file.
    if (shader == nullptr)
        shader = AddLitDiffuseShader(builder, fileName);
    Mesh* cube = AddCubeMesh(builder, fileName);
    if (shader == nullptr || cube == nullptr)
        return nullptr;
    // The albedo lives in this material, so cubes of different colours can use one shader.
    Material* material = AddFlatColorMaterial(builder, fileName, *shader, "Lit Cube Material", albedo);
    if (material == nullptr)
        return nullptr;
    return AddMeshRendererObject(builder, fileName, "Lit Cube", *cube, centre, Vector3f(size, size, size), {material});
}

// A non-null result promises the camera only: if the shader, mesh or material cannot be made, the
// camera is returned without a quad.
Camera* AddLitQuadScene(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& albedo, bool vertexLit)
{
    Camera* camera = AddMainCamera(builder, fileName);
    if (camera == nullptr)
        return nullptr;
    camera->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, 0, -10));
    camera->SetOrthographic(true);
    // The orthographic size is half the visible height, so the view covers y from -1 to 1.
    camera->SetOrthographicSize(1.0f);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    // The vertex-lit shader chosen below has only a VERTEX pass, so the camera's path is switched
    // by the same flag.
    if (vertexLit)
        camera->SetRenderingPath(0);
    // Ambient light comes from the render settings, not from the camera. The scene is still built
    // when they cannot be created.
    if (auto* settings = builder.Create<RenderSettings>(fileName))
    {
        settings->Reset();
        const float a = LitSceneLayout::kAmbient;
        settings->SetAmbientLight(ColorRGBAf(a, a, a, 1));
    }
    Shader* shader = vertexLit ? AddVertexLitShader(builder, fileName) : AddLitDiffuseShader(builder, fileName);
    Mesh* quad = AddGridMesh(builder, fileName, "Lit Quad", 1, 1, false);
    if (shader == nullptr || quad == nullptr)
        return camera;
    // AddPrePassQuadScene later finds this material by the name "Lit Material", and
    // MakePerspectiveShadowScene finds the object by "Lit Quad". Renaming either here means
    // renaming it there.
    Material* material = AddFlatColorMaterial(builder, fileName, *shader, "Lit Material", albedo);
    // An offset of minus half the scale centres a mesh that spans 0 to 1: it then reaches from
    // -1.5 to 1.5, beyond the view's top and bottom.
    if (material != nullptr)
        AddMeshRendererObject(builder, fileName, "Lit Quad", *quad, Vector3f(-1.5f, -1.5f, LitSceneLayout::kQuadZ), Vector3f(3, 3, 1),
                              {material});
    return camera;
}

// Gives four probes the same light, so that any blend of them whose weights add up to 1 returns
// that light unchanged.
LightProbes* AddUniformLightProbes(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& ambient)
{
    auto* probes = dynamic_cast<LightProbes*>(builder.CreateObject(fileName, LightProbes::kClassID));
    auto* settings = builder.Create<LightmapSettings>(fileName);
    if (probes == nullptr || settings == nullptr)
        return nullptr;
    probes->SetName("Uniform Light Probes");
    // One cell: the corner at (-10, -10, -10) and 100 along each axis; its
    // matrix takes a point's offset from the corner to the other three
    // probes' weights.
    const Vector3f corner(-10, -10, -10);
    const float edge = 100.0f;
    // The corner probe comes last on purpose: rows 0 to 2 of the cell's matrix give the weights of
    // probes 0 to 2, and the fourth probe takes what is left to 1.
    std::vector<Vector3f> positions = {corner + Vector3f(edge, 0, 0), corner + Vector3f(0, edge, 0), corner + Vector3f(0, 0, edge), corner};
    // Only the constant terms of red, green and blue are set, at places 0, 1 and 2. An ambient
    // value of 0.2 is stored as about 0.709.
    LightProbes::Coefficients c;
    // The ambient term of the harmonics: the colour times 2 sqrt(pi).
    c.sh[0] = ambient.r * 3.5449078f;
    c.sh[1] = ambient.g * 3.5449078f;
    c.sh[2] = ambient.b * 3.5449078f;
    LightProbes::Tetrahedron cell;
    for (int i = 0; i < 4; ++i)
        cell.indices[i] = i;
    // Three perpendicular edges of equal length make the inverse matrix a plain diagonal of 1 /
    // 100. The origin lies (10, 10, 10) from the corner, so the first three probes weigh 0.1 each
    // and the corner 0.7.
    for (int r = 0; r < 3; ++r)
        cell.Get(r, r) = 1.0f / edge;
    probes->SetData(positions, std::vector<LightProbes::Coefficients>(4, c), {cell}, std::vector<Vector3f>(4, Vector3f(0, 0, 0)));
    settings->Reset();
    // The scene reaches the probes through its lightmap settings, so both objects are needed and
    // the link is made by instance ID.
    settings->SetLightProbesInstanceID(probes->GetInstanceID());
    return probes;
}

namespace
{
std::string ProjectorCookieShaderText()
{
    std::string s = "// A projector's cookie added onto what it falls on: the texture at the\n"
                    "// projector's texture coordinates, only inside its frustum.\n"
                    "Shader \"Projector/Cookie\" {\n  Properties { _ShadowTex (\"Cookie\", 2D) = \"white\" {} }\n  SubShader {\n"
                    "    Pass {\n      Cull Off ZWrite Off ZTest LEqual Blend One One Fog { Mode Off }\n      Program \"vp\" {\n";
    // Both languages share the projection and the frustum test; only declarations, the sampling
    // function and the output name differ.
    for (int es3 = 0; es3 < 2; ++es3)
    {
        const char* in = es3 ? "in" : "varying";
        s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " + (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
        s += "#ifdef VERTEX\n";
        s += es3 ? "in vec4 _glesVertex;\nout highp vec4 uvp;\nout highp float depth;\n"
                 : "attribute vec4 _glesVertex;\nvarying highp vec4 uvp;\nvarying highp float depth;\n";
        // The projector coordinates stay homogeneous across the triangle and are divided per
        // fragment, which keeps the picture undistorted in perspective. The depth along the
        // projector travels separately in the x of its own matrix's result.
        s += "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Projector;\nuniform highp mat4 _ProjectorClip;\n"
             "void main() { uvp = _Projector * _glesVertex; depth = (_ProjectorClip * _glesVertex).x; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
             "#endif\n#ifdef FRAGMENT\n";
        s += std::string("uniform sampler2D _ShadowTex;\n") + in + " highp vec4 uvp;\n" + in + " highp float depth;\n";
        s += es3 ? "out mediump vec4 _glesFragColor;\n" : "";
        // The test on w is needed because a point behind the projector can still divide into the
        // picture: (-0.5, -0.5) over w = -1 gives (0.5, 0.5). Outside the frustum the output is
        // zero, which adds nothing under Blend One One.
        s += "void main() { highp vec2 uv = uvp.xy / uvp.w;\n"
             "  bool inside = uvp.w > 0.0 && uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0 && depth >= 0.0 && depth <= 1.0;\n";
        s += es3 ? "  _glesFragColor = inside ? texture(_ShadowTex, uv) : vec4(0.0); }\n"
                 : "  gl_FragColor = inside ? texture2D(_ShadowTex, uv) : vec4(0.0); }\n";
        s += "#endif\n\" }\n";
    }
    s += "      }\n    }\n  }\n  Fallback Off\n}\n";
    return s;
}
} // namespace

Shader* AddProjectorCookieShader(DataFolderBuilder& builder, const std::string& fileName)
{
    Shader* shader = builder.Create<Shader>(fileName);
    // Null when the object cannot be created or the text is refused.
    if (shader == nullptr || !shader->SetScriptText(ProjectorCookieShaderText()))
        return nullptr;
    return shader;
}

// Needs four colours, read in the order (0,0), (1,0), (0,1), (1,1) of x and y.
Texture2D* AddProjectorCookie(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf texels[4])
{
    Texture2D* cookie = AddGeneratedTexture(builder, fileName, "Projector Cookie", 2, 2, kTexFormatRGBA32, false, [&](uint8_t* texel, int x, int y) {
        const ColorRGBAf& c = texels[y * 2 + x];
        const float v[4] = {c.r, c.g, c.b, c.a};
        // Clamping keeps values outside 0 to 1 from wrapping round in a byte, and the added half
        // rounds to nearest: 0.5 becomes 128.
        for (int i = 0; i < 4; ++i)
            texel[i] = uint8_t(std::clamp(v[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    });
    if (cookie == nullptr)
        return nullptr;
    cookie->GetSettingsNoApply().m_FilterMode = 0;
    cookie->GetSettingsNoApply().m_WrapMode = 1;
    return cookie;
}

// Makes a parentless object with the projector on it. Without a cookie the projector gets no
// material here and is still returned.
Projector* AddProjectorObject(DataFolderBuilder& builder, const std::string& fileName, const ProjectorSceneObject& object, Texture2D* cookie)
{
    Transform* transform = AddSceneGameObject(builder, fileName, object.name, nullptr);
    if (transform == nullptr)
        return nullptr;
    auto* projector = dynamic_cast<Projector*>(builder.CreateObject(fileName, Projector::kClassID));
    if (projector == nullptr)
        return nullptr;
    transform->SetLocalPosition(object.position);
    transform->SetLocalEulerAngles(object.eulerAngles);
    projector->Reset();
    projector->SetOrthographic(object.orthographic);
    projector->SetOrthographicSize(object.orthographicSize);
    projector->SetFieldOfView(object.fieldOfView);
    projector->SetAspectRatio(object.aspectRatio);
    projector->SetNearClipPlane(object.nearClip);
    projector->SetFarClipPlane(object.farClip);
    projector->SetIgnoreLayers(object.ignoreLayers);
    if (cookie != nullptr)
    {
        Shader* shader = AddProjectorCookieShader(builder, fileName);
        // The material is only created once the shader exists, so one null check covers both
        // failures.
        Material* material = shader != nullptr ? builder.Create<Material>(fileName) : nullptr;
        if (material == nullptr)
            return nullptr;
        material->Reset();
        material->SetName("Projector Cookie Material");
        material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        material->SetShader(shader);
        // The property name must be the one that the cookie shader's text declares.
        SetBuiltMaterialTexture(*material, "_ShadowTex", *cookie);
        projector->SetMaterial(material);
    }
    // Attached last, so a failed material returns before the projector joins the object.
    transform->GetGameObject().AppendComponentNoNotify(*projector);
    return projector;
}

namespace
{
std::string PrePassBufferShaderText()
{
    std::string s = "// The light pre-pass's buffers made visible: the base pass writes the\n"
                    "// world normal, the final pass shows the light buffer times the colour.\n"
                    "Shader \"Lit/PrePass Buffer\" {\n  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n  SubShader {\n"
                    "    Tags { \"RenderType\" = \"Opaque\" }\n";
    // Pass 0 fills the normals buffer that the lighting step reads, and pass 1 reads the light
    // buffer which that step produces. Apart from the tag and the fragment's main the two are the
    // same text.
    for (int pass = 0; pass < 2; ++pass)
    {
        s += std::string("    Pass {\n      Tags { \"LIGHTMODE\" = \"") + (pass == 0 ? "PREPASSBASE" : "PREPASSFINAL") +
             "\" }\n      Cull Off ZWrite On ZTest LEqual\n      Program \"vp\" {\n";
        for (int es3 = 0; es3 < 2; ++es3)
        {
            const std::string out = es3 ? "out" : "varying", in = es3 ? "in" : "varying";
            s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " + (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
            s += "#ifdef VERTEX\n";
            s += es3 ? "in vec4 _glesVertex;\nin vec3 _glesNormal;\n" : "attribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\n";
            // The clip position is handed on undivided, so that the fragment stage can divide by w
            // itself and find its own place on the screen.
            s += "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n" + out + " highp vec3 wnormal;\n" + out +
                 " highp vec4 screen;\n"
                 "void main() { wnormal = (_Object2World * vec4(_glesNormal, 0.0)).xyz; gl_Position = glstate_matrix_mvp * _glesVertex; "
                 "screen = gl_Position; }\n#endif\n#ifdef FRAGMENT\n";
            s += "uniform highp vec4 _Color;\nuniform sampler2D _LightBuffer;\n" + in + " highp vec3 wnormal;\n" + in + " highp vec4 screen;\n";
            // The defines hide the two names that differ between the languages, so each main below
            // is written once.
            s += es3 ? "out mediump vec4 _glesFragColor;\n#define OUTPUT _glesFragColor\n#define TEX texture\n"
                     : "#define OUTPUT gl_FragColor\n#define TEX texture2D\n";
            // A normal's parts run from -1 to 1 and are packed into 0 to 1: (0, 0, -1) is written
            // as (0.5, 0.5, 0). In the final pass the same scaling turns the divided clip position
            // into buffer coordinates, the screen's centre at (0.5, 0.5).
            if (pass == 0)
                s += "void main() { OUTPUT = vec4(normalize(wnormal) * 0.5 + 0.5, 1.0); }\n";
            else
                s += "void main() { highp vec2 uv = screen.xy / screen.w * 0.5 + 0.5; OUTPUT = vec4(TEX(_LightBuffer, uv).rgb * _Color.rgb, 1.0); }\n";
            s += "#endif\n\" }\n";
        }
        s += "      }\n    }\n";
    }
    s += "  }\n  Fallback Off\n}\n";
    return s;
}
} // namespace

Shader* AddPrePassBufferShader(DataFolderBuilder& builder, const std::string& fileName)
{
    Shader* shader = builder.Create<Shader>(fileName);
    // Null when the object cannot be created or the text is refused.
    if (shader == nullptr || !shader->SetScriptText(PrePassBufferShaderText()))
        return nullptr;
    return shader;
}

// Starts from the lit quad scene and then swaps the quad's shader, so the material keeps the
// albedo it was given there.
Camera* AddPrePassQuadScene(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& albedo)
{
    Camera* camera = AddLitQuadScene(builder, fileName, albedo);
    Shader* shader = AddPrePassBufferShader(builder, fileName);
    if (camera == nullptr || shader == nullptr)
        return nullptr;
    camera->SetRenderingPath(2);
    // From the camera at z = -10 these planes keep what lies between z = -9 and z = 10.
    camera->SetNear(1.0f);
    camera->SetFar(20.0f);
    // The earlier function returns only the camera, so the material is searched by name. The
    // search covers the loaded materials and not just this file's: each one with that name is
    // switched.
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(Material::kClassID, &ids, false);
    for (int id : ids)
        if (auto* material = dynamic_cast<Material*>(Object::FindObjectByInstanceID(id)))
            if (std::string(material->GetName()) == "Lit Material")
                material->SetShader(shader);
    return camera;
}

// With the caster pass as its only pass, an object using this shader throws a shadow without being
// drawn in the view itself.
Shader* AddShadowCasterOnlyShader(DataFolderBuilder& builder, const std::string& fileName)
{
    Shader* shader = builder.Create<Shader>(fileName);
    if (shader == nullptr)
        return nullptr;
    const std::string text = "Shader \"Lit/Shadow Caster\" {\n  SubShader {\n" + ShadowCasterPassText() + "  }\n  Fallback Off\n}\n";
    return shader->SetScriptText(text) ? shader : nullptr;
}

// The pre-pass scene must be built first, since the next step looks for its quad and moves its
// camera.
Camera* AddPerspectiveShadowScene(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& albedo, const ShadowCasterSceneLayout& layout)
{
    Camera* camera = AddPrePassQuadScene(builder, fileName, albedo);
    return camera != nullptr && MakePerspectiveShadowScene(builder, fileName, *camera, layout) ? camera : nullptr;
}

// Expects a scene with a "Lit Quad" object. Turns the given camera to perspective, resizes the
// quad to fill the new view and adds the cube that casts the shadow. False when the caster's parts
// cannot be made; the camera and quad are changed by then.
bool MakePerspectiveShadowScene(DataFolderBuilder& builder, const std::string& fileName, Camera& view, const ShadowCasterSceneLayout& layout)
{
    Camera* camera = &view;
    camera->SetOrthographic(false);
    // The half-height factor below is the tangent of half this angle, so the two must change
    // together. At a distance of 10 the view's half height is about 5.77 and the quad's is about
    // 7.22.
    camera->SetFov(60.0f);
    camera->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, 0, LitSceneLayout::kQuadZ - layout.cameraDistance));
    // The view's half height at the quad is distance x tan 30 degrees; the
    // quad reaches a little beyond it on every side.
    const float half = layout.cameraDistance * 0.5773503f * 1.25f;
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
    for (int id : ids)
        if (auto* renderer = dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(id)))
            if (std::string(renderer->GetGameObject().GetName()) == "Lit Quad")
            {
                Transform* transform = renderer->GetGameObject().QueryTransform();
                // Moved by minus half and scaled by twice half, the quad stays centred on the
                // view's axis whatever the distance.
                transform->SetLocalPosition(Vector3f(-half, -half, LitSceneLayout::kQuadZ));
                transform->SetLocalScale(Vector3f(2 * half, 2 * half, 1));
            }
    Shader* caster = AddShadowCasterOnlyShader(builder, fileName);
    Mesh* cube = AddCubeMesh(builder, fileName);
    if (caster == nullptr || cube == nullptr)
        return false;
    // The colour has no effect on the shadow, as the caster shader never reads one.
    Material* material = AddFlatColorMaterial(builder, fileName, *caster, "Shadow Caster Material", ColorRGBAf(1, 1, 1, 1));
    return material != nullptr && AddMeshRendererObject(builder, fileName, "Shadow Caster Cube", *cube, layout.cubeCentre,
                                                        Vector3f(layout.cubeSize, layout.cubeSize, layout.cubeSize), {material}) != nullptr;
}

namespace
{
// Fixed places in the default resources file: objects created there are put at these IDs, not at
// the next free one, so they must not collide with other entries.
constexpr int kSoftCookieLocalID = 10001;
constexpr int kHaloShaderLocalID = 105;

std::string HaloShaderText()
{
    std::string s = "// Halos: the disc's colour times the falloff texture, added onto the\n"
                    "// image behind nearer geometry.\n"
                    "Shader \"Hidden/Internal-Halo\" {\n  SubShader {\n    Tags { \"Queue\" = \"Transparent\" }\n"
                    "    Pass {\n      Cull Off ZWrite Off ZTest LEqual Blend One One Fog { Mode Off }\n      Program \"vp\" {\n";
    // Only the falloff texture's alpha is used, as a brightness for the tint. Where it is 0 the
    // additive blend leaves the image as it was.
    s += TintedSpritePrograms("_HaloFalloff", "vec4(tint.rgb * TEX(_HaloFalloff, uv).a, 1.0)");
    s += "      }\n    }\n  }\n  Fallback Off\n}\n";
    return s;
}
} // namespace

// A round spot that fades evenly from the centre to nothing at the inscribed circle, stored as
// alpha only.
Texture2D* AddSoftSpotCookie(DataFolderBuilder& builder)
{
    auto* texture = dynamic_cast<Texture2D*>(builder.CreateObjectAt(kDefaultResourcesFileName, Texture2D::kClassID, kSoftCookieLocalID));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetName("Soft.psd");
    const int n = kSoftCookieSize;
    if (!texture->InitTexture(n, n, kTexFormatAlpha8, 0, 1, 0))
        return nullptr;
    // One byte per texel with rows directly after each other, so a single pointer can run through
    // the whole image.
    uint8_t* texel = texture->GetRawImageData();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x, ++texel)
        {
            // Texel centres are mapped to -1 to 1. At a size of 4, column 2 lies at 0.25; the
            // texel (2, 2) is then 0.354 from the centre, has a = 0.646 and is stored as 165.
            const float dx = (float(x) + 0.5f) / float(n) * 2.0f - 1.0f, dy = (float(y) + 0.5f) / float(n) * 2.0f - 1.0f;
            const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // Clamped sampling repeats the edge texels outside the picture, so they must be
            // exactly 0 or light would streak beyond the cone. The formula alone does not do that:
            // at size 4 the texel (0, 1) would be 53.
            const bool border = x == 0 || y == 0 || x == n - 1 || y == n - 1;
            *texel = border ? 0 : uint8_t(a * 255.0f + 0.5f);
        }
    texture->GetSettingsNoApply().m_FilterMode = kTexFilterBilinear;
    texture->GetSettingsNoApply().m_WrapMode = kTexWrapClamp;
    return texture;
}

// Goes into the default resources file at its fixed ID, like the soft cookie.
Shader* AddHaloShaderData(DataFolderBuilder& builder) { return AddShaderAsset(builder, kDefaultResourcesFileName, HaloShaderText(), kHaloShaderLocalID); }
