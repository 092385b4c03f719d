#pragma once
#include <string>
#include "Runtime/Mono/TextAsset.h"

// A program text asset. It stores and serializes exactly what a text asset
// does; its two run-time texts are not serialized and nothing fills them yet.
class CGProgram : public TextAsset
{
public:
    TEVLO_CLASS(CGProgram, TextAsset)
    CGProgram(MemoryLabel label, ObjectCreationMode mode);
    ~CGProgram() override;
    // The second run-time text: empty unless a caller set it.
    const std::string& GetScriptClassName() const override { return m_ProgramName; }

    const std::string& GetProgramText() const { return m_ProgramText; }
    void SetProgramText(const std::string& text) { m_ProgramText = text; }
    void SetProgramName(const std::string& name) { m_ProgramName = name; }

private:
    std::string m_ProgramText;
    std::string m_ProgramName;
};
