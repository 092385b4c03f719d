#pragma once
#include <cstdint>
#include <set>
#include "Runtime/Objects/GameManager.h"

// When a delayed call may run; the player loop runs the manager once per
// point of the frame with the matching mask.
enum DelayedCallMode : int
{
    kRunFixedFrameRate = 1,
    kRunDynamicFrameRate = 2,
    kRunStartupFrame = 4,
    kWaitForNextFrame = 8,
    kAfterLoadingCompleted = 16,
    kEndOfFrame = 32,
};

using DelayedCallback = void (*)(Object* object, void* userData);
using DelayedCallCleanup = void (*)(void* userData);
// Answers 1 to cancel the record whose user data is the first argument.
using DelayedCallPredicate = int (*)(void* recordUserData, void* userData);

// Game time and frame count as the time manager sees them. The time manager
// installs its source; without it time stands at 0 in frame 0.
struct DelayedCallTimeSource
{
    double (*getCurTime)() = nullptr;
    int (*getFrameCount)() = nullptr;
};
void SetDelayedCallTimeSource(const DelayedCallTimeSource& source);

struct DelayedCallRecord
{
    float time;
    int frame;
    float repeatRate;
    bool repeat;
    void* userData;
    DelayedCallback callback;
    DelayedCallCleanup cleanup;
    int objectInstanceID;
    int mode;
    int passStamp;
};

// Tree nodes of the queue come from one fixed-size pool; other sizes from the heap.
void* DelayedCallNodeAllocate(size_t size);
void DelayedCallNodeFree(void* block, size_t size);

template<class T>
class DelayedCallPoolAllocator
{
public:
    using value_type = T;
    template<class U> struct rebind { using other = DelayedCallPoolAllocator<U>; };
    DelayedCallPoolAllocator() noexcept = default;
    template<class U> DelayedCallPoolAllocator(const DelayedCallPoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(DelayedCallNodeAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { DelayedCallNodeFree(p, n * sizeof(T)); }
    template<class U> bool operator==(const DelayedCallPoolAllocator<U>&) const noexcept { return true; }
    template<class U> bool operator!=(const DelayedCallPoolAllocator<U>&) const noexcept { return false; }
};

class DelayedCallManager : public GlobalGameManager
{
public:
    TEVLO_CLASS(DelayedCallManager, GlobalGameManager)
    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    // `objectInstanceID` 0 means no object: the call is dropped at its due
    // time with only its clean-up run.
    void Schedule(DelayedCallback callback, int objectInstanceID, float delay, void* userData, float repeatRate,
        DelayedCallCleanup cleanup, int mode);
    void Cancel(int objectInstanceID, DelayedCallback callback, DelayedCallPredicate predicate, void* userData);
    void CancelMatching(int objectInstanceID, DelayedCallback a, DelayedCallback b);
    virtual void Update(int mask);
    void ClearAll();

    size_t GetRecordCount() const { return m_Queue.size(); }

    struct CompareTime
    {
        bool operator()(const DelayedCallRecord& a, const DelayedCallRecord& b) const { return a.time < b.time; }
    };
    using Queue = std::multiset<DelayedCallRecord, CompareTime, DelayedCallPoolAllocator<DelayedCallRecord>>;

private:
    using Iterator = Queue::iterator;
    void Erase(Iterator it);

    // The record each running pass looks at next; passes nest when a callback
    // runs the manager again, and every erase keeps all of them valid.
    struct PassCursor
    {
        Iterator next;
        PassCursor* outer;
    };
    Queue m_Queue;
    PassCursor* m_Cursor;
    int m_PassStamp;
};

DelayedCallManager& GetDelayedCallManager();
DelayedCallManager* GetDelayedCallManagerPtr();
