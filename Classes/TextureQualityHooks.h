#pragma once

// Applying a quality level sets the textures' anisotropic filtering mode and
// their global mip skip (reuploading every texture).
void InstallTextureQualityHooks();
