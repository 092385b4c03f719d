#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Platform/Metal/MetalTypes.h"
#include "Runtime/Core/MemoryManager.h"

// Our Metal layer: the objects, methods and descriptor classes the Metal
// device uses, backed by host memory. Buffers and textures keep real bytes;
// blits and mip generation run on them; every encoder command is recorded in
// the device's typed command log and validated. Nothing is rasterised: a draw
// is checked and logged, and attachments change only through load and store
// actions (clear values, poison for "don't care", resolves).
//
// Objects are reference counted (MTLRef); descriptors are plain values with
// strong references to the objects they name.

template<class T>
using MTLRef = std::shared_ptr<T>;
template<class T>
using MTLVector = std::vector<T, StlAllocatorWithLabel<T, kMemGfxDevice>>;

template<class T, class... Args>
MTLRef<T> MTLMake(Args&&... args)
{
    return std::allocate_shared<T>(StlAllocatorWithLabel<T, kMemGfxDevice>(), std::forward<Args>(args)...);
}

class MTLDevice;
class MTLTexture;
class MTLBuffer;
class MTLFunction;

// Every object has a process-unique id (the command log names objects by it)
// and a label.
class MTLObject
{
public:
    MTLObject();
    virtual ~MTLObject() = default;
    MTLObject(const MTLObject&) = delete;
    MTLObject& operator=(const MTLObject&) = delete;
    uint64_t objectID() const { return m_ID; }
    void setLabel(const std::string& label) { m_Label = label; }
    const std::string& label() const { return m_Label; }

private:
    uint64_t m_ID;
    std::string m_Label;
};

class MTLError
{
public:
    MTLError(std::string description, std::string reason) : m_Description(std::move(description)), m_Reason(std::move(reason)) {}
    const std::string& localizedDescription() const { return m_Description; }
    const std::string& localizedFailureReason() const { return m_Reason; }

private:
    std::string m_Description;
    std::string m_Reason;
};

// ---- Resources

class MTLBuffer : public MTLObject
{
public:
    MTLBuffer(MTLDevice& device, size_t length);
    void* contents() { return m_Bytes.data(); }
    size_t length() const { return m_Bytes.size(); }

private:
    MTLVector<uint8_t> m_Bytes;
};

class MTLTextureDescriptor
{
public:
    static MTLTextureDescriptor texture2DDescriptorWithPixelFormat(MTLPixelFormat format, uint64_t width, uint64_t height, bool mipmapped);
    MTLTextureDescriptor copyWithZone() const { return *this; }

    MTLTextureType textureType = MTLTextureType2D;
    MTLPixelFormat pixelFormat = MTLPixelFormatRGBA8Unorm;
    uint64_t width = 1;
    uint64_t height = 1;
    uint64_t depth = 1;
    uint64_t mipmapLevelCount = 1;
    uint64_t arrayLength = 1;
    uint64_t sampleCount = 1;
};

class MTLTexture : public MTLObject
{
public:
    MTLTexture(MTLDevice& device, const MTLTextureDescriptor& desc);

    MTLPixelFormat pixelFormat() const { return m_Desc.pixelFormat; }
    MTLTextureType textureType() const { return m_Desc.textureType; }
    uint64_t width() const { return m_Desc.width; }
    uint64_t height() const { return m_Desc.height; }
    uint64_t depth() const { return m_Desc.depth; }
    uint64_t mipmapLevelCount() const { return m_Desc.mipmapLevelCount; }
    uint64_t sampleCount() const { return m_Desc.sampleCount; }
    uint64_t arrayLength() const { return m_Desc.arrayLength; }
    // Cube faces are slices 0-5.
    uint64_t sliceCount() const;

    void replaceRegion(const MTLRegion& region, uint64_t level, uint64_t slice, const void* bytes, uint64_t bytesPerRow,
        uint64_t bytesPerImage);
    void replaceRegion(const MTLRegion& region, uint64_t level, const void* bytes, uint64_t bytesPerRow);
    void getBytes(void* bytes, uint64_t bytesPerRow, const MTLRegion& region, uint64_t level);

