/*
 * Implements what all texture kinds share: a device id, sampler settings and the process-wide
 * anisotropy and mip skip. A setter stores a new value and calls ApplySettings, which works out
 * the effective anisotropy and colour space, sends them to the device and then tells the material
 * slots. A change of global state walks the live textures to apply or upload them again, while
 * hooks pass reloads on to procedural materials and sprites. An id of 0 means no device id yet,
 * and each device call is guarded because the device may be absent.
 */
#include "Runtime/Textures/Texture.h"
#include <algorithm>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/RuntimeShader.h"

namespace
{
constexpr int kForcedMinAniso = 9;
constexpr int kMaxAniso = 16;

// Process-wide; every texture operation runs on the main thread.
int g_GlobalMipSkip = 0;
// The mode and the limits are separate state: SetAnisotropicFilteringMode writes both, but
// SetAnisoLimits can change the limits while the mode stays as it is.
int g_AnisoMode = kAnisotropicEnable;
int g_UserMinAniso = 1;
int g_UserMaxAniso = kMaxAniso;
TextureReloadHooks g_ReloadHooks;

// Every live texture, by instance ID, dereferenced (loaded when needed).
std::vector<Texture*> LiveTextures(bool sorted)
{
    // The result is a snapshot of plain pointers: a caller's loop does not visit textures created
    // meanwhile, and must not destroy ones it has yet to reach.
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(Texture::kClassID, &ids, sorted);
    std::vector<Texture*> textures;
    textures.reserve(ids.size());
    for (int id : ids)
        if (Texture* texture = InstanceIDToObjectOfClass<Texture>(id))
            textures.push_back(texture);
    return textures;
}

void ReloadOtherSystems(bool unload, bool upload)
{
    if (g_ReloadHooks.reloadProceduralMaterials != nullptr)
        g_ReloadHooks.reloadProceduralMaterials(unload, upload);
    // Sprites are marked dirty whatever the two flags say.
    if (g_ReloadHooks.markAllSpritesDirty != nullptr)
        g_ReloadHooks.markAllSpritesDirty();
}
} // namespace

void SetTextureReloadHooks(const TextureReloadHooks& hooks) { g_ReloadHooks = hooks; }
const TextureReloadHooks& GetTextureReloadHooks() { return g_ReloadHooks; }

Texture::Texture(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // Objects made where no device exists yet (the data builder, the start
    // before graphics) get their id at their first upload.
    if (IsGfxDevice())
        m_TexID = GetGfxDevice().CreateTextureID();
}

Texture::~Texture() { ReleaseTextureID(); }

// Does nothing once an id exists, and still returns 0 while there is no device, so callers must
// expect 0.
TextureID Texture::EnsureTextureID()
{
    if (m_TexID == 0 && IsGfxDevice())
        m_TexID = GetGfxDevice().CreateTextureID();
    return m_TexID;
}

void Texture::ReleaseTextureID()
{
    if (m_TexID != 0 && IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_TexID);
    // The id is zeroed even without a device, so a second release, such as the destructor's after
    // ReleaseMainThreadResources, does not free it twice.
    m_TexID = 0;
    ClearTexEnvUsers();
}

bool Texture::ReleaseMainThreadResources()
{
    ReleaseTextureID();
    return true;
}

void Texture::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_TextureSettings.m_FilterMode = std::clamp<int32_t>(m_TextureSettings.m_FilterMode, kTexFilterNearest, kTexFilterTrilinear);
    m_TextureSettings.m_WrapMode = std::clamp<int32_t>(m_TextureSettings.m_WrapMode, kTexWrapRepeat, kTexWrapClamp);
}

void Texture::Reset()
{
    NamedObject::Reset();
    m_LightmapFormat = 0;
}

int Texture::GetEffectiveAniso(const GLTextureSettings& settings)
{
    // These two cases come before the limits, so forced anisotropy does not raise a texture with
    // level 0 or nearest filtering.
    if (settings.m_Aniso == 0 || settings.m_FilterMode == kTexFilterNearest)
        return 1;
    // The upper limit is applied first and the lower one last. With limits 9 and 16, level 4 gives
    // 9, level 12 stays 12 and level 20 gives 16.
    return std::max(std::min(settings.m_Aniso, g_UserMaxAniso), g_UserMinAniso);
}

int Texture::GetDeviceColorSpace() const { return GetActiveColorSpace() == 1 ? m_ColorSpace : 0; }

