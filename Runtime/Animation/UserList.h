#pragma once
#include <cstddef>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

class MessageDescriptor;
class Object;
class UserList;

// A user's one-way link into an asset's user list.
class UserListNode
{
public:
    explicit UserListNode(Object* owner) : m_Owner(owner) {}
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    // Links the node into the list, leaving any list it was in first.
    void SetTarget(UserList& list);
    // Unlinks the node; nothing when it is not linked.
    void Clear();
    bool IsConnected() const { return m_List != nullptr; }
    UserList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; }
    Object* GetOwner() const { return m_Owner; }

private:
    friend class UserList;
    Object* m_Owner;
    UserList* m_List = nullptr;
    int m_Index = -1;
};

// The users of an asset: nodes of one-way users, or other lists linked both
// ways. Every linked node's entry points back at it, and every two-way entry
// of list A at list B has its twin in B at the entry's back index.
class UserList
{
public:
    explicit UserList(Object* owner) : m_Owner(owner) {}
    // Unlinks every user, as Clear does.
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Links two lists both ways.
    void AddUser(UserList& other);
    // Removes entry i; the last entry takes its place and its back link is
    // updated.
    void RemoveAt(size_t index);
    // Unlinks every node and removes every back entry from the other lists.
    void Clear();
    void Reserve(size_t count) { m_Entries.reserve(count); }
    // Sends the message to the owner of every entry, last first. Receivers
    // may link or unlink users meanwhile: removed entries are neither
    // skipped over nor visited twice.
    void SendMessage(const MessageDescriptor& message);

    size_t GetSize() const { return m_Entries.size(); }
    Object* GetOwner() const { return m_Owner; }
    // The owner of entry i's target.
    Object* GetUserOwner(size_t index) const;

private:
    friend class UserListNode;
    struct Entry
    {
        void* target;
        // -1: the target is a UserListNode; else the target is a UserList
        // whose entry at this index points back here.
        int backIndex;
    };
    std::vector<Entry, StlAllocatorWithLabel<Entry, kMemDynamicArray>> m_Entries;
    Object* m_Owner;
};
