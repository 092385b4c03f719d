#pragma once
#include <map>
#include <string>
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class Shader;

// The project's index of shaders by the name in their text, stored in the
// main data, with the table of old shader names.
class ScriptMapper : public GlobalGameManager
{
public:
    TEVLO_CLASS(ScriptMapper, GlobalGameManager)
    // Shader reference (ordered by instance ID) to name: what the file holds.
    using ObjectToName = std::map<int, std::string>;
    // Name to shader; equal names keep ascending instance-ID order.
    using NameToObject = std::multimap<std::string, PPtr<Shader>>;

    ScriptMapper(MemoryLabel label, ObjectCreationMode mode);
    bool IsCollectorLeaf() const override { return true; }
    TEVLO_DECLARE_TRANSFERS();

    // The shader of that name, else of the current name when it is an old
    // one; null when neither is known.
    Shader* FindShader(const std::string& name) const;
    // Among the resolving entries of the name the last wins, except that a
    // hidden, unsaved one (hide flags 13) never replaces a result.
    Shader* FindShaderByExactName(const std::string& name) const;
    // The current name of an old shader name, or null.
    static const char* LookUpOldName(const std::string& name);

    // Filling the index from code (the data builder, tests): the entry of a
    // shader already listed stays.
    void AddShader(Shader& shader);
    void AddShader(int instanceID, const std::string& name);
    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }

private:
    template<class T> void TransferFields(T& transfer);
    void RebuildNameToObject();

    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

// The manager in its slot, or null.
ScriptMapper* GetScriptMapperPtr();
ScriptMapper& GetScriptMapper();
