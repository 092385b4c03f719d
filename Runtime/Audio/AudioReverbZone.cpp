/*
 * Drives one kit 3D reverb for a zone, with values taken from a fixed preset table or from the
 * zone's own fields. Loading and resetting copy the chosen preset into the fields, and
 * GetProperties turns the preset or the fields into what the kit takes. Joining the manager
 * creates or wakes the kit reverb and puts the zone on the manager's list; leaving puts the reverb
 * to sleep but keeps it. The kit object belongs to the zone, and m_KitReverb stays null when there
 * is no audio system, so the methods that use it check first.
 */
#include "Runtime/Audio/AudioReverbZone.h"
#include <algorithm>
#include <cmath>
#include <type_traits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Instance, Environment, EnvDiffusion, Room, RoomHF, RoomLF, DecayTime,
// DecayHFRatio, DecayLFRatio, Reflections, ReflectionsDelay, Reverb,
// ReverbDelay, ModulationTime, ModulationDepth, HFReference, LFReference,
// Diffusion, Density, Flags.
const AudioKitReverbProperties kPresets[kReverbPresetCount] = {
    {0, -1, 1.0f, -10000, -10000, 0, 1.0f, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 0.0f, 0.0f, 831u}, // 0
    {0, 0, 1.0f, -1000, -100, 0, 1.49f, 0.83f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 1
    {0, 1, 1.0f, -1000, -6000, 0, 0.17f, 0.1f, 1.0f, -1204, 0.001f, 207, 0.002f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 2
    {0, 2, 1.0f, -1000, -454, 0, 0.4f, 0.83f, 1.0f, -1646, 0.002f, 53, 0.003f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 3
    {0, 3, 1.0f, -1000, -1200, 0, 1.49f, 0.54f, 1.0f, -370, 0.007f, 1030, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 60.0f, 63u}, // 4
    {0, 4, 1.0f, -1000, -6000, 0, 0.5f, 0.1f, 1.0f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 5
    {0, 5, 1.0f, -1000, -300, 0, 2.31f, 0.64f, 1.0f, -711, 0.012f, 83, 0.017f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 6
    {0, 6, 1.0f, -1000, -476, 0, 4.32f, 0.59f, 1.0f, -789, 0.02f, -289, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 7
    {0, 7, 1.0f, -1000, -500, 0, 3.92f, 0.7f, 1.0f, -1230, 0.02f, -2, 0.029f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 8
    {0, 8, 1.0f, -1000, 0, 0, 2.91f, 1.3f, 1.0f, -602, 0.015f, -302, 0.022f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u}, // 9
    {0, 9, 1.0f, -1000, -698, 0, 7.24f, 0.33f, 1.0f, -1166, 0.02f, 16, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 10
    {0, 10, 1.0f, -1000, -1000, 0, 10.05f, 0.23f, 1.0f, -602, 0.02f, 198, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 11
    {0, 11, 1.0f, -1000, -4000, 0, 0.3f, 0.1f, 1.0f, -1831, 0.002f, -1630, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 12
    {0, 12, 1.0f, -1000, -300, 0, 1.49f, 0.59f, 1.0f, -1219, 0.007f, 441, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 13
    {0, 13, 1.0f, -1000, -237, 0, 2.7f, 0.79f, 1.0f, -1214, 0.013f, 395, 0.02f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 14
    {0, 14, 0.3f, -1000, -270, 0, 1.49f, 0.86f, 1.0f, -1204, 0.007f, -4, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 15
    {0, 15, 0.3f, -1000, -3300, 0, 1.49f, 0.54f, 1.0f, -2560, 0.162f, -229, 0.088f, 0.25f, 0.0f, 5000.0f, 250.0f, 79.0f, 100.0f, 63u}, // 16
    {0, 16, 0.5f, -1000, -800, 0, 1.49f, 0.67f, 1.0f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 50.0f, 100.0f, 63u}, // 17
    {0, 17, 0.27f, -1000, -2500, 0, 1.49f, 0.21f, 1.0f, -2780, 0.3f, -1434, 0.1f, 0.25f, 0.0f, 5000.0f, 250.0f, 27.0f, 100.0f, 31u}, // 18
    {0, 18, 1.0f, -1000, -1000, 0, 1.49f, 0.83f, 1.0f, -10000, 0.061f, 500, 0.025f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 19
    {0, 19, 0.21f, -1000, -2000, 0, 1.49f, 0.5f, 1.0f, -2466, 0.179f, -1926, 0.1f, 0.25f, 0.0f, 5000.0f, 250.0f, 21.0f, 100.0f, 63u}, // 20
    {0, 20, 1.0f, -1000, 0, 0, 1.65f, 1.5f, 1.0f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u}, // 21
    {0, 21, 0.8f, -1000, -1000, 0, 2.81f, 0.14f, 1.0f, 429, 0.014f, 1023, 0.021f, 0.25f, 0.0f, 5000.0f, 250.0f, 80.0f, 60.0f, 63u}, // 22
    {0, 22, 1.0f, -1000, -4000, 0, 1.49f, 0.1f, 1.0f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 5000.0f, 250.0f, 100.0f, 100.0f, 63u}, // 23
    {0, 23, 0.5f, -1000, 0, 0, 8.39f, 1.39f, 1.0f, -115, 0.002f, 985, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u}, // 24
    {0, 24, 0.6f, -1000, -400, 0, 17.23f, 0.56f, 1.0f, -1713, 0.02f, -613, 0.03f, 0.25f, 0.31f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u}, // 25
    {0, 25, 0.5f, -1000, -151, 0, 7.56f, 0.91f, 1.0f, -626, 0.02f, 774, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 31u}, // 26
};

// Clamps value to low..high in place. The fallback matters for floating-point types alone: an int
// cannot be NaN, so for ints that test is not even compiled.
template<class T>
void Keep(T& value, T low, T high, T fallback)
{
    // Without this test NaN would pass for a real setting: std::min(high, NaN) compares false and
    // returns high, so a bad decay time would come out as 20 and not as the fallback 1.49.
    if constexpr (std::is_floating_point_v<T>)
        if (std::isnan(value))
        {
            value = fallback;
            return;
        }
    value = std::max(low, std::min(high, value));
}
} // namespace

// The pointer leads into the constant table, so the caller neither frees nor changes it.
// kReverbUserPreset is 27, one past the last row, and so gives null.
const AudioKitReverbProperties* GetReverbPreset(int preset)
{
    // Only the table's rows: any other value, negative ones too, is the user preset.
    return preset >= 0 && preset < kReverbPresetCount ? &kPresets[preset] : nullptr;
}

AudioReverbZone::AudioReverbZone(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Node(this)
{
    // The initial values in the class are placeholders. m_ReverbPreset starts at 1, so a new zone
    // takes row 1: room -1000, high-frequency room -100, decay time 1.49.
    ApplyPresetToFields();
}

AudioReverbZone::~AudioReverbZone()
{
    // The zone owns the kit reverb, and RemoveFromManager merely deactivates it, so it has to be
    // released here.
    ReleaseKitReverb();
    m_Node.RemoveFromList();
}

template<class TransferFunction>
void AudioReverbZone::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // A remap pass is about object references and the zone's own fields are plain numbers, so the
    // base class's part is enough.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    // The same calls serve the other transfer types, so their order and names form the layout that
    // reading and writing share. Moving or renaming one changes that layout for both.
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    // Clamped on reading alone, so that values out of range or NaN in the data never reach the
    // kit, while a write leaves the object untouched.
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        ClampFields();
}
TEVLO_IMPLEMENT_TRANSFERS(AudioReverbZone);

void AudioReverbZone::Reset()
{
    Behaviour::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    // Set before ApplyPresetToFields, which reads it to pick the row.
    m_ReverbPreset = 1;
    ApplyPresetToFields();
}

void AudioReverbZone::CheckConsistency()
{
    Behaviour::CheckConsistency();
    ClampFields();
}

void AudioReverbZone::ClampFields()
{
    // The minimum is settled first because the maximum is measured against it. With a minimum of
    // 20 and an infinite maximum, the maximum becomes max(15, 20) = 20; with a minimum of 20 and a
    // maximum of 5 it is raised to 20.
    m_MinDistance = std::isfinite(m_MinDistance) ? std::max(0.0f, m_MinDistance) : 10.0f;
    if (!std::isfinite(m_MaxDistance))
        m_MaxDistance = std::max(15.0f, m_MinDistance);
    m_MaxDistance = std::max(m_MinDistance, m_MaxDistance);
    // From here on the fallbacks repeat the values of preset row 1, except the rolloff factor,
    // which the table does not hold.
    Keep(m_Room, -10000, 0, -1000);
    Keep(m_RoomHF, -10000, 0, -100);
    Keep(m_DecayTime, 0.1f, 20.0f, 1.49f);
    Keep(m_DecayHFRatio, 0.1f, 2.0f, 0.83f);
    Keep(m_Reflections, -10000, 1000, -2602);
    Keep(m_ReflectionsDelay, 0.0f, 0.3f, 0.007f);
    Keep(m_Reverb, -10000, 2000, 200);
    Keep(m_ReverbDelay, 0.0f, 0.1f, 0.011f);
    Keep(m_HFReference, 1000.0f, 20000.0f, 5000.0f);
    Keep(m_RoomRolloffFactor, 0.0f, 10.0f, 0.0f);
    Keep(m_Diffusion, 0.0f, 100.0f, 100.0f);
    Keep(m_Density, 0.0f, 100.0f, 100.0f);
    Keep(m_LFReference, 20.0f, 1000.0f, 250.0f);
    Keep(m_RoomLF, -10000, 0, 0);
}

// Returns a full set by value. For presets 0 to 26 the fields play no part; for other values they
// are combined with constants for the properties the zone has no field for.
AudioKitReverbProperties AudioReverbZone::GetProperties(int preset) const
{
    if (const AudioKitReverbProperties* row = GetReverbPreset(preset))
        return *row;
    AudioKitReverbProperties p;
    p.instance = 0;
    p.environment = -1;
    p.envDiffusion = 1.0f;
    p.room = m_Room;
    p.roomHF = m_RoomHF;
    p.roomLF = m_RoomLF;
    p.decayTime = m_DecayTime;
    p.decayHFRatio = m_DecayHFRatio;
    p.decayLFRatio = 1.0f;
    p.reflections = m_Reflections;
    p.reflectionsDelay = m_ReflectionsDelay;
    p.reverb = m_Reverb;
    p.reverbDelay = m_ReverbDelay;
    p.modulationTime = 0.25f;
    p.modulationDepth = 0.0f;
    p.hfReference = m_HFReference;
    p.lfReference = m_LFReference;
    p.diffusion = m_Diffusion;
    p.density = m_Density;
    // This and the other constants above (environment, environment diffusion, low-frequency decay
    // ratio, modulation) equal those of table row 0.
    p.flags = 831;
    return p;
}

// Makes the fields show what the chosen preset sounds like. With the user preset GetProperties
// reads these same fields, so the copied values return unchanged; with a table row they are
// overwritten, loaded values included.
void AudioReverbZone::ApplyPresetToFields()
{
    const AudioKitReverbProperties p = GetProperties(m_ReverbPreset);
    m_Room = p.room;
    m_RoomHF = p.roomHF;
    m_RoomLF = p.roomLF;
    m_DecayTime = p.decayTime;
    m_DecayHFRatio = p.decayHFRatio;
    m_Reflections = p.reflections;
    m_ReflectionsDelay = p.reflectionsDelay;
    m_Reverb = p.reverb;
    m_ReverbDelay = p.reverbDelay;
    m_HFReference = p.hfReference;
    m_LFReference = p.lfReference;
    m_Diffusion = p.diffusion;
    m_Density = p.density;
    m_RoomRolloffFactor = 0.0f;
}

void AudioReverbZone::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    // The fields are filled before the push to the kit. ApplyToKit does nothing if the kit reverb
    // has not been created yet; CreateKitReverb then calls it later.
    ApplyPresetToFields();
    ApplyToKit();
}

void AudioReverbZone::AddToManager()
{
    // The zone joins the list even if no kit reverb could be made, so per-frame code must cope
    // with a null m_KitReverb, as UpdateFrame does.
    CreateKitReverb();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddReverbZone(*this);
}

void AudioReverbZone::RemoveFromManager()
{
    // Put to sleep, not released: a later AddToManager finds the object still there and merely
    // switches it on again.
    if (m_KitReverb != nullptr)
        m_KitReverb->SetActive(false);
    m_Node.RemoveFromList();
}

void AudioReverbZone::CreateKitReverb()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKitSystem* system = manager != nullptr ? manager->GetKitSystem() : nullptr;
    if (system == nullptr)
        return;
    // A false result from LogKitError is taken as failure, and the pointer is reset so that a
    // half-written value is never used. A reverb that already exists skips creation.
    if (m_KitReverb == nullptr && !AudioManager::LogKitError(system->CreateReverb(&m_KitReverb), GetInstanceID()))
        m_KitReverb = nullptr;
    if (m_KitReverb == nullptr)
        return;
    m_KitReverb->SetActive(true);
    // A reverb that slept may hold an old position, radii and properties, so they are sent again
    // before the system update below.
    ApplyToKit();
    system->Update();
}

void AudioReverbZone::ApplyToKit()
{
    if (m_KitReverb == nullptr)
        return;
    // A zone without a game object or transform falls back to a default Vector3f as its position.
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f();
    m_KitReverb->Set3DAttributes(&position, m_MinDistance, m_MaxDistance);
    // Goes through GetProperties, so a table preset wins over whatever the fields hold.
    m_KitReverb->SetProperties(GetProperties(m_ReverbPreset));
}

void AudioReverbZone::ReleaseKitReverb()
{
    if (m_KitReverb == nullptr)
        return;
    m_KitReverb->Release();
    // Null makes a second release harmless and lets CreateKitReverb build a new object.
    m_KitReverb = nullptr;
}

// Follows the transform with position and radii alone. A change to the preset or the reverb values
// needs ApplyToKit to be heard.
void AudioReverbZone::UpdateFrame()
{
    if (m_KitReverb == nullptr)
        return;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f();
    m_KitReverb->Set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}
