#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Objects/BaseObject.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace
{
// Built on first use: descriptors are constructed by static initialisers.
MessageDescriptorList& DescriptorView()
{
    static MessageDescriptorList view;
    return view;
}

MessageDispatcher* g_Dispatcher = nullptr;

struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
}

MessageDescriptor::MessageDescriptor(const char* messageName, int messageOptions, int parameter, const char* scriptParameter)
    : name(messageName)
    , scriptParameterName(scriptParameter)
    , messageID(-1)
    , parameterClassID(parameter)
    , options(messageOptions)
{
    DescriptorView().push_back(this);
}

const MessageDescriptorList& GetRegisteredMessageDescriptors()
{
    return DescriptorView();
}

void CleanupRegisteredMessageDescriptors()
{
    DescriptorView().clear();
    DescriptorView().shrink_to_fit();
}

MessageDispatcher::MessageDispatcher() = default;
MessageDispatcher::~MessageDispatcher() = default;

MessageDispatcher* GetMessageDispatcherPtr() { return g_Dispatcher; }
MessageDispatcher& GetMessageDispatcher() { return *g_Dispatcher; }

void MessageDispatcher::StaticInitialize()
{
    if (g_Dispatcher != nullptr)
        return;
    g_Dispatcher = TEVLO_NEW(MessageDispatcher, kMemNewDelete)();
    g_Dispatcher->IndexMessageDescriptors(GetRegisteredMessageDescriptors());
}

void MessageDispatcher::StaticDestroy()
{
    TEVLO_DELETE(g_Dispatcher, kMemNewDelete);
    g_Dispatcher = nullptr;
}

void MessageDispatcher::IndexMessageDescriptors(std::span<MessageDescriptor* const> descriptors)
{
    // Merge by name in byte order; the first definition of a name wins.
    std::map<const char*, MessageDescriptor*, NameLess> merged;
    for (MessageDescriptor* d : descriptors)
    {
        if (d->options & kDontIndexMessage)
            continue;
        auto it = merged.find(d->name);
        if (it == merged.end())
        {
            merged.emplace(d->name, d);
            continue;
        }
        const MessageDescriptor& first = *it->second;
        if (first.parameterClassID != d->parameterClassID || first.scriptParameterName != d->scriptParameterName)
        {
            std::string text = std::string("There are conflicting definitions of the message: ") + d->name
                + ". The parameter of one message has to be the same across all definitions of that message.";
            LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, 0, 0);
        }
        if (first.options != d->options)
        {
            std::string text = std::string("There are conflicting options of the message: ") + d->name;
            LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, 0, 0);
        }
    }

    m_Messages.clear();
    m_NameToIndex.clear();
    int index = 0;
    for (auto& entry : merged)
    {
        MessageDescriptor copy = *entry.second;
        copy.messageID = index;
        m_Messages.push_back(copy);
        m_NameToIndex.emplace_back(entry.first, index);
        ++index;
    }
    m_MessageCount = index;

    for (MessageDescriptor* d : descriptors)
    {
        int found = MessageNameToIndex(d->name);
        if (found >= 0)
            d->messageID = found;
    }
}

int MessageDispatcher::MessageNameToIndex(const char* name) const
{
    // The table is sorted by name: it was filled in the merged map's order.
    auto it = std::lower_bound(m_NameToIndex.begin(), m_NameToIndex.end(), name,
        [](const std::pair<std::string, int>& e, const char* n) { return std::strcmp(e.first.c_str(), n) < 0; });
    if (it == m_NameToIndex.end() || it->first != name)
        return -1;
    return it->second;
}

void MessageDispatcher::GrowRegistration(int classID)
{
    if (m_LargestComponentClassID < 0)
    {
        std::vector<int> components;
        Object::FindAllDerivedClasses(2, components, false);
        m_LargestComponentClassID = components.empty() ? 0 : components.back();
    }
    size_t needed = size_t(std::max(classID, m_LargestComponentClassID)) + 1;
    if (m_Registration.size() < needed)
        m_Registration.resize(needed);
}

void MessageDispatcher::RegisterMessageCallback(int classID, const MessageDescriptor& message, MessageCallback handler, int parameterClassID)
{
    if (m_Initialized || classID < 0 || message.messageID < 0)
        return;
    GrowRegistration(classID);
    ClassMessageTable& table = m_Registration[size_t(classID)];
    size_t index = size_t(message.messageID);
    if (table.handlers.size() <= index)
    {
        table.handlers.resize(index + 1, nullptr);
        table.parameters.resize(index + 1, 0);
    }
    table.handlers[index] = handler;
    table.parameters[index] = parameterClassID;
}

void MessageDispatcher::RegisterAllMessagesCallback(int classID, MessageCallback handler, CanHandleMessageCallback canHandle)
{
    if (m_Initialized || classID < 0)
        return;
    GrowRegistration(classID);
    ClassMessageTable& table = m_Registration[size_t(classID)];
    table.catchAll = handler;
    table.canHandle = canHandle;
}

