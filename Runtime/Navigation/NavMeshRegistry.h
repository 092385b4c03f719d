#pragma once
#include <vector>
#include "Runtime/Core/MemoryManager.h"

// A dense list of the active members of one kind (agents, obstacles or
// off-mesh links). Each member keeps its own position in the list through
// `int& ManagerIndex()`, -1 while it is not listed. Removal moves the last
// member into the freed place, so the order is not stable.
template<class T>
class NavMeshRegistry
{
    using Members = std::vector<T*, StlAllocatorWithLabel<T*, kMemDynamicArray>>;

public:
    void Add(T& member)
    {
        member.ManagerIndex() = int(m_Members.size());
        m_Members.push_back(&member);
    }

    void Remove(T& member)
    {
        int& index = member.ManagerIndex();
        if (index < 0 || index >= int(m_Members.size()) || m_Members[size_t(index)] != &member)
            return;
        T* last = m_Members.back();
        m_Members[size_t(index)] = last;
        last->ManagerIndex() = index;
        m_Members.pop_back();
        index = -1;
    }

    int size() const { return int(m_Members.size()); }
    T& operator[](int i) const { return *m_Members[size_t(i)]; }
    typename Members::const_iterator begin() const { return m_Members.begin(); }
    typename Members::const_iterator end() const { return m_Members.end(); }

private:
    Members m_Members;
};
