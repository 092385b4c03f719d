// Copies the source texture into the target: the image filters' copy and
// the default material of a blit.
Shader "Hidden/BlitCopy" {
  Properties { _MainTex ("Texture", any) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Lighting Off Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
}
