#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "Platform/Metal/MetalObjects.h"

// The one kind of draw the layer carries out: vertices placed by one matrix,
// a fragment that is one texture sample, no blending and no depth or stencil
// test. That is how one image is copied onto another (a lower-resolution
// frame onto the screen); it follows the platform's conventions, so a copy
// that relies on the wrong ones shows in the pixels:
// - clip space y = +1 is the attachment's first row (window y grows down);
// - a texture coordinate v = 0 samples a texture's first row;
// - pixels are covered at their centres, inside the viewport and scissor.

namespace
{
using Vec4 = std::array<double, 4>;

// The attribute of one vertex as four components (missing ones 0, 0, 0, 1);
// false when the format (halves among them) or the buffer range is not one
// the layer reads.
bool FetchAttribute(const MTLVertexAttributeDescriptor& attr, const MTLVertexBufferLayoutDescriptor& layout, MTLBuffer& buffer,
    uint64_t bufferOffset, uint32_t vertex, Vec4& out)
{
    out = {0, 0, 0, 1};
    const uint64_t size = uint64_t(MTLVertexFormatSize(attr.format));
    const uint64_t step = layout.stepFunction == MTLVertexStepFunctionPerVertex ? uint64_t(vertex) * layout.stride : 0;
    const uint64_t at = bufferOffset + attr.offset + step;
    if (size == 0 || at > buffer.length() || size > buffer.length() - at)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(buffer.contents()) + at;
    switch (attr.format)
    {
    case MTLVertexFormatFloat:
    case MTLVertexFormatFloat2:
    case MTLVertexFormatFloat3:
    case MTLVertexFormatFloat4:
        for (uint64_t i = 0; i < size / 4; ++i)
        {
            float f;
            std::memcpy(&f, p + 4 * i, 4);
            out[i] = f;
        }
        return true;
    case MTLVertexFormatUChar4Normalized:
        for (int i = 0; i < 4; ++i)
            out[size_t(i)] = p[i] / 255.0;
        return true;
    case MTLVertexFormatUChar2:
    case MTLVertexFormatUChar3:
    case MTLVertexFormatUChar4:
        for (uint64_t i = 0; i < size; ++i)
            out[i] = p[i];
        return true;
    default: return false;
    }
}

// RGBA of one texel; false for formats the layer does not sample.
bool DecodeTexel(MTLPixelFormat format, const uint8_t* p, Vec4& out)
{
    switch (format)
    {
    case MTLPixelFormatBGRA8Unorm: out = {p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, p[3] / 255.0}; return true;
    case MTLPixelFormatRGBA8Unorm: out = {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0}; return true;
    case MTLPixelFormatR8Unorm: out = {p[0] / 255.0, 0, 0, 1}; return true;
    case MTLPixelFormatA8Unorm: out = {0, 0, 0, p[0] / 255.0}; return true;
    default: return false;
    }
}

int64_t Address(int64_t i, int64_t n, MTLSamplerAddressMode mode)
{
    if (mode == MTLSamplerAddressModeRepeat)
        return ((i % n) + n) % n;
    return std::clamp<int64_t>(i, 0, n - 1);
}

struct Sampler
{
    MTLTexture* texture;
    const MTLSamplerDescriptor* desc;
    const uint8_t* texels;
    uint64_t width, height, rowBytes, texelBytes;

