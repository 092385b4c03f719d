#pragma once
#include <vector>
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/RefCountedString.h"

class Transform;
class MessageDescriptor;
class LoadedObjectAwakeQueue;
struct MessageData;

// One of the two lists of active game objects (tagged and untagged).
using GameObjectList = List<ListNode<GameObject>>;

// A named bag of components with a layer, a tag and an active flag.
class GameObject : public EditorExtension
{
public:
    TEVLO_CLASS(GameObject, EditorExtension)
    struct ComponentPair
    {
        int classID;
        ImmediatePtr<Component> component;
        // Serialized as a "pair": `first` the class ID, `second` the component.
        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    using ComponentList = std::vector<ComponentPair, StlAllocatorWithLabel<ComponentPair, kMemBaseObject>>;

    GameObject(MemoryLabel label, ObjectCreationMode mode);
    ~GameObject() override;

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(int flags) override;
    TEVLO_DECLARE_TRANSFERS();

    // Component list.
    int GetComponentCount() const { return int(m_Components.size()); }
    Component& GetComponentAtIndex(int index) const;
    Component* GetComponentPtrAtIndex(int index) const;
    int GetComponentClassIDAtIndex(int index) const { return m_Components[size_t(index)].classID; }
    int GetComponentIndex(const Component* component) const;
    const ComponentList& GetComponentContainer() const { return m_Components; }
    // For load-time repair of links read from a file.
    ComponentList& GetComponentContainerInternal() { return m_Components; }
    void AttachComponent(Component& component);
    void AppendComponentNoNotify(Component& component);
    void RemoveComponentAtIndex(int index);
    Component* QueryComponentExactType(int classID) const;
    Component* QueryComponent(int classID) const;
    Transform* QueryTransform() const;
    int CountDerivedComponents(int classID) const;
    Component* QueryComponentOfAnyClass(int classID) const;
    template<class T> T* QueryComponentOfType() const { return static_cast<T*>(QueryComponent(T::kClassID)); }

    // Layer and tag.
    unsigned GetLayer() const { return m_Layer; }
    void SetLayer(int layer);
    int GetTag() const { return m_Tag; }
    void SetTag(int tag);

    // Messages.
    void SendMessageToComponents(const MessageDescriptor& message, MessageData& data);
    // Gives every list entry the class of the component it resolves to. The
    // class ID stored beside each reference decides which handlers run and how
    // the component is cast, so a file that names a wrong class for one must
    // not reach those casts. Run when the game object or a component wakes.
    void SyncComponentClassIDs();
    bool WillHandleMessage(const MessageDescriptor& message);
    int GetSupportedMessages() const { return m_SupportedMessages; }
    void RecomputeMessageMask();
    void MarkBeingDestroyed();
    bool IsBeingDestroyed() const { return m_IsDestroying; }
    // True while an activation or deactivation runs on this game object.
    bool IsActivating() const { return m_IsActivating; }

    // Activation.
    bool IsActive() const { return m_IsActiveCached != kActiveUnknown ? m_IsActiveCached != 0 : IsActiveUncached(); }
    bool IsSelfActive() const { return m_IsActive; }
    void Activate();
    void Deactivate(int deactivateMode);
    void SetActive(bool active);
    void UpdateActiveAfterReparent();
    void ActivateHierarchy(int mode);
    void ActivateHierarchyInternal(int mode, LoadedObjectAwakeQueue& queue);
    // Sets the own flag only, as the loader does.
    void SetSelfActiveFlag(bool active) { m_IsActive = active; }

    // Keeps exactly one transform-kind component, first in the list.
    void AddComponentAfterLoad(bool preferLater, bool force);

    // Lists of active game objects, built by the class initialise callback.
    static void InitializeClass();
    static void CleanupClass();
    static GameObjectList* GetActiveTaggedList();
    static GameObjectList* GetActiveUntaggedList();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void RelinkActiveListNode();
    // Where a walk over the component list goes on after `component` ran a
    // handler that changed the list.
    size_t ResumeIndexAfter(const Component* component, size_t previousIndex) const;

    static constexpr uint8_t kActiveUnknown = 255;
    // Works out and keeps whether the object is active in the hierarchy.
    bool IsActiveUncached() const;

    ComponentList m_Components;
    unsigned m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_IsActiveCached;
    bool m_IsDestroying;
    bool m_IsActivating;
    int m_SupportedMessages;
    RefCountedString m_Name;
    ListNode<GameObject> m_ActiveNode;
};

// The transform of a game object, or null.
Transform* GetTransformOf(const GameObject& gameObject);