    // Host access for the layer and tests: one level of one slice (3D
    // textures keep their depth slices one after the other).
    uint64_t levelWidth(uint64_t level) const;
    uint64_t levelHeight(uint64_t level) const;
    uint64_t levelDepth(uint64_t level) const;
    uint64_t levelRowBytes(uint64_t level) const;
    MTLVector<uint8_t>& storage(uint64_t level, uint64_t slice);
    MTLDevice& device() { return m_Device; }

private:
    bool CheckRegion(const char* what, const MTLRegion& region, uint64_t level, uint64_t slice);
    void CopyRegion(bool write, const MTLRegion& region, uint64_t level, uint64_t slice, uint8_t* bytes, uint64_t bytesPerRow,
        uint64_t bytesPerImage);

    MTLDevice& m_Device;
    MTLTextureDescriptor m_Desc;
    std::vector<MTLVector<uint8_t>> m_Storage; // [slice * levels + level]
};

class MTLSamplerDescriptor
{
public:
    MTLSamplerMinMagFilter minFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMinMagFilter magFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMipFilter mipFilter = MTLSamplerMipFilterNotMipmapped;
    uint64_t maxAnisotropy = 1;
    MTLSamplerAddressMode sAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode tAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode rAddressMode = MTLSamplerAddressModeClampToEdge;
    std::string label;
};

class MTLSamplerState : public MTLObject
{
public:
    explicit MTLSamplerState(const MTLSamplerDescriptor& d) : descriptor(d) { setLabel(d.label); }
    const MTLSamplerDescriptor descriptor;
};

// ---- Shader libraries

// What the layer understood of one entry point of a library.
struct MTLFunctionInfo
{
    enum Kind
    {
        kVertex,
        kFragment,
    };
    Kind kind = kVertex;
    std::string name;
    // Vertex functions: the stage-in attribute numbers.
    std::vector<int> attributes;
    // Argument table entries the signature declares.
    std::vector<int> buffers;
    std::vector<int> textures;
    std::vector<int> samplers;

    // The two shapes of function the layer carries out itself. A draw whose
    // vertex function places its vertices and whose fragment function
    // returns one texture sample is rasterised into colour attachment 0
    // (the textured quads that copy one image onto another); every other
    // draw is only checked and logged.
    // Vertex: the position is one matrix of a constant buffer times one
    // attribute; the other outputs it knows are attributes copied through.
    struct Placement
    {
        bool valid = false;
        int buffer = -1;
        uint64_t matrixOffset = 0;
        int positionAttribute = -1;
        // Output member and the attribute copied into it.
        std::vector<std::pair<std::string, int>> copied;
    } placement;
    // Fragment: colour 0 is a sample of a 2D texture at a stage-in member.
    struct TextureSample
    {
        bool valid = false;
        int texture = -1;
        int sampler = -1;
        std::string coordinate;
    } sample;
};

class MTLFunction : public MTLObject
{
public:
    explicit MTLFunction(const MTLFunctionInfo& i) : info(i) { setLabel(i.name); }
    const MTLFunctionInfo info;
};

class MTLLibrary : public MTLObject
{
public:
    explicit MTLLibrary(std::vector<MTLFunctionInfo> functions) : m_Functions(std::move(functions)) {}
    MTLRef<MTLFunction> newFunctionWithName(const std::string& name) const;
    const std::vector<MTLFunctionInfo>& functions() const { return m_Functions; }

private:
    std::vector<MTLFunctionInfo> m_Functions;
};

// Reads shader source the way the device generates and patches it: finds
// the vertex and fragment entry points, their stage-in attributes and
// argument table entries, and checks that every member the functions read
// from a constant struct argument exists in that struct's declaration.
// Returns null and an error when the text cannot be understood.
MTLRef<MTLLibrary> MTLParseLibrarySource(const std::string& source, std::unique_ptr<MTLError>* error);

// ---- Vertex descriptors

class MTLVertexAttributeDescriptor
{
public:
    MTLVertexFormat format = MTLVertexFormatInvalid;
    uint64_t offset = 0;
    uint64_t bufferIndex = 0;
};

class MTLVertexBufferLayoutDescriptor
{
public:
    uint64_t stride = 0;
    MTLVertexStepFunction stepFunction = MTLVertexStepFunctionPerVertex;
    uint64_t stepRate = 1;
};

