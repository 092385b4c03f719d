/*
 * Implements a game object as an ordered list of pairs, each a class ID and a component pointer,
 * with a back-link in the component. Queries and message dispatch go by the stored class ID and
 * resolve the pointer only on a match, so the ID has to agree with the component. Activation walks
 * the transform hierarchy, deactivates components on the way and wakes the others from a queue
 * afterwards. After a load, CheckConsistency repairs the list and its links, and AwakeFromLoad
 * then sets up the message mask and the active list. Edits of the list advance ComponentSetSerial,
 * which new code that changes it must do too.
 */
#include "Runtime/Objects/GameObject.h"
#include <cassert>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Objects/ComponentSetSerial.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/ObjectText.h"
#include "Runtime/Objects/Transform.h"
#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// Compared by exact ID in IsTransformKind: a pair counts as a transform only with this ID or the
// one of Transform, not by derivation.
constexpr int kRectTransformClassID = 224;

// Both list heads are null before InitializeClass and after CleanupClass; RelinkActiveListNode
// then links nothing.
GameObjectList* g_ActiveTagged = nullptr;
GameObjectList* g_ActiveUntagged = nullptr;

bool IsTransformKind(int classID)
{
    return classID == Transform::kClassID || classID == kRectTransformClassID;
}

void LogObjectError(const std::string& text, int instanceID)
{
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, instanceID, 0);
}

void InitializeListHead(GameObjectList*& list)
{
    list = TEVLO_NEW(GameObjectList, kMemBaseObject)();
}

void DestroyListHead(GameObjectList*& list)
{
    // Unlinks every node left in it first.
    TEVLO_DELETE(list, kMemBaseObject);
    list = nullptr;
}
}

// ---------------------------------------------------------------------------
// EditorExtension and NamedObject

EditorExtension::EditorExtension(MemoryLabel label, ObjectCreationMode)
    : Object(label)
{
}

EditorExtension::~EditorExtension() = default;

NamedObject::NamedObject(MemoryLabel label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
{
}

NamedObject::~NamedObject() = default;

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    // An equal name, such as the object's own current string passed back in, causes no assignment.
    if (std::strcmp(m_Name.c_str(), name) != 0)
        m_Name.Assign(name, GetMemoryLabel());
}

// ---------------------------------------------------------------------------
// Component

Component::Component(MemoryLabel label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
{
}

// The destructor does not touch the game object's list, so an entry may outlive its component; the
// serial advances because what the list resolves to has changed.
Component::~Component() { ComponentSetSerial::CountChange(); }

GameObject* Component::GetGameObjectPtr() const { return m_GameObject.Get(); }
int Component::GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }

void Component::AwakeFromLoad(int awakeMode)
{
    EditorExtension::AwakeFromLoad(awakeMode);
    // A component may wake before its game object; the list it is in must
    // name the right classes before anything sends messages through it.
    if (GameObject* go = m_GameObject.Get())
        go->SyncComponentClassIDs();
}

