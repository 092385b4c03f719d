/*
 * Steps script enumerators on behalf of a component, and keeps each record alive by counting
 * references. A step calls MoveNext, then reads the yielded object, and HandleYield turns that
 * object into one pending resumption: a delayed call, a waiter link, a web request or an operation
 * callback. Whoever will resume the coroutine holds one reference, so a step that arranges nothing
 * lets the count fall to zero, which ends the coroutine. Stopping from the component's side first
 * cancels delayed calls and then calls Stop, because Stop does not release the references those
 * calls hold. The two hook tables are shared by all components.
 */
#include "Runtime/Mono/Coroutine.h"
#include <cstdio>
#include <cstring>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
// The mask for an ordinary resumption: a null yield, an object of no special class, a timed wait,
// or an operation that cannot be waited for.
constexpr int kNextFrame = kRunDynamicFrameRate | kWaitForNextFrame;
CoroutineAsyncOperationHooks g_AsyncHooks;
CoroutineWebRequestHooks g_WebHooks;

// HandleYield requires the full set before it attaches a coroutine to an operation.
// LetGoOfAsyncOperation relies on that and calls the hooks without testing them.
bool HasAsyncHooks()
{
    return g_AsyncHooks.isDone != nullptr && g_AsyncHooks.hasCompletionCallback != nullptr &&
           g_AsyncHooks.setCompletionCallback != nullptr && g_AsyncHooks.retain != nullptr && g_AsyncHooks.release != nullptr;
}

// The list links are the base part of the record, so the cast is valid for a real element but not
// for the list's Root().
ScriptCoroutine* AsCoroutine(ListElement* element)
{
    return static_cast<ScriptCoroutine*>(element);
}

// Unlinks before deleting, so that the component's list is not left pointing at released memory.
// CleanupCoroutine has already unlinked the record by then, so removal has to tolerate being
// repeated.
void FreeRecord(ScriptCoroutine* coroutine)
{
    coroutine->RemoveFromList();
    TEVLO_DELETE(coroutine, kMemMono);
}

// The scheduled call owns the reference taken here, and CleanupCoroutine is passed along to give
// it back. A coroutine that was stopped has no component and gets no further call.
void ScheduleResumption(ScriptCoroutine* coroutine, float delay, int mask)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr || coroutine->behaviour == nullptr)
        return;
    ++coroutine->refCount;
    manager->Schedule(&ScriptCoroutine::ContinueCoroutine, coroutine->behaviour->GetInstanceID(), delay, coroutine, 0.0f,
        &ScriptCoroutine::CleanupCoroutine, mask);
}

// A class slot that is null matches nothing, so a yield of that kind falls through to the later
// tests in HandleYield and finally to the next frame.
bool IsA(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && ScriptingClassIsSubclassOf(klass, base);
}

// Drops the coroutine's reference to the operation it waited for. With
// `clearCallback` a still pending completion callback goes first, so that it
// can never resume or release the coroutine later.
void LetGoOfAsyncOperation(ScriptCoroutine* coroutine, bool clearCallback)
{
    void* operation = coroutine->asyncOperation;
    if (operation == nullptr)
        return;
    // Cleared before the hooks run, so a nested call finds nothing left to release. The waiting
    // reference on the coroutine is a separate matter, which Stop settles itself.
    coroutine->asyncOperation = nullptr;
    if (clearCallback)
        g_AsyncHooks.setCompletionCallback(operation, nullptr, nullptr, nullptr, nullptr);
    g_AsyncHooks.release(operation);
}

// The completion callback of a waited-for operation. The operation cleared
// the callback before running it, so the coroutine owns nothing of it from
// here on: whatever the resumed step does (yield again, stop itself) must not
// find the finished operation still attached.
void ResumeFromAsyncOperation(Object* object, void* userData)
{
    LetGoOfAsyncOperation(static_cast<ScriptCoroutine*>(userData), false);
    ScriptCoroutine::ContinueCoroutine(object, userData);
}

// Links two coroutines in both directions. The awaited one holds a reference to its waiter, while
// the waiter holds none to the one it awaits; the links are therefore cut from whichever side ends
// first.
void WaitForCoroutine(ScriptCoroutine* coroutine, ScriptCoroutine* other)
{
    // Nothing is left to wait for, so the next step runs at once, within the current one, without
    // passing a frame.
    if (other == nullptr || other->finished)
    {
        ScriptCoroutine::ContinueCoroutine(coroutine->behaviour, coroutine);
        return;
    }
    if (other->waiter != nullptr)
    {
        // No reference is taken on this path, so nothing will resume the second coroutine, and it
        // ends when the references already held are dropped.
        LogStringObject("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!",
            coroutine->behaviour->GetInstanceID());
        return;
    }
    ++coroutine->refCount;
    other->waiter = coroutine;
    coroutine->awaited = other;
}

