#pragma once

class Material;

// The GUI texture material: a material of the GUI texture shader
// ("Internal-GUITexture.shader"), hidden and never saved, made on first need
// and kept for the process. Screen-space GUI textures make it when they set
// up their sheet; the immediate-mode GUI draws with it by default. It lives
// here, below both, so that either can reach it.
Material* GetGUITextureMaterial();
// Its instance ID once it has been made, else 0; never makes it.
int GetGUITextureMaterialIDIfMade();