template<class T>
class MTLIndexedArray
{
public:
    T& operator[](size_t i) { return m_Items[i < kMTLMaxVertexAttributes ? i : kMTLMaxVertexAttributes - 1]; }
    const T& operator[](size_t i) const { return m_Items[i < kMTLMaxVertexAttributes ? i : kMTLMaxVertexAttributes - 1]; }
    void setObject(const T& value, size_t i) { (*this)[i] = value; }

private:
    T m_Items[kMTLMaxVertexAttributes];
};

class MTLVertexDescriptor : public MTLObject
{
public:
    static MTLRef<MTLVertexDescriptor> vertexDescriptor() { return MTLMake<MTLVertexDescriptor>(); }
    MTLIndexedArray<MTLVertexAttributeDescriptor> attributes;
    MTLIndexedArray<MTLVertexBufferLayoutDescriptor> layouts;
};

// ---- Pipeline and depth-stencil states

class MTLRenderPipelineColorAttachmentDescriptor
{
public:
    MTLPixelFormat pixelFormat = MTLPixelFormatInvalid;
    bool blendingEnabled = false;
    MTLBlendOperation rgbBlendOperation = MTLBlendOperationAdd;
    MTLBlendOperation alphaBlendOperation = MTLBlendOperationAdd;
    MTLBlendFactor sourceRGBBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor sourceAlphaBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor destinationRGBBlendFactor = MTLBlendFactorZero;
    MTLBlendFactor destinationAlphaBlendFactor = MTLBlendFactorZero;
    uint32_t writeMask = MTLColorWriteMaskAll;
};

class MTLRenderPipelineDescriptor
{
public:
    MTLRef<MTLFunction> vertexFunction;
    MTLRef<MTLFunction> fragmentFunction;
    MTLRef<MTLVertexDescriptor> vertexDescriptor;
    MTLRenderPipelineColorAttachmentDescriptor colorAttachments[kMTLMaxColorAttachments];
    MTLPixelFormat depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    MTLPixelFormat stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    uint64_t sampleCount = 1;
};

class MTLRenderPipelineState : public MTLObject
{
public:
    explicit MTLRenderPipelineState(const MTLRenderPipelineDescriptor& d) : descriptor(d) {}
    const MTLRenderPipelineDescriptor descriptor;
};

class MTLStencilDescriptor
{
public:
    MTLCompareFunction stencilCompareFunction = MTLCompareFunctionAlways;
    MTLStencilOperation stencilFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthStencilPassOperation = MTLStencilOperationKeep;
    uint32_t readMask = 0xFFFFFFFF;
    uint32_t writeMask = 0xFFFFFFFF;
};

class MTLDepthStencilDescriptor
{
public:
    MTLCompareFunction depthCompareFunction = MTLCompareFunctionAlways;
    bool depthWriteEnabled = false;
    // Absent faces keep the neutral stencil.
    std::shared_ptr<MTLStencilDescriptor> frontFaceStencil;
    std::shared_ptr<MTLStencilDescriptor> backFaceStencil;
    std::string label;
};

class MTLDepthStencilState : public MTLObject
{
public:
    explicit MTLDepthStencilState(const MTLDepthStencilDescriptor& d) : descriptor(d) { setLabel(d.label); }
    const MTLDepthStencilDescriptor descriptor;
};

// ---- Render passes

class MTLRenderPassAttachmentDescriptor
{
public:
    MTLRef<MTLTexture> texture;
    uint64_t level = 0;
    uint64_t slice = 0;
    MTLLoadAction loadAction = MTLLoadActionDontCare;
    MTLStoreAction storeAction = MTLStoreActionDontCare;
    MTLRef<MTLTexture> resolveTexture;
};
class MTLRenderPassColorAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    MTLClearColor clearColor;
};
class MTLRenderPassDepthAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    double clearDepth = 1.0;
};
class MTLRenderPassStencilAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    uint32_t clearStencil = 0;
};

class MTLRenderPassDescriptor
{
public:
    static MTLRenderPassDescriptor renderPassDescriptor() { return MTLRenderPassDescriptor(); }
    MTLRenderPassColorAttachmentDescriptor colorAttachments[kMTLMaxColorAttachments];
    MTLRenderPassDepthAttachmentDescriptor depthAttachment;
    MTLRenderPassStencilAttachmentDescriptor stencilAttachment;
};