void Component::CheckConsistency()
{
    EditorExtension::CheckConsistency();
    // Read on the loading thread (a class checks its values as it reads),
    // the game object and its other components may still be half read: the
    // link between them is repaired on the main thread before they wake.
    if (HasMainThread() && !CurrentThreadIsMainThread())
        return;
    GameObject* go = m_GameObject.Get();
    if (go == nullptr || go->GetComponentIndex(this) != -1)
        return;
    LogObjectError(FormatObjectText("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName()), go->GetInstanceID());
    // This is the full attach: the component goes to the end of the list, wakes at once and is
    // announced to the others.
    go->AttachComponent(*this);
}

// A component has no name of its own: it shows that of its game object, or its class name while it
// has none. SetName likewise renames the game object, and with it what all its components report.
const char* Component::GetName() const
{
    GameObject* go = m_GameObject.Get();
    return go != nullptr ? go->GetName() : GetClassName();
}

void Component::SetName(const char* name)
{
    if (GameObject* go = m_GameObject.Get())
        go->SetName(name);
}

// A base component contributes no bits to the mask built by GameObject::RecomputeMessageMask;
// classes that take part override this.
int Component::GetSupportedMessages() { return 0; }
void Component::SupportedMessagesDidChange(int) {}
void Component::WillDestroyComponent() {}
void Component::Deactivate(int) {}

void Component::SendMessageToGameObject(const MessageDescriptor& message, MessageData& data)
{
    if (GameObject* go = m_GameObject.Get())
        go->SendMessageToComponents(message, data);
}

bool Component::IsActive() const
{
    GameObject* go = m_GameObject.Get();
    return go != nullptr && go->IsActive();
}

// ---------------------------------------------------------------------------
// GameObject

GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
    , m_Layer(0)
    , m_Tag(0)
    , m_IsActive(false)
    , m_IsActiveCached(kActiveUnknown)
    , m_IsDestroying(false)
    , m_IsActivating(false)
    , m_SupportedMessages(0)
    , m_ActiveNode(this)
{
}

GameObject::~GameObject()
{
    ComponentSetSerial::CountChange();
    m_ActiveNode.RemoveFromList();
}

// The null tests make a repeated call keep the existing lists and the nodes linked in them.
void GameObject::InitializeClass()
{
    if (g_ActiveTagged == nullptr)
        InitializeListHead(g_ActiveTagged);
    if (g_ActiveUntagged == nullptr)
        InitializeListHead(g_ActiveUntagged);
}

void GameObject::CleanupClass()
{
    DestroyListHead(g_ActiveTagged);
    DestroyListHead(g_ActiveUntagged);
    MessageDispatcher::StaticDestroy();
}

GameObjectList* GameObject::GetActiveTaggedList() { return g_ActiveTagged; }
GameObjectList* GameObject::GetActiveUntaggedList() { return g_ActiveUntagged; }

void GameObject::Reset()
{
    EditorExtension::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.Assign(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(int flags)
{
    EditorExtension::SetHideFlags(flags);
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (Component* c = m_Components[i].component.Get())
            c->SetHideFlags(flags);
}

void GameObject::AwakeFromLoad(int awakeMode)
{
    EditorExtension::AwakeFromLoad(awakeMode);
    // Class IDs are corrected first because the last step needs them: working out whether the
    // object is active finds the transform by its stored ID.
    SyncComponentClassIDs();
    RecomputeMessageMask();
    RelinkActiveListNode();
}

// Entries whose component is gone keep their stored class ID, since there is nothing to compare it
// with.
void GameObject::SyncComponentClassIDs()
{
    for (ComponentPair& pair : m_Components)
    {
        Component* component = pair.component.Get();
        if (component == nullptr || component->GetCachedClassID() == pair.classID)
            continue;
        LogObjectError(FormatObjectText("The component list of game object '%s' names class %d for a %s. Fixing.", GetName(), pair.classID,
                           component->GetClassName()),
            GetInstanceID());
        pair.classID = component->GetCachedClassID();
        ComponentSetSerial::CountChange();
    }
}

void GameObject::RelinkActiveListNode()
{
    if (!IsActive())
    {
        m_ActiveNode.RemoveFromList();
        return;
    }
    // Tag 0 means untagged; any other value selects the tagged list.
    GameObjectList* list = m_Tag != 0 ? g_ActiveTagged : g_ActiveUntagged;
    if (list != nullptr)
        list->push_back(m_ActiveNode);
}

// The index must be in range and its component alive, as neither is tested. GetComponentPtrAtIndex
// returns null in those cases.
Component& GameObject::GetComponentAtIndex(int index) const
{
    return *m_Components[size_t(index)].component.Get();
}

Component* GameObject::GetComponentPtrAtIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_Components.size())
        return nullptr;
    return m_Components[size_t(index)].component.Get();
}

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (m_Components[i].component.Get() == component)
            return int(i);
    return -1;
}

// The list entry, hide flags and back-link are in place before the awake, so code run by it can
// already find the component from the game object and the other way round. The other components
// hear of the addition only after it has woken.
void GameObject::AttachComponent(Component& component)
{
    m_Components.push_back(ComponentPair{component.GetCachedClassID(), ImmediatePtr<Component>(&component)});
    ComponentSetSerial::CountChange();
    component.SetHideFlags(GetHideFlags());
    component.SetGameObjectInternal(this);
    const int selfID = GetInstanceID();
    // Remembering the serial makes the common case cheap: if nothing was deleted, gone() answers
    // without looking up the ID. The ID is copied to a local because members must not be read once
    // the object is destroyed. An object with ID 0 cannot be looked up and counts as still there.
    const unsigned deleted = Object::GetDeletedObjectSerial();
    component.AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
    // The awake or a handler of the message may destroy this game object.
    auto gone = [&] { return deleted != Object::GetDeletedObjectSerial() && selfID != 0 && Object::FindObjectByInstanceID(selfID) != this; };
    if (gone())
        return;
    MessageData data(Component::kClassID, reinterpret_cast<intptr_t>(&component));
    SendMessageToComponents(kOnDidAddComponent, data);
    if (gone())
        return;
    RecomputeMessageMask();
}

// Only links the two sides: no awake, no message, no hide flags and no new message mask. A caller
// has to see to these later; AwakeFromLoad rebuilds the mask.
void GameObject::AppendComponentNoNotify(Component& component)
{
    m_Components.push_back(ComponentPair{component.GetCachedClassID(), ImmediatePtr<Component>(&component)});
    ComponentSetSerial::CountChange();
    component.SetGameObjectInternal(this);
}

// Detaches without destroying: a live component stays alive with no game object, and its fate is
// up to the caller. An index out of range is ignored.
void GameObject::RemoveComponentAtIndex(int index)
{
    if (index < 0 || size_t(index) >= m_Components.size())
        return;
    Component* component = m_Components[size_t(index)].component.Get();
    m_Components.erase(m_Components.begin() + index);
    ComponentSetSerial::CountChange();
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    RecomputeMessageMask();
}

// An entry whose object is gone (a component a scene load could not
// resolve, which the consistency check re-attaches behind it) is passed
// over: the query answers the live component of the class.
Component* GameObject::QueryComponentExactType(int classID) const
{
    for (const ComponentPair& pair : m_Components)
        if (pair.classID == classID)
            if (Component* component = pair.component.Get())
                return component;
    return nullptr;
}

Component* GameObject::QueryComponent(int classID) const
{
    // The first match in list order wins, and a component of a derived class counts. With two of
    // the same kind, the later one is reached only when the earlier one is gone.
    for (const ComponentPair& pair : m_Components)
        if (IsDerivedFrom(pair.classID, classID))
            if (Component* component = pair.component.Get())
                return component;
    return nullptr;
}

// Stops at the first pair of a transform kind, even when its component is gone.
// AddComponentAfterLoad moves the transform to index 0, so on a repaired object the first pair
// settles it.
Transform* GameObject::QueryTransform() const
{
    for (const ComponentPair& pair : m_Components)
        if (IsTransformKind(pair.classID))
            return static_cast<Transform*>(pair.component.Get());
    return nullptr;
}

Transform* GetTransformOf(const GameObject& gameObject)
{
    return gameObject.QueryTransform();
}

// Counts by stored class ID alone, so an entry whose component is gone is included, unlike in
// QueryComponent.
int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    for (const ComponentPair& pair : m_Components)
        if (IsDerivedFrom(pair.classID, classID))
            ++count;
    return count;
}

