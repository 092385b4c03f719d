#include "Runtime/Objects/PPtrTransfer.h"
#include <atomic>
#include <cstdio>
#include "Runtime/Core/Mutex.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"

namespace
{
// Class names are short; the table lives in static storage so that type
// names never need an allocation or a release.
constexpr size_t kMaxPPtrTypeStringLength = 96;
char g_PPtrTypeStrings[kClassCount][kMaxPPtrTypeStringLength];
std::atomic<bool> g_PPtrTypeStringReady[kClassCount];

Mutex& PPtrTypeStringMutex()
{
    static Mutex mutex;
    return mutex;
}
}

const char* GetPPtrTypeString(int classID)
{
    if (classID < 0 || classID >= kClassCount)
        return "PPtr<Object>";
    if (g_PPtrTypeStringReady[classID].load(std::memory_order_acquire))
        return g_PPtrTypeStrings[classID];
    const char* name = Object::ClassIDToString(classID);
    if (name[0] == '\0')
    {
        // Before the class tables exist only the base class has a name that
        // does not depend on them.
        return classID == Object::kClassID ? "PPtr<Object>" : "PPtr<>";
    }
    Mutex::AutoLock lock(PPtrTypeStringMutex());
    if (!g_PPtrTypeStringReady[classID].load(std::memory_order_relaxed))
    {
        std::snprintf(g_PPtrTypeStrings[classID], kMaxPPtrTypeStringLength, "PPtr<%s>", name);
        g_PPtrTypeStringReady[classID].store(true, std::memory_order_release);
    }
    return g_PPtrTypeStrings[classID];
}

bool TransferStoresReference(const BinaryWriteTransfer&) { return false; }
bool TransferStoresReference(const BinaryReadTransfer&) { return true; }
bool TransferStoresReference(const ReferenceRemapTransfer& transfer) { return transfer.GetStoreResults(); }
bool TransferStoresReference(const TypeTreeTransfer&) { return false; }
