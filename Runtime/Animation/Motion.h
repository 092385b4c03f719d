#pragma once
#include "Runtime/Animation/UserList.h"
#include "Runtime/Objects/NamedObject.h"

class MessageDescriptor;

// Everything an animator state can play. Users (animators, controllers)
// link themselves to a motion and hear when it changes.
class Motion : public NamedObject
{
public:
    TEVLO_CLASS(Motion, NamedObject)
    Motion(MemoryLabel label, ObjectCreationMode mode);
    ~Motion() override;

    // Cross-links the user's list with this motion's.
    virtual void AddObjectUser(UserList& user);
    // Sends the message to every user, the last linked first.
    void NotifyObjectUsers(const MessageDescriptor& message);
    UserList& GetUserList() { return m_UserList; }

protected:
    UserList m_UserList;
};
