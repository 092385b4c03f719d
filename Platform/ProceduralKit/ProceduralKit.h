#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The procedural-texture kit as the engine uses it: a linker that joins the
// graphs of packages into one linked graph (renaming and reshaping outputs),
// and an engine that computes the outputs of a linked graph from input
// values. Every operation answers 0 on success.
namespace ProceduralKit
{
constexpr int kOK = 0;
// What every operation of a kit that cannot do it answers.
constexpr int kNotAvailable = 0x11;

struct Context;
struct Handle;
struct LinkerContext;
struct LinkerHandle;

// One generated output as the engine hands it back: the pixels (allocated
// through the context's allocation callback) and their description.
struct OutputData
{
    uint8_t* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelFormat = 0;
    uint8_t channelOrder = 0;
    // 0: not given (the full chain).
    uint8_t mipCount = 0;
    uint8_t unused = 0;
};

// The record of an image input: the kit fills the requested fields and asks
// for the pixels through the image-input callback; the engine's side fills
// the first part.
struct InputImageDesc
{
    void* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelFormat = 0;
    uint8_t channelOrder = 0;
    uint8_t mipCount = 0;
    uint8_t unused = 0;
    uint32_t requestedWidth = 0;
    uint32_t requestedHeight = 0;
    int8_t requestedPixelFormat = 0;
    uint8_t requestedMipCount = 0;
};

// Processors the engine may use (0x09 allowed, 0x01 forbidden) and its
// memory budget in bytes (0: no limit).
struct HardwareResources
{
    uint8_t processors[32] = {};
    uint32_t memoryBudget = 0;
};

// What a description of an input or an output starts with.
struct Description
{
    uint32_t uid = 0;
    int32_t type = 0;
};

// The engine's calls back into its user while it computes; all run on the
// thread that called Start.
struct Callbacks
{
    void* (*allocate)(size_t size, size_t alignment) = nullptr;
    void (*free)(void* pointer) = nullptr;
    void (*inputImage)(Handle* handle, uint32_t inputIndex, InputImageDesc* desc) = nullptr;
    void* (*passThrough)(void* first) = nullptr;
    void (*memoryOverflow)(Handle* handle) = nullptr;
    void (*outputCompleted)(Handle* handle, uint32_t outputIndex) = nullptr;
};

// One channel of a reshaped output: where it comes from and, when the
// record's levels flag is set, the levels that map 0..1 onto low..high.
struct ChannelEntry
{
    uint32_t sourceUID = 0;
    int32_t sourceChannel = 0;
    float low = 0.0f;
    float high = 0.0f;
};
struct ChannelRecord
{
    ChannelEntry entries[4];
    uint32_t levels = 0;
};

// Push flags.
constexpr uint32_t kPushHint = 0x800;
constexpr uint32_t kPushOutputs = 2;
// End-computation modes.
constexpr int kEndStarted = 12;
constexpr int kEndNothingStarted = 9;
// The linker callback's kinds.
constexpr int kRenumberedOutput = 0;
constexpr int kRenumberedInput = 1;
using LinkerCallback = void (*)(void* userData, int kind, uint32_t oldUID, uint32_t newUID);

class Kit
{
public:
    virtual ~Kit() = default;

    // Engine.
    virtual Context* CreateContext(void* userData) = 0;
    virtual void ReleaseContext(Context* context) = 0;
    virtual void SetCallbacks(Context* context, const Callbacks& callbacks) = 0;
    virtual int CreateHandle(Handle** handle, Context* context, const void* data, size_t size) = 0;
    virtual void ReleaseHandle(Handle* handle) = 0;
    virtual int GetInputDescription(Handle* handle, uint32_t index, Description* description) = 0;
    virtual int GetOutputDescription(Handle* handle, uint32_t index, Description* description) = 0;
    virtual int SwitchHardware(Handle* handle, const HardwareResources& resources) = 0;
    virtual int PushInput(Handle* handle, uint32_t flags, uint32_t index, int type, const void* value) = 0;
    virtual int PushOutputs(Handle* handle, uint32_t flags, const uint32_t* uids, uint32_t count) = 0;
    // Computes what was pushed; the completion and image callbacks run
    // before it returns.
    virtual int Start(Handle* handle) = 0;
    virtual int End(Handle* handle, int mode) = 0;
    virtual int GrabOutput(Handle* handle, uint32_t uid, OutputData* output) = 0;

