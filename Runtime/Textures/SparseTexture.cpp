/*
 * Keeps a texture's size, mip count and format through loading and storing, and drops a device
 * texture if one is marked as uploaded. TransferFields serves both directions, so the order of its
 * fields is the stored order.
 */
#include "Runtime/Textures/SparseTexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

SparseTexture::SparseTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}

SparseTexture::~SparseTexture() { UnloadFromGfxDevice(true); }

void SparseTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings = GLTextureSettings();
}

// The flag is cleared even without a device, so a second call, such as the destructor's, deletes
// nothing twice.
void SparseTexture::UnloadFromGfxDevice(bool)
{
    if (m_TextureUploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_TextureUploaded = false;
}

void SparseTexture::SetDescription(int width, int height, int mipCount, int format)
{
    m_Width = width;
    m_Height = height;
    m_MipCount = mipCount;
    m_Format = uint32_t(format);
}

template<class TransferFunction>
void SparseTexture::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MipCount, "m_MipCount");
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    TransferSettings(transfer);
    // Only a read can bring in values from outside, so the check runs after all fields have
    // arrived.
    if (transfer.IsReading())
        CheckConsistency();
}

TEVLO_IMPLEMENT_TRANSFERS(SparseTexture);
