/*
 * Keeps, for each canvas, a set of the graphics registered with it, in a dictionary held by one
 * registry object that is made on first use. Registering and unregistering go through SetOf to
 * reach a canvas's set, and both step a shared change counter. Sets are handed out live, not
 * copied, so a reader sees later registrations through the set it already holds.
 */
#include "Libraries/UI/GraphicRegistry.h"
#include <vector>
#include "Libraries/UI/Graphic.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "ScriptApi/UI/UIScriptClasses.h"

namespace TevloEngine::UI
{
GraphicRegistry* GraphicRegistry::s_Instance = nullptr;
ScriptListOf<Graphic*>* GraphicRegistry::s_EmptyList = nullptr;

namespace
{
// Steps on each register or unregister call, even one that changes no set, and once more when a
// prune drops canvases. It wraps at 32 bits, so compare it for equality, not for order.
uint32_t g_ChangeSerial = 0;

ScriptHashedCollection* Map() { return GraphicRegistry::get_instance()->m_Graphics; }

IndexedSet* SetOf(Canvas* c)
{
    const int32_t entry = ScriptHashedFind(Map(), &c);
    return entry >= 0 ? *static_cast<IndexedSet**>(ScriptHashedValueAt(Map(), entry)) : nullptr;
}

// Canvases whose engine object is gone leave with their sets.
void DropDeadCanvases()
{
    // The dead canvases are gathered first and removed afterwards, so the map does not change
    // while its entries are being walked.
    std::vector<Canvas*> dead;
    ScriptHashedCollection* map = Map();
    for (int32_t e = ScriptHashedNextEntry(map, 0); e >= 0; e = ScriptHashedNextEntry(map, e + 1))
    {
        Canvas* c = *static_cast<Canvas**>(ScriptHashedKeyAt(map, e));
        if (!Object::op_Implicit(c))
            dead.push_back(c);
    }
    for (Canvas* c : dead)
        ScriptHashedRemove(map, &c);
    if (!dead.empty())
        ++g_ChangeSerial;
}
} // namespace

GraphicRegistry* GraphicRegistry::get_instance()
{
    // s_Instance is assigned last, after the map has been made and checked, so later callers do
    // not find a registry without its map.
    if (s_Instance == nullptr)
    {
        auto* made = Support::NewObject<GraphicRegistry>();
        made->m_Graphics = static_cast<ScriptDictionaryOf<Canvas*, IndexedSetOf<Graphic*>*>*>(
            ScriptCollectionNew(ScriptTypeOf<ScriptDictionaryOf<Canvas*, IndexedSetOf<Graphic*>*>*>::Resolve()));
        ScriptNullCheck(made->m_Graphics);
        s_Instance = made;
    }
    return s_Instance;
}

void GraphicRegistry::RegisterGraphicForCanvas(Canvas* c, Graphic* graphic)
{
    ++g_ChangeSerial;
    if (!Object::op_Implicit(c))
        return;
    // Sets stay while their canvas lives, so the dead ones are pruned here,
    // where graphics come and go, rather than when a set empties.
    DropDeadCanvases();
    if (IndexedSet* set = SetOf(c))
    {
        set->Add(static_cast<ScriptObject*>(graphic));
        return;
    }
    // The first graphic of a canvas makes its set, which already holds that graphic when it enters
    // the map.
    IndexedSet* set = NewIndexedSet(ScriptClassSlot<Graphic>::klass);
    set->Add(static_cast<ScriptObject*>(graphic));
    ScriptHashedAdd(Map(), &c, &set, true);
}

void GraphicRegistry::UnregisterGraphicForCanvas(Canvas* c, Graphic* graphic)
{
    ++g_ChangeSerial;
    // With a destroyed canvas there is no single removal to do: the prune drops its whole set,
    // this graphic included.
    if (!Object::op_Implicit(c))
    {
        DropDeadCanvases();
        return;
    }
    // An emptied set stays: a script holding it from GetGraphicsForCanvas
    // sees the canvas's later graphics. Only dead canvases leave.
    if (IndexedSet* set = SetOf(c))
        set->Remove(static_cast<ScriptObject*>(graphic));
}

ScriptObject* GraphicRegistry::GetGraphicsForCanvas(Canvas* canvas)
{
    if (IndexedSet* set = canvas != nullptr ? SetOf(canvas) : nullptr)
        return set;
    // One empty list is shared by all callers whose canvas has no set, so it must not be written
    // to.
    if (s_EmptyList == nullptr)
        s_EmptyList = static_cast<ScriptListOf<Graphic*>*>(ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<Graphic>::klass)));
    return s_EmptyList;
}

IndexedSet* GraphicRegistry::FindGraphicsForCanvas(Canvas* canvas) { return canvas != nullptr ? SetOf(canvas) : nullptr; }

uint32_t GraphicRegistry::ChangeSerial() { return g_ChangeSerial; }

// Counts canvases whose set has been emptied too, and destroyed ones until the next prune.
int32_t GraphicRegistry::CanvasCount() { return ScriptCollectionCount(Map()); }

void RegisterGraphicRegistryClass(ScriptImage* image)
{
    ScriptClassBuilder<GraphicRegistry>(image, "TevloEngine.UI", "GraphicRegistry", ScriptGetCorlib().objectClass)
        .StaticField("s_Instance", &GraphicRegistry::s_Instance, kScriptFieldPrivate)
        .StaticField("s_EmptyList", &GraphicRegistry::s_EmptyList, kScriptFieldPrivate)
        .Field("m_Graphics", &GraphicRegistry::m_Graphics, kScriptFieldPrivate)
        .Method<&GraphicRegistry::get_instance>("get_instance")
        .Method<&GraphicRegistry::RegisterGraphicForCanvas>("RegisterGraphicForCanvas")
        .Method<&GraphicRegistry::UnregisterGraphicForCanvas>("UnregisterGraphicForCanvas")
        .Method<&GraphicRegistry::GetGraphicsForCanvas>("GetGraphicsForCanvas");
}
} // namespace TevloEngine::UI