// Despite taking one class, this looks for components that conflict with it: the first entry
// deriving from any class in the conflict set is returned. An empty set gives null.
Component* GameObject::QueryComponentOfAnyClass(int classID) const
{
    const ComponentClassSet& conflicts = GetConflictingComponentClasses(classID);
    for (const ComponentPair& pair : m_Components)
        for (int k : conflicts)
            if (IsDerivedFrom(pair.classID, k))
                return pair.component.Get();
    return nullptr;
}

void GameObject::SetLayer(int layer)
{
    // The unsigned comparison also rejects negative layers: -1 turns into 4294967295, which is not
    // below 32.
    if (unsigned(layer) >= 32u)
    {
        LogObjectError("A game object can only be in one layer. The layer needs to be in the range [0...31]", GetInstanceID());
        return;
    }
    m_Layer = unsigned(layer);
    MessageData data;
    SendMessageToComponents(kOnLayersChanged, data);
}

// Only the low 16 bits are kept, so 65536 becomes 0, untagged. An active object is linked into the
// list for its new tag right away; an inactive one gets its list on activation. Components get the
// same message as for a layer change.
void GameObject::SetTag(int tag)
{
    m_Tag = uint16_t(tag);
    if (IsActive())
        RelinkActiveListNode();
    MessageData data;
    SendMessageToComponents(kOnLayersChanged, data);
}

