#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/ProceduralKit/ProceduralKit.h"

namespace ProceduralKit
{
// A deterministic kit for tests over a small package format of its own,
// little-endian 32-bit words throughout:
//   "TPK1", graph count;
//   per graph: name byte count, the name's bytes (no padding), input count,
//   output count;
//   per input: UID, value kind (0-3 floats, 4 and 8-10 integers, 5 image);
//   per output: UID, width, height (1 to 65535, at most 4 Mi pixels), source
//   input UID (0: none),
//   colour (bytes R, G, B, A).
// UIDs are not 0 and unique within a package. Every output is computed as
// 8-bit RGBA with one level: its colour, with as many channels as the
// source input has components replaced by the input's value (floats × 255,
// integers as they are, both saturated to 0..255), or the pixels of the
// source image input, which the kit asks for at the output's size in format
// 0. Linking renumbers the UIDs of a package pushed a second time into the
// same linker (through the linker callback) and gives each reshaped output
// a new UID. An output larger than the memory budget calls the overflow
// callback until the budget allows it.
class TestKit final : public Kit
{
public:
    struct Input
    {
        uint32_t uid = 0;
        int32_t type = 0;
    };
    struct Output
    {
        uint32_t uid = 0;
        uint32_t width = 1;
        uint32_t height = 1;
        uint32_t sourceInput = 0;
        uint8_t color[4] = {0, 0, 0, 255};
    };
    struct Graph
    {
        std::string name;
        std::vector<Input> inputs;
        std::vector<Output> outputs;
    };
    // Writes the package format above.
    static std::vector<uint8_t> WritePackage(const std::vector<Graph>& graphs);
    // Reads it; false for bytes that are not a valid package.
    static bool ReadPackage(const uint8_t* bytes, size_t size, std::vector<Graph>& graphs);

    // What the kit has done so far (read from any thread).
    int GetLinkCount() const { return m_Links.load(); }
    int GetPackagePushCount() const { return m_PackagePushes.load(); }
    int GetStartCount() const { return m_Starts.load(); }
    int GetComputedOutputCount() const { return m_ComputedOutputs.load(); }
    int GetImageRequestCount() const { return m_ImageRequests.load(); }
    int GetOverflowCount() const { return m_Overflows.load(); }
    int GetHintCount() const { return m_Hints.load(); }
    int GetValuePushCount() const { return m_ValuePushes.load(); }
    // Engine handles alive now.
    int GetLiveHandleCount() const { return m_LiveHandles.load(); }
    // How many processors the last hardware switch let a handle use (-1
    // before any).
    int GetLastAllowedProcessorCount() const { return m_LastAllowedProcessors.load(); }
    // The memory an output's computation asks of the budget when it needs
    // more than its pixels (a heavy graph); 0, the start, asks for the
    // pixels only. Only the budget check sees it.
    void SetWorkingMemory(uint64_t bytes) { m_WorkingMemory.store(bytes); }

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

private:
    std::atomic<int> m_Links{0};
    std::atomic<int> m_PackagePushes{0};
    std::atomic<int> m_Starts{0};
    std::atomic<int> m_ComputedOutputs{0};
    std::atomic<int> m_ImageRequests{0};
    std::atomic<int> m_Overflows{0};
    std::atomic<uint64_t> m_WorkingMemory{0};
    std::atomic<int> m_Hints{0};
    std::atomic<int> m_ValuePushes{0};
    std::atomic<int> m_LiveHandles{0};
    std::atomic<int> m_LastAllowedProcessors{-1};
};
} // namespace ProceduralKit
