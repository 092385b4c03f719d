// The default lit shader: the main texture times the tint, lit per vertex.
Shader "Diffuse" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" { }
  }
  SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 100
    Pass {
      Tags { "LIGHTMODE" = "Vertex" }
      Material { Diffuse [_Color] Ambient [_Color] }
      Lighting On
      SetTexture [_MainTex] { combine texture * primary Double, texture * primary }
    }
  }
  Fallback Off
}
