/*
 * Holds one resolver pointer for the whole process in an atomic, so installing and looking it up
 * need no lock.
 */
#include "Runtime/Transfer/SerializedReferenceResolver.h"
#include <atomic>

namespace
{
std::atomic<SerializedReferenceResolver*> g_Resolver{nullptr};
}

SerializedReferenceResolver* GetSerializedReferenceResolver()
{
    return g_Resolver.load(std::memory_order_acquire);
}

SerializedReferenceResolver* SetSerializedReferenceResolver(SerializedReferenceResolver* resolver)
{
    return g_Resolver.exchange(resolver, std::memory_order_acq_rel);
}