    Vec4 Texel(int64_t x, int64_t y) const
    {
        x = Address(x, int64_t(width), desc->sAddressMode);
        y = Address(y, int64_t(height), desc->tAddressMode);
        Vec4 v;
        DecodeTexel(texture->pixelFormat(), texels + uint64_t(y) * rowBytes + uint64_t(x) * texelBytes, v);
        return v;
    }
    Vec4 Sample(double u, double v) const
    {
        // The same filter both ways: a copy neither magnifies nor minifies
        // in one direction only often enough to tell them apart.
        const double x = u * double(width), y = v * double(height);
        if (desc->magFilter == MTLSamplerMinMagFilterNearest)
            return Texel(int64_t(std::floor(x)), int64_t(std::floor(y)));
        const double fx = x - 0.5, fy = y - 0.5;
        const int64_t x0 = int64_t(std::floor(fx)), y0 = int64_t(std::floor(fy));
        const double ax = fx - double(x0), ay = fy - double(y0);
        const Vec4 a = Texel(x0, y0), b = Texel(x0 + 1, y0), c = Texel(x0, y0 + 1), d = Texel(x0 + 1, y0 + 1);
        Vec4 r;
        for (size_t i = 0; i < 4; ++i)
            r[i] = (a[i] * (1 - ax) + b[i] * ax) * (1 - ay) + (c[i] * (1 - ax) + d[i] * ax) * ay;
        return r;
    }
};

struct WindowVertex
{
    double x, y, z, invW;
    Vec4 coordinate; // the sampled coordinate, divided by w
};
} // namespace

