#pragma once
#include <string>

// printf-style formatting into a string, for the object model's messages.
std::string FormatObjectText(const char* format, ...) __attribute__((format(printf, 1, 2)));
