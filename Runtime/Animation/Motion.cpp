/*
 * Hands new users and change messages straight to the motion's own user list, which is built
 * around it.
 */
#include "Runtime/Animation/Motion.h"

Motion::Motion(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_UserList(this)
{
}

Motion::~Motion() = default;

void Motion::AddObjectUser(UserList& user)
{
    m_UserList.AddUser(user);
}

void Motion::NotifyObjectUsers(const MessageDescriptor& message)
{
    m_UserList.SendMessage(message);
}
