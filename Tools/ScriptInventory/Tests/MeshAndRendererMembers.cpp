// The engine's mesh filter, mesh, bone weight and renderer classes
// ("TevloEngine.dll"), with the internal calls their members reach.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace MeshAndRendererInventory
{
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
#define O "System.Object"
#define V2S TE "Vector2[]"
#define V3S TE "Vector3[]"
#define V4S TE "Vector4[]"
#define BOX TE "Bounds"
#define MF TE "MeshFilter"
#define MESH TE "Mesh"
#define BW TE "BoneWeight"
#define SQ TE "SkinQuality"
#define REN TE "Renderer"
#define SMR TE "SkinnedMeshRenderer"
#define SR TE "SpriteRenderer"
#define MAT TE "Material"
// A property whose getter and setter are internal calls of the same names.
#define CALLED(klass, name, type, call)                                                                                     \
    Get(klass, "get_" name, type), Method(klass, "set_" name, type, V), InternalCall(klass, "get_" name "()"),             \
        InternalCall(klass, "set_" name "(" call ")")

const InventoryRow kRows[] = {
    // ---- Mesh filter
    Base(MF, TE "Component"),
    CALLED(MF, "mesh", MESH, MESH),
    Get(MF, "get_sharedMesh", MESH),
    InternalCall(MF, "get_sharedMesh()"),

    // ---- Mesh
    Base(MESH, TE "Object"),
    Method(MESH, ".ctor", "", V),
    Static(MESH, "Internal_Create", MESH, V),
    InternalCall(MESH, "Internal_Create(TevloEngine.Mesh)"),
    CALLED(MESH, "vertices", V3S, "TevloEngine.Vector3[]"),
    CALLED(MESH, "normals", V3S, "TevloEngine.Vector3[]"),
    CALLED(MESH, "tangents", V4S, "TevloEngine.Vector4[]"),
    CALLED(MESH, "uv", V2S, "TevloEngine.Vector2[]"),
    CALLED(MESH, "uv2", V2S, "TevloEngine.Vector2[]"),
    CALLED(MESH, "colors32", TE "Color32[]", "TevloEngine.Color32[]"),
    Get(MESH, "get_bounds", BOX),
    Method(MESH, "set_bounds", BOX, V),
    Method(MESH, "INTERNAL_get_bounds", BOX "&", V),
    Method(MESH, "INTERNAL_set_bounds", BOX "&", V),
    InternalCall(MESH, "INTERNAL_get_bounds(TevloEngine.Bounds&)"),
    InternalCall(MESH, "INTERNAL_set_bounds(TevloEngine.Bounds&)"),
    Method(MESH, "RecalculateBounds", "", V),
    Method(MESH, "RecalculateNormals", "", V),
    InternalCall(MESH, "RecalculateBounds()"),
    InternalCall(MESH, "RecalculateNormals()"),
    CALLED(MESH, "triangles", "System.Int32[]", "System.Int32[]"),
    Method(MESH, "GetTriangles", I, "System.Int32[]"),
    Method(MESH, "SetTriangles", "System.Int32[]," I, V),
    InternalCall(MESH, "GetTriangles(System.Int32)"),
    InternalCall(MESH, "SetTriangles(System.Int32[],System.Int32)"),
    CALLED(MESH, "subMeshCount", I, "System.Int32"),
    CALLED(MESH, "boneWeights", BW "[]", "TevloEngine.BoneWeight[]"),
    CALLED(MESH, "bindposes", TE "Matrix4x4[]", "TevloEngine.Matrix4x4[]"),
    Method(MESH, "MarkDynamic", "", V),
    InternalCall(MESH, "MarkDynamic()"),
    Get(MESH, "get_blendShapeCount", I),
    InternalCall(MESH, "get_blendShapeCount()"),

    // ---- Bone weights
    ValueType(BW),
    Field(BW, "m_Weight0", F),
    Field(BW, "m_Weight1", F),
    Field(BW, "m_Weight2", F),
    Field(BW, "m_Weight3", F),
    Field(BW, "m_BoneIndex0", I),
    Field(BW, "m_BoneIndex1", I),
    Field(BW, "m_BoneIndex2", I),
    Field(BW, "m_BoneIndex3", I),
    Get(BW, "get_weight0", F),
    Method(BW, "set_weight0", F, V),
    Get(BW, "get_weight1", F),
    Method(BW, "set_weight1", F, V),
    Get(BW, "get_weight2", F),
    Method(BW, "set_weight2", F, V),
    Get(BW, "get_weight3", F),
    Method(BW, "set_weight3", F, V),
    Get(BW, "get_boneIndex0", I),
    Method(BW, "set_boneIndex0", I, V),
    Get(BW, "get_boneIndex1", I),
    Method(BW, "set_boneIndex1", I, V),
    Get(BW, "get_boneIndex2", I),
    Method(BW, "set_boneIndex2", I, V),
    Get(BW, "get_boneIndex3", I),
    Method(BW, "set_boneIndex3", I, V),
    Method(BW, "GetHashCode", "", I),
    Method(BW, "Equals", O, B),
    Static(BW, "op_Equality", BW "," BW, B),
    Static(BW, "op_Inequality", BW "," BW, B),
    Enum(SQ),
    EnumValue(SQ, "Auto", "0"),
    EnumValue(SQ, "Bone1", "1"),
    EnumValue(SQ, "Bone2", "2"),
    // The value is the bones per vertex the renderer stores and skins with.
    EnumValue(SQ, "Bone4", "4"),

    // ---- Skinned mesh renderer
    Base(SMR, REN),
    CALLED(SMR, "bones", TE "Transform[]", "TevloEngine.Transform[]"),
    CALLED(SMR, "quality", SQ, "TevloEngine.SkinQuality"),
    CALLED(SMR, "sharedMesh", MESH, "TevloEngine.Mesh"),
    Get(SMR, "get_localBounds", BOX),
    Method(SMR, "set_localBounds", BOX, V),
    Method(SMR, "INTERNAL_get_localBounds", BOX "&", V),
    Method(SMR, "INTERNAL_set_localBounds", BOX "&", V),
    InternalCall(SMR, "INTERNAL_get_localBounds(TevloEngine.Bounds&)"),
    InternalCall(SMR, "INTERNAL_set_localBounds(TevloEngine.Bounds&)"),
    Method(SMR, "GetBlendShapeWeight", I, F),
    Method(SMR, "SetBlendShapeWeight", I "," F, V),
    InternalCall(SMR, "GetBlendShapeWeight(System.Int32)"),
    InternalCall(SMR, "SetBlendShapeWeight(System.Int32,System.Single)"),

    // ---- Renderer
    Base(REN, TE "Component"),
    Method(REN, "set_enabled", B, V),
    Method(REN, "set_castShadows", B, V),
    Method(REN, "set_receiveShadows", B, V),
    InternalCall(REN, "set_enabled(System.Boolean)"),
    InternalCall(REN, "set_castShadows(System.Boolean)"),
    InternalCall(REN, "set_receiveShadows(System.Boolean)"),
    CALLED(REN, "material", MAT, "TevloEngine.Material"),
    CALLED(REN, "sharedMaterial", MAT, "TevloEngine.Material"),
    Get(REN, "get_sharedMaterials", MAT "[]"),
    Get(REN, "get_materials", MAT "[]"),
    Get(REN, "get_bounds", BOX),
    InternalCall(REN, "get_sharedMaterials()"),
    InternalCall(REN, "get_materials()"),
    InternalCall(REN, "get_bounds()"),
    CALLED(REN, "sortingLayerName", S, "System.String"),
    CALLED(REN, "sortingLayerID", I, "System.Int32"),
    CALLED(REN, "sortingOrder", I, "System.Int32"),

    // ---- Sprite renderer
    Base(SR, REN),
    Method(SR, "set_sprite", TE "Sprite", V),
    Method(SR, "SetSprite_INTERNAL", TE "Sprite", V),
    InternalCall(SR, "SetSprite_INTERNAL(TevloEngine.Sprite)"),
    Method(SR, "set_color", TE "Color", V),
    Method(SR, "INTERNAL_set_color", TE "Color&", V),
    InternalCall(SR, "INTERNAL_set_color(TevloEngine.Color&)"),
};
} // namespace MeshAndRendererInventory

TEVLO_INVENTORY_MEMBERS(MeshesAndRenderers, "TevloEngine", MeshAndRendererInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef O
#undef V2S
#undef V3S
#undef V4S
#undef BOX
#undef MF
#undef MESH
#undef BW
#undef SQ
#undef REN
#undef SMR
#undef SR
#undef MAT
#undef CALLED
