/*
 * Gathers console output in one global string while a capture lives; captures must not overlap,
 * since a new one clears the text.
 */
#include "Runtime/Objects/Tests/ConsoleCapture.h"
#include "Runtime/Core/LogAssert.h"
#include <cstdarg>
#include <cstdio>

namespace
{
std::string g_Text;

int Intercept(int, const char* format, va_list args)
{
    // Longer messages are cut to 1023 characters.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_Text += buffer;
    return 0;
}
}

ConsoleCapture::ConsoleCapture()
{
    g_Text.clear();
    SetConsolePrintIntercept(&Intercept);
}

ConsoleCapture::~ConsoleCapture() { SetConsolePrintIntercept(nullptr); }
const std::string& ConsoleCapture::Text() const { return g_Text; }
