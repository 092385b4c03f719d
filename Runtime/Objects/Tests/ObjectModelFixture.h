#pragma once
#include <string>
#include <vector>

// Brings the object model up once for the whole test binary, the way engine
// initialisation does: classes, tables, dispatcher, class initialisers, then
// the dispatcher's tables. Test handlers registered by the environment are
// active in every test.
void EnsureObjectModelInitialized();

// Captures error-mode log messages while alive.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    struct Entry
    {
        std::string text;
        int mode;
        int instanceID;
    };
    std::vector<Entry> entries;
    bool Contains(const std::string& text) const;
};

// The messages recorded by the test handlers, as "class:message" in order.
std::vector<std::string>& ReceivedMessages();
