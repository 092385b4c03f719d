/*
 * Keeps the links between an asset and its users consistent from both ends. Each entry stores
 * where its other end is, so a link is removed without a search: the last entry fills the gap and
 * the other end of that moved entry is told its new index.
 */
#include "Runtime/Animation/UserList.h"
#include <algorithm>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageDispatcher.h"

void UserListNode::SetTarget(UserList& list)
{
    // Unlinking comes before the size is read, since relinking to the same list shortens it first.
    Clear();
    m_List = &list;
    m_Index = int(list.m_Entries.size());
    list.m_Entries.push_back({this, -1});
}

void UserListNode::Clear()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveAt(size_t(m_Index));
    m_List = nullptr;
    m_Index = -1;
}

void UserList::AddUser(UserList& other)
{
    const int ownIndex = int(m_Entries.size());
    // A list linked to itself already holds the first entry when the second is pushed: with 2
    // entries before, the pair lands at 2 and 3.
    const int otherIndex = int(other.m_Entries.size()) + (&other == this ? 1 : 0);
    m_Entries.push_back({&other, otherIndex});
    other.m_Entries.push_back({this, ownIndex});
}

// Removes this side only; both Clear methods deal with the other side themselves.
void UserList::RemoveAt(size_t index)
{
    if (index >= m_Entries.size())
        return;
    const size_t last = m_Entries.size() - 1;
    if (index != last)
    {
        m_Entries[index] = m_Entries[last];
        const Entry& moved = m_Entries[index];
        if (moved.backIndex < 0)
            static_cast<UserListNode*>(moved.target)->m_Index = int(index);
        else
            static_cast<UserList*>(moved.target)->m_Entries[size_t(moved.backIndex)].backIndex = int(index);
    }
    m_Entries.pop_back();
}

void UserList::Clear()
{
    while (!m_Entries.empty())
    {
        // Copied because the pop destroys the original.
        const Entry entry = m_Entries.back();
        m_Entries.pop_back();
        if (entry.backIndex < 0)
        {
            auto* node = static_cast<UserListNode*>(entry.target);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
            static_cast<UserList*>(entry.target)->RemoveAt(size_t(entry.backIndex));
    }
    m_Entries.shrink_to_fit();
}

Object* UserList::GetUserOwner(size_t index) const
{
    const Entry& entry = m_Entries[index];
    return entry.backIndex < 0 ? static_cast<UserListNode*>(entry.target)->m_Owner : static_cast<UserList*>(entry.target)->m_Owner;
}

void UserList::SendMessage(const MessageDescriptor& message)
{
    size_t remaining = m_Entries.size();
    while (remaining > 0)
    {
        if (Object* owner = GetUserOwner(remaining - 1))
        {
            MessageData data;
            SendMessageToObject(*owner, message, data);
        }
        // Usually one step down; the minimum matters when receivers removed several entries, since
        // the list may now be shorter than the next position.
        remaining = std::min(m_Entries.size(), remaining - 1);
    }
}