// The reference taken here goes to the web layer together with its cleanup callback. With a null
// request or no hook none is taken, and the coroutine ends instead of waiting.
void WaitForWebRequest(ScriptCoroutine* coroutine, void* request)
{
    if (request == nullptr || g_WebHooks.callWhenDone == nullptr)
        return;
    ++coroutine->refCount;
    g_WebHooks.callWhenDone(request, &ScriptCoroutine::ContinueCoroutine, coroutine->behaviour, coroutine, &ScriptCoroutine::CleanupCoroutine);
}

void WaitForAsyncOperation(ScriptCoroutine* coroutine, void* operation)
{
    // A finished operation would have no completion left to report, so the coroutine continues
    // through a delayed call instead.
    if (g_AsyncHooks.isDone(operation))
    {
        ScheduleResumption(coroutine, 0.0f, kNextFrame);
        return;
    }
    // Installing a second callback would displace the first coroutine's. The later one logs an
    // error and goes on in the next frame without the operation's result being ready.
    if (g_AsyncHooks.hasCompletionCallback(operation))
    {
        ErrorStringObject("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be "
                          "yielded once.",
            coroutine->behaviour->GetInstanceID());
        ScheduleResumption(coroutine, 0.0f, kNextFrame);
        return;
    }
    ++coroutine->refCount;
    g_AsyncHooks.setCompletionCallback(operation, &ResumeFromAsyncOperation, coroutine->behaviour, coroutine,
        &ScriptCoroutine::CleanupCoroutine);
    // A non-null field means that the callback is still pending, which is what Stop tests. The
    // retain keeps the operation valid until LetGoOfAsyncOperation releases it.
    coroutine->asyncOperation = operation;
    g_AsyncHooks.retain(operation);
}

// Only coroutines made from a named method have a name; an empty or
// unknown name never stops one that a script started from an enumerator.
bool HasName(const ScriptCoroutine* coroutine, const char* name)
{
    return coroutine->method != nullptr && std::strcmp(coroutine->GetName(), name) == 0;
}

// This and the two matchers below are predicates for DelayedCallManager::Cancel: the first
// argument is the record a call was scheduled with, the second the value the canceller is looking
// for.
int MatchesName(void* recordUserData, void* userData)
{
    return HasName(static_cast<ScriptCoroutine*>(recordUserData), static_cast<const char*>(userData)) ? 1 : 0;
}

int MatchesEnumerator(void* recordUserData, void* userData)
{
    return static_cast<ScriptCoroutine*>(recordUserData)->enumerator == userData ? 1 : 0;
}

int MatchesRecord(void* recordUserData, void* userData)
{
    return recordUserData == userData ? 1 : 0;
}

// Tested once at creation, so that Run and ProcessCurrent can invoke both enumerator methods
// without checking them again.
bool IsUsableMethod(ScriptingMethodPtr method)
{
    return method != nullptr && method->thunk != nullptr && (method->flags & kScriptMethodAbstract) == 0;
}
} // namespace

const char* ScriptCoroutine::GetName() const
{
    const char* name = method != nullptr ? ScriptingMethodGetName(method) : nullptr;
    return name != nullptr ? name : "";
}

// The first matching class decides. Expects a non-null object and a coroutine that still has its
// component, both of which ProcessCurrent has checked.
void ScriptCoroutine::HandleYield(ScriptCoroutine* coroutine, ScriptingObjectPtr yielded)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingClassPtr klass = ScriptingObjectGetClass(yielded);
    if (IsA(klass, common.waitForSeconds))
    {
        // Stays zero if the field cannot be found, which makes the wait an ordinary next-frame
        // resumption. A stored 2.5 gives a delay of 2.5. The field offset counts from the start of
        // the object, header included.
        float seconds = 0.0f;
        if (ScriptingFieldPtr field = ScriptingClassGetFieldFromName(common.waitForSeconds, "m_Seconds"))
            seconds = *reinterpret_cast<float*>(reinterpret_cast<char*>(yielded) + ScriptingFieldGetOffset(field));
        ScheduleResumption(coroutine, seconds, kNextFrame);
    }
    else if (IsA(klass, common.waitForFixedUpdate))
        ScheduleResumption(coroutine, 0.0f, kRunFixedFrameRate);
    else if (IsA(klass, common.waitForEndOfFrame))
        ScheduleResumption(coroutine, -1.0f, kEndOfFrame);
    else if (IsA(klass, common.coroutine))
        WaitForCoroutine(coroutine, static_cast<ScriptCoroutine*>(GetScriptingPointerField(yielded)));
    else if (IsA(klass, common.www))
        WaitForWebRequest(coroutine, GetScriptingPointerField(yielded));
    else if (IsA(klass, common.asyncOperation) && HasAsyncHooks() && GetScriptingPointerField(yielded) != nullptr)
        WaitForAsyncOperation(coroutine, GetScriptingPointerField(yielded));
    else
        ScheduleResumption(coroutine, 0.0f, kNextFrame);
}

