#include "Runtime/Objects/DelayedCallManager.h"
#include <cmath>
#include "Runtime/Core/MemoryPool.h"
#include "Runtime/Core/StartupCallbacks.h"

namespace
{
DelayedCallTimeSource g_TimeSource;
MemoryPool* g_NodePool = nullptr;
size_t g_NodeSize = 0;

double CurrentTime()
{
    return g_TimeSource.getCurTime != nullptr ? g_TimeSource.getCurTime() : 0.0;
}

int CurrentFrame()
{
    return g_TimeSource.getFrameCount != nullptr ? g_TimeSource.getFrameCount() : 0;
}

// The pool lives as long as the process and goes with the shutdown callbacks.
void DestroyNodePool()
{
    TEVLO_DELETE(g_NodePool, kMemPoolAlloc);
    g_NodePool = nullptr;
}

int s_NodePoolRegistered = RegisterStartupAndShutdownCallbacks(0, nullptr, &DestroyNodePool, 0);

void RunCleanup(const DelayedCallRecord& record)
{
    if (record.cleanup != nullptr && record.userData != nullptr)
        record.cleanup(record.userData);
}
}

void* DelayedCallNodeAllocate(size_t size)
{
    if (g_NodePool == nullptr)
    {
        g_NodePool = TEVLO_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", int(size), 32 * 1024, kMemPoolAlloc);
        g_NodeSize = size;
    }
    if (size == g_NodeSize)
        return g_NodePool->Allocate();
    return AllocateWithLabel(size, 16, kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__);
}

void DelayedCallNodeFree(void* block, size_t size)
{
    if (size != g_NodeSize)
        FreeWithLabel(block, kMemPoolAlloc);
    else if (g_NodePool != nullptr)
        g_NodePool->Deallocate(block);
    // After shutdown the pool's memory is gone already, nodes with it.
}

void SetDelayedCallTimeSource(const DelayedCallTimeSource& source)
{
    g_TimeSource = source;
}

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_Cursor(nullptr)
    , m_PassStamp(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

void DelayedCallManager::Erase(Iterator it)
{
    for (PassCursor* cursor = m_Cursor; cursor != nullptr; cursor = cursor->outer)
        if (cursor->next == it)
            ++cursor->next;
    m_Queue.erase(it);
}

void DelayedCallManager::Schedule(DelayedCallback callback, int objectInstanceID, float delay, void* userData, float repeatRate,
    DelayedCallCleanup cleanup, int mode)
{
    DelayedCallRecord record;
    // A NaN time would break the queue's ordering; such a call waits like a
    // zero delay. A zero delay sorts before the calls due at the current time.
    if (std::isnan(delay))
        delay = 0.0f;
    record.time = float(CurrentTime() + (delay == 0.0f ? -1.0 : double(delay)));
    record.frame = (mode & kWaitForNextFrame) != 0 ? CurrentFrame() + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.callback = callback;
    record.cleanup = cleanup;
    record.objectInstanceID = objectInstanceID;
    record.mode = mode;
    record.passStamp = m_PassStamp;
    m_Queue.insert(record);
}

void DelayedCallManager::Cancel(int objectInstanceID, DelayedCallback callback, DelayedCallPredicate predicate, void* userData)
{
    for (Iterator it = m_Queue.begin(); it != m_Queue.end();)
    {
        Iterator current = it++;
        if (current->objectInstanceID != objectInstanceID || current->callback != callback)
            continue;
        if (predicate != nullptr && predicate(current->userData, userData) != 1)
            continue;
        DelayedCallRecord record = *current;
        Erase(current);
        // The clean-up may cancel further records; restart from a valid place.
        RunCleanup(record);
        it = m_Queue.begin();
    }
}

void DelayedCallManager::CancelMatching(int objectInstanceID, DelayedCallback a, DelayedCallback b)
{
    for (Iterator it = m_Queue.begin(); it != m_Queue.end();)
    {
        Iterator current = it++;
        if (current->objectInstanceID != objectInstanceID || (current->callback != a && current->callback != b))
            continue;
        DelayedCallRecord record = *current;
        Erase(current);
        RunCleanup(record);
        it = m_Queue.begin();
    }
}

void DelayedCallManager::Update(int mask)
{
    const float now = float(CurrentTime());
    const int frame = CurrentFrame();
    ++m_PassStamp;
    const int stamp = m_PassStamp;
    PassCursor cursor{m_Queue.end(), m_Cursor};
    m_Cursor = &cursor;

    Iterator it = m_Queue.begin();
    while (it != m_Queue.end() && it->time <= now)
    {
        cursor.next = std::next(it);
        const DelayedCallRecord& record = *it;
        if ((record.mode & mask) == 0 || record.passStamp == stamp || record.frame > frame)
        {
            it = cursor.next;
            continue;
        }

        Object* object = Object::FindObjectByInstanceID(record.objectInstanceID);
        DelayedCallRecord copy = record;
        if (object == nullptr)
        {
            Erase(it);
            RunCleanup(copy);
        }
        else if (copy.repeat)
        {
            DelayedCallRecord next = copy;
            next.time = copy.time + copy.repeatRate;
            // A NaN rate would give a due time that orders against nothing
            // and stops every later pass at this record.
            if (std::isnan(next.time))
                next.time = copy.time;
            if ((copy.mode & kWaitForNextFrame) != 0)
                next.frame = frame + 1;
            // A rate that does not move the due time forward (negative, or
            // too small for the float) would keep the call due within this
            // pass for ever; such a call waits for the next pass instead.
            if (!(next.time > copy.time))
                next.passStamp = stamp;
            Iterator inserted = m_Queue.insert(next);
            // A copy that is due before the record the pass looks at next is
            // visited first, so a call repeating faster than the frames
            // catches up within the pass even when it is the last record.
            if (cursor.next == m_Queue.end() || inserted->time < cursor.next->time)
                cursor.next = inserted;
            Erase(it);
            copy.callback(object, copy.userData);
        }
        else
        {
            Erase(it);
            copy.callback(object, copy.userData);
            RunCleanup(copy);
        }
        it = cursor.next;
    }
    m_Cursor = cursor.outer;
}

void DelayedCallManager::ClearAll()
{
    // Clean-ups may schedule or cancel; they see an empty queue.
    Queue records;
    records.swap(m_Queue);
    for (PassCursor* cursor = m_Cursor; cursor != nullptr; cursor = cursor->outer)
        cursor->next = m_Queue.end();
    for (const DelayedCallRecord& record : records)
        RunCleanup(record);
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerTable().GetManagerIfExists(kDelayedCallManagerSlot));
}

DelayedCallManager& GetDelayedCallManager()
{
    return *GetDelayedCallManagerPtr();
}
