#include "Runtime/GfxDevice/GfxDeviceOperationTable.h"

namespace
{
#define GFX_OP_REQUIRED_Required true
#define GFX_OP_REQUIRED_Base false
#define GFX_DEVICE_OP(order, command, kind, impl, ret, name, params, args) \
    {order, command, GfxOpKind::kind, GFX_OP_REQUIRED_##impl, false, #name},
#define GFX_THREADABLE_OP(order, command, kind, impl, ret, name, params, args) \
    {order, command, GfxOpKind::kind, GFX_OP_REQUIRED_##impl, true, #name},
const GfxOperationInfo kOperations[] = {
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
};
#undef GFX_DEVICE_OP
#undef GFX_THREADABLE_OP
}

const GfxOperationInfo* GetGfxOperationTable(size_t& outCount)
{
    outCount = sizeof(kOperations) / sizeof(kOperations[0]);
    return kOperations;
}
