#pragma once
#include <cstdint>
#include <set>
#include <string>
#include "Runtime/GfxDevice/GpuProgram.h"

// One message of the shader front end.
struct ShaderError
{
    std::string message;
    std::string details;  // unused by the front end: empty
    std::string fileName; // unused by the front end: empty
    int32_t line = 0;
    int32_t platform = -1; // unused by the front end
    bool warning = false;
    bool persistent = false;

    // Errors before warnings, then by line, then by text; the unused fields
    // take no part.
    bool operator<(const ShaderError& o) const
    {
        if (warning != o.warning)
            return !warning;
        if (line != o.line)
            return line < o.line;
        return message < o.message;
    }
};

// The ordered messages of one shader; a message equal to one already held
// (text, line and kind) is not added again.
class ShaderErrors : public GpuProgramErrorSink
{
public:
    void AddShaderError(const std::string& message, int32_t line, bool warning, bool persistent);
    void ClearNonPersistent();
    bool HasErrors() const;
    const std::set<ShaderError>& GetErrors() const { return m_Errors; }
    size_t GetCount() const { return m_Errors.size(); }
    void Clear() { m_Errors.clear(); }

    void AddProgramError(const std::string& message, int line, bool warning) override
    {
        AddShaderError(message, line, warning, false);
    }

private:
    std::set<ShaderError> m_Errors;
};
