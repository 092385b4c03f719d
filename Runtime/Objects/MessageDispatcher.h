#pragma once
#include <span>
#include <string>
#include <vector>
#include "Runtime/Objects/MessageDescriptor.h"

class Object;

// Handlers of one class, by message index.
struct ClassMessageTable
{
    std::vector<MessageCallback> handlers;
    std::vector<int> parameters;
    MessageCallback catchAll = nullptr;
    CanHandleMessageCallback canHandle = nullptr;
};

// Routes messages to the classes that handle them. Classes register handlers
// between StaticInitialize and Initialize; afterwards the tables are read-only.
class MessageDispatcher
{
public:
    MessageDispatcher();
    ~MessageDispatcher();

    // Creates the global dispatcher and indexes every registered message.
    static void StaticInitialize();
    static void StaticDestroy();

    // Indexes the given descriptors (the global list for the engine's dispatcher).
    void IndexMessageDescriptors(std::span<MessageDescriptor* const> descriptors);
    void RegisterMessageCallback(int classID, const MessageDescriptor& message, MessageCallback handler, int parameterClassID);
    void RegisterAllMessagesCallback(int classID, MessageCallback handler, CanHandleMessageCallback canHandle);
    // Builds inherited handlers and the support matrix.
    void Initialize();
    bool IsInitialized() const { return m_Initialized; }

    bool HasMessageCallback(int classID, int messageIndex) const
    {
        if (messageIndex < 0 || classID < 0 || classID >= m_ClassCount || messageIndex >= m_MessageCount)
            return false;
        size_t bit = size_t(messageIndex) * size_t(m_ClassCount) + size_t(classID);
        return (m_Supported[bit >> 5] & (1u << (bit & 31))) != 0;
    }
    // Whether this object's handler accepts the message (the support bit must be set).
    bool CanHandle(Object* object, int classID, int messageIndex) const;
    void HandleMessage(Object* object, int classID, int messageIndex, MessageData& data) const;

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }
    const char* MessageIDToName(int messageIndex) const;
    int MessageIDToParameter(int messageIndex) const;
    MessageDescriptor GetMessageDescriptor(int messageIndex) const;
    int MessageNameToIndex(const char* name) const;

private:
    void GrowRegistration(int classID);

    std::vector<uint32_t> m_Supported;
    std::vector<ClassMessageTable> m_Classes;
    std::vector<ClassMessageTable> m_Registration;
    std::vector<MessageDescriptor> m_Messages;
    std::vector<std::pair<std::string, int>> m_NameToIndex;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    int m_LargestComponentClassID = -1;
    bool m_Initialized = false;
};

// The engine's dispatcher; null before engine initialisation and after clean-up.
MessageDispatcher* GetMessageDispatcherPtr();
MessageDispatcher& GetMessageDispatcher();

// Delivers the message when the object's class handles it.
void SendMessageToObject(Object& object, const MessageDescriptor& message, MessageData& data);