// The caller must hold a reference, since the step's own is already gone. Run guarantees this by
// returning early when its reference was the last.
void ScriptCoroutine::ProcessCurrent(ScriptCoroutine* coroutine)
{
    // The getter is script code: it may stop this coroutine, and so take
    // its component away, before it answers or throws.
    const int contextID = coroutine->behaviour != nullptr ? coroutine->behaviour->GetInstanceID() : 0;
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr current = ScriptingInvokeMethod(coroutine->current, coroutine->enumerator, nullptr, &exception);
    if (exception != nullptr)
    {
        // No resumption is arranged after an exception, so the coroutine ends with the caller's
        // reference.
        LogScriptingException(exception, contextID);
        return;
    }
    if (coroutine->behaviour == nullptr)
        return;
    if (current == nullptr)
        ScheduleResumption(coroutine, 0.0f, kNextFrame);
    else
        HandleYield(coroutine, current);
}

// Does one step. For a new coroutine the count goes from 1 (creation) to 2 during MoveNext, back
// to 1, and to 2 again once a resumption is scheduled; CreateCoroutine reads that final 2 as still
// running.
void ScriptCoroutine::Run(ScriptCoroutine* coroutine)
{
    MonoBehaviour* behaviour = coroutine->behaviour;
    // Taken before script code runs, because the step may stop the coroutine and clear its
    // component before an exception is logged.
    const int contextID = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
    ++coroutine->refCount;
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingInvokeMethod(coroutine->moveNext, coroutine->enumerator, nullptr, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, contextID);
    // Must be read before the release below, which may free the record. If the step's reference
    // was the last one, the coroutine is not touched again.
    const bool last = coroutine->refCount == 1;
    CleanupCoroutine(coroutine);
    if (last || exception != nullptr)
        return;
    // MoveNext answers with a boxed boolean; a null result counts as the end.
    const bool more = result != nullptr && *static_cast<uint8_t*>(ScriptObjectUnbox(result)) != 0;
    if (!more)
    {
        if (ScriptCoroutine* waiter = coroutine->waiter)
        {
            // Both links are cut before the waiter runs, since its step may wait for another
            // coroutine or be stopped.
            waiter->awaited = nullptr;
            coroutine->waiter = nullptr;
            if (waiter->behaviour != nullptr)
                Run(waiter);
            // Returns the reference taken in WaitForCoroutine, after the waiter's step has had the
            // chance to take a new one.
            CleanupCoroutine(waiter);
        }
        return;
    }
    if (coroutine->behaviour != nullptr)
        ProcessCurrent(coroutine);
}

// Ends the wait for a coroutine or an operation and releases the reference behind it. During a
// step the record survives on the step's reference, and the cleared component keeps Run from
// asking for another resumption. Otherwise the record may be gone on return.
void ScriptCoroutine::Stop(ScriptCoroutine* coroutine)
{
    coroutine->RemoveFromList();
    coroutine->behaviour = nullptr;
    if (ScriptCoroutine* awaited = coroutine->awaited)
    {
        awaited->waiter = nullptr;
        coroutine->awaited = nullptr;
        CleanupCoroutine(coroutine);
    }
    else if (coroutine->asyncOperation != nullptr)
    {
        // Set only while the operation's callback is pending: that callback
        // holds the waiting reference released here, so it goes first.
        LetGoOfAsyncOperation(coroutine, true);
        CleanupCoroutine(coroutine);
    }
}

// Replaces the whole table. The hooks must remain installed while a coroutine waits for an
// operation, since letting go of it calls them.
void SetCoroutineAsyncOperationHooks(const CoroutineAsyncOperationHooks& hooks)
{
    g_AsyncHooks = hooks;
}

