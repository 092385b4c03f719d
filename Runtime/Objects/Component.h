#pragma once
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/ImmediatePtr.h"

class GameObject;
class MessageDescriptor;
struct MessageData;

// Base of everything attached to a game object.
class Component : public EditorExtension
{
public:
    TEVLO_CLASS(Component, EditorExtension)
    Component(MemoryLabel label, ObjectCreationMode mode);
    ~Component() override;

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    TEVLO_DECLARE_TRANSFERS();

    virtual int GetSupportedMessages();
    virtual void SupportedMessagesDidChange(int newMask);
    virtual void WillDestroyComponent();
    virtual void Deactivate(int deactivateMode);

    GameObject* GetGameObjectPtr() const;
    GameObject& GetGameObject() const { return *GetGameObjectPtr(); }
    int GetGameObjectInstanceID() const;
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    ImmediatePtr<GameObject>& GetGameObjectRef() { return m_GameObject; }

    void SendMessageToGameObject(const MessageDescriptor& message, MessageData& data);
    bool IsActive() const;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    ImmediatePtr<GameObject> m_GameObject;
};
