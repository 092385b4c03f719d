#include "Tools/DataBuilder/PrePassDataBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>
#include "Runtime/Core/Vector3.h"
#include "Runtime/Meshes/Mesh.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/ShadowShaderText.h"

namespace
{
constexpr int kIcosphereLocalID = 10211;
constexpr int kIcosahedronLocalID = 10212;
constexpr int kPyramidLocalID = 10213;
constexpr int kPrePassLightingLocalID = 63;
constexpr int kCameraDepthTextureLocalID = 61;
constexpr int kCameraDepthNormalTextureLocalID = 62;
constexpr int kCombineDepthNormalsLocalID = 65;
constexpr int kPrePassCollectShadowsLocalID = 64;
constexpr int kShadowScreenBlurLocalID = 60;

using Triangle = std::array<int, 3>;

// Turns every triangle of a convex mesh around its centre to face outward.
void OrientOutward(const std::vector<Vector3f>& p, std::vector<Triangle>& faces)
{
    Vector3f centre(0, 0, 0);
    for (const Vector3f& v : p)
        centre += v;
    centre = centre / float(p.size());
    for (Triangle& t : faces)
    {
        const Vector3f n = Cross(p[size_t(t[1])] - p[size_t(t[0])], p[size_t(t[2])] - p[size_t(t[0])]);
        const Vector3f mid = (p[size_t(t[0])] + p[size_t(t[1])] + p[size_t(t[2])]) / 3.0f;
        if (Dot(n, mid - centre) < 0.0f)
            std::swap(t[1], t[2]);
    }
}

void Icosahedron(std::vector<Vector3f>& p, std::vector<Triangle>& faces)
{
    const float g = (1.0f + std::sqrt(5.0f)) * 0.5f;
    p.clear();
    faces.clear();
    for (float a : {-1.0f, 1.0f})
        for (float b : {-g, g})
        {
            p.emplace_back(0, a, b);
            p.emplace_back(a, b, 0);
            p.emplace_back(b, 0, a);
        }
    // The faces are the triples whose vertices are all one edge (2) apart.
    auto edge = [&](int i, int j) { return std::fabs(SqrMagnitude(p[size_t(i)] - p[size_t(j)]) - 4.0f) < 1e-3f; };
    const int n = int(p.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k)
                if (edge(i, j) && edge(j, k) && edge(i, k))
                    faces.push_back({i, j, k});
    for (Vector3f& v : p)
        v = Normalize(v);
}

// Splits every face in four, the new vertices pushed out to the unit sphere.
void Split(std::vector<Vector3f>& p, std::vector<Triangle>& faces)
{
    std::map<std::pair<int, int>, int> middles;
    auto middle = [&](int a, int b) {
        const std::pair<int, int> key(std::min(a, b), std::max(a, b));
        auto it = middles.find(key);
        if (it != middles.end())
            return it->second;
        p.push_back(Normalize(p[size_t(a)] + p[size_t(b)]));
        return middles[key] = int(p.size()) - 1;
    };
    std::vector<Triangle> out;
    for (const Triangle& t : faces)
    {
        const int ab = middle(t[0], t[1]), bc = middle(t[1], t[2]), ca = middle(t[2], t[0]);
        out.push_back({t[0], ab, ca});
        out.push_back({ab, t[1], bc});
        out.push_back({ca, bc, t[2]});
        out.push_back({ab, bc, ca});
    }
    faces = out;
}

// Scales a sphere about the origin so its nearest face is 1 away.
void Circumscribe(std::vector<Vector3f>& p, const std::vector<Triangle>& faces)
{
    float nearest = 1.0f;
    for (const Triangle& t : faces)
    {
        const Vector3f n = Normalize(Cross(p[size_t(t[1])] - p[size_t(t[0])], p[size_t(t[2])] - p[size_t(t[0])]));
        nearest = std::min(nearest, std::fabs(Dot(n, p[size_t(t[0])])));
    }
    for (Vector3f& v : p)
        v = v / nearest;
}

void Pyramid(std::vector<Vector3f>& p, std::vector<Triangle>& faces)
{
    p = {Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1)};
    faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 2, 3}, {1, 3, 4}};
}

