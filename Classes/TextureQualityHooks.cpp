/*
 * Hands the quality settings two functions that pass a level's values on to Texture; the filtering
 * wrapper supplies the second argument, false, which the hook cannot carry.
 */
#include "Classes/TextureQualityHooks.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Textures/Texture.h"

namespace
{
void SetAnisotropicFilteringMode(int mode) { Texture::SetAnisotropicFilteringMode(mode, false); }
void SetGlobalMipSkip(int mipSkip, bool reupload) { Texture::SetGlobalMipSkip(mipSkip, reupload); }
} // namespace

void InstallTextureQualityHooks()
{
    QualitySettingsHooks hooks;
    hooks.setAnisotropicFilteringMode = &SetAnisotropicFilteringMode;
    hooks.setGlobalMipSkip = &SetGlobalMipSkip;
    SetQualitySettingsHooks(hooks);
}
