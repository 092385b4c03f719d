// The engine's mouse events for script components ("TevloEngine.dll"): the
// per-frame sender and its hit record.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace MouseEventInventory
{
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define SME TE "SendMouseEvents"
#define HIT SME "/HitInfo"

const InventoryRow kRows[] = {
    ValueType(HIT),
    Field(HIT, "target", TE "GameObject"),
    Field(HIT, "camera", TE "Camera"),
    Method(HIT, "SendMessage", "System.String", V),
    Static(HIT, "Compare", HIT "," HIT, B),
    Static(HIT, "op_Implicit", HIT, B),
    ReferenceType(SME),
    StaticField(SME, "m_HitIndexGUI", I),
    StaticField(SME, "m_HitIndexPhysics3D", I),
    StaticField(SME, "m_HitIndexPhysics2D", I),
    StaticField(SME, "m_LastHit", HIT "[]"),
    StaticField(SME, "m_MouseDownHit", HIT "[]"),
    StaticField(SME, "m_CurrentHit", HIT "[]"),
    StaticField(SME, "m_MouseRayHits2D", TE "RaycastHit2D[]"),
    StaticField(SME, "m_Cameras", TE "Camera[]"),
    Static(SME, ".cctor", "", V),
    Static(SME, "DoSendMouseEvents", I "," I, V),
    Static(SME, "SendEvents", I "," HIT, V),
};
} // namespace MouseEventInventory

TEVLO_INVENTORY_MEMBERS(MouseEvents, "TevloEngine", MouseEventInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef SME
#undef HIT