// ---- The command log

enum MTLCommandKind
{
    kMTLCmdBeginRenderPass,
    kMTLCmdColorAttachment, // index, load, store, texture, resolve
    kMTLCmdDepthAttachment,
    kMTLCmdStencilAttachment,
    kMTLCmdSetViewport,
    kMTLCmdSetScissorRect,
    kMTLCmdSetRenderPipelineState,
    kMTLCmdSetDepthStencilState,
    kMTLCmdSetStencilReferenceValue,
    kMTLCmdSetCullMode,
    kMTLCmdSetFrontFacingWinding,
    kMTLCmdSetDepthBias,
    kMTLCmdSetTriangleFillMode,
    kMTLCmdSetVertexBuffer,
    kMTLCmdSetFragmentBuffer,
    kMTLCmdSetVertexTexture,
    kMTLCmdSetFragmentTexture,
    kMTLCmdSetVertexSamplerState,
    kMTLCmdSetFragmentSamplerState,
    kMTLCmdDrawPrimitives,
    kMTLCmdDrawIndexedPrimitives,
    kMTLCmdEndRenderPass,
    kMTLCmdBeginBlit,
    kMTLCmdCopyTexture,
    kMTLCmdGenerateMipmaps,
    kMTLCmdEndBlit,
    kMTLCmdPresentDrawable,
    kMTLCmdCommit,
    kMTLCmdCompleted,
};
const char* MTLCommandKindName(MTLCommandKind kind);

// One recorded command. Fields not used by a kind stay zero.
struct MTLCommand
{
    MTLCommandKind kind;
    uint64_t commandBuffer = 0; // object id
    uint64_t encoder = 0;       // object id
    uint64_t object = 0;        // the buffer, texture or state named (0 none)
    uint64_t object2 = 0;       // a second object (resolve texture, index buffer)
    int64_t index = 0;          // argument table index, attachment index, primitive type
    int64_t offset = 0;
    int64_t count = 0;
    int64_t start = 0;
    uint32_t load = 0;
    uint32_t store = 0;
    double values[6] = {0, 0, 0, 0, 0, 0};
};

// ---- Command buffers and encoders

class MTLCommandBuffer;

class MTLCommandEncoder : public MTLObject
{
public:
    // An encoder keeps its command buffer alive, as the real one does: a
    // caller may drop the buffer and go on encoding.
    explicit MTLCommandEncoder(MTLCommandBuffer& buffer);
    bool isEnded() const { return m_Ended; }

protected:
    // False (and a validation error) once endEncoding was called.
    bool CheckOpen(const char* call);
    MTLCommand& Log(MTLCommandKind kind);
    MTLDevice& Device();

    MTLCommandBuffer& m_Buffer;
    std::shared_ptr<MTLCommandBuffer> m_RetainedBuffer;
    bool m_Ended = false;
};

class MTLRenderCommandEncoder : public MTLCommandEncoder
{
public:
    MTLRenderCommandEncoder(MTLCommandBuffer& buffer, const MTLRenderPassDescriptor& pass);

    void setViewport(const MTLViewport& viewport);
    void setScissorRect(const MTLScissorRect& rect);
    void setRenderPipelineState(const MTLRef<MTLRenderPipelineState>& state);
    void setDepthStencilState(const MTLRef<MTLDepthStencilState>& state);
    void setStencilReferenceValue(uint32_t value);
    void setCullMode(MTLCullMode mode);
    void setFrontFacingWinding(MTLWinding winding);
    void setDepthBias(float depthBias, float slopeScale, float clamp);
    void setTriangleFillMode(MTLTriangleFillMode mode);
    void setVertexBuffer(const MTLRef<MTLBuffer>& buffer, uint64_t offset, uint64_t index);
    void setFragmentBuffer(const MTLRef<MTLBuffer>& buffer, uint64_t offset, uint64_t index);
    void setVertexTexture(const MTLRef<MTLTexture>& texture, uint64_t index);
    void setFragmentTexture(const MTLRef<MTLTexture>& texture, uint64_t index);
    void setVertexSamplerState(const MTLRef<MTLSamplerState>& sampler, uint64_t index);
    void setFragmentSamplerState(const MTLRef<MTLSamplerState>& sampler, uint64_t index);
    void drawPrimitives(MTLPrimitiveType type, uint64_t vertexStart, uint64_t vertexCount);
    void drawIndexedPrimitives(MTLPrimitiveType type, uint64_t indexCount, MTLIndexType indexType, const MTLRef<MTLBuffer>& indexBuffer,
        uint64_t indexBufferOffset);
    void endEncoding();

