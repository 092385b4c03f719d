/*
 * Runs a script's OnAudioFilterRead inside the sound mixer: each filter owns one kit DSP unit
 * whose read callback copies a block of samples into a managed array, invokes the method and
 * copies the result back. The main thread creates, bypasses and releases the unit, while the mixer
 * thread enters through ReadCallback. The filters are kept in one list, which serves both the
 * lookup by owner and the release of every unit. The filter object outlives its unit, so
 * GetOrCreateUnit can make a new one after a release.
 */
#include "Runtime/Audio/AudioCustomFilter.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessageCache.h"

namespace
{
// The filters that exist, main thread only.
std::vector<AudioCustomFilter*, StlAllocatorWithLabel<AudioCustomFilter*, kMemAudio>>& Filters()
{
    static std::vector<AudioCustomFilter*, StlAllocatorWithLabel<AudioCustomFilter*, kMemAudio>> s_Filters;
    return s_Filters;
}
} // namespace

// CreateUnit comes last because the unit receives `this`: from then on a callback may read the
// instance, the method and the enabled state.
AudioCustomFilter::AudioCustomFilter(MonoBehaviour& owner)
    : m_Owner(owner)
{
    m_OwnerInstanceID = owner.GetInstanceID();
    m_Instance = owner.GetInstance();
    if (m_Instance != nullptr)
        m_InstanceHandle = ScriptingGCHandleNew(m_Instance);
    m_Method = owner.GetMethod(kScriptOnAudioFilterRead);
    m_Enabled.store(owner.GetEnabled());
    if (ScriptRuntimeIsInitialized())
        m_Domain = ScriptDomainGetCurrent();
    // The shared sample arrays exist before any callback can ask for them.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetScriptBuffers();
    Filters().push_back(this);
    CreateUnit();
}

AudioCustomFilter::~AudioCustomFilter()
{
    // The unit is released before the handle is freed, since the callback invokes the method on
    // the instance that the handle keeps alive.
    ReleaseUnit();
    if (m_InstanceHandle != 0)
        ScriptingGCHandleFree(m_InstanceHandle);
    auto& filters = Filters();
    filters.erase(std::remove(filters.begin(), filters.end(), this), filters.end());
}

AudioCustomFilter* AudioCustomFilter::FindForOwner(const MonoBehaviour& owner)
{
    for (AudioCustomFilter* filter : Filters())
        if (&filter->m_Owner == &owner)
            return filter;
    return nullptr;
}

void AudioCustomFilter::ReleaseAllUnits()
{
    // Nothing reached from ReleaseUnit may create or destroy a filter, as a change to the list
    // would invalidate this loop.
    for (AudioCustomFilter* filter : Filters())
        filter->ReleaseUnit();
}

void AudioCustomFilter::CreateUnit()
{
    if (m_Unit != nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    AudioKitSystem* system = manager != nullptr ? manager->GetKitSystem() : nullptr;
    if (system == nullptr)
        return;
    AudioKitDSPDescription description;
    description.name = "script filter";
    description.read = &AudioCustomFilter::ReadCallback;
    description.userData = this;
    AudioKitDSP* unit = nullptr;
    if (!AudioManager::LogKitError(system->CreateDSP(description, &unit), m_OwnerInstanceID))
        return;
    m_Unit = unit;
    // A new unit starts bypassed whatever m_Enabled holds; SetEnabled(true) opens it.
    m_Unit->SetBypass(true);
}

AudioKitDSP* AudioCustomFilter::GetOrCreateUnit()
{
    CreateUnit();
    return m_Unit;
}

void AudioCustomFilter::ReleaseUnit()
{
    if (m_PlayingSource != nullptr)
    {
        // The member is cleared before Stop, so if Stop leads back here the source is not stopped
        // a second time.
        AudioSource* source = m_PlayingSource;
        m_PlayingSource = nullptr;
        source->Stop(true);
    }
    if (m_Unit == nullptr)
        return;
    // Waits for a callback that runs right now on the mixer thread.
    const int result = m_Unit->Release();
    // The pointer is dropped whatever Release returned, so a later call ends at the null test and
    // CreateUnit can make a fresh unit.
    m_Unit = nullptr;
    if (result == kAudioKitErrStillInUse)
    {
        ErrorStringObject("An audio filter script did not return from OnAudioFilterRead; its filter is left allocated.", m_OwnerInstanceID);
        m_Abandoned = true;
        return;
    }
    AudioManager::LogKitError(result, m_OwnerInstanceID);
}

void AudioCustomFilter::SetEnabled(bool enabled)
{
    // The flag is stored before the bypass changes, so when disabling, a callback that starts in
    // between already skips the script.
    m_Enabled.store(enabled);
    if (m_Unit != nullptr)
        m_Unit->SetBypass(!enabled);
}

int AudioCustomFilter::ReadCallback(void* userData, const float* in, float* out, unsigned frames, int channels)
{
    return static_cast<AudioCustomFilter*>(userData)->Read(in, out, frames, channels);
}

int AudioCustomFilter::Read(const float* in, float* out, unsigned frames, int channels)
{
    const size_t n = size_t(frames) * size_t(channels);
    // Whatever happens below, the block passes through unless the script
    // rewrites it.
    std::memcpy(out, in, n * sizeof(float));
    // The limit is the largest int, because the managed array takes an int length. A skipped block
    // still counts as a success, with the input already in `out`.
    if (!m_Enabled.load() || m_Instance == nullptr || m_Method == nullptr || n > 0x7FFFFFFF)
        return kAudioKitOK;
    m_InCallback.store(true);
    ScriptingThreadPtr attached = nullptr;
    // Managed code needs a thread that the script runtime knows. Only an attachment made here is
    // undone below; a thread that was already attached stays so.
    if (!CurrentThreadIsMainThread() && ScriptThreadCurrent() == nullptr)
        attached = ScriptingThreadAttach();
    AudioManager* manager = GetMixerAudioManager();
    const AudioScriptBuffers* buffers = manager != nullptr ? &manager->GetScriptBuffers() : nullptr;
    ScriptingArrayPtr array = nullptr;
    // The shared array serves only on an exact match, because the script sees the array's whole
    // length: 1024 frames of 2 channels need 2048 elements. Any other size gets a new array for
    // this block.
    if (buffers != nullptr && buffers->filterArray != nullptr && buffers->filterLength == int(n))
        array = buffers->filterArray;
    else
        array = ScriptingArrayNew(GetCommonScriptingClasses().systemSingle, sizeof(float), int(n));
    int result = kAudioKitOK;
    if (array != nullptr)
    {
        std::memcpy(ScriptingArrayGetElementAddress(array, 0, sizeof(float)), in, n * sizeof(float));
        int32_t channelCount = channels;
        // The array is passed as the object itself, the channel count as the address of its value.
        void* arguments[2] = {array, &channelCount};
        ScriptingObjectPtr exception = nullptr;
        ScriptingInvokeMethod(m_Method, m_Instance, arguments, &exception);
        if (exception != nullptr)
        {
            // `out` keeps the input copied at the start, so unfinished edits in the array are
            // dropped.
            LogScriptingException(exception, m_OwnerInstanceID);
            result = kAudioKitErrInvalidParam;
        }
        else
            std::memcpy(out, ScriptingArrayGetElementAddress(array, 0, sizeof(float)), n * sizeof(float));
    }
    if (attached != nullptr)
        ScriptingThreadDetach(attached);
    m_InCallback.store(false);
    return result;
}
