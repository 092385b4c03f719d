/*
 * Holds what the kit shares across the process: the error texts, the debug level, the default
 * output and the allocator. KitAllocate and KitFree go to the caller's hooks when these are set,
 * and otherwise to the engine's memory manager under a label derived from the block's type. A
 * block has to be freed with the type it was allocated with, and under the same hooks.
 */
#include <atomic>
#include "Platform/AudioKit/AudioKitInternal.h"
#include "Runtime/Core/MemoryManager.h"

namespace
{
struct ResultText
{
    int code;
    const char* text;
};

// Codes the kit does not use read the generic text; the caller still sees
// the number.
const ResultText kResultTexts[] = {
    {kAudioKitOK, "No errors."},
    {kAudioKitErrChannelAlloc, "No free channel was found to play on: every channel is busy with a sound of higher priority. "},
    {kAudioKitErrFileBad, "The audio data is damaged or ends early. "},
    {kAudioKitErrFileCouldNotSeek, "The audio data cannot be repositioned. "},
    {kAudioKitErrFileEOF, "The end of the audio data was reached. "},
    {kAudioKitErrFileNotFound, "The audio file was not found. "},
    {kAudioKitErrFormat, "Unsupported file or audio format. "},
    {kAudioKitErrInitialized, "The audio system is already initialized; this call must come before init. "},
    {kAudioKitErrUninitialized, "The audio system is not initialized. "},
    {kAudioKitErrInvalidHandle, "An invalid object handle was used. "},
    {kAudioKitErrInvalidParam, "An invalid parameter was passed to the audio system. "},
    {kAudioKitErrMemory, "Not enough memory for the audio data. "},
    {kAudioKitErrNotReady, "The audio data is not ready yet. "},
    {kAudioKitErrOutputInit, "The audio output could not be initialized. "},
    {kAudioKitErrStillInUse, "The object is still used by a callback that did not return; it was left allocated. "},
};

const char* const kUnassignedText = "The audio system reported an error it has no description for. ";

// Plain data read without a lock, unlike the two atomics below, so hooks belong in place before
// other threads allocate.
AudioKitMemoryHooks g_Hooks;
std::atomic<int> g_DebugLevel{0};
std::atomic<AudioKitOutputType> g_DefaultOutput{kAudioKitOutputDevice};

MemoryLabel LabelForType(uint32_t type)
{
    // Just the low 16 bits choose the label: a type with 0x10000 added gets the same one as
    // without it.
    switch (type & 0xFFFFu)
    {
        case kAudioKitMemoryStreamFile:
        case kAudioKitMemoryStreamDecode:
            return kMemFMODStream;
        case kAudioKitMemorySample:
            return kMemFMODSample;
        case kAudioKitMemoryDSPBuffer:
            return kMemFMODExtraDSP;
        default:
            return kMemFMOD;
    }
}
} // namespace

const char* AudioKitErrorString(int result)
{
    // Numbers outside the range of result codes read differently from codes in range that have no
    // entry in the table. The texts are all literals, so the caller has nothing to free.
    if (result < 0 || result >= kAudioKitResultCount)
        return "Unknown error.";
    for (const ResultText& entry : kResultTexts)
        if (entry.code == result)
            return entry.text;
    return kUnassignedText;
}

int AudioKitSetMemoryHooks(const AudioKitMemoryHooks& hooks)
{
    // All three or none: a block allocated by one allocator must be freed by it.
    const bool all = hooks.allocate != nullptr && hooks.reallocate != nullptr && hooks.free != nullptr;
    const bool none = hooks.allocate == nullptr && hooks.reallocate == nullptr && hooks.free == nullptr;
    if (!all && !none)
        return kAudioKitErrInvalidParam;
    // Three null hooks pass the test too and bring back the engine's allocator. KitFree looks at
    // the hooks set at the time of the call, so a block must not outlive a change of hooks.
    g_Hooks = hooks;
    return kAudioKitOK;
}

int AudioKitSetDebugLevel(int level)
{
    g_DebugLevel.store(level);
    return kAudioKitOK;
}

int AudioKitGetDebugLevel() { return g_DebugLevel.load(); }

void AudioKitSetDefaultOutput(AudioKitOutputType type) { g_DefaultOutput.store(type); }
AudioKitOutputType AudioKitGetDefaultOutput() { return g_DefaultOutput.load(); }

void* KitAllocate(size_t size, uint32_t type)
{
    // A request for nothing still takes one byte, so the allocator is not asked for an empty
    // block.
    if (size == 0)
        size = 1;
    if (g_Hooks.allocate != nullptr)
        return g_Hooks.allocate(size, type);
    return AllocateWithLabel(size, 16, LabelForType(type), kAllocateOptionNone, __FILE__, __LINE__);
}

void KitFree(void* block, uint32_t type)
{
    // Cleanup code relies on null being accepted: it frees optional buffers without testing them
    // first.
    if (block == nullptr)
        return;
    if (g_Hooks.free != nullptr)
    {
        g_Hooks.free(block, type);
        return;
    }
    FreeWithLabel(block, LabelForType(type));
}