void GameObject::SendMessageToComponents(const MessageDescriptor& message, MessageData& data)
{
    MessageDispatcher* dispatcher = GetMessageDispatcherPtr();
    if (dispatcher == nullptr)
        return;
    int index = message.messageID;
    // Read before any handler runs, because a handler may destroy this object and leave no member
    // to read.
    const int selfID = GetInstanceID();
    // Handlers may add or remove components, so the list is re-read each step.
    for (size_t i = 0; i < m_Components.size();)
    {
        int classID = m_Components[i].classID;
        // The class is asked first, so components without a handler for this message are not
        // resolved.
        Component* component = dispatcher->HasMessageCallback(classID, index) ? m_Components[i].component.Get() : nullptr;
        if (component == nullptr)
        {
            ++i;
            continue;
        }
        const unsigned deleted = Object::GetDeletedObjectSerial();
        dispatcher->HandleMessage(component, classID, index, data);
        // Without a deletion the loop simply moves on. With one, the object itself is checked
        // before m_Components is touched again, and then the position is worked out anew.
        if (deleted == Object::GetDeletedObjectSerial())
        {
            ++i;
            continue;
        }
        // Something was deleted by the handler, perhaps this game object.
        if (selfID != 0 && Object::FindObjectByInstanceID(selfID) != this)
            return;
        // Carry on after the component just handled; when it is gone, its
        // successor has moved into its place.
        if (i < m_Components.size() && m_Components[i].component.GetRawWord() == reinterpret_cast<uintptr_t>(component))
            ++i;
        else
            i = ResumeIndexAfter(component, i);
    }
}

// Compares stored words and never reads through the component, which may already be freed. With A,
// B, C in the list and B handled at index 1, removing A leaves B, C: B is found at 0 and the loop
// resumes at 1 with C. Removing B leaves A, C: it is not found, and index 1 is again C.
size_t GameObject::ResumeIndexAfter(const Component* component, size_t previousIndex) const
{
    for (size_t k = 0; k < m_Components.size(); ++k)
        if (m_Components[k].component.GetRawWord() == reinterpret_cast<uintptr_t>(component))
            return k + 1;
    return previousIndex;
}

// Asks by class first and then the component itself, since one instance may decline a message its
// class can handle. Nothing is sent.
bool GameObject::WillHandleMessage(const MessageDescriptor& message)
{
    MessageDispatcher* dispatcher = GetMessageDispatcherPtr();
    if (dispatcher == nullptr)
        return false;
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        int classID = m_Components[i].classID;
        if (!dispatcher->HasMessageCallback(classID, message.messageID))
            continue;
        Component* component = m_Components[i].component.Get();
        if (component != nullptr && dispatcher->CanHandle(component, classID, message.messageID))
            return true;
    }
    return false;
}