namespace
{
bool TableHandles(const ClassMessageTable& table, int index, const MessageDescriptor& message)
{
    if (size_t(index) < table.handlers.size() && table.handlers[size_t(index)] != nullptr)
        return true;
    return table.catchAll != nullptr && (message.options & kSendToScripts) != 0;
}
}

void MessageDispatcher::Initialize()
{
    int largest = -1;
    for (int c = 0; c < kClassCount; ++c)
        if (Object::GetClassRecord(c) != nullptr)
            largest = c;
    m_ClassCount = largest + 1 > 0 ? largest + 1 : 1;
    m_Classes.assign(size_t(m_ClassCount), ClassMessageTable());

    for (int c = 0; c < m_ClassCount; ++c)
    {
        if (Object::GetClassRecord(c) == nullptr)
            continue;
        ClassMessageTable table;
        if (size_t(c) < m_Registration.size())
            table = m_Registration[size_t(c)];
        table.handlers.resize(size_t(m_MessageCount), nullptr);
        table.parameters.resize(size_t(m_MessageCount), 0);
        // Nearer bases first, so they win over farther ones.
        for (const ClassRecord* base = Object::GetClassRecord(c)->base; base != nullptr && base->classID != 0; base = base->base)
        {
            if (size_t(base->classID) >= m_Registration.size())
                continue;
            const ClassMessageTable& inherited = m_Registration[size_t(base->classID)];
            for (size_t m = 0; m < inherited.handlers.size() && m < size_t(m_MessageCount); ++m)
            {
                if (table.handlers[m] == nullptr && inherited.handlers[m] != nullptr)
                {
                    table.handlers[m] = inherited.handlers[m];
                    table.parameters[m] = inherited.parameters[m];
                }
            }
            if (table.catchAll == nullptr && inherited.catchAll != nullptr)
            {
                table.catchAll = inherited.catchAll;
                table.canHandle = inherited.canHandle;
            }
        }
        m_Classes[size_t(c)] = std::move(table);
    }

    m_Supported.assign((size_t(m_MessageCount) * size_t(m_ClassCount) + 31) / 32, 0u);
    for (int c = 0; c < m_ClassCount; ++c)
    {
        const ClassMessageTable& table = m_Classes[size_t(c)];
        for (int m = 0; m < m_MessageCount; ++m)
        {
            const MessageDescriptor& message = m_Messages[size_t(m)];
            if (!TableHandles(table, m, message))
                continue;
            int declared = size_t(m) < table.parameters.size() ? table.parameters[size_t(m)] : 0;
            if (declared != 0 && declared != message.parameterClassID)
            {
                char text[512];
                std::snprintf(text, sizeof(text),
                    "The message: %s in the class with classID: %d uses a parameter type that is different from the message's parameter type: %d != %d.",
                    message.name, c, declared, message.parameterClassID);
                LogMessage(text, 0, "", __LINE__, kLogModeError, 0, 0);
                continue;
            }
            size_t bit = size_t(m) * size_t(m_ClassCount) + size_t(c);
            m_Supported[bit >> 5] |= 1u << (bit & 31);
        }
    }

    m_Registration.clear();
    m_Registration.shrink_to_fit();
    m_Initialized = true;
}

bool MessageDispatcher::CanHandle(Object* object, int classID, int messageIndex) const
{
    if (!HasMessageCallback(classID, messageIndex))
        return false;
    const ClassMessageTable& table = m_Classes[size_t(classID)];
    if (table.handlers[size_t(messageIndex)] != nullptr)
        return true;
    if (table.catchAll != nullptr && (m_Messages[size_t(messageIndex)].options & kSendToScripts) != 0)
        return table.canHandle == nullptr || table.canHandle(object, messageIndex);
    return false;
}

void MessageDispatcher::HandleMessage(Object* object, int classID, int messageIndex, MessageData& data) const
{
    const ClassMessageTable& table = m_Classes[size_t(classID)];
    MessageCallback handler = table.handlers[size_t(messageIndex)];
    if (handler == nullptr)
        handler = table.catchAll;
    if (handler != nullptr)
        handler(object, messageIndex, data);
}

const char* MessageDispatcher::MessageIDToName(int messageIndex) const
{
    return (messageIndex >= 0 && messageIndex < m_MessageCount) ? m_Messages[size_t(messageIndex)].name : "";
}

int MessageDispatcher::MessageIDToParameter(int messageIndex) const
{
    return (messageIndex >= 0 && messageIndex < m_MessageCount) ? m_Messages[size_t(messageIndex)].parameterClassID : 0;
}

MessageDescriptor MessageDispatcher::GetMessageDescriptor(int messageIndex) const
{
    return m_Messages[size_t(messageIndex)];
}

void SendMessageToObject(Object& object, const MessageDescriptor& message, MessageData& data)
{
    MessageDispatcher* dispatcher = g_Dispatcher;
    int classID = object.GetCachedClassID();
    if (dispatcher == nullptr || !dispatcher->HasMessageCallback(classID, message.messageID))
        return;
    dispatcher->HandleMessage(&object, classID, message.messageID, data);
}
