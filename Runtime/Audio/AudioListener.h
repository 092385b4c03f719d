#pragma once
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Vector3.h"

// The ears of the scene: hands its game object's pose to the kit every frame
// (or fixed step on a rigid body), and hangs the filters of its game object
// into the master group that every source not bypassing it plays through.
class AudioListener : public AudioBehaviour
{
public:
    TEVLO_CLASS(AudioListener, AudioBehaviour)
    AudioListener(MemoryLabel label, ObjectCreationMode mode);
    ~AudioListener() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();

    void UpdateFrame();
    void UpdateFixed();
    void UpdateListener();
    void ApplyFilters();
    void ReleaseFilters();
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    AudioListenerNode& GetListNode() { return m_Node; }

    static void InitializeClass();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    Vector3f m_LastPosition;
    int m_RigidbodyMode = 0;
    AudioListenerNode m_Node;
};
