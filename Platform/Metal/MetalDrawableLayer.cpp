/*
 * Keeps a fixed pool of drawables that fills on demand: nextDrawable takes the first slot that is
 * free or still empty, and a change of size empties the slots.
 */
#include "Platform/Metal/MetalDrawableLayer.h"

void CAMetalLayer::setBackgroundColor(float r, float g, float b, float a)
{
    m_Background[0] = r;
    m_Background[1] = g;
    m_Background[2] = b;
    m_Background[3] = a;
}

void CAMetalLayer::setDrawableSize(uint64_t width, uint64_t height)
{
    // Setting the same size again keeps the pooled textures.
    if (width == m_Width && height == m_Height)
        return;
    m_Width = width;
    m_Height = height;
    for (MTLRef<MTLDrawable>& drawable : m_Pool)
        drawable.reset();
}

MTLRef<MTLDrawable> CAMetalLayer::nextDrawable()
{
    // Forced failures are used up first, even when no device or size is set.
    if (m_FailCount > 0)
    {
        --m_FailCount;
        return nullptr;
    }
    if (!m_Device || m_Width == 0 || m_Height == 0)
        return nullptr;
    for (MTLRef<MTLDrawable>& drawable : m_Pool)
    {
        // Free: only the pool holds it (its command buffer let it go).
        if (drawable && drawable.use_count() == 1)
        {
            ++m_HandedOut;
            return drawable;
        }
        if (!drawable)
        {
            MTLTextureDescriptor desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(m_PixelFormat, m_Width, m_Height, false);
            drawable = MTLMake<MTLDrawable>(m_Device->newTextureWithDescriptor(desc));
            ++m_HandedOut;
            return drawable;
        }
    }
    // Reached when the slots are full and still referenced elsewhere.
    return nullptr;
}
