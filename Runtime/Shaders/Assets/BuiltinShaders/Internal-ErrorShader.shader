// What a shader that cannot be used draws with: flat magenta, so that the
// broken object stands out.
Shader "Hidden/Internal-ErrorShader" {
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Lighting Off
      Fog { Mode Off }
      Color (1, 0, 1, 1)
    }
  }
  Fallback Off
}
