/*
 * Holds the engine's global callback lists in static storage, where a function registered twice
 * fills two slots and runs twice.
 */
#include "Runtime/Objects/GlobalCallbacks.h"

namespace
{
// Zero-initialised static storage: every list starts empty before any
// static initialiser can register into it.
CallbackList g_Lists[kGlobalCallbackListCount];
}

void CallbackList::Register(Function function)
{
    for (Function& slot : m_Slots)
        if (slot == nullptr)
        {
            slot = function;
            return;
        }
}

void CallbackList::Unregister(Function function)
{
    // Gaps are not closed: after A, B, removing A and registering C makes C run before B.
    for (Function& slot : m_Slots)
        if (slot == function)
            slot = nullptr;
}

void CallbackList::Invoke()
{
    // Slots are read as the loop reaches them, so callbacks may change later ones mid-pass.
    for (int i = 0; i < kSlotCount; ++i)
        if (m_Slots[i] != nullptr)
            m_Slots[i]();
}

void CallbackList::Clear()
{
    for (Function& slot : m_Slots)
        slot = nullptr;
}

CallbackList* GetGlobalHookLists() { return g_Lists; }
CallbackList& GetGlobalCallbackList(int index) { return g_Lists[index]; }