    const MTLRenderPassDescriptor& passDescriptor() const { return m_Pass; }

private:
    struct BufferBinding
    {
        MTLRef<MTLBuffer> buffer;
        uint64_t offset = 0;
    };
    bool SetBuffer(BufferBinding* table, MTLCommandKind kind, const MTLRef<MTLBuffer>& buffer, uint64_t offset, uint64_t index,
        const char* call);
    // Checks a draw against the pipeline and the bindings; maxVertex is the
    // highest vertex index the draw reads.
    bool ValidateDraw(const char* call, uint64_t maxVertex, bool anyVertex);
    void ApplyStoreActions();
    // Carries out a draw of placed, texture-sampling functions (see
    // MTLFunctionInfo); nothing for any other draw. The vertices in
    // primitive order are `indices` (16- or 32-bit) or, without them, count
    // vertices from `first`.
    void Rasterise(MTLPrimitiveType type, uint64_t count, const uint8_t* indices, uint64_t indexSize, uint64_t first);

    MTLRenderPassDescriptor m_Pass;
    // The state a rasterised draw follows. Without setViewport or
    // setScissorRect both cover the attachments.
    bool m_ViewportSet = false;
    MTLViewport m_Viewport;
    bool m_ScissorSet = false;
    MTLScissorRect m_Scissor;
    MTLRef<MTLDepthStencilState> m_DepthStencil;
    MTLCullMode m_CullMode = MTLCullModeNone;
    MTLWinding m_Winding = MTLWindingClockwise;
    MTLRef<MTLRenderPipelineState> m_Pipeline;
    bool m_PipelineSet = false;
    BufferBinding m_VertexBuffers[kMTLMaxBindIndex];
    BufferBinding m_FragmentBuffers[kMTLMaxBindIndex];
    MTLRef<MTLTexture> m_VertexTextures[kMTLMaxBindIndex];
    MTLRef<MTLTexture> m_FragmentTextures[kMTLMaxBindIndex];
    MTLRef<MTLSamplerState> m_VertexSamplers[kMTLMaxBindIndex];
    MTLRef<MTLSamplerState> m_FragmentSamplers[kMTLMaxBindIndex];
};

class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLBlitCommandEncoder(MTLCommandBuffer& buffer);
    void generateMipmapsForTexture(const MTLRef<MTLTexture>& texture);
    void copyFromTexture(const MTLRef<MTLTexture>& source, uint64_t sourceSlice, uint64_t sourceLevel, const MTLOrigin& sourceOrigin,
        const MTLSize& sourceSize, const MTLRef<MTLTexture>& destination, uint64_t destinationSlice, uint64_t destinationLevel,
        const MTLOrigin& destinationOrigin);
    void endEncoding();
};

class MTLDrawable : public MTLObject
{
public:
    explicit MTLDrawable(MTLRef<MTLTexture> t) : m_Texture(std::move(t)) {}
    const MTLRef<MTLTexture>& texture() const { return m_Texture; }

private:
    MTLRef<MTLTexture> m_Texture;
};

class MTLCommandBuffer : public MTLObject, public std::enable_shared_from_this<MTLCommandBuffer>
{
public:
    enum Status
    {
        kStatusNotEnqueued,
        kStatusCommitted,
        kStatusCompleted,
    };
    explicit MTLCommandBuffer(MTLDevice& device) : m_Device(device) {}

    MTLRef<MTLRenderCommandEncoder> renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& pass);
    MTLRef<MTLBlitCommandEncoder> blitCommandEncoder();
    void presentDrawable(const MTLRef<MTLDrawable>& drawable);
    void addCompletedHandler(std::function<void(MTLCommandBuffer&)> handler);
    void commit();
    // Completes the buffer at once (running its handlers) when it was
    // committed; a validation error otherwise.
    void waitUntilCompleted();

    Status status() const { return m_Status; }
    MTLDevice& device() { return m_Device; }
    // Called by the device when the test lets the "GPU" finish the buffer.
    void Complete();

