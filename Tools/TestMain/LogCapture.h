#pragma once
#include <string>
#include <vector>

// Captures console output for the duration of a scope (the console intercept
// hook swallows it), recording each printed text with its log type.
class LogCapture
{
public:
    struct Entry
    {
        int type;
        std::string text;
    };

    LogCapture();
    ~LogCapture();

    const std::vector<Entry>& Entries() const;
    std::string AllText() const;
    bool Contains(const std::string& fragment) const;
    void Clear();
};
