/*
 * Fills and filters the ordered message set of one shader; persistent messages outlive
 * ClearNonPersistent, which ParseShader calls before it parses.
 */
#include "Runtime/Shaders/ShaderLanguage/ShaderErrors.h"

void ShaderErrors::AddShaderError(const std::string& message, int32_t line, bool warning, bool persistent)
{
    ShaderError e;
    e.message = message;
    e.line = line;
    e.warning = warning;
    e.persistent = persistent;
    m_Errors.insert(std::move(e));
}

void ShaderErrors::ClearNonPersistent()
{
    // erase answers the next iterator, so the walk goes on after a removal.
    for (auto it = m_Errors.begin(); it != m_Errors.end();)
        it = it->persistent ? std::next(it) : m_Errors.erase(it);
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& e : m_Errors)
        if (!e.warning)
            return true;
    return false;
}
