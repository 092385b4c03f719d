#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Mutex.h"

// Messages that native plugins send to the game's scripts. A plugin may call
// PluginSendMessage from any thread at any time; the message only waits in
// the one queue until the player loop delivers the whole queue, in order, on
// the main thread once per frame.

// An owned, zero-terminated copy of a text. A null source gives length 0 and
// a null buffer, which every reader takes as the empty text.
struct ScriptMessageText
{
    int32_t length = 0;
    char* text = nullptr;

    ScriptMessageText() = default;
    // Measured up to the zero terminator.
    explicit ScriptMessageText(const char* source);
    ScriptMessageText(const char* source, int32_t length);
    ScriptMessageText(const ScriptMessageText& other);
    ScriptMessageText& operator=(const ScriptMessageText& other);
    ~ScriptMessageText();

    const char* c_str() const { return text != nullptr ? text : ""; }
};

// The message's typed argument. Only texts are ever produced; the other kinds
// keep the record able to carry what a plugin bridge might send later.
struct ScriptMessageArgument
{
    enum Kind : int32_t
    {
        kInteger = 2,
        kFloat = 3,
        kText = 4,
        kList = 5,
    };

    int32_t kind = kText;
    int32_t intValue = -1;
    float floatValue = -1.0f;
    ScriptMessageText text;
    uint32_t childCount = 0;
    ScriptMessageArgument* children = nullptr;

    ScriptMessageArgument() = default;
    // A text argument holding a copy of `message`.
    explicit ScriptMessageArgument(const char* message);
    ScriptMessageArgument(const ScriptMessageArgument& other);
    ScriptMessageArgument& operator=(const ScriptMessageArgument& other);
    ~ScriptMessageArgument();

private:
    void CopyChildren(const ScriptMessageArgument& other);
    void FreeChildren();
};

// One queued message; copies are deep.
struct ScriptMessage
{
    ScriptMessageText objectName;
    ScriptMessageText methodName;
    ScriptMessageArgument argument;
};

using ScriptMessageList = std::vector<ScriptMessage, StlAllocatorWithLabel<ScriptMessage, kMemNewDelete>>;

class ScriptMessageQueue
{
public:
    // Appends deep copies of `count` messages at the back, in order.
    void Push(int count, const ScriptMessage* messages);

    // Moves up to `maxCount` messages from the front into `out`, in order;
    // answers how many were taken. Takes the mutex for the move only.
    size_t TakeFront(size_t maxCount, ScriptMessageList& out);

    Mutex& GetMutex() { return m_Mutex; }
    // The rest needs the mutex held.
    size_t GetLength() const { return m_Messages.size(); }
    const ScriptMessage& GetMessage(size_t index) const { return m_Messages[index]; }
    void Clear() { m_Messages.clear(); }

private:
    Mutex m_Mutex;
    ScriptMessageList m_Messages;
};

// The one queue, made on first use and never destroyed, so that a plugin
// thread can still send while the process is shutting down.
ScriptMessageQueue& GetScriptMessageQueue();

// Delivers the queued messages in order to the script components of the
// game object each names. Main thread only. Messages sent while the pass
// runs (by a script or a plugin thread) arrive later in the same pass, up to
// kMaxScriptMessagesSentDuringPass of them; the rest wait for the next pass,
// so a script that answers every message with another cannot hold the frame.
// The queue is locked only while messages are moved out, never while a
// script runs.
constexpr size_t kMaxScriptMessagesSentDuringPass = 1024;
void DispatchScriptMessage(ScriptMessageQueue& queue);

// Puts the delivery into the player loop's frame (after the renderer
// updates, before the cameras render).
void InstallScriptMessageDispatch();

// The entry for native plugins: queues `message` for the method `methodName`
// of the game object `objectName` (a name or a slash-separated path). Null
// names count as empty.
extern "C" void PluginSendMessage(const char* objectName, const char* methodName, const char* message);
