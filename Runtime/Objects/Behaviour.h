#pragma once
#include <cstdint>
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Objects/Component.h"

class Behaviour;
using BehaviourListNode = ListNode<Behaviour>;

// A component that can be switched on and off. While enabled and active in
// the hierarchy it is registered with the update managers it uses.
class Behaviour : public Component
{
public:
    TEVLO_CLASS(Behaviour, Component)
    Behaviour(MemoryLabel label, ObjectCreationMode mode);
    ~Behaviour() override;

    void AwakeFromLoad(int awakeMode) override;
    void Deactivate(int deactivateMode) override;

    // The component's fields, then the enabled flag (one byte, aligned after).
    TEVLO_DECLARE_TRANSFERS();

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool value);
    // Each subclass puts its list nodes into the managers it uses, and takes
    // them out again.
    virtual void AddToManager() {}
    virtual void RemoveFromManager() {}

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_IsAdded != 0; }
    void UpdateEnabledState(bool active);
    // Sets the serialized flag only, as the loader does.
    void SetEnabledFlag(bool value) { m_Enabled = value ? 1 : 0; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    uint8_t m_Enabled;
    uint8_t m_IsAdded;
};
