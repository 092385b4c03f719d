#include "Runtime/Objects/RefCountedString.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StartupCallbacks.h"
#include <atomic>
#include <cstring>

namespace
{
const char kEmptyName[] = "";
const char* const kCommonNames[] = {"", "TextMesh"};
constexpr int kCommonNameCount = int(sizeof(kCommonNames) / sizeof(kCommonNames[0]));

// The entry list is a growable array of its own, counted under the
// growable-array label like every such array.
struct CommonNameTable
{
    char** names;
    int count;
    int capacity;
};
CommonNameTable* g_CommonNames = nullptr;

int s_CommonNamesRegistered = RegisterStartupAndShutdownCallbacks(0, InitializeCommonNameTable, CleanupCommonNameTable, 0);

constexpr uint32_t kCountMask = 0xFFFFu;

uint32_t* HeaderOf(uintptr_t word)
{
    return reinterpret_cast<uint32_t*>((word & ~uintptr_t(1)) - sizeof(uint32_t));
}

const char* FindCommonName(const char* text)
{
    if (g_CommonNames == nullptr)
        return nullptr;
    for (int i = 0; i < g_CommonNames->count; ++i)
        if (std::strcmp(g_CommonNames->names[i], text) == 0)
            return g_CommonNames->names[i];
    return nullptr;
}

uintptr_t EmptyWord()
{
    return reinterpret_cast<uintptr_t>(g_CommonNames != nullptr ? g_CommonNames->names[0] : kEmptyName);
}

uintptr_t MakeHeapCopy(const char* text, MemoryLabel label)
{
    size_t length = std::strlen(text);
    char* block = static_cast<char*>(TEVLO_MALLOC_ALIGNED(label, length + 5, 16));
    uint32_t header = 1u | (uint32_t(label) << 16);
    std::memcpy(block, &header, sizeof(header));
    std::memcpy(block + 4, text, length + 1);
    return reinterpret_cast<uintptr_t>(block + 4) | 1u;
}

uintptr_t MakeWord(const char* text, MemoryLabel label)
{
    if (text == nullptr)
        text = "";
    if (const char* common = FindCommonName(text))
        return reinterpret_cast<uintptr_t>(common);
    if (text[0] == '\0' && g_CommonNames == nullptr)
        return reinterpret_cast<uintptr_t>(kEmptyName);
    return MakeHeapCopy(text, label);
}

// Takes one more reference to a heap string. A count that would pass 16 bits
// gets a private copy instead, so that the shared block is never freed while
// references remain.
uintptr_t Retain(uintptr_t word)
{
    if ((word & 1u) == 0)
        return word;
    std::atomic_ref<uint32_t> header(*HeaderOf(word));
    uint32_t value = header.load(std::memory_order_relaxed);
    for (;;)
    {
        if ((value & kCountMask) >= kCountMask)
            return MakeHeapCopy(reinterpret_cast<const char*>(word & ~uintptr_t(1)), MemoryLabel(value >> 16));
        if (header.compare_exchange_weak(value, value + 1, std::memory_order_seq_cst, std::memory_order_relaxed))
            return word;
    }
}

void ReleaseWord(uintptr_t word)
{
    if ((word & 1u) == 0)
        return;
    uint32_t* headerPtr = HeaderOf(word);
    std::atomic_ref<uint32_t> header(*headerPtr);
    uint32_t previous = header.fetch_sub(1, std::memory_order_seq_cst);
    if ((previous & kCountMask) == 1)
        TEVLO_FREE(MemoryLabel(previous >> 16), headerPtr);
}
}

void InitializeCommonNameTable()
{
    if (g_CommonNames != nullptr)
        return;
    g_CommonNames = TEVLO_NEW(CommonNameTable, kMemString)();
    g_CommonNames->names = nullptr;
    g_CommonNames->count = 0;
    g_CommonNames->capacity = 0;
    for (const char* name : kCommonNames)
    {
        if (g_CommonNames->count == g_CommonNames->capacity)
        {
            const int capacity = g_CommonNames->capacity == 0 ? 1 : g_CommonNames->capacity * 2;
            g_CommonNames->names = static_cast<char**>(TEVLO_REALLOC(kMemDynamicArray, g_CommonNames->names, size_t(capacity) * sizeof(char*)));
            g_CommonNames->capacity = capacity;
        }
        size_t size = std::strlen(name) + 1;
        char* copy = static_cast<char*>(TEVLO_MALLOC(kMemStaticString, size));
        std::memcpy(copy, name, size);
        g_CommonNames->names[g_CommonNames->count++] = copy;
    }
}

const char* const* GetCommonNameEntries(int& count, int& capacity)
{
    count = g_CommonNames != nullptr ? g_CommonNames->count : 0;
    capacity = g_CommonNames != nullptr ? g_CommonNames->capacity : 0;
    return g_CommonNames != nullptr ? g_CommonNames->names : nullptr;
}

void CleanupCommonNameTable()
{
    if (g_CommonNames == nullptr)
        return;
    for (int i = 0; i < g_CommonNames->count; ++i)
        TEVLO_FREE(kMemStaticString, g_CommonNames->names[i]);
    TEVLO_FREE(kMemDynamicArray, g_CommonNames->names);
    TEVLO_DELETE(g_CommonNames, kMemString);
    g_CommonNames = nullptr;
}

RefCountedString::RefCountedString()
    : m_Word(EmptyWord())
{
}

RefCountedString::RefCountedString(const RefCountedString& other)
    : m_Word(Retain(other.m_Word))
{
}

RefCountedString& RefCountedString::operator=(const RefCountedString& other)
{
    AssignFrom(other);
    return *this;
}

RefCountedString::~RefCountedString()
{
    Release();
}

void RefCountedString::Assign(const char* text, MemoryLabel label)
{
    // The new value is made before the old one is released: the text may be
    // this string's own characters.
    uintptr_t word = MakeWord(text, label);
    Release();
    m_Word = word;
}

void RefCountedString::AssignFrom(const RefCountedString& other)
{
    uintptr_t word = Retain(other.m_Word);
    Release();
    m_Word = word;
}

void RefCountedString::CopyConstruct(const RefCountedString& other)
{
    AssignFrom(other);
}

void RefCountedString::Release()
{
    uintptr_t word = m_Word;
    m_Word = 0;
    ReleaseWord(word);
}

int RefCountedString::GetRefCount() const
{
    if ((m_Word & 1u) == 0)
        return 0;
    return int(std::atomic_ref<uint32_t>(*HeaderOf(m_Word)).load() & kCountMask);
}
