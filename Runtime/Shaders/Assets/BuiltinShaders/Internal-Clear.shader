// Clears by drawing a screen quad in the vertex colour on the far plane.
// Pass n writes what the clear flags n ask for: colour (1), depth (2) and
// stencil (4, to 0).
Shader "Hidden/Internal-Clear" {
  SubShader {
    ZTest Always Cull Off Lighting Off Fog { Mode Off }
    BindChannels { Bind "vertex", vertex Bind "color", color }
    Pass { ColorMask 0 ZWrite Off }
    Pass { ColorMask RGBA ZWrite Off }
    Pass { ColorMask 0 ZWrite On }
    Pass { ColorMask RGBA ZWrite On }
    Pass { ColorMask 0 ZWrite Off Stencil { Ref 0 Comp Always Pass Replace } }
    Pass { ColorMask RGBA ZWrite Off Stencil { Ref 0 Comp Always Pass Replace } }
    Pass { ColorMask 0 ZWrite On Stencil { Ref 0 Comp Always Pass Replace } }
    Pass { ColorMask RGBA ZWrite On Stencil { Ref 0 Comp Always Pass Replace } }
  }
  Fallback Off
}
