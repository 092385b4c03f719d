#pragma once
#include <cstdint>
#include "Platform/GLES/GLESHeaders.h"

// Engine values to GL enums. Values come from data (shader state, material
// floats), so every table is read only in range: anything else maps to the
// neutral value of its kind and is reported.

// Compare 0 (disabled) is GL_ALWAYS on ES 2.0 and GL_NEVER on ES 3.0.
GLenum TranslateCompareGLES(int32_t func, bool es3);
// `neutral` is what an out-of-range factor becomes: one for source factors,
// zero for destination factors.
GLenum TranslateBlendFactorGLES(int32_t factor, GLenum neutral);
GLenum TranslateBlendOpGLES(int32_t op);
GLenum TranslateStencilOpGLES(int32_t op);
