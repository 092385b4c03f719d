/*
 * Feeds the pose of a listener's game object to the kit and hangs that object's filter units into
 * the group that effect-hearing sources play through. AudioManager drives both update calls, and
 * the first one decides, by a search for a rigid body, which of the two moves the listener from
 * then on. ApplyFilters is built to be repeated: it runs on joining the manager, when a component
 * is added and after the audio system is reloaded.
 */
#include "Runtime/Audio/AudioListener.h"
#include <type_traits>
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Turns a local axis into a unit world direction. A length of 0.00001 or less gives the default
// vector rather than a division by almost nothing.
Vector3f Direction(const Transform& transform, const Vector3f& axis)
{
    const Vector3f v = transform.TransformDirection(axis);
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f();
}

void OnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}
} // namespace

AudioListener::AudioListener(MemoryLabel label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode)
    , m_Node(this)
{
}

AudioListener::~AudioListener()
{
    m_Node.RemoveFromList();
}

template<class TransferFunction>
void AudioListener::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}
TEVLO_IMPLEMENT_TRANSFERS(AudioListener);

void AudioListener::AddToManager()
{
    // Seeds the position the first velocity is measured from; otherwise a listener placed at x =
    // 100 would seem to have raced there from its old position in one step.
    if (Transform* transform = GetGameObject().QueryTransform())
        m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddListener(*this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(*this);
    else
        m_Node.RemoveFromList();
}

void AudioListener::UpdateFrame()
{
    // 0 means not yet looked up, 1 a rigid body on the object or a parent, 2 none. The answer is
    // kept, so the search runs once per listener.
    if (m_RigidbodyMode == 0)
        m_RigidbodyMode = AudioManager::HasRigidbody(GetGameObject());
    if (m_RigidbodyMode == 2)
        UpdateListener();
}

void AudioListener::UpdateFixed()
{
    if (m_RigidbodyMode == 0)
        m_RigidbodyMode = AudioManager::HasRigidbody(GetGameObject());
    if (m_RigidbodyMode == 1)
        UpdateListener();
}

void AudioListener::UpdateListener()
{
    Transform* transform = GetGameObject().QueryTransform();
    AudioManager* manager = GetAudioManagerPtr();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    TimeManager* time = GetTimeManagerPtr();
    // Units per second: a move of 0.5 in a step whose inverse delta time is 50 gives 25.
    const Vector3f velocity = time != nullptr ? (position - m_LastPosition) * time->GetInvDeltaTime() : Vector3f();
    manager->UpdateListener(position, velocity, Direction(*transform, Vector3f(0.0f, 1.0f, 0.0f)), Direction(*transform, Vector3f(0.0f, 0.0f, 1.0f)));
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKitGroup* target = manager != nullptr ? manager->GetGroup(AudioManager::kGroupFXIgnoreVolume) : nullptr;
    if (target == nullptr || GetGameObjectPtr() == nullptr)
        return;
    GameObject& go = GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        const int classID = go.GetComponentClassIDAtIndex(i);
        Component* listed = go.GetComponentPtrAtIndex(i);
        if (listed == nullptr)
            continue;
        Component& component = *listed;
        AudioKitDSP* unit = nullptr;
        if (IsDerivedFrom(classID, AudioFilter::kClassID))
            unit = static_cast<AudioFilter&>(component).GetOrCreateUnit();
        else if (IsDerivedFrom(classID, MonoBehaviour::kClassID))
        {
            MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
            // Asked for first, so that the lookup below can find a unit this call has made.
            behaviour.GetOrCreateDSP();
            if (AudioCustomFilter* custom = AudioCustomFilter::FindForOwner(behaviour))
                unit = custom->GetOrCreateUnit();
        }
        if (unit == nullptr)
            continue;
        // Taken off first because the unit may still hang from an earlier call; adding the units
        // again one by one in component order rebuilds the chain.
        AudioManager::LogKitError(unit->Remove(), GetInstanceID());
        AudioManager::LogKitError(target->AddDSP(unit), GetInstanceID());
    }
}

// Covers only the built-in filters; CloseAudioSystem releases the units of script filters
// separately.
void AudioListener::ReleaseFilters()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    GameObject& go = GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (IsDerivedFrom(go.GetComponentClassIDAtIndex(i), AudioFilter::kClassID))
            if (Component* listed = go.GetComponentPtrAtIndex(i))
                static_cast<AudioFilter*>(listed)->ReleaseUnit();
}

void AudioListener::InitializeClass()
{
    // Tools that write data start the classes without a dispatcher.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        dispatcher->RegisterMessageCallback(kClassID, kOnDidAddComponent, &OnDidAddComponent, Component::kClassID);
}
