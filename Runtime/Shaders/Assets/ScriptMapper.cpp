/*
 * Indexes shaders by instance ID and derives from that the name index that lookups use. The ID map
 * is the master: transfers and AddShader change it, then RebuildNameToObject builds the name map
 * anew, which keeps the two in step. The rebuild walks the IDs in ascending order, and
 * FindShaderByExactName relies on that order when several shaders share a name. A name that finds
 * nothing is tried once more through the table of old names.
 */
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include <cstring>
#include <vector>
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Names are compared whole and with case, and a leading space counts: " Glossy" leads to
// "Specular", while "Glossy" without the space is not in the table.
struct OldShaderName
{
    const char* oldName;
    const char* currentName;
};

// Names shaders had before they were renamed; several start with a space.
const OldShaderName kOldShaderNames[] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};

// The stored form: a "map" of (shader reference, name) pairs under a
// "NameToObjectMap".
struct ShaderNamePair
{
    PPtr<Shader> first;
    std::string second;
    // The type and field names given here and below go into the type tree, so changing one changes
    // the stored form.
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// A type of its own around the vector, so that SerializeTraits can call it a map while the pairs
// are transferred as a plain vector. Unlike a std::map, it can also hold the same reference twice.
struct ShaderNamePairs
{
    std::vector<ShaderNamePair> pairs;
};

struct NameToObjectMapData
{
    ShaderNamePairs objectToName;
    static const char* GetTypeString() { return "NameToObjectMap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(objectToName, "m_ObjectToName");
    }
};
} // namespace

template<>
struct SerializeTraits<ShaderNamePairs>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "map"; }
    template<class TransferFunction>
    static void Transfer(ShaderNamePairs& data, TransferFunction& transfer) { transfer.TransferVector(data.pairs); }
};

ScriptMapper::ScriptMapper(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

template<class T>
void ScriptMapper::TransferFields(T& transfer)
{
    GlobalGameManager::Transfer(transfer);
    NameToObjectMapData data;
    // A read starts from an empty list. Other transfers start from the present index, so that a
    // remap has references to work on.
    if (!transfer.IsReading())
        for (const auto& [instanceID, name] : m_ObjectToName)
        {
            ShaderNamePair pair;
            pair.first.SetInstanceID(instanceID);
            pair.second = name;
            data.objectToName.pairs.push_back(std::move(pair));
        }
    transfer.Transfer(data, "m_Shaders");
    // The IDs are the keys and may have changed, and keys of a std::map cannot be altered in
    // place, so the map is emptied and filled again.
    if (TransferStoresReference(transfer))
    {
        // The first entry of a reference wins; a remap keeps the order.
        m_ObjectToName.clear();
        for (ShaderNamePair& pair : data.objectToName.pairs)
            m_ObjectToName.emplace(pair.first.GetInstanceID(), std::move(pair.second));
        RebuildNameToObject();
    }
}

TEVLO_IMPLEMENT_TRANSFERS(ScriptMapper);

void ScriptMapper::RebuildNameToObject()
{
    m_NameToObject.clear();
    // A multimap puts an equal key behind those it already holds, so IDs inserted in ascending
    // order stay ascending within a name. Nothing is resolved here; that waits for the lookup.
    for (const auto& [instanceID, name] : m_ObjectToName)
    {
        PPtr<Shader> reference;
        reference.SetInstanceID(instanceID);
        m_NameToObject.emplace(name, reference);
    }
}

// Records the name as it is now; adding the shader again after its text has changed does not
// update the entry.
void ScriptMapper::AddShader(Shader& shader) { AddShader(shader.GetInstanceID(), shader.GetShaderName()); }

void ScriptMapper::AddShader(int instanceID, const std::string& name)
{
    // An ID already listed changes nothing, so no rebuild is needed. A new one cannot simply be
    // appended to the name map: if ID 10 is added after ID 20 under the same name, the order must
    // become 10, 20.
    if (m_ObjectToName.emplace(instanceID, name).second)
        RebuildNameToObject();
}

// With a plain shader at ID 10 and a hidden one at 20 the result is 10; with the hidden one at 10
// and the plain one at 20 it is 20. A hidden shader is returned when it is the only one that
// resolves.
Shader* ScriptMapper::FindShaderByExactName(const std::string& name) const
{
    Shader* result = nullptr;
    const auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = it->second.Get();
        if (shader == nullptr)
            continue;
        // The whole mask must be set; a shader with just some of these flags counts as a plain
        // one.
        if (result != nullptr && (shader->GetHideFlags() & kHideAndDontSave) == kHideAndDontSave)
            continue;
        result = shader;
    }
    return result;
}

Shader* ScriptMapper::FindShader(const std::string& name) const
{
    // The exact name goes first, so a shader that still bears an old name is preferred to the one
    // that replaced it.
    if (Shader* shader = FindShaderByExactName(name))
        return shader;
    if (const char* current = LookUpOldName(name))
        return FindShaderByExactName(current);
    return nullptr;
}

const char* ScriptMapper::LookUpOldName(const std::string& name)
{
    for (const OldShaderName& entry : kOldShaderNames)
        if (name == entry.oldName)
            return entry.currentName;
    return nullptr;
}

// The checked cast also gives null when the slot holds a manager of another type.
ScriptMapper* GetScriptMapperPtr() { return dynamic_cast<ScriptMapper*>(GetManagerTable().GetManagerIfExists(kScriptMapperSlot)); }

// The cast is unchecked: the slot must hold a ScriptMapper.
ScriptMapper& GetScriptMapper() { return static_cast<ScriptMapper&>(GetManagerTable().GetManager(kScriptMapperSlot)); }
