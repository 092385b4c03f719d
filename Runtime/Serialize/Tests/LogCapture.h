#pragma once
#include <string>
#include <vector>

// Collects the log entries made while it lives and keeps them off the console.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& Messages() const { return m_Messages; }
    size_t Count() const { return m_Messages.size(); }
    bool Contains(const std::string& text) const;
    void Clear() { m_Messages.clear(); }

private:
    std::vector<std::string> m_Messages;
};
