/*
 * Turns engine state numbers into GL enums by table lookup, with the index checked before a table
 * is read. Values that fail the check are logged through one shared helper and replaced by a
 * neutral enum, so the callers get a usable result for whatever number the shader or material data
 * holds.
 */
#include "Runtime/GfxDevice/GLES/GLESEnumTables.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
// Indexed by the engine's compare value, so the order must follow that enum. Entry 0 is never
// read, as TranslateCompareGLES answers for kFuncDisabled first.
const GLenum kCompare[kFuncCount] = {
    GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS,
};
const GLenum kBlendFactor[kBlendCount] = {
    GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA,
};
const GLenum kBlendOp[kBlendOpCount] = {
    GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT,
};
const GLenum kStencilOp[kStencilOpCount] = {
    GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP,
};

void ReportOutOfRange(const char* what, int32_t value)
{
    ErrorString(FormatString("Invalid %s %d: using the neutral value", what, value));
}
} // namespace

GLenum TranslateCompareGLES(int32_t func, bool es3)
{
    if (func < 0 || func >= kFuncCount)
    {
        ReportOutOfRange("compare function", func);
        return GL_ALWAYS;
    }
    if (func == kFuncDisabled)
        return es3 ? GL_NEVER : GL_ALWAYS;
    return kCompare[func];
}

GLenum TranslateBlendFactorGLES(int32_t factor, GLenum neutral)
{
    if (factor < 0 || factor >= kBlendCount)
    {
        ReportOutOfRange("blend factor", factor);
        return neutral;
    }
    return kBlendFactor[factor];
}

// The interface's operations run to 20 (logical and advanced ones); those
// past the five GL has here add, without a word. Only values outside the
// interface's range are reported.
constexpr int32_t kLastInterfaceBlendOp = 20;

GLenum TranslateBlendOpGLES(int32_t op)
{
    if (op >= 0 && op < kBlendOpCount)
        return kBlendOp[op];
    // Operation 7, for instance, lies past the table but not past 20: it adds and nothing is
    // logged. Operation 21 adds too, but is logged.
    if (op < 0 || op > kLastInterfaceBlendOp)
        ReportOutOfRange("blend operation", op);
    return GL_FUNC_ADD;
}

GLenum TranslateStencilOpGLES(int32_t op)
{
    if (op < 0 || op >= kStencilOpCount)
    {
        ReportOutOfRange("stencil operation", op);
        return GL_KEEP;
    }
    return kStencilOp[op];
}
