#pragma once
#include <cstddef>
#include <cstdint>

// The operation list as data, for tests and for tools that check the
// threaded client and replay against it.
enum class GfxOpKind
{
    Queued,
    Sync,
    Create,
    Local,
    Special,
};

struct GfxOperationInfo
{
    int order;
    int command; // 0: never encoded
    GfxOpKind kind;
    bool required;   // no base behaviour
    bool threadable; // only on render-thread capable devices
    const char* name;
};

const GfxOperationInfo* GetGfxOperationTable(size_t& outCount);