void Texture::ApplySettingsToDevice(const GLTextureSettings& settings, TextureID id, TextureDimension dimension, bool hasMipMap,
                                    int colorSpace)
{
    if (id == 0 || !IsGfxDevice())
        return;
    // The mip bias is stored and reported only; the device is not told.
    GetGfxDevice().SetTextureParams(id, dimension, TextureFilterMode(settings.m_FilterMode), TextureWrapMode(settings.m_WrapMode),
                                    GetEffectiveAniso(settings), hasMipMap, colorSpace);
}

void Texture::ApplySettings()
{
    // The dimension and the mip state come from the derived class through virtual calls. The slots
    // are told even when there was no id or device to send to.
    ApplySettingsToDevice(m_TextureSettings, GetTextureID(), GetDimension(), HasMipMap(), GetDeviceColorSpace());
    NotifyTexEnvUsersOfID();
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    // A NaN bias compares unequal to itself, so setting it again is applied each time.
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
    // The device call carries no bias, so the slots have to hear of it separately.
    NotifyMipBiasChanged();
}

void Texture::SetUsageMode(int mode)
{
    if (m_LightmapFormat == mode)
        return;
    m_LightmapFormat = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

// Stores the scale without telling the slots; a caller that needs them to follow calls
// NotifyTexEnvUsersOfUVScale afterwards.
void Texture::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
}

void Texture::SetTexelSize(float x, float y)
{
    m_TexelSizeX = x;
    m_TexelSizeY = y;
}

int Texture::GetGlobalMipSkip() { return g_GlobalMipSkip; }

void Texture::SetGlobalMipSkip(int count, bool reupload)
{
    if (count == g_GlobalMipSkip)
        return;
    // Stored before the loop so that the uploads see the new count. Without reupload, textures
    // keep their present device copies until something else uploads them.
    g_GlobalMipSkip = count;
    if (!reupload)
        return;
    for (Texture* texture : LiveTextures(false))
    {
        if (texture->IsDerivedFromClassID(kProceduralTextureClassID))
            continue;
        // The old device copy goes first, since it was made with the previous skip. Unlike
        // ReuploadAllTextures, this leaves the material slots attached.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    ReloadOtherSystems(true, true);
}

int Texture::GetAnisotropicFilteringMode() { return g_AnisoMode; }

void Texture::SetAnisotropicFilteringMode(int mode, bool force)
{
    // A forced call goes on with an unchanged mode, which restores limits that SetAnisoLimits
    // altered.
    if (mode == g_AnisoMode && !force)
        return;
    g_AnisoMode = mode;
    if (mode == kAnisotropicDisable)
        SetAnisoLimits(1, 1);
    else if (mode == kAnisotropicForceEnable)
        SetAnisoLimits(kForcedMinAniso, kMaxAniso);
    else
        SetAnisoLimits(1, kMaxAniso);
    // The effective level is worked out when settings are applied, so textures keep the old one on
    // the device until they are applied again.
    for (Texture* texture : LiveTextures(false))
        texture->ApplySettings();
}

void Texture::SetAnisoLimits(int minAniso, int maxAniso)
{
    // Values out of range are stored as given and then reported. No texture is updated here; the
    // caller has to apply the settings.
    g_UserMinAniso = minAniso;
    g_UserMaxAniso = maxAniso;
    if (minAniso <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maxAniso > kMaxAniso)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetAnisoLimits(int& minAniso, int& maxAniso)
{
    minAniso = g_UserMinAniso;
    maxAniso = g_UserMaxAniso;
}

void Texture::ReuploadAllTextures(bool unload, bool upload, bool forceUnloadAll)
{
    for (Texture* texture : LiveTextures(true))
    {
        if (texture->IsDerivedFromClassID(kProceduralTextureClassID))
            continue;
        if (unload)
        {
            texture->UnloadFromGfxDevice(forceUnloadAll);
            // Slots are detached with the unload, even when an upload follows at once.
            texture->ClearTexEnvUsers();
        }
        if (upload)
            texture->UploadToGfxDevice();
    }
    ReloadOtherSystems(unload, upload);
}

bool Texture::HasNPOTSupport(bool mipmapped)
{
    const int support = gGraphicsCaps.npotTextureSupport;
    // Level 2 supports every case, level 1 just textures without mip maps, and level 0 none.
    return support == 2 || (!mipmapped && support >= 1);
}

void Texture::SetAsGlobalProperty(Texture* texture, int32_t nameID) { SetTextureAsGlobalProperty(texture, nameID); }
