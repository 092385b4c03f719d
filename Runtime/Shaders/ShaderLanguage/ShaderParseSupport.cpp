/*
 * Gives the scanner and the grammar of one parse their token texts, error reports and labelled
 * memory. Messages carry the context's current line, and a fatal scanner failure ends by jumping
 * back to the point armed in the context.
 */
#include <csetjmp>
#include <cstring>
#include <string>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StackAllocator.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderErrors.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderParseContext.h"

char* ShaderTokenText(ShaderParseContext* ctx, const char* text, size_t length)
{
    // The extra byte holds the terminator, which length does not count.
    char* copy = static_cast<char*>(ctx->strings->Allocate(length + 1, 4));
    if (copy == nullptr)
        ShaderScannerFatalError("out of memory for token text", ctx);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void ShaderFreeTokenText(ShaderParseContext* ctx, char* text)
{
    // Once the arena is detached from the context, a text is left alone.
    if (text != nullptr && ctx->strings != nullptr)
        ctx->strings->Deallocate(text);
}

void ShaderReportParseError(ShaderParseContext* ctx, const char* message)
{
    if (ctx->errors != nullptr)
        ctx->errors->AddShaderError(std::string("Parse error: ") + message, ctx->line, false, false);
}

void ShaderDirectiveMessage(ShaderParseContext* ctx, const char* message, bool warning)
{
    if (ctx->errors != nullptr)
        ctx->errors->AddShaderError(message, ctx->line, warning, false);
}

void ShaderScannerFatalError(const char* message, ShaderParseContext* ctx)
{
    ShaderReportParseError(ctx, message);
    // The error has to be recorded first, because control does not come back from here; the armed
    // setjmp answers 1.
    std::longjmp(ctx->scannerFailure, 1);
}

void* ShaderScannerAlloc(size_t size)
{
    return AllocateWithLabel(size, 16, kMemShader, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void* ShaderScannerRealloc(void* ptr, size_t size)
{
    return ReallocateWithLabel(ptr, size, 16, kMemShader, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void ShaderScannerFree(void* ptr)
{
    if (ptr != nullptr)
        FreeWithLabel(ptr, kMemShader);
}