    // Linker.
    virtual int CreateLinkerContext(LinkerContext** context) = 0;
    virtual int SetLinkerCallback(LinkerContext* context, LinkerCallback callback, void* userData) = 0;
    virtual int CreateLinkerHandle(LinkerHandle** handle, LinkerContext* context) = 0;
    virtual int PushPackage(LinkerHandle* handle, const void* bytes, size_t size) = 0;
    virtual int ShuffleOutput(LinkerHandle* handle, uint32_t* newUID, int formatCode, int mipmaps, const ChannelRecord& record) = 0;
    virtual int FixInput(LinkerHandle* handle, uint32_t linkedUID, const int32_t values[4]) = 0;
    virtual int StartSelection(LinkerHandle* handle) = 0;
    virtual int SelectOutput(LinkerHandle* handle, uint32_t uid) = 0;
    // The bytes stay valid until the handle is destroyed.
    virtual int Link(LinkerHandle* handle, const uint8_t** data, size_t* size) = 0;
    virtual void DestroyLinkerHandle(LinkerHandle* handle) = 0;
    virtual void DestroyLinkerContext(LinkerContext* context) = 0;
};

// The kit in use: the default one unless a test installs another. Set it
// only while no procedural-texture system exists.
Kit& GetKit();
// Null puts the default kit back.
void SetKit(Kit* kit);

// No kit on this platform: the engine context is an empty shell and every
// other operation answers kNotAvailable, so procedural materials keep what
// their textures were loaded with.
class DefaultKit final : public Kit
{
public:
    Context* CreateContext(void* userData) override;
    void ReleaseContext(Context* context) override;
    void SetCallbacks(Context* context, const Callbacks& callbacks) override;
    int CreateHandle(Handle** handle, Context* context, const void* data, size_t size) override;
    void ReleaseHandle(Handle* handle) override;
    int GetInputDescription(Handle* handle, uint32_t index, Description* description) override;
    int GetOutputDescription(Handle* handle, uint32_t index, Description* description) override;
    int SwitchHardware(Handle* handle, const HardwareResources& resources) override;
    int PushInput(Handle* handle, uint32_t flags, uint32_t index, int type, const void* value) override;
    int PushOutputs(Handle* handle, uint32_t flags, const uint32_t* uids, uint32_t count) override;
    int Start(Handle* handle) override;
    int End(Handle* handle, int mode) override;
    int GrabOutput(Handle* handle, uint32_t uid, OutputData* output) override;
    int CreateLinkerContext(LinkerContext** context) override;
    int SetLinkerCallback(LinkerContext* context, LinkerCallback callback, void* userData) override;
    int CreateLinkerHandle(LinkerHandle** handle, LinkerContext* context) override;
    int PushPackage(LinkerHandle* handle, const void* bytes, size_t size) override;
    int ShuffleOutput(LinkerHandle* handle, uint32_t* newUID, int formatCode, int mipmaps, const ChannelRecord& record) override;
    int FixInput(LinkerHandle* handle, uint32_t linkedUID, const int32_t values[4]) override;
    int StartSelection(LinkerHandle* handle) override;
    int SelectOutput(LinkerHandle* handle, uint32_t uid) override;
    int Link(LinkerHandle* handle, const uint8_t** data, size_t* size) override;
    void DestroyLinkerHandle(LinkerHandle* handle) override;
    void DestroyLinkerContext(LinkerContext* context) override;
};
} // namespace ProceduralKit
