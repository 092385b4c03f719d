#pragma once
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptElements.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "ScriptApi/Rendering/MeshScriptClasses.h"

// The values and records the entry writer and reader store beside the basic
// and engine value types: decimals and bone weights (elements like the
// others, so every single-value and collection form takes them), enumeration
// values, and the records of engine assets and components.

// A decimal is stored as its four words in the order the script value keeps
// them.
template<>
struct Vx2ScriptElement<ScriptDecimal>
{
    using Native = Vx2Decimal;
    static Native ToNative(const ScriptDecimal& e) { return Vx2Decimal{e.lo, e.mid, e.hi, e.flags}; }
    static ScriptDecimal FromNative(const Native& n) { return ScriptDecimal{n.lo, n.mid, n.hi, n.flags}; }
    static ScriptClass* Class() { return ScriptTypeOf<ScriptDecimal>::Resolve(); }
};

// The script's bone weight keeps its weights before its indices; the stored
// record has the indices first.
template<>
struct Vx2ScriptElement<TevloEngine::BoneWeight>
{
    using Native = Vx2BoneWeight;
    static Native ToNative(const TevloEngine::BoneWeight& e)
    {
        return Vx2BoneWeight{e.m_BoneIndex0, e.m_BoneIndex1, e.m_BoneIndex2, e.m_BoneIndex3, e.m_Weight0, e.m_Weight1, e.m_Weight2,
            e.m_Weight3};
    }
    static TevloEngine::BoneWeight FromNative(const Native& n)
    {
        TevloEngine::BoneWeight e{};
        e.m_Weight0 = n.weight0, e.m_Weight1 = n.weight1, e.m_Weight2 = n.weight2, e.m_Weight3 = n.weight3;
        e.m_BoneIndex0 = n.boneIndex0, e.m_BoneIndex1 = n.boneIndex1, e.m_BoneIndex2 = n.boneIndex2, e.m_BoneIndex3 = n.boneIndex3;
        return e;
    }
    static ScriptClass* Class() { return ScriptTypeOf<TevloEngine::BoneWeight>::Resolve(); }
};

// Adds to `Vx2Writer` and `Vx2Reader` (registered before) the write of an
// enumeration value and the writes and reads of the asset and component
// records: Write(Texture2D), Write(Mesh), Write(Material), Write(Transform),
// Write of the box, capsule, sphere and mesh colliders and of the skinned
// mesh renderer; Read_Texture2D, Read_Mesh, Read_Material (new assets) and
// Read_Transform, Read_BoxCollider, Read_CapsuleCollider,
// Read_SphereCollider, Read_MeshCollider, Read_SkinnedMeshRenderer (each
// fills the component it is given).
//
// A null (or destroyed) object raises System.NullReferenceException before
// any byte is written or read. A record that ends early or is damaged raises
// the library's error of it, and nothing is made or changed.
void RegisterVx2RecordMembers(ScriptImage* image);

// The engine assets and components as elements of the generic forms (one
// value, or the elements of any collection but a dictionary's keys): textures,
// meshes, materials, sprites, transforms, the box, capsule, sphere and mesh
// colliders and skinned mesh renderers, each under its registered serializer.
// An element is written as the record the writes above write, taken whole
// before the first byte of the body (a null or destroyed object raises
// System.NullReferenceException, as above). Read, it is a new asset of the
// record, or a component of its class on a new game object (as
// Vx2Type.GetOrCreate makes one) filled from the record. Nothing is raised
// while the library reads: a record cut short or damaged is the reader's
// error, and so is a material whose shader the engine does not know (invalid
// data, after the library's message) and a component the new game object
// cannot take (no serializer, after the engine's message).
const Vx2ScriptElementType* const* Vx2ScriptEngineElements(size_t& count);
