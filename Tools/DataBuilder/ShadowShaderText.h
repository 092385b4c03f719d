#pragma once

// Receiver-side shadow functions of our own shaders, in GLSL for ES 2.0 and
// ES 3.0: each defines `highp float Shadow(highp vec3 p)` for a world
// position, 1 where lit and `_LightShadowData.x` where shadowed.

// The light's map through `_World2Shadow` (a projective matrix for spot
// lights, orthographic for directional ones): the stored depth against the
// receiver's.
inline constexpr const char kShadowMapES2Depth[] =
    "uniform highp mat4 _World2Shadow;\nuniform highp vec4 _LightShadowData;\nuniform highp sampler2D _ShadowMapTexture;\n"
    "highp float Shadow(highp vec3 p) { highp vec4 s = _World2Shadow * vec4(p, 1.0); s.xyz /= s.w;\n"
    "  return texture2D(_ShadowMapTexture, s.xy).r < s.z ? _LightShadowData.x : 1.0; }\n";
// Devices with shadow samplers compare in the sampler; the others read the
// stored depth.
inline constexpr const char kShadowMapES2Native[] =
    "#ifdef GL_EXT_shadow_samplers\n#extension GL_EXT_shadow_samplers : enable\n"
    "uniform lowp sampler2DShadow _ShadowMapTexture;\n"
    "highp float ShadowSample(highp vec4 s) { return shadow2DProjEXT(_ShadowMapTexture, s); }\n"
    "#else\nuniform highp sampler2D _ShadowMapTexture;\n"
    "highp float ShadowSample(highp vec4 s) { return texture2D(_ShadowMapTexture, s.xy / s.w).r < s.z / s.w ? 0.0 : 1.0; }\n#endif\n"
    "uniform highp mat4 _World2Shadow;\nuniform highp vec4 _LightShadowData;\n"
    "highp float Shadow(highp vec3 p) { return mix(_LightShadowData.x, 1.0, ShadowSample(_World2Shadow * vec4(p, 1.0))); }\n";
inline constexpr const char kShadowMapES3Native[] =
    "uniform highp mat4 _World2Shadow;\nuniform highp vec4 _LightShadowData;\nuniform highp sampler2DShadow _ShadowMapTexture;\n"
    "highp float Shadow(highp vec3 p) { return mix(_LightShadowData.x, 1.0, textureProj(_ShadowMapTexture, _World2Shadow * vec4(p, 1.0))); }\n";
// A point light's cube map of packed distances over the range, read in the
// direction away from the light.
#define TEVLO_POINT_SHADOW_TEXT(SAMPLE)                                                                                            \
    "uniform highp vec4 _LightPositionRange;\nuniform highp vec4 _LightShadowData;\nuniform highp samplerCube _ShadowMapTexture;\n" \
    "highp float Shadow(highp vec3 p) { highp vec3 v = p - _LightPositionRange.xyz; highp float d = length(v) * _LightPositionRange.w;\n" \
    "  highp float stored = dot(" SAMPLE "(_ShadowMapTexture, v), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));\n"     \
    "  return stored < d * 0.98 ? _LightShadowData.x : 1.0; }\n"
inline constexpr const char kCubeShadowES2[] = TEVLO_POINT_SHADOW_TEXT("textureCube");
inline constexpr const char kCubeShadowES3[] = TEVLO_POINT_SHADOW_TEXT("texture");
#undef TEVLO_POINT_SHADOW_TEXT
inline constexpr const char kNoShadowText[] = "highp float Shadow(highp vec3 p) { return 1.0; }\n";
