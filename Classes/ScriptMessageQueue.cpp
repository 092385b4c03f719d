#include "Classes/ScriptMessageQueue.h"
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
// The texts go through the label of the global allocation operators: the
// queue lives outside any subsystem and may be used before start-up and
// after shutdown.
constexpr MemoryLabel kScriptMessageLabel = kMemNewDelete;

// The length is a signed 32-bit count and the buffer holds one byte more;
// longer texts are cut rather than wrapped to a negative length.
int32_t MeasureText(const char* source)
{
    return source != nullptr ? int32_t(strnlen(source, size_t(INT32_MAX) - 1)) : 0;
}

char* CopyBytes(const char* source, int32_t length)
{
    if (source == nullptr)
        return nullptr;
    if (length < 0)
        length = 0;
    char* buffer = static_cast<char*>(TEVLO_MALLOC(kScriptMessageLabel, size_t(length) + 1));
    std::memcpy(buffer, source, size_t(length));
    buffer[length] = '\0';
    return buffer;
}

// Kinds other than text are never queued; should one appear, the method is
// still called, with no value.
ScriptingObjectPtr MakeScriptValue(const ScriptMessageArgument& argument)
{
    if (argument.kind != ScriptMessageArgument::kText)
        return nullptr;
    return ScriptingStringNewWithLength(argument.text.c_str(), argument.text.length);
}

void DeliverScriptMessage(const ScriptMessage& message)
{
    const char* objectName = message.objectName.c_str();
    Transform* transform = FindGameObjectByPath(objectName);
    if (transform == nullptr)
    {
        ConsolePrintf("SendMessage: object %s not found!\n", objectName);
        return;
    }
    ScriptingObjectPtr value = MakeScriptValue(message.argument);
    GameObject* gameObject = transform->GetGameObjectPtr();
    const char* methodName = message.methodName.c_str();
    if (gameObject == nullptr || !SendMessageToScriptComponents(*gameObject, methodName, value))
        ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n", objectName, methodName);
}

void DispatchQueuedScriptMessages() { DispatchScriptMessage(GetScriptMessageQueue()); }
} // namespace

// ---- ScriptMessageText

ScriptMessageText::ScriptMessageText(const char* source) : ScriptMessageText(source, MeasureText(source)) {}

ScriptMessageText::ScriptMessageText(const char* source, int32_t sourceLength)
{
    if (source == nullptr)
        return;
    length = sourceLength < 0 ? 0 : sourceLength;
    text = CopyBytes(source, length);
}

ScriptMessageText::ScriptMessageText(const ScriptMessageText& other) : ScriptMessageText(other.text, other.length) {}

ScriptMessageText& ScriptMessageText::operator=(const ScriptMessageText& other)
{
    if (this == &other)
        return *this;
    TEVLO_FREE(kScriptMessageLabel, text);
    text = nullptr;
    length = 0;
    if (other.text != nullptr)
    {
        text = CopyBytes(other.text, other.length);
        length = other.length;
    }
    return *this;
}

ScriptMessageText::~ScriptMessageText() { TEVLO_FREE(kScriptMessageLabel, text); }

// ---- ScriptMessageArgument

ScriptMessageArgument::ScriptMessageArgument(const char* message) : text(message) {}

ScriptMessageArgument::ScriptMessageArgument(const ScriptMessageArgument& other)
    : kind(other.kind), intValue(other.intValue), floatValue(other.floatValue), text(other.text)
{
    CopyChildren(other);
}

ScriptMessageArgument& ScriptMessageArgument::operator=(const ScriptMessageArgument& other)
{
    if (this == &other)
        return *this;
    kind = other.kind;
    intValue = other.intValue;
    floatValue = other.floatValue;
    text = other.text;
    FreeChildren();
    CopyChildren(other);
    return *this;
}

ScriptMessageArgument::~ScriptMessageArgument() { FreeChildren(); }

void ScriptMessageArgument::CopyChildren(const ScriptMessageArgument& other)
{
    if (other.childCount == 0 || other.children == nullptr)
        return;
    void* memory = TEVLO_MALLOC(kScriptMessageLabel, sizeof(ScriptMessageArgument) * other.childCount);
    children = static_cast<ScriptMessageArgument*>(memory);
    for (uint32_t i = 0; i < other.childCount; ++i)
        new (&children[i]) ScriptMessageArgument(other.children[i]);
    childCount = other.childCount;
}

void ScriptMessageArgument::FreeChildren()
{
    for (uint32_t i = 0; i < childCount; ++i)
        children[i].~ScriptMessageArgument();
    TEVLO_FREE(kScriptMessageLabel, children);
    children = nullptr;
    childCount = 0;
}

// ---- The queue

void ScriptMessageQueue::Push(int count, const ScriptMessage* messages)
{
    if (count <= 0 || messages == nullptr)
        return;
    Mutex::AutoLock lock(m_Mutex);
    m_Messages.insert(m_Messages.end(), messages, messages + count);
}

ScriptMessageQueue& GetScriptMessageQueue()
{
    static ScriptMessageQueue* const queue = TEVLO_NEW(ScriptMessageQueue, kScriptMessageLabel)();
    return *queue;
}

size_t ScriptMessageQueue::TakeFront(size_t maxCount, ScriptMessageList& out)
{
    Mutex::AutoLock lock(m_Mutex);
    const size_t count = std::min(maxCount, m_Messages.size());
    out.insert(out.end(), std::make_move_iterator(m_Messages.begin()), std::make_move_iterator(m_Messages.begin() + ptrdiff_t(count)));
    m_Messages.erase(m_Messages.begin(), m_Messages.begin() + ptrdiff_t(count));
    return count;
}

void DispatchScriptMessage(ScriptMessageQueue& queue)
{
    size_t limit = 0;
    {
        Mutex::AutoLock lock(queue.GetMutex());
        limit = queue.GetLength() + kMaxScriptMessagesSentDuringPass;
    }
    // Batches are copied out under the lock and delivered without it: a
    // plugin thread that sends meanwhile only waits for the copy.
    ScriptMessageList batch;
    size_t delivered = 0;
    while (delivered < limit)
    {
        batch.clear();
        if (queue.TakeFront(limit - delivered, batch) == 0)
            break;
        for (const ScriptMessage& message : batch)
            DeliverScriptMessage(message);
        delivered += batch.size();
    }
}

void InstallScriptMessageDispatch() { GetPlayerLoopSteps().dispatchScriptMessages = &DispatchQueuedScriptMessages; }

// A null message is taken as the empty text, so the method still hears of
// the event and gets an empty string.
extern "C" void PluginSendMessage(const char* objectName, const char* methodName, const char* message)
{
    // Copied before the queue is locked, so a plugin thread holds the lock
    // only for the append.
    ScriptMessage local;
    local.objectName = ScriptMessageText(objectName);
    local.methodName = ScriptMessageText(methodName);
    local.argument = ScriptMessageArgument(message);
    GetScriptMessageQueue().Push(1, &local);
}
