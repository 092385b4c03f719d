#pragma once
// What the scanner and the grammar of one parse share. Internal to the
// shader language; ParseShaderText owns one per call.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderErrors;
class StackAllocator;
namespace Prismcode
{
struct ParserShader;
struct ParserProgram;
}

struct ShaderParseContext
{
    void* scanner = nullptr;
    char* inputBuffer = nullptr; // the text and two NULs, owned by the scanner
    // Token texts live here for the duration of the parse.
    StackAllocator* strings = nullptr;
    ShaderErrors* errors = nullptr;
    Prismcode::ParserShader* shader = nullptr;
    int32_t renderer = kGfxRendererNone;
    int32_t line = 1;
    // Set while a sub-program for another platform is read.
    bool skipSubProgram = false;
    // The program blocks of the pass being read, by program kind.
    Prismcode::ParserProgram* programSlots[kShaderTypeCount] = {};
    // Where a scanner failure returns to (armed around each scanner call;
    // only trivially destructible frames lie between).
    std::jmp_buf scannerFailure;
    bool scannerFailed = false;
};

// Scanner services (ShaderLexer.l).
bool BeginShaderScan(ShaderParseContext* ctx, const char* text, size_t length);
void EndShaderScan(ShaderParseContext* ctx);
bool ShaderSkipBlockComment(ShaderParseContext* ctx, void* scanner);

// Services the scanner and the grammar call (ShaderParseSupport.cpp).
char* ShaderTokenText(ShaderParseContext* ctx, const char* text, size_t length);
void ShaderFreeTokenText(ShaderParseContext* ctx, char* text);
// "Parse error: <message>" on the current line, as an error.
void ShaderReportParseError(ShaderParseContext* ctx, const char* message);
void ShaderDirectiveMessage(ShaderParseContext* ctx, const char* message, bool warning);
[[noreturn]] void ShaderScannerFatalError(const char* message, ShaderParseContext* ctx);
void* ShaderScannerAlloc(size_t size);
void* ShaderScannerRealloc(void* ptr, size_t size);
void ShaderScannerFree(void* ptr);
