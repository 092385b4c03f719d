#pragma once
#include <string>
#include <vector>

// Collects what is logged and printed while it lives, from any thread, and
// keeps it off the console. Messages() holds the texts given to LogMessage;
// Entries() holds every console print with its printer type.
class LogCapture
{
public:
    struct Entry
    {
        int type;
        std::string text;
    };

    struct LogEntry
    {
        std::string text;
        int line;
        int mode;
        int instanceID;
        std::string file;
    };

    LogCapture();
    ~LogCapture();

    std::vector<Entry> Entries() const;
    std::vector<std::string> Messages() const;
    // The logged messages with the line, mode and file they were logged with.
    std::vector<LogEntry> LogEntries() const;
    size_t Count() const;
    // All console text, concatenated.
    std::string AllText() const;
    // True when a logged message or the console text holds the fragment.
    bool Contains(const std::string& fragment) const;
    // Returns the logged messages and forgets them.
    std::vector<std::string> Take();
    void Clear();
};