// The mask is the OR of what the live components support: 1 and 4 give 5. Components are told only
// when the value differs from the old one, and not at all during destruction, when the mask stays
// 0.
void GameObject::RecomputeMessageMask()
{
    int oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (Component* c = m_Components[i].component.Get())
            m_SupportedMessages |= c->GetSupportedMessages();
    if (m_SupportedMessages == oldMask)
        return;
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (Component* c = m_Components[i].component.Get())
            c->SupportedMessagesDidChange(m_SupportedMessages);
}

void GameObject::MarkBeingDestroyed()
{
    // Set before the callbacks, so a mask recomputed by one of them comes out as 0 and notifies
    // nobody.
    m_IsDestroying = true;
    // Loading leaves only components that name this game object in the list
    // (RepairLoadedObjectLinks); one that names another is not ours to tell.
    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        Component* c = m_Components[i].component.Get();
        assert(c == nullptr || c->GetGameObjectPtr() == this);
        if (c != nullptr && c->GetGameObjectPtr() == this)
            c->WillDestroyComponent();
    }
}

// An object is active only if its own flag and those of all its ancestors are set. The walk
// upwards goes through the parent's IsActive, and a parent transform without a game object counts
// as inactive. The result is stored in m_IsActiveCached, which ActivateHierarchyInternal compares
// against later.
bool GameObject::IsActiveUncached() const
{
    // Objects of asset files are never active.
    bool active = m_IsActive && !IsPersistent();
    if (active)
    {
        Transform* transform = QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        if (parent != nullptr)
        {
            GameObject* parentObject = parent->GetGameObjectPtr();
            active = parentObject != nullptr && parentObject->IsActive();
        }
    }
    m_IsActiveCached = active ? 1 : 0;
    return active;
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    // Under an inactive parent only this flag changes: the pass below finds the object still
    // inactive, and it becomes active when the parent does.
    m_IsActive = true;
    ComponentSetSerial::CountChange();
    ActivateHierarchy(0);
}

