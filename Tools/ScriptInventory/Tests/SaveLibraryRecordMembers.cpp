// The save-data library's entry writer and reader ("Vaultkeep.dll", no
// namespace) beside their basic values: decimals, bone weights, enumeration
// values and the records of engine assets and components.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace SaveLibraryRecordInventory
{
// Ends in the dot, so a literal written right after it joins into one name: TE "Mesh" becomes
// "TevloEngine.Mesh". It has to be a macro, since only literals concatenate this way.
#define TE "TevloEngine."
#define V "System.Void"

// Write is one name with twelve overloads, so the parameter type alone tells those rows apart. The
// reader has one name per type and two shapes: decimal, BoneWeight, Texture2D, Mesh and Material
// come back as return values, while Transform, the colliders and SkinnedMeshRenderer are passed in
// and the call returns void.
const InventoryRow kRows[] = {
    Method("Vx2Writer", "Write", "System.Decimal", V),
    Method("Vx2Writer", "Write", TE "BoneWeight", V),
    Method("Vx2Writer", "Write", "System.Enum", V),
    Method("Vx2Writer", "Write", TE "Texture2D", V),
    Method("Vx2Writer", "Write", TE "Mesh", V),
    Method("Vx2Writer", "Write", TE "Material", V),
    Method("Vx2Writer", "Write", TE "Transform", V),
    Method("Vx2Writer", "Write", TE "BoxCollider", V),
    Method("Vx2Writer", "Write", TE "CapsuleCollider", V),
    Method("Vx2Writer", "Write", TE "SphereCollider", V),
    Method("Vx2Writer", "Write", TE "MeshCollider", V),
    Method("Vx2Writer", "Write", TE "SkinnedMeshRenderer", V),
    Method("Vx2Reader", "Read_decimal", "", "System.Decimal"),
    Method("Vx2Reader", "Read_BoneWeight", "", TE "BoneWeight"),
    Method("Vx2Reader", "Read_Texture2D", "", TE "Texture2D"),
    Method("Vx2Reader", "Read_Mesh", "", TE "Mesh"),
    Method("Vx2Reader", "Read_Material", "", TE "Material"),
    Method("Vx2Reader", "Read_Transform", TE "Transform", V),
    Method("Vx2Reader", "Read_BoxCollider", TE "BoxCollider", V),
    Method("Vx2Reader", "Read_CapsuleCollider", TE "CapsuleCollider", V),
    Method("Vx2Reader", "Read_SphereCollider", TE "SphereCollider", V),
    Method("Vx2Reader", "Read_MeshCollider", TE "MeshCollider", V),
    Method("Vx2Reader", "Read_SkinnedMeshRenderer", TE "SkinnedMeshRenderer", V),
};
} // namespace SaveLibraryRecordInventory

// The rows have already expanded TE and V, so the #undef lines below cannot alter them.
TEVLO_INVENTORY_MEMBERS(SaveLibraryRecords, "Vaultkeep", SaveLibraryRecordInventory::kRows)

#undef TE
#undef V
