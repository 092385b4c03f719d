#include "Classes/ScriptMessageQueue.h"
#include <cstdint>
#include <cstring>
#include <new>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Mono/ScriptingBackendApi.h"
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

void DispatchScriptMessage(ScriptMessageQueue& queue)
{
    Mutex::AutoLock lock(queue.GetMutex());
    // The length is read again for every message: a script method that sends
    // a message on the main thread has it delivered later in this pass.
    for (size_t i = 0; i < queue.GetLength(); ++i)
    {
        // Such a send may also move the array, so the pass delivers a copy
        // whose names stay valid through every script call.
        const ScriptMessage message = queue.GetMessage(i);
        DeliverScriptMessage(message);
    }
    queue.Clear();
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