void SetCoroutineWebRequestHooks(const CoroutineWebRequestHooks& hooks)
{
    g_WebHooks = hooks;
}

// Runs a step if the target is still the coroutine's component. After Stop has cleared the
// component the two differ, and an error is logged instead.
void ScriptCoroutine::ContinueCoroutine(Object* object, void* userData)
{
    ScriptCoroutine* coroutine = static_cast<ScriptCoroutine*>(userData);
    if (object != nullptr && coroutine->behaviour == object)
        Run(coroutine);
    else
        ErrorString("Coroutine continue failure");
}

void ScriptCoroutine::CleanupCoroutine(void* userData)
{
    ScriptCoroutine* coroutine = static_cast<ScriptCoroutine*>(userData);
    if (--coroutine->refCount > 0)
        return;
    // Lets WaitForCoroutine recognise an ended record that a managed object still holds.
    coroutine->finished = true;
    // A finished record may outlive its component inside a managed holder.
    coroutine->behaviour = nullptr;
    // A normal end has already resumed the waiter in Run. One still linked here was waiting for a
    // coroutine that was stopped or threw, so it is released without being run.
    if (ScriptCoroutine* waiter = coroutine->waiter)
    {
        coroutine->waiter = nullptr;
        waiter->awaited = nullptr;
        CleanupCoroutine(waiter);
    }
    if (ScriptCoroutine* awaited = coroutine->awaited)
    {
        awaited->waiter = nullptr;
        coroutine->awaited = nullptr;
    }
    coroutine->RemoveFromList();
    LetGoOfAsyncOperation(coroutine, true);
    // The handle kept the enumerator from being collected. Clearing the pointer as well stops a
    // held record from matching a later search by enumerator.
    if (coroutine->enumeratorHandle != 0)
        ScriptingGCHandleFree(coroutine->enumeratorHandle);
    coroutine->enumeratorHandle = 0;
    coroutine->enumerator = nullptr;
    if (!coroutine->heldByManagedObject)
        FreeRecord(coroutine);
}

// Whichever side lets go last frees the record. While references remain, clearing the flag leaves
// that to CleanupCoroutine; at zero the coroutine has already ended and is freed here.
void ScriptCoroutine::CleanupCoroutineGC(ScriptCoroutine* coroutine)
{
    if (coroutine == nullptr || !coroutine->heldByManagedObject)
        return;
    if (coroutine->refCount > 0)
    {
        coroutine->heldByManagedObject = false;
        return;
    }
    if (coroutine->IsInList())
        ErrorString("coroutine->IsInList()");
    FreeRecord(coroutine);
}

ScriptingObjectPtr ScriptCoroutine::WrapInManagedObject(ScriptCoroutine* coroutine)
{
    ScriptingClassPtr klass = GetCommonScriptingClasses().coroutine;
    if (coroutine == nullptr || klass == nullptr)
        return nullptr;
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    // Set after the allocation has succeeded, because without a managed object nobody would later
    // free a record marked as held.
    coroutine->heldByManagedObject = true;
    SetScriptingPointerField(object, coroutine);
    return object;
}

// ---- The component's side

ScriptCoroutine* MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingMethodPtr moveNext = ScriptingObjectGetVirtualMethod(enumerator, common.iEnumeratorMoveNext);
    ScriptingMethodPtr current = ScriptingObjectGetVirtualMethod(enumerator, common.iEnumeratorGetCurrent);
    if (enumerator == nullptr || !IsUsableMethod(moveNext) || !IsUsableMethod(current))
    {
        if (method != nullptr)
        {
            char buffer[512];
            std::snprintf(buffer, sizeof(buffer), "Coroutine '%s' couldn't be started!", ScriptingMethodGetName(method));
            LogStringObject(buffer, GetInstanceID());
        }
        else
            LogStringObject("Coroutine couldn't be started!", GetInstanceID());
        return nullptr;
    }
    ScriptCoroutine* coroutine = TEVLO_NEW(ScriptCoroutine, kMemMono)();
    coroutine->refCount = 1;
    coroutine->enumerator = enumerator;
    // The record is native memory, so the handle is what keeps the enumerator alive between steps.
    coroutine->enumeratorHandle = ScriptingGCHandleNew(enumerator);
    coroutine->method = method;
    coroutine->moveNext = moveNext;
    coroutine->current = current;
    coroutine->behaviour = this;
    // Listed before the first step, so that script code running in that step can already find and
    // stop it.
    m_Coroutines.PushBack(*coroutine);
    // The first step runs right here, before the script that started the coroutine gets control
    // back.
    ScriptCoroutine::Run(coroutine);
    // Kept alive across the release by a managed holder only when it is
    // still running.
    const bool running = coroutine->refCount > 1;
    if (running)
    {
        ScriptCoroutine::CleanupCoroutine(coroutine);
        // The caller receives a borrowed pointer; the reference that keeps it valid belongs to the
        // pending resumption.
        return coroutine;
    }
    ScriptCoroutine::CleanupCoroutine(coroutine);
    return nullptr;
}