// One light of the light pre-pass: the world position comes back from the
// camera depth along the ray through the pixel (orthographic and
// perspective cameras), the normal from the normals buffer; the light's
// diffuse term, attenuated by the normalised squared distance for point
// and spot lights, is multiplied into the light buffer as 2^-light against
// the cleared white, so lights add up as the buffer's exponent. The two
// programs differ only in their GLSL dialect's inputs and outputs.
const char* const kPrePassLightingFunctions = R"glsl(uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 tevlo_PrePassScreen;
uniform highp vec4 tevlo_PrePassDepthRange;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp float _LightAsQuad;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
highp vec3 WorldPosition(highp vec2 ndc, highp float d) {
  highp float n = tevlo_PrePassDepthRange.x, f = tevlo_PrePassDepthRange.y;
  highp float z = tevlo_PrePassScreen.z > 0.5 ? n + d * (f - n) : n * f / (f - d * (f - n));
  highp float s = tevlo_PrePassScreen.z > 0.5 ? 1.0 : z;
  return (_CameraToWorld * vec4(ndc.x * tevlo_PrePassScreen.x * s, ndc.y * tevlo_PrePassScreen.y * s, z, 1.0)).xyz;
}
highp vec3 Light(highp vec3 wpos, highp vec3 n) {
  highp vec3 l = -_LightDir.xyz; highp float atten = 1.0;
  if (_LightPos.w > 0.0) {
    highp vec3 d = _LightPos.xyz - wpos; highp float x = dot(d, d) * _LightPos.w;
    // Texel i of the 1024 holds the curve at i / 1024.
    atten = x > 1.0 ? 0.0 : TEX(_LightTextureB0, vec2(x + 0.5 / 1024.0, 0.5)).a;
    l = normalize(d);
  }
#ifdef SPOT
  // The cone: the cookie where the light's projection puts the point, in
  // front of the light only.
  highp vec4 lc = _LightMatrix0 * vec4(wpos, 1.0);
  atten *= lc.w < 0.0 ? TEX(_LightTexture0, lc.xy / lc.w).a : 0.0;
#endif
  return _LightColor.rgb * 0.5 * max(dot(normalize(n), l), 0.0) * max(atten, 0.0);
}
)glsl";

// The main directional light's shadow collected on screen: the pixel of
// the collected texture under this one (its size from the half-texel
// offsets).
const char* const kCollectedShadowES2 = "uniform highp sampler2D _ShadowMapTexture;\nuniform highp vec4 _ShadowOffsets3;\n"
                                        "highp float Shadow(highp vec3 p) { return texture2D(_ShadowMapTexture, gl_FragCoord.xy * 2.0 * _ShadowOffsets3.xy).r; }\n";
const char* const kCollectedShadowES3 = "uniform highp sampler2D _ShadowMapTexture;\nuniform highp vec4 _ShadowOffsets3;\n"
                                        "highp float Shadow(highp vec3 p) { return texture(_ShadowMapTexture, gl_FragCoord.xy * 2.0 * _ShadowOffsets3.xy).r; }\n";

