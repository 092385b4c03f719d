#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The runtime's own native memory (metadata, tables) goes through callbacks
// that the engine installs at start-up, so that it is labelled like all other
// engine memory. Managed objects live on the collected heap instead.
struct ScriptMemoryCallbacks
{
    void* (*allocate)(size_t size);
    void (*free)(void* ptr);
    void* (*allocateZeroed)(size_t count, size_t size);
    void* (*reallocate)(void* ptr, size_t size);
};

void ScriptRuntimeSetMemoryCallbacks(const ScriptMemoryCallbacks& callbacks);
void* ScriptRuntimeAllocate(size_t size);
void ScriptRuntimeFree(void* ptr);

template<class T>
struct ScriptRuntimeAllocator
{
    using value_type = T;
    ScriptRuntimeAllocator() noexcept = default;
    template<class U> ScriptRuntimeAllocator(const ScriptRuntimeAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(ScriptRuntimeAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t) noexcept { ScriptRuntimeFree(p); }
    template<class U> bool operator==(const ScriptRuntimeAllocator<U>&) const noexcept { return true; }
    template<class U> bool operator!=(const ScriptRuntimeAllocator<U>&) const noexcept { return false; }
};

using RtString = std::basic_string<char, std::char_traits<char>, ScriptRuntimeAllocator<char>>;
template<class T> using RtVector = std::vector<T, ScriptRuntimeAllocator<T>>;
template<class K, class V> using RtMap = std::map<K, V, std::less<>, ScriptRuntimeAllocator<std::pair<const K, V>>>;

// Placement construction in runtime memory.
template<class T, class... A>
T* ScriptRuntimeNew(A&&... args)
{
    return new (ScriptRuntimeAllocate(sizeof(T))) T(static_cast<A&&>(args)...);
}
template<class T>
void ScriptRuntimeDelete(T* p)
{
    if (p)
    {
        p->~T();
        ScriptRuntimeFree(p);
    }
}
