// Saved material properties from outside: read into a sheet, written back
// and read again, which must give the same sheet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Shaders/TevloPropertySheet.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"

namespace
{
bool Read(TevloPropertySheet& sheet, const ByteVector& bytes)
{
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
    sheet.Transfer(transfer);
    const bool ok = !transfer.GetCachedReader().IsOutOfBounds();
    transfer.GetCachedReader().EndRead();
    return ok;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteVector input(data, data + size);
    TevloPropertySheet sheet;
    if (!Read(sheet, input))
        return 0;
    ByteVector written;
    {
        MemoryCacheWriter storage(written);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(storage);
        sheet.Transfer(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    TevloPropertySheet again;
    if (!Read(again, written) || again.m_Floats.size() != sheet.m_Floats.size() || again.m_Colors.size() != sheet.m_Colors.size() ||
        again.m_TexEnvs.size() != sheet.m_TexEnvs.size())
        std::abort();
    return 0;
}
