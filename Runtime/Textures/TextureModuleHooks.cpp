// The texture side of TextureModule.h.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Shaders/TevloPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SparseTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureModule.h"

namespace
{
template<class T>
TextureClassRow RowOf()
{
    return TextureClassRow{T::kClassID, &ProduceObjectOfClass<T>, int(sizeof(T))};
}

ShaderTexture* ResolveTexture(int32_t instanceID) { return InstanceIDToObjectOfClass<Texture>(instanceID); }

int32_t InstanceIDOfTexture(const ShaderTexture* texture)
{
    const Texture* engineTexture = dynamic_cast<const Texture*>(texture);
    return engineTexture != nullptr ? engineTexture->GetInstanceID() : 0;
}

TextureID DefaultTextureOfDimension(TextureDimension dimension) { return BuiltinTextures::GetDefaultTextureID(dimension); }

void ReloadTexturesAfterLostContext() { Texture::ReuploadAllTextures(true, true, false); }
} // namespace

void GetTextureClassRows(TextureClassRow (&rows)[kTextureClassRowCount])
{
    rows[0] = RowOf<Texture2D>();
    rows[1] = RowOf<Cubemap>();
    rows[2] = RowOf<Texture3D>();
    rows[3] = RowOf<SparseTexture>();
}

void InstallTextureHooks()
{
    SetSavedTextureResolver(SavedTextureResolver{&ResolveTexture, &InstanceIDOfTexture});
    SetDefaultTextureIDFunction(&DefaultTextureOfDimension);
    SetGfxReloadFunction(kGfxReloadTextures, &ReloadTexturesAfterLostContext);
    CallbackList& graphics = GetGlobalCallbackList(kDidInitializeGraphicsCallbacks);
    graphics.Unregister(&BuiltinTextures::Create);
    graphics.Register(&BuiltinTextures::Create);
    GetEngineServices().uploadQueuedTextures = &Texture2D::UploadQueuedTextures;
}
