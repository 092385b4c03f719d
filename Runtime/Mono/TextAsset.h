#pragma once
#include <string>
#include "Runtime/Objects/NamedObject.h"

// A block of bytes loaded as an asset, usually UTF-8 text; zero bytes are kept.
class TextAsset : public NamedObject
{
public:
    TEVLO_CLASS(TextAsset, NamedObject)
    TextAsset(MemoryLabel label, ObjectCreationMode mode);
    ~TextAsset() override;
    void AwakeFromLoad(int awakeMode) override;

    TEVLO_DECLARE_TRANSFERS();

    // The flag is not used; always true.
    virtual bool SetScriptText(const std::string& text, bool flag);
    bool SetScriptText(const std::string& text) { return SetScriptText(text, false); }
    // The empty string for a plain text asset.
    virtual const std::string& GetScriptClassName() const;
    void SetScript(const std::string& script) { m_Script = script; }
    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

private:
    template<class T> void TransferFields(T& transfer);

    std::string m_Script;
    std::string m_PathName;
};