// One program of the lighting pass for a device language and a set of
// shadow keywords (none: unshadowed).
std::string PrePassLightingProgram(bool es3, const char* keywords, const char* shadow, bool hdr, bool spot = false)
{
    std::string s = std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { ";
    if (keywords != nullptr || spot)
        s += std::string("Keywords { ") + (spot ? "\"SPOT\" " : "") + (keywords != nullptr ? keywords : "") + " } ";
    s += es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n";
    s += "#ifdef VERTEX\n";
    s += es3 ? "in vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\nout highp vec4 screen;\n"
             : "attribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\nvarying highp vec4 screen;\n";
    s += "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screen = gl_Position; }\n#endif\n#ifdef FRAGMENT\n";
    if (spot)
        s += "#define SPOT 1\n";
    s += es3 ? "#define TEX texture\n" : "#define TEX texture2D\n";
    s += kPrePassLightingFunctions;
    s += shadow;
    s += es3 ? "in highp vec4 screen;\nout mediump vec4 _glesFragColor;\n#define OUTPUT _glesFragColor\n"
             : "varying highp vec4 screen;\n#define OUTPUT gl_FragColor\n";
    s += "void main() {\n"
         "  highp vec2 ndc = screen.xy / screen.w;\n"
         "  highp vec2 uv = ndc * 0.5 + 0.5;\n"
         "  highp vec3 wpos = WorldPosition(ndc, TEX(_CameraDepthTexture, uv).r);\n"
         "  highp vec3 n = TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0;\n"
         + std::string(hdr ? "  OUTPUT = vec4(Light(wpos, n) * Shadow(wpos), 1.0);\n" : "  OUTPUT = vec4(exp2(-Light(wpos, n) * Shadow(wpos)), 1.0);\n") +
         "}\n#endif\n\" }\n";
    return s;
}

// The light's diffuse term from the normals and depth buffers, multiplied
// into the light buffer as 2^-light (pass 0) or, for a high-dynamic-range
// camera, added to it as it is (pass 1); with the shadow of a directional
// or spot light's map or a point light's cube map.
std::string MakePrePassLightingShader()
{
    // A light without a cookie texture (a spot light whose default one is
    // missing from the data) leaves its cone unshaped: the cookie reads
    // white, not the grey of an unbound texture. Any dimension, as point
    // lights' cube cookies are set on the same property.
    std::string s = "Shader \"Hidden/Internal-PrePassLighting\" {\n"
                    "  Properties { _LightTexture0 (\"Cookie\", Any) = \"white\" {} }\n"
                    "  SubShader {\n";
    for (int hdr = 0; hdr < 2; ++hdr)
    {
        s += std::string("    Pass {\n      ZWrite Off Fog { Mode Off }\n      ") + (hdr ? "Blend One One" : "Blend DstColor Zero") +
             "\n      Program \"vp\" {\n";
        s += PrePassLightingProgram(false, nullptr, kNoShadowText, hdr);
        s += PrePassLightingProgram(true, nullptr, kNoShadowText, hdr);
        s += PrePassLightingProgram(false, "\"SHADOWS_DEPTH\"", kShadowMapES2Depth, hdr);
        s += PrePassLightingProgram(false, "\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"", kShadowMapES2Native, hdr);
        s += PrePassLightingProgram(true, "\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"", kShadowMapES3Native, hdr);
        for (bool es3 : {false, true})
        {
            const char* text = es3 ? kCollectedShadowES3 : kCollectedShadowES2;
            s += PrePassLightingProgram(es3, "\"SHADOWS_SCREEN\"", text, hdr);
            s += PrePassLightingProgram(es3, "\"SHADOWS_SCREEN\" \"SHADOWS_NATIVE\"", text, hdr);
        }
        s += PrePassLightingProgram(false, "\"SHADOWS_CUBE\"", kCubeShadowES2, hdr);
        s += PrePassLightingProgram(true, "\"SHADOWS_CUBE\"", kCubeShadowES3, hdr);
        // Spot lights read their cookie, unshadowed or with their map.
        s += PrePassLightingProgram(false, nullptr, kNoShadowText, hdr, true);
        s += PrePassLightingProgram(true, nullptr, kNoShadowText, hdr, true);
        s += PrePassLightingProgram(false, "\"SHADOWS_DEPTH\"", kShadowMapES2Depth, hdr, true);
        s += PrePassLightingProgram(false, "\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"", kShadowMapES2Native, hdr, true);
        s += PrePassLightingProgram(true, "\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"", kShadowMapES3Native, hdr, true);
        s += "      }\n    }\n";
    }
    s += "  }\n  Fallback Off\n}\n";
    return s;
}
} // namespace

Mesh* AddLightVolumeMesh(DataFolderBuilder& builder, const std::string& fileName, const std::string& name, int localIdentifier)
{
    std::vector<Vector3f> p;
    std::vector<Triangle> faces;
    if (name == "icosahedron.fbx" || name == "icosphere.fbx")
    {
        Icosahedron(p, faces);
        if (name == "icosphere.fbx")
            Split(p, faces);
        OrientOutward(p, faces);
        Circumscribe(p, faces);
    }
    else if (name == "pyramid.fbx")
    {
        Pyramid(p, faces);
        OrientOutward(p, faces);
    }
    else
        return nullptr;
    Object* object = localIdentifier != 0 ? builder.CreateObjectAt(fileName, Mesh::kClassID, localIdentifier) : builder.CreateObject(fileName, Mesh::kClassID);
    auto* mesh = dynamic_cast<Mesh*>(object);
    if (mesh == nullptr)
        return nullptr;
    mesh->SetName(name.c_str());
    mesh->SetVertices(p.data(), uint32_t(p.size()));
    std::vector<int32_t> indices;
    for (const Triangle& t : faces)
        indices.insert(indices.end(), t.begin(), t.end());
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    return mesh;
}

void AddLightVolumeMeshes(DataFolderBuilder& builder)
{
    AddLightVolumeMesh(builder, kDefaultResourcesFileName, "icosphere.fbx", kIcosphereLocalID);
    AddLightVolumeMesh(builder, kDefaultResourcesFileName, "icosahedron.fbx", kIcosahedronLocalID);
    AddLightVolumeMesh(builder, kDefaultResourcesFileName, "pyramid.fbx", kPyramidLocalID);
}

std::string GetPrePassLightingShaderText() { return MakePrePassLightingShader(); }

namespace
{
// The split of a directional light's map a point falls in: by the split
// spheres when they are set (the stable fit), else by its depth along the
// view against the split distances; no split (all weights 0) beyond them.
// The point's coordinates in the map are its split's.
const char* const kCollectSplitFunctions = R"glsl(uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 tevlo_ShadowSplitSpheres0;
uniform highp vec4 tevlo_ShadowSplitSpheres1;
uniform highp vec4 tevlo_ShadowSplitSpheres2;
uniform highp vec4 tevlo_ShadowSplitSpheres3;
uniform highp vec4 tevlo_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
highp vec4 SplitWeights(highp vec3 wpos, highp float z) {
  if (tevlo_ShadowSplitSqRadii.x > 0.0) {
    highp vec3 a = wpos - tevlo_ShadowSplitSpheres0.xyz, b = wpos - tevlo_ShadowSplitSpheres1.xyz;
    highp vec3 c = wpos - tevlo_ShadowSplitSpheres2.xyz, d = wpos - tevlo_ShadowSplitSpheres3.xyz;
    highp vec4 inside = vec4(lessThan(vec4(dot(a, a), dot(b, b), dot(c, c), dot(d, d)), tevlo_ShadowSplitSqRadii));
    highp float outside0 = 1.0 - inside.x, outside01 = outside0 * (1.0 - inside.y);
    return vec4(inside.x, inside.y * outside0, inside.z * outside01, inside.w * outside01 * (1.0 - inside.z));
  }
  return vec4(greaterThanEqual(vec4(z), _LightSplitsNear)) * vec4(lessThan(vec4(z), _LightSplitsFar));
}
highp vec3 SplitCoord(highp vec3 wpos, highp float z) {
  highp vec4 w = SplitWeights(wpos, z);
  highp vec4 p = vec4(wpos, 1.0);
  return (_World2Shadow * p * w.x + _World2Shadow1 * p * w.y + _World2Shadow2 * p * w.z + _World2Shadow3 * p * w.w).xyz;
}
highp float ViewDepth(highp float d) {
  highp float n = tevlo_PrePassDepthRange.x, f = tevlo_PrePassDepthRange.y;
  return tevlo_PrePassScreen.z > 0.5 ? n + d * (f - n) : n * f / (f - d * (f - n));
}
)glsl";
// The stored depth against the point's, in the sampler where the device
// compares there.
const char* const kCollectSampleES2Depth = R"glsl(uniform highp sampler2D _ShadowMapTexture;
highp float SplitShadow(highp vec3 s) { return texture2D(_ShadowMapTexture, s.xy).r < s.z ? _LightShadowData.x : 1.0; }
)glsl";
const char* const kCollectSampleES2Native = R"glsl(#ifdef GL_EXT_shadow_samplers
#extension GL_EXT_shadow_samplers : enable
uniform lowp sampler2DShadow _ShadowMapTexture;
highp float SplitShadow(highp vec3 s) { return mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, s)); }
#else
uniform highp sampler2D _ShadowMapTexture;
highp float SplitShadow(highp vec3 s) { return texture2D(_ShadowMapTexture, s.xy).r < s.z ? _LightShadowData.x : 1.0; }
#endif
)glsl";
const char* const kCollectSampleES3Native = R"glsl(uniform highp sampler2DShadow _ShadowMapTexture;
highp float SplitShadow(highp vec3 s) { return mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, s)); }
)glsl";
} // namespace