ScriptCoroutine* MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    char buffer[1024];
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
    {
        std::snprintf(buffer, sizeof(buffer), "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!",
            name != nullptr ? name : "", GetName());
        ErrorStringObject(buffer, GetInstanceID());
        return nullptr;
    }
    ScriptingMethodPtr method = FindMethod(name);
    if (method == nullptr)
    {
        std::snprintf(buffer, sizeof(buffer), "Coroutine '%s' couldn't be started!", name != nullptr ? name : "");
        ErrorStringObject(buffer, GetInstanceID());
        return nullptr;
    }
    return CallMethod(*this, method, argument);
}

// A null record, as from a coroutine that ended in its first step, yields a null managed object.
ScriptingObjectPtr MonoBehaviour::StartCoroutineByNameManaged(const char* name, ScriptingObjectPtr argument)
{
    return ScriptCoroutine::WrapInManagedObject(StartCoroutineByName(name, argument));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
    {
        char buffer[1024];
        std::snprintf(buffer, sizeof(buffer), "Coroutine couldn't be started because the the game object '%s' is inactive!", GetName());
        ErrorStringObject(buffer, GetInstanceID());
        return nullptr;
    }
    return ScriptCoroutine::WrapInManagedObject(CreateCoroutine(enumerator, nullptr));
}

void MonoBehaviour::StopCoroutine(const char* name)
{
    if (name == nullptr)
        return;
    // Comes before the scan because it releases the references of scheduled calls and so may free
    // and unlink records. The scan then finds one that waits for something else or is in the
    // middle of a step.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->Cancel(GetInstanceID(), &ScriptCoroutine::ContinueCoroutine, &MatchesName, const_cast<char*>(name));
    for (ListElement* e = m_Coroutines.FirstElement(); e != m_Coroutines.Root(); e = e->GetNext())
        if (HasName(AsCoroutine(e), name))
        {
            ScriptCoroutine::Stop(AsCoroutine(e));
            // The element may have been freed by Stop, so the loop must not advance from it.
            return;
        }
}

// Matches by object identity, so two enumerators made by the same method are told apart.
void MonoBehaviour::StopCoroutineViaEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->Cancel(GetInstanceID(), &ScriptCoroutine::ContinueCoroutine, &MatchesEnumerator, enumerator);
    for (ListElement* e = m_Coroutines.FirstElement(); e != m_Coroutines.Root(); e = e->GetNext())
        if (AsCoroutine(e)->enumerator == enumerator)
        {
            ScriptCoroutine::Stop(AsCoroutine(e));
            return;
        }
}

void MonoBehaviour::StopCoroutineByRecord(ScriptCoroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // Held by the caller across the cancellation, which may release the last
    // scheduled reference.
    ++coroutine->refCount;
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->Cancel(GetInstanceID(), &ScriptCoroutine::ContinueCoroutine, &MatchesRecord, coroutine);
    // Skips a record that has ended or that belongs to another component.
    if (coroutine->behaviour == this)
        ScriptCoroutine::Stop(coroutine);
    ScriptCoroutine::CleanupCoroutine(coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    // A coroutine waiting for a download holds its reference through the
    // web layer's poll, which goes with the resumptions.
    DelayedCallback poll = g_WebHooks.pollCallback != nullptr ? g_WebHooks.pollCallback : &ScriptCoroutine::ContinueCoroutine;
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelMatching(GetInstanceID(), &ScriptCoroutine::ContinueCoroutine, poll);
    // Stop unlinks the element each time, so the loop makes progress even when a step in progress
    // keeps the record allocated.
    while (!m_Coroutines.empty())
        ScriptCoroutine::Stop(AsCoroutine(m_Coroutines.FirstElement()));
}

// Walks the list, so the cost grows with its length. A coroutine stopped during its own step is
// already left out.
int MonoBehaviour::GetCoroutineCount() const
{
    int count = 0;
    for (const ListElement* e = m_Coroutines.FirstElement(); e != m_Coroutines.Root(); e = e->GetNext())
        ++count;
    return count;
}
