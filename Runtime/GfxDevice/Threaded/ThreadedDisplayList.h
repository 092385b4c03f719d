#pragma once
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ThreadSharedObject.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

class GfxDeviceClient;

// A block of recorded device commands played any number of times. Shared
// with the render thread by reference count: a threaded play carries a
// reference that the worker drops at the end of the list.
class GfxDisplayList : public Prismcode::ThreadSharedObject
{
public:
    virtual void Play() = 0;
};

// Recorded bytes and the values in them that a play must refresh. Values are
// found again by property id at every play: a pointer kept from the
// recording could point into storage that has since moved.
struct PatchedBlock
{
    GfxDynamicArray<UInt8> bytes;
    DisplayListPatches patches;

    // Size in bytes of the refreshed values WritePatchValues sends.
    size_t GetPatchValuesSize() const;
    void WritePatchValues(StreamBuffer& stream) const;
    // False when the stream does not hold the values (the worker fails).
    bool ReadPatchValues(StreamBuffer& stream);
    void ApplyPatchValues();
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    ThreadedDisplayList(GfxDeviceClient& client, const void* bytes, size_t size, const DisplayListContext& context);

    void Play() override;
    bool ReadPatchValues(StreamBuffer& stream) { return m_Recorded.ReadPatchValues(stream); }

    const UInt8* GetBytes() const { return m_Recorded.bytes.data(); }
    size_t GetSize() const { return m_Recorded.bytes.size(); }
    const PatchedBlock& GetRecorded() const { return m_Recorded; }
    const PatchedBlock& GetFogBlock() const { return m_Fog; }
    int32_t GetFogPosition() const { return m_FogPosition; }

private:
    GfxDeviceClient& m_Client;
    PatchedBlock m_Recorded;
    PatchedBlock m_Fog;
    bool m_ShadersSet;
    bool m_ActiveShaders[kShaderTypeCount];
    int32_t m_FogPosition;
};