void GameObject::Deactivate(int deactivateMode)
{
    if (IsActive())
    {
        m_IsActive = false;
        ActivateHierarchy(deactivateMode);
    }
    else
    {
        // The object was already inactive through an ancestor or its own flag, so nothing below it
        // changes state and no pass is needed.
        m_IsActive = false;
    }
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::UpdateActiveAfterReparent()
{
    // An unknown state means no activity has been worked out yet, so there is no earlier result
    // that the new parent could have made stale.
    if (m_IsActiveCached != kActiveUnknown)
        ActivateHierarchy(0);
}

void GameObject::ActivateHierarchy(int mode)
{
    ComponentSetSerial::CountChange();
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    ActivateHierarchyInternal(mode, queue);
    // Waking waits until the whole hierarchy has its new state, so an awake that asks about a
    // parent or child sees the final answer. Deactivation has already happened during the walk.
    queue.AwakeAllInExecutionOrder(kActivateAwakeFromLoad);
    queue.Clear();
}

void GameObject::ActivateHierarchyInternal(int mode, LoadedObjectAwakeQueue& queue)
{
    // Catches re-entry, such as a component that switches this object on or off from within its
    // own Deactivate. The nested request is reported and does no walk.
    if (m_IsActivating)
    {
        LogObjectError("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    m_IsActivating = true;

    bool nowActive;
    bool changed;
    if (m_IsActiveCached == kActiveUnknown)
    {
        nowActive = IsActive();
        // With no earlier state to compare, the first pass counts as a change either way, so
        // components of an inactive object get their Deactivate call.
        changed = true;
    }
    else
    {
        bool wasActive = m_IsActiveCached != 0;
        // The stored result is dropped so that IsActive works it out again. This must come before
        // the children are visited, as they read it through their parent: with the parent switched
        // off, a child goes from 1 to 0 and is deactivated.
        m_IsActiveCached = kActiveUnknown;
        nowActive = IsActive();
        changed = wasActive != nowActive;
    }

    // Children before this object's own components.
    if (Transform* transform = QueryTransform())
    {
        // The count and the child are read afresh on each step, because a Deactivate call further
        // down may change the hierarchy.
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = std::as_const(*transform).GetChildrenInternal()[size_t(i)].Get();
            GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (childObject != nullptr)
                childObject->ActivateHierarchyInternal(mode, queue);
        }
    }

    if (changed)
    {
        for (size_t i = 0; i < m_Components.size(); ++i)
        {
            Component* component = m_Components[i].component.Get();
            if (component == nullptr)
                continue;
            if (nowActive)
            {
                // The back-link is renewed before queueing, so the component knows its game object
                // when it wakes.
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
            {
                component->Deactivate(mode);
            }
        }
        RelinkActiveListNode();
    }

    m_IsActivating = false;
}

// ---------------------------------------------------------------------------
// Load-time repair

void GameObject::CheckConsistency()
{
    EditorExtension::CheckConsistency();
    int self = GetInstanceID();

    // Drops entries whose ID leads to no object, before anything is resolved. After an erase the
    // index stays put, because the next entry has moved into its place.
    for (size_t i = 0; i < m_Components.size();)
    {
        int id = m_Components[i].component.GetInstanceID();
        if (!Object::IsInstanceIDAvailable(id))
        {
            LogObjectError(FormatObjectText("Component %s could not be loaded when loading game object. Cleaning up!",
                               Object::ClassIDToString(m_Components[i].classID)),
                self);
            m_Components.erase(m_Components.begin() + ptrdiff_t(i));
            ComponentSetSerial::CountChange();
            continue;
        }
        ++i;
    }

    // Resolves all pointers before owners are compared, so no component is judged while a later
    // one is still unresolved.
    for (ComponentPair& pair : m_Components)
        pair.component.Get();

    for (size_t i = 0; i < m_Components.size();)
    {
        Component* component = m_Components[i].component.Get();
        if (component == nullptr)
        {
            LogObjectError(std::string("Failed to load component (") + Object::ClassIDToString(m_Components[i].classID) + ")! Removing it!", self);
            m_Components.erase(m_Components.begin() + ptrdiff_t(i));
            ComponentSetSerial::CountChange();
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner != nullptr && owner != this)
        {
            LogObjectError(std::string("Failed to load component (") + component->GetClassName() + ")! Removing it!", self);
            // The component belongs to another game object, so only the entry here goes; it is
            // neither destroyed nor given a new owner.
            component->SetHideFlags(kHideAndDontSave);
            m_Components.erase(m_Components.begin() + ptrdiff_t(i));
            ComponentSetSerial::CountChange();
            continue;
        }
        if (owner == nullptr)
        {
            // A missing back-link is repaired rather than treated as a failure, since this list
            // still names the component.
            component->SetGameObjectInternal(this);
            LogObjectError(std::string("Component (") + component->GetClassName() + ") has a broken GameObject reference. Fixing!", self);
        }
        ++i;
    }

    // Runs last because it expects a list of live components that belong to this object.
    AddComponentAfterLoad(false, false);
}

namespace
{
// Moves the hierarchy links of `removed` onto `kept`.
void MergeTransformLinks(Transform& kept, Transform& removed)
{
    // Afterwards the removed transform has neither parent nor children, so destroying it cannot
    // reach links now held by the kept one. A kept transform without a parent takes over the same
    // place among the siblings, which preserves their order; one that already has a parent stays
    // there, and the removed one just leaves its own parent's list.
    if (Transform* parent = removed.GetParent())
    {
        removed.GetParentRef() = nullptr;
        Transform::TransformList& siblings = parent->GetChildrenInternal();
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](const ImmediatePtr<Transform>& p) { return p.Get() == &removed; });
        if (kept.GetParent() == nullptr)
        {
            if (it != siblings.end())
                it->SetObject(&kept);
            else
                siblings.push_back(ImmediatePtr<Transform>(&kept));
            kept.GetParentRef() = parent;
        }
        else if (it != siblings.end())
        {
            siblings.erase(it);
        }
    }

    Transform::TransformList& keptChildren = kept.GetChildrenInternal();
    for (ImmediatePtr<Transform>& childRef : removed.GetChildrenInternal())
    {
        Transform* child = childRef.Get();
        if (child == nullptr)
            continue;
        // A child listed on both sides is not added again, so the kept transform holds it once.
        bool already = std::any_of(keptChildren.begin(), keptChildren.end(), [&](const ImmediatePtr<Transform>& p) { return p.Get() == child; });
        if (already)
            continue;
        child->GetParentRef() = &kept;
        keptChildren.push_back(ImmediatePtr<Transform>(child));
    }
    Transform::TransformList().swap(removed.GetChildrenInternal());
}
}

// Reduces the list to a single transform at index 0, merging duplicates and adding one if there is
// none. An object of an asset file with several transforms is left as it is unless force is set.
void GameObject::AddComponentAfterLoad(bool preferLater, bool force)
{
    int keptIndex = -1;
    bool mergedDifferentClasses = false;

    for (size_t i = 0; i < m_Components.size(); ++i)
    {
        int classID = m_Components[i].classID;
        if (!IsTransformKind(classID))
            continue;
        if (keptIndex < 0)
        {
            keptIndex = int(i);
            continue;
        }
        if (!force && IsPersistent())
            return;

        int keptClass = m_Components[size_t(keptIndex)].classID;
        bool differentPair = keptClass != classID && !mergedDifferentClasses;
        bool keepLater = false;
        // For two of the same class the earlier stays. For the first pair of different classes,
        // class 224 wins in either order, unless preferLater is set: then the later one wins. Once
        // such a pair has been merged, later duplicates are dropped.
        if (differentPair)
            keepLater = !(keptClass == kRectTransformClassID && !preferLater);

        int removeIndex = keepLater ? keptIndex : int(i);
        int newKeptIndex = keepLater ? int(i) : keptIndex;
        Transform* kept = static_cast<Transform*>(m_Components[size_t(newKeptIndex)].component.Get());
        Transform* removed = static_cast<Transform*>(m_Components[size_t(removeIndex)].component.Get());
        if (kept != nullptr && removed != nullptr)
        {
            MergeTransformLinks(*kept, *removed);
            // Runs while both transforms are still alive and after the links have moved, since the
            // removed one is destroyed below.
            kept->TakeOverFrom(*removed, differentPair);
        }
        if (differentPair)
            mergedDifferentClasses = true;

        // The entry and the back-link go before the destruction, so nothing run by it finds the
        // dying transform through this game object.
        m_Components.erase(m_Components.begin() + removeIndex);
        ComponentSetSerial::CountChange();
        if (removed != nullptr)
        {
            removed->SetGameObjectInternal(nullptr);
            Object::DestroyImmediate(removed);
        }
        // Erasing an earlier entry shifts the kept one down: keeping index 2 and removing 0 leaves
        // it at 1. Removing a later entry does not move it.
        keptIndex = removeIndex < newKeptIndex ? newKeptIndex - 1 : newKeptIndex;
        // Scanning continues after the kept one.
        i = size_t(keptIndex);
    }

    if (keptIndex < 0)
    {
        LogObjectError("Transform component could not be found on game object. Adding one!", GetInstanceID());
        AddComponentOfClassOrScript(*this, Transform::kClassID, nullptr, nullptr);
        keptIndex = -1;
        // The list is searched again to learn where the new transform ended up. If none was added,
        // the object stays without one and the method ends.
        for (size_t i = 0; i < m_Components.size(); ++i)
            if (IsTransformKind(m_Components[i].classID))
                keptIndex = int(i);
        if (keptIndex < 0)
            return;
    }

    if (keptIndex != 0)
    {
        // A swap, not a shift: A, B, T becomes T, B, A, so the former first component takes the
        // transform's old place and the rest keep theirs.
        std::swap(m_Components[0], m_Components[size_t(keptIndex)]);
        ComponentSetSerial::CountChange();
    }
}