private:
    friend class MTLCommandEncoder;
    bool CanEncode(const char* call);

    MTLDevice& m_Device;
    Status m_Status = kStatusNotEnqueued;
    std::weak_ptr<MTLCommandEncoder> m_OpenEncoder;
    std::vector<std::function<void(MTLCommandBuffer&)>> m_Handlers;
    std::vector<MTLRef<MTLDrawable>> m_Drawables;
};

class MTLCommandQueue : public MTLObject
{
public:
    explicit MTLCommandQueue(MTLDevice& device) : m_Device(device) {}
    MTLRef<MTLCommandBuffer> commandBuffer();

private:
    MTLDevice& m_Device;
};

// ---- The device

class MTLDevice : public MTLObject
{
public:
    explicit MTLDevice(std::string name);
    ~MTLDevice() override;

    const std::string& name() const { return m_Name; }
    MTLRef<MTLCommandQueue> newCommandQueue();
    MTLRef<MTLBuffer> newBufferWithLength(uint64_t length, uint32_t options);
    MTLRef<MTLBuffer> newBufferWithBytes(const void* bytes, uint64_t length, uint32_t options);
    MTLRef<MTLTexture> newTextureWithDescriptor(const MTLTextureDescriptor& desc);
    MTLRef<MTLSamplerState> newSamplerStateWithDescriptor(const MTLSamplerDescriptor& desc);
    MTLRef<MTLRenderPipelineState> newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& desc,
        std::unique_ptr<MTLError>* error);
    MTLRef<MTLDepthStencilState> newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor& desc);
    MTLRef<MTLLibrary> newLibraryWithSource(const std::string& source, const void* options, std::unique_ptr<MTLError>* error);

    // ---- What tests see and drive
    // Every command encoded, in order.
    const std::vector<MTLCommand>& commandLog() const { return m_Log; }
    void clearCommandLog() { m_Log.clear(); }
    // Every validation failure, in order (also logged as errors).
    const std::vector<std::string>& validationErrors() const { return m_Errors; }
    void clearValidationErrors() { m_Errors.clear(); }
    // Lets the "GPU" finish the oldest committed command buffers (all when
    // count is negative); their completion handlers run on the calling
    // thread. Returns how many completed.
    int completeCommittedBuffers(int count = -1);
    size_t pendingCommandBufferCount() const { return m_Committed.size(); }
    // Objects created so far, by kind.
    int buffersCreated() const { return m_BuffersCreated; }
    int texturesCreated() const { return m_TexturesCreated; }
    int pipelinesCreated() const { return m_PipelinesCreated; }
    int librariesCreated() const { return m_LibrariesCreated; }

    // ---- Used by the layer's own objects
    void ReportError(const std::string& message);
    MTLCommand& AppendCommand(MTLCommandKind kind);
    void NoteCommitted(const MTLRef<MTLCommandBuffer>& buffer);
    void ForgetCommitted(MTLCommandBuffer* buffer);

private:
    std::string m_Name;
    std::vector<MTLCommand> m_Log;
    std::vector<std::string> m_Errors;
    std::vector<MTLRef<MTLCommandBuffer>> m_Committed;
    int m_BuffersCreated = 0;
    int m_TexturesCreated = 0;
    int m_PipelinesCreated = 0;
    int m_LibrariesCreated = 0;
};

// The framework "bundle" the shell loads: answers the 14 descriptor class
// names the device asks for (and only those).
bool MTLBundleHasClassNamed(const char* name);

// Host-side helpers of the stand-in: fill a level with a clear value and
// convert one texel between formats for clears and mip generation.
void MTLFillTextureLevel(MTLTexture& texture, uint64_t level, uint64_t slice, const double rgbaOrDepth[4]);
void MTLPoisonTextureLevel(MTLTexture& texture, uint64_t level, uint64_t slice);
// One texel of the format holding the value (RGBA, or depth in the first
// component); false when the layer cannot write the format.
bool MTLEncodeTexel(MTLPixelFormat format, const double rgbaOrDepth[4], uint8_t out[16]);