std::string GetPrePassCollectShadowsShaderText()
{
    // Full-screen: every pixel's world position from the camera depth, its
    // shadow term from the directional light's map (1 lit, 1 - strength in
    // shadow) in every channel. The quad's texture coordinates carry the
    // far-plane corners; the position comes from the depth and the pixel.
    std::string s = "Shader \"Hidden/Internal-PrePassCollectShadows\" {\n  SubShader {\n"
                    "    Pass {\n      Cull Off ZWrite Off ZTest Always Fog { Mode Off }\n      Program \"vp\" {\n";
    struct Variant
    {
        bool es3;
        const char* keywords;
        const char* sample;
    };
    const Variant variants[] = {{false, "\"SHADOWS_DEPTH\"", kCollectSampleES2Depth},
                                {false, "\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"", kCollectSampleES2Native},
                                {true, "\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"", kCollectSampleES3Native}};
    for (const Variant& v : variants)
    {
        s += std::string("        SubProgram \"") + (v.es3 ? "gles3 " : "gles ") + "\" { Keywords { " + v.keywords + " } " +
             (v.es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
        s += "#ifdef VERTEX\n";
        s += v.es3 ? "in vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\nout highp vec4 screen;\n"
                   : "attribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\nvarying highp vec4 screen;\n";
        s += "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screen = gl_Position; }\n#endif\n#ifdef FRAGMENT\n";
        s += v.es3 ? "#define TEX texture\n" : "#define TEX texture2D\n";
        s += kPrePassLightingFunctions;
        s += kCollectSplitFunctions;
        s += v.sample;
        s += v.es3 ? "in highp vec4 screen;\nout mediump vec4 _glesFragColor;\n#define OUTPUT _glesFragColor\n"
                   : "varying highp vec4 screen;\n#define OUTPUT gl_FragColor\n";
        s += "void main() {\n"
             "  highp vec2 ndc = screen.xy / screen.w;\n"
             "  highp float d = TEX(_CameraDepthTexture, ndc * 0.5 + 0.5).r;\n"
             "  OUTPUT = vec4(d >= 1.0 ? 1.0 : SplitShadow(SplitCoord(WorldPosition(ndc, d), ViewDepth(d))));\n"
             "}\n#endif\n\" }\n";
    }
    s += "      }\n    }\n  }\n  Fallback Off\n}\n";
    return s;
}

namespace
{
// A one-pass full-screen shader for both GLES versions, after `header`
// (the shader's name and properties). The vertex stage hands the first
// texture coordinate on as `uv`; the fragment stage declares `uniforms`
// and runs `fragmentMain`, which writes through OUTPUT and reads through TEX.
std::string FullScreenShaderText(const std::string& header, const std::string& uniforms, const std::string& fragmentMain)
{
    std::string s = header + "  SubShader {\n"
                             "    Pass {\n      Cull Off ZWrite Off ZTest Always Fog { Mode Off }\n      Program \"vp\" {\n";
    for (int es3 = 0; es3 < 2; ++es3)
    {
        const std::string out = es3 ? "out" : "varying", in = es3 ? "in" : "varying";
        s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " + (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
        s += "#ifdef VERTEX\n";
        s += es3 ? "in vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\n" : "attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n";
        s += "uniform highp mat4 glstate_matrix_mvp;\n" + out + " highp vec2 uv;\n"
             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n#ifdef FRAGMENT\n";
        s += uniforms + in + " highp vec2 uv;\n";
        s += es3 ? "out mediump vec4 _glesFragColor;\n#define OUTPUT _glesFragColor\n#define TEX texture\n"
                 : "#define OUTPUT gl_FragColor\n#define TEX texture2D\n";
        s += fragmentMain + "#endif\n\" }\n";
    }
    s += "      }\n    }\n  }\n  Fallback Off\n}\n";
    return s;
}
} // namespace

std::string GetShadowScreenBlurShaderText()
{
    // The collected shadow term averaged over the pixel and the eight
    // offsets the blur step sets (already scaled to the blur width in
    // texture space), in every channel.
    std::string uniforms = "uniform highp sampler2D _MainTex;\n";
    std::string main = "void main() {\n  highp float sum = TEX(_MainTex, uv).r;\n";
    for (int i = 0; i < 8; ++i)
    {
        uniforms += "uniform highp vec4 _BlurOffsets" + std::to_string(i) + ";\n";
        main += "  sum += TEX(_MainTex, uv + _BlurOffsets" + std::to_string(i) + ".xy).r;\n";
    }
    main += "  OUTPUT = vec4(sum / 9.0);\n}\n";
    return FullScreenShaderText("Shader \"Hidden/Shadow-ScreenBlur\" {\n  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n",
        uniforms, main);
}

std::string GetCombineDepthNormalsShaderText()
{
    // The camera-space normal's x and y in red and green (as n * 0.5 + 0.5),
    // the depth from the near plane's camera distance to the far plane as
    // 0..1 of the far distance in blue and alpha (high byte, low byte);
    // pixels the base pass did not draw keep the cleared value.
    return FullScreenShaderText("Shader \"Hidden/Internal-CombineDepthNormals\" {\n",
        "uniform highp sampler2D _CameraDepthTexture;\nuniform highp sampler2D _CameraNormalsTexture;\nuniform highp mat4 _WorldToCamera;\n"
        "uniform highp vec4 tevlo_PrePassScreen;\nuniform highp vec4 tevlo_PrePassDepthRange;\n",
        "void main() {\n"
        "  highp float d = TEX(_CameraDepthTexture, uv).r;\n"
        "  if (d >= 1.0) { OUTPUT = vec4(0.5, 0.5, 1.0, 1.0); return; }\n"
        "  highp float n = tevlo_PrePassDepthRange.x, f = tevlo_PrePassDepthRange.y;\n"
        "  highp float z = tevlo_PrePassScreen.z > 0.5 ? n + d * (f - n) : n * f / (f - d * (f - n));\n"
        "  highp float depth = clamp(z / f, 0.0, 1.0);\n"
        "  highp float hi = floor(depth * 255.0) / 255.0;\n"
        "  highp float lo = fract(depth * 255.0);\n"
        "  highp vec3 wn = TEX(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0;\n"
        "  highp vec3 vn = normalize((_WorldToCamera * vec4(wn, 0.0)).xyz);\n"
        "  OUTPUT = vec4(vn.xy * 0.5 + 0.5, hi, lo);\n"
        "}\n");
}

std::string GetCameraDepthTextureShaderText()
{
    // The depth of opaque objects only: colour is not written to.
    std::string s = "Shader \"Hidden/Camera-DepthTexture\" {\n  SubShader {\n    Tags { \"RenderType\" = \"Opaque\" }\n"
                    "    Pass {\n      Cull Off ZWrite On ZTest LEqual Fog { Mode Off }\n      Program \"vp\" {\n";
    for (int es3 = 0; es3 < 2; ++es3)
    {
        s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " + (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
        s += "#ifdef VERTEX\n";
        s += es3 ? "in vec4 _glesVertex;\n" : "attribute vec4 _glesVertex;\n";
        s += "uniform highp mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n";
        s += es3 ? "out mediump vec4 _glesFragColor;\nvoid main() { _glesFragColor = vec4(0.0); }\n" : "void main() { gl_FragColor = vec4(0.0); }\n";
        s += "#endif\n\" }\n";
    }
    s += "      }\n    }\n  }\n  Fallback Off\n}\n";
    return s;
}

std::string GetCameraDepthNormalTextureShaderText()
{
    // Opaque objects: the camera-space normal's x and y in red and green
    // (as n * 0.5 + 0.5), the camera distance as 0..1 of the far distance in
    // blue and alpha (high byte, low byte), the layout the pre-pass loop's
    // combined texture has.
    std::string s = "Shader \"Hidden/Camera-DepthNormalTexture\" {\n  SubShader {\n    Tags { \"RenderType\" = \"Opaque\" }\n"
                    "    Pass {\n      Cull Off ZWrite On ZTest LEqual Fog { Mode Off }\n      Program \"vp\" {\n";
    for (int es3 = 0; es3 < 2; ++es3)
    {
        const std::string out = es3 ? "out" : "varying", in = es3 ? "in" : "varying";
        s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " + (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
        s += "#ifdef VERTEX\n";
        s += es3 ? "in vec4 _glesVertex;\nin vec3 _glesNormal;\n" : "attribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\n";
        s += "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 glstate_matrix_modelview0;\nuniform highp mat4 glstate_matrix_invtrans_modelview0;\n"
             "uniform highp vec4 _ProjectionParams;\n" +
             out + " highp vec3 viewNormal;\n" + out + " highp float depth;\n"
             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
             "  viewNormal = (glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz;\n"
             "  depth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w; }\n#endif\n#ifdef FRAGMENT\n";
        s += in + " highp vec3 viewNormal;\n" + in + " highp float depth;\n";
        s += es3 ? "out mediump vec4 _glesFragColor;\n#define OUTPUT _glesFragColor\n" : "#define OUTPUT gl_FragColor\n";
        s += "void main() {\n"
             "  highp float d = clamp(depth, 0.0, 1.0);\n"
             "  highp vec3 n = normalize(viewNormal);\n"
             "  OUTPUT = vec4(n.xy * 0.5 + 0.5, floor(d * 255.0) / 255.0, fract(d * 255.0));\n"
             "}\n#endif\n\" }\n";
    }
    s += "      }\n    }\n  }\n  Fallback Off\n}\n";
    return s;
}

void AddCameraDepthShaderData(DataFolderBuilder& builder)
{
    AddShaderAsset(builder, kDefaultResourcesFileName, GetCameraDepthTextureShaderText(), kCameraDepthTextureLocalID);
    AddShaderAsset(builder, kDefaultResourcesFileName, GetCameraDepthNormalTextureShaderText(), kCameraDepthNormalTextureLocalID);
}

void AddPrePassShaderData(DataFolderBuilder& builder)
{
    AddShaderAsset(builder, kDefaultResourcesFileName, MakePrePassLightingShader(), kPrePassLightingLocalID);
    AddShaderAsset(builder, kDefaultResourcesFileName, GetCombineDepthNormalsShaderText(), kCombineDepthNormalsLocalID);
    AddShaderAsset(builder, kDefaultResourcesFileName, GetPrePassCollectShadowsShaderText(), kPrePassCollectShadowsLocalID);
    AddShaderAsset(builder, kDefaultResourcesFileName, GetShadowScreenBlurShaderText(), kShadowScreenBlurLocalID);
}
