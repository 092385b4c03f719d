#pragma once

// A fixed list of plain functions that subsystems register into and that the
// engine invokes at one point of its run.
class CallbackList
{
public:
    static constexpr int kSlotCount = 6;
    using Function = void (*)();

    // First empty slot; with every slot taken the function is dropped.
    void Register(Function function);
    // Empties every slot holding the function.
    void Unregister(Function function);
    // Calls each filled slot, slot 0 first.
    void Invoke();
    void Clear();

private:
    Function m_Slots[kSlotCount] = {};
};

enum GlobalCallbackListIndex : int
{
    kDidLoadLevelCallbacks = 0,
    kAnimationStartupCallbacks = 1,
    kDidUnloadLevelObjectsCallbacks = 2,
    kDidInitializeGraphicsCallbacks = 5,
    kGlobalCallbackListCount = 8,
};

// The first of eight consecutive lists.
CallbackList* GetGlobalHookLists();
CallbackList& GetGlobalCallbackList(int index);
