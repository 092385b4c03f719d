/*
 * Gives the mesh classes their place in the script runtime. The member lists from the header are
 * expanded here into the bodies of the internal calls, into the table of those calls, and into the
 * method rows of the registered classes, so one list keeps all three in step. Only BoneWeight is
 * registered by hand, and its hashing and comparing are written out here because they run without
 * a native object.
 */
#include "ScriptApi/Rendering/MeshScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Maths/MathSupport.h"
#include "ScriptApi/Rendering/MeshBindings.h"

namespace TevloEngine
{
namespace
{
// Four floats and four ints of 4 bytes make 16 + 16 = 32. Arrays of this struct are copied to and
// from the engine's skin as raw memory, so padding or an added field would shift every later
// element.
static_assert(sizeof(BoneWeight) == 32, "a bone weight is four floats and four ints");
// The bounds calls view a managed Bounds as an AABB in place, which needs equal sizes.
static_assert(sizeof(Bounds) == sizeof(AABB), "managed bounds are a centre and extents");
} // namespace

int32_t BoneWeight::GetHashCode()
{
    // Different shifts keep the same values in another order from simply cancelling out. Bone
    // indices 1, 2, 4 and 8 contribute 1 ^ 8 ^ 1 ^ 4 = 12 before the weights are mixed in.
    return m_BoneIndex0 ^ (m_BoneIndex1 << 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^ (FloatHash(m_Weight0) << 5) ^
           (FloatHash(m_Weight1) << 4) ^ (FloatHash(m_Weight2) >> 4) ^ (FloatHash(m_Weight3) >> 3);
}

bool BoneWeight::Equals(ScriptObject* other)
{
    const BoneWeight* o = UnboxAs<BoneWeight>(other);
    // The null test must come first: UnboxAs gives null when there is no BoneWeight to compare
    // with, and the result is then false.
    return o != nullptr && m_BoneIndex0 == o->m_BoneIndex0 && m_BoneIndex1 == o->m_BoneIndex1 && m_BoneIndex2 == o->m_BoneIndex2 &&
           m_BoneIndex3 == o->m_BoneIndex3 && FloatEquals(m_Weight0, o->m_Weight0) && FloatEquals(m_Weight1, o->m_Weight1) &&
           FloatEquals(m_Weight2, o->m_Weight2) && FloatEquals(m_Weight3, o->m_Weight3);
}

bool BoneWeight::op_Equality(BoneWeight lhs, BoneWeight rhs)
{
    // The weights are compared as one vector by Vector4's own operator, while Equals compares them
    // one at a time with FloatEquals. A change to one does not carry over to the other.
    const Vector4 a{lhs.m_Weight0, lhs.m_Weight1, lhs.m_Weight2, lhs.m_Weight3};
    const Vector4 b{rhs.m_Weight0, rhs.m_Weight1, rhs.m_Weight2, rhs.m_Weight3};
    return lhs.m_BoneIndex0 == rhs.m_BoneIndex0 && lhs.m_BoneIndex1 == rhs.m_BoneIndex1 && lhs.m_BoneIndex2 == rhs.m_BoneIndex2 &&
           lhs.m_BoneIndex3 == rhs.m_BoneIndex3 && Vector4::op_Equality(a, b);
}

// These expansions need the complete lists and the native declarations included above.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_MESH_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_MESH_FILTER_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetMeshBindings, TEVLO_MESH_FILTER_MEMBERS, TEVLO_MESH_MEMBERS)

void RegisterMeshScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component)
{
    const char* const ns = "TevloEngine";
    // Field names are the managed ones, tied to the members by pointer. GetHashCode and Equals are
    // marked virtual so that calls made through the base object class reach them.
    ScriptClassBuilder<BoneWeight>(image, ns, "BoneWeight", nullptr)
        .Field("m_Weight0", &BoneWeight::m_Weight0, kScriptFieldPrivate)
        .Field("m_Weight1", &BoneWeight::m_Weight1, kScriptFieldPrivate)
        .Field("m_Weight2", &BoneWeight::m_Weight2, kScriptFieldPrivate)
        .Field("m_Weight3", &BoneWeight::m_Weight3, kScriptFieldPrivate)
        .Field("m_BoneIndex0", &BoneWeight::m_BoneIndex0, kScriptFieldPrivate)
        .Field("m_BoneIndex1", &BoneWeight::m_BoneIndex1, kScriptFieldPrivate)
        .Field("m_BoneIndex2", &BoneWeight::m_BoneIndex2, kScriptFieldPrivate)
        .Field("m_BoneIndex3", &BoneWeight::m_BoneIndex3, kScriptFieldPrivate)
        .Method<&BoneWeight::get_weight0>("get_weight0")
        .Method<&BoneWeight::set_weight0>("set_weight0")
        .Method<&BoneWeight::get_weight1>("get_weight1")
        .Method<&BoneWeight::set_weight1>("set_weight1")
        .Method<&BoneWeight::get_weight2>("get_weight2")
        .Method<&BoneWeight::set_weight2>("set_weight2")
        .Method<&BoneWeight::get_weight3>("get_weight3")
        .Method<&BoneWeight::set_weight3>("set_weight3")
        .Method<&BoneWeight::get_boneIndex0>("get_boneIndex0")
        .Method<&BoneWeight::set_boneIndex0>("set_boneIndex0")
        .Method<&BoneWeight::get_boneIndex1>("get_boneIndex1")
        .Method<&BoneWeight::set_boneIndex1>("set_boneIndex1")
        .Method<&BoneWeight::get_boneIndex2>("get_boneIndex2")
        .Method<&BoneWeight::set_boneIndex2>("set_boneIndex2")
        .Method<&BoneWeight::get_boneIndex3>("get_boneIndex3")
        .Method<&BoneWeight::set_boneIndex3>("set_boneIndex3")
        .Method<&BoneWeight::GetHashCode>("GetHashCode", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&BoneWeight::Equals>("Equals", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&BoneWeight::op_Equality>("op_Equality")
        .Method<&BoneWeight::op_Inequality>("op_Inequality");
    // The builder call continues on the next line, where the member list supplies one row after
    // another. The semicolon after the list ends the statement.
    ScriptClassBuilder<Mesh>(image, ns, "Mesh", object, kScriptClassPublic | kScriptClassSealed)
        TEVLO_MESH_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<MeshFilter>(image, ns, "MeshFilter", component, kScriptClassPublic | kScriptClassSealed)
        TEVLO_MESH_FILTER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}
} // namespace TevloEngine