void MTLRenderCommandEncoder::Rasterise(MTLPrimitiveType type, uint64_t count, const uint8_t* indices, uint64_t indexSize, uint64_t first)
{
    if (!m_Pipeline || (type != MTLPrimitiveTypeTriangle && type != MTLPrimitiveTypeTriangleStrip))
        return;
    const MTLRenderPipelineDescriptor& p = m_Pipeline->descriptor;
    if (!p.vertexFunction || !p.fragmentFunction || !p.vertexDescriptor)
        return;
    const MTLFunctionInfo::Placement& placement = p.vertexFunction->info.placement;
    const MTLFunctionInfo::TextureSample& sample = p.fragmentFunction->info.sample;
    // Argument numbers come from the source text: the tables hold 31.
    if (!placement.valid || !sample.valid || placement.buffer < 0 || placement.buffer >= kMTLMaxBindIndex || sample.texture < 0 ||
        sample.texture >= kMTLMaxBindIndex || sample.sampler < 0 || sample.sampler >= kMTLMaxBindIndex ||
        placement.positionAttribute < 0 || placement.positionAttribute >= kMTLMaxVertexAttributes)
        return;
    int coordinateAttribute = -1;
    for (const auto& [member, attribute] : placement.copied)
        if (member == sample.coordinate)
            coordinateAttribute = attribute;
    if (coordinateAttribute < 0 || coordinateAttribute >= kMTLMaxVertexAttributes)
        return;

    // Only what a copy needs: one single-sample 2D target written whole,
    // no blending, no depth or stencil test.
    MTLRenderPassColorAttachmentDescriptor& target = m_Pass.colorAttachments[0];
    const MTLRenderPipelineColorAttachmentDescriptor& blend = p.colorAttachments[0];
    if (!target.texture || target.texture->sampleCount() != 1 || target.texture->textureType() != MTLTextureType2D ||
        blend.blendingEnabled || blend.writeMask != MTLColorWriteMaskAll)
        return;
    for (int i = 1; i < kMTLMaxColorAttachments; ++i)
        if (m_Pass.colorAttachments[i].texture)
            return;
    if (m_Pass.depthAttachment.texture || m_Pass.stencilAttachment.texture)
    {
        const MTLDepthStencilDescriptor* ds = m_DepthStencil ? &m_DepthStencil->descriptor : nullptr;
        auto neutral = [](const std::shared_ptr<MTLStencilDescriptor>& s) {
            return !s || (s->stencilCompareFunction == MTLCompareFunctionAlways && s->depthStencilPassOperation == MTLStencilOperationKeep);
        };
        if (ds == nullptr || ds->depthCompareFunction != MTLCompareFunctionAlways || ds->depthWriteEnabled ||
            !neutral(ds->frontFaceStencil) || !neutral(ds->backFaceStencil))
            return;
    }
    uint8_t probe[16];
    const double zero[4] = {0, 0, 0, 0};
    if (!MTLEncodeTexel(target.texture->pixelFormat(), zero, probe))
        return;

    // The sampled texture.
    const MTLRef<MTLTexture>& source = m_FragmentTextures[sample.texture];
    const MTLRef<MTLSamplerState>& samplerState = m_FragmentSamplers[sample.sampler];
    Vec4 probeTexel;
    if (!source || !samplerState || source->textureType() != MTLTextureType2D || source->sampleCount() != 1)
        return;
    const uint64_t texelBytes = uint64_t(MTLGetPixelFormatInfo(source->pixelFormat()).bytesPerBlock);
    const uint8_t zeros[16] = {};
    if (MTLGetPixelFormatInfo(source->pixelFormat()).compressed || !DecodeTexel(source->pixelFormat(), zeros, probeTexel))
        return;
    const Sampler sampler{source.get(), &samplerState->descriptor, source->storage(0, 0).data(), source->width(), source->height(),
        source->levelRowBytes(0), texelBytes};

    // The placing matrix (columns of four floats).
    const BufferBinding& constants = m_VertexBuffers[placement.buffer];
    if (!constants.buffer || constants.offset + placement.matrixOffset + 64 > constants.buffer->length())
        return;
    float matrix[16];
    std::memcpy(matrix, static_cast<const uint8_t*>(constants.buffer->contents()) + constants.offset + placement.matrixOffset, 64);

    const MTLVertexDescriptor& vd = *p.vertexDescriptor;
    const uint64_t targetWidth = target.texture->levelWidth(target.level), targetHeight = target.texture->levelHeight(target.level);
    const MTLViewport viewport = m_ViewportSet ? m_Viewport : MTLViewport{0, 0, double(targetWidth), double(targetHeight), 0, 1};
    auto vertexAt = [&](uint32_t index, WindowVertex& out) {
        Vec4 position, coordinate;
        for (auto [attribute, value] : {std::pair<int, Vec4*>(placement.positionAttribute, &position), {coordinateAttribute, &coordinate}})
        {
            const MTLVertexAttributeDescriptor& a = vd.attributes[size_t(attribute)];
            if (a.bufferIndex >= kMTLMaxBindIndex || !m_VertexBuffers[a.bufferIndex].buffer)
                return false;
            const BufferBinding& b = m_VertexBuffers[a.bufferIndex];
            if (!FetchAttribute(a, vd.layouts[a.bufferIndex], *b.buffer, b.offset, index, *value))
                return false;
        }
        Vec4 clip{0, 0, 0, 0};
        for (size_t row = 0; row < 4; ++row)
            for (size_t col = 0; col < 4; ++col)
                clip[row] += double(matrix[col * 4 + row]) * position[col];
        // Vertices behind the eye would need clipping, which a copy never
        // does; nor does it place vertices at no number.
        if (!(clip[3] > 0.0) || !std::isfinite(clip[0]) || !std::isfinite(clip[1]) || !std::isfinite(clip[2]) || !std::isfinite(clip[3]))
            return false;
        out.invW = 1.0 / clip[3];
        out.x = viewport.originX + (clip[0] * out.invW + 1.0) * 0.5 * viewport.width;
        out.y = viewport.originY + (1.0 - clip[1] * out.invW) * 0.5 * viewport.height;
        out.z = clip[2] * out.invW;
        for (size_t i = 0; i < 4; ++i)
        {
            if (!std::isfinite(coordinate[i]))
                return false;
            out.coordinate[i] = coordinate[i] * out.invW;
        }
        return true;
    };

    // The pixels a triangle may cover: the viewport, the scissor and the target.
    double x0 = std::max(0.0, viewport.originX), y0 = std::max(0.0, viewport.originY);
    double x1 = std::min(double(targetWidth), viewport.originX + viewport.width);
    double y1 = std::min(double(targetHeight), viewport.originY + viewport.height);
    if (m_ScissorSet)
    {
        x0 = std::max(x0, double(m_Scissor.x));
        y0 = std::max(y0, double(m_Scissor.y));
        x1 = std::min(x1, double(m_Scissor.x) + double(m_Scissor.width));
        y1 = std::min(y1, double(m_Scissor.y) + double(m_Scissor.height));
    }
    MTLVector<uint8_t>& pixels = target.texture->storage(target.level, target.slice);
    const uint64_t rowBytes = target.texture->levelRowBytes(target.level);
    const uint64_t pixelBytes = uint64_t(MTLGetPixelFormatInfo(target.texture->pixelFormat()).bytesPerBlock);

    auto triangle = [&](const WindowVertex& a, const WindowVertex& b, const WindowVertex& c) {
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (area == 0.0 || !std::isfinite(area))
            return;
        // With window y growing down, a positive area runs clockwise on screen.
        const bool clockwise = area > 0.0;
        const bool front = clockwise == (m_Winding == MTLWindingClockwise);
        if ((m_CullMode == MTLCullModeFront && front) || (m_CullMode == MTLCullModeBack && !front))
            return;
        const int64_t px0 = int64_t(std::max(x0, std::floor(std::min({a.x, b.x, c.x}))));
        const int64_t py0 = int64_t(std::max(y0, std::floor(std::min({a.y, b.y, c.y}))));
        const int64_t px1 = int64_t(std::min(x1, std::ceil(std::max({a.x, b.x, c.x}))));
        const int64_t py1 = int64_t(std::min(y1, std::ceil(std::max({a.y, b.y, c.y}))));
        for (int64_t y = py0; y < py1; ++y)
            for (int64_t x = px0; x < px1; ++x)
            {
                const double cx = double(x) + 0.5, cy = double(y) + 0.5;
                const double la = ((b.x - cx) * (c.y - cy) - (c.x - cx) * (b.y - cy)) / area;
                const double lb = ((c.x - cx) * (a.y - cy) - (a.x - cx) * (c.y - cy)) / area;
                const double lc = 1.0 - la - lb;
                const double z = la * a.z + lb * b.z + lc * c.z;
                // Written so that a weight or depth of no number is outside.
                if (!(la >= 0.0 && lb >= 0.0 && lc >= 0.0 && z >= 0.0 && z <= 1.0))
                    continue;
                const double invW = la * a.invW + lb * b.invW + lc * c.invW;
                // Far outside the texture every address mode has repeated
                // or clamped long before: kept within range of the texel
                // arithmetic.
                const double u = std::clamp((la * a.coordinate[0] + lb * b.coordinate[0] + lc * c.coordinate[0]) / invW, -1e6, 1e6);
                const double v = std::clamp((la * a.coordinate[1] + lb * b.coordinate[1] + lc * c.coordinate[1]) / invW, -1e6, 1e6);
                if (!std::isfinite(u) || !std::isfinite(v))
                    continue;
                const Vec4 color = sampler.Sample(u, v);
                uint8_t texel[16];
                MTLEncodeTexel(target.texture->pixelFormat(), color.data(), texel);
                std::memcpy(pixels.data() + uint64_t(y) * rowBytes + uint64_t(x) * pixelBytes, texel, pixelBytes);
            }
    };

    // Vertices are placed as the primitives use them, three at a time: a
    // draw's count is bounded by its buffers, not by memory.
    auto indexAt = [&](uint64_t i) -> uint32_t {
        if (indices == nullptr)
            return uint32_t(std::min<uint64_t>(first + i, UINT32_MAX));
        if (indexSize == 2)
        {
            uint16_t v;
            std::memcpy(&v, indices + 2 * i, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, indices + 4 * i, 4);
        return v;
    };
    WindowVertex window[3];
    if (type == MTLPrimitiveTypeTriangle)
    {
        for (uint64_t i = 0; i + 2 < count; i += 3)
        {
            for (uint64_t k = 0; k < 3; ++k)
                if (!vertexAt(indexAt(i + k), window[k]))
                    return;
            triangle(window[0], window[1], window[2]);
        }
        return;
    }
    for (uint64_t i = 0; i < count; ++i)
    {
        window[0] = window[1];
        window[1] = window[2];
        if (!vertexAt(indexAt(i), window[2]))
            return;
        // Every other triangle of a strip runs the other way round.
        if (i >= 2)
            (i % 2 == 0) ? triangle(window[0], window[1], window[2]) : triangle(window[1], window[0], window[2]);
    }
}
