#pragma once
// Stand-ins for the player's managers and the host that script-API tests put
// in place for one test: a manager in its table slot, the host's touches and
// a clock that moves only when the test says so.
#include <cstdint>
#include <vector>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/HostInput.h"

template<class T>
class ScopedManager
{
public:
    explicit ScopedManager(int slot) : m_Slot(slot), m_Previous(GetManagerTable().GetManagerIfExists(slot))
    {
        manager = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerTable().SetManager(slot, manager);
    }
    ~ScopedManager()
    {
        GetManagerTable().SetManager(m_Slot, m_Previous);
        Object::DestroyImmediate(manager);
    }
    T* manager = nullptr;

private:
    int m_Slot;
    Object* m_Previous;
};

class TestTouches : public HostInput
{
public:
    std::vector<HostTouch> touches;
    bool refuse = false;
    int GetTouchCount() const override { return int(touches.size()); }
    bool GetTouch(int index, HostTouch& touch) const override
    {
        if (refuse)
            return false;
        touch = touches[size_t(index)];
        return true;
    }
};

class ManualClock : public HostClock
{
public:
    explicit ManualClock(uint64_t start = 5'000'000'000ull) : ticks(start) {}
    uint64_t ticks;
    uint64_t GetTicks() const override { return ticks; }
    void GetTimebase(uint32_t& n, uint32_t& d) const override { n = d = 1; }
};
