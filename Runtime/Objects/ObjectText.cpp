#include "Runtime/Objects/ObjectText.h"
#include <cstdarg>
#include <cstdio>

std::string FormatObjectText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0)
    {
        text.resize(size_t(length));
        std::vsnprintf(text.data(), size_t(length) + 1, format, args);
    }
    va_end(args);
    return text;
}
