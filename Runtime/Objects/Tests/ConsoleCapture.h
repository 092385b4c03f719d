#pragma once
#include <string>

// Collects the formatted console output while alive, instead of printing it.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    const std::string& Text() const;
};
