/*
 * Keeps one static list of text objects and empties it before a camera culls. Scheduling only
 * appends, and OnPreCull drops the entries without calling into them. The list is shared by all
 * instances, so the first OnPreCull to run clears it for the others.
 */
#include "Libraries/Glyphwell/UpdateManager.h"
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace Glyx
{
ScriptListOf<Glyphwell*>* Glyx_UpdateManager::m_objectList = nullptr;

void Glyx_UpdateManager::ScheduleObjectForUpdate(Glyphwell* obj)
{
    // The list is created on the first call, so OnPreCull has to cope with a null one.
    if (m_objectList == nullptr)
        m_objectList = NewList<Glyphwell>();
    ListAdd(m_objectList, obj);
}

void Glyx_UpdateManager::OnPreCull()
{
    TevloEngine::Debug::Log(ScriptStringNew("OnPreCull() called."));
    if (m_objectList == nullptr || m_objectList->_size == 0)
        return;
    // The scheduled objects need nothing here: each rebuilds its own mesh
    // when a camera is about to draw it.
    for (int32_t i = 0; i < m_objectList->_size; ++i)
        m_objectList->Items()->Data()[i] = nullptr;
    // The slots were nulled first because the backing array is kept: its old references would hold
    // the text objects reachable.
    m_objectList->_size = 0;
    // A changed version tells a running enumerator that the list was modified.
    ++m_objectList->_version;
}

void RegisterUpdateManagerClass(ScriptImage* image)
{
    ScriptClassBuilder<Glyx_UpdateManager>(image, "Glyx", "Glyx_UpdateManager", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Record(ExecuteInEditModeRecord())
        .StaticField("m_objectList", &Glyx_UpdateManager::m_objectList, kScriptFieldPrivate)
        .Method<&Glyx_UpdateManager::Construct>(".ctor")
        .Method<&Glyx_UpdateManager::Awake>("Awake", kScriptMethodPrivate)
        .Method<&Glyx_UpdateManager::ScheduleObjectForUpdate>("ScheduleObjectForUpdate")
        .Method<&Glyx_UpdateManager::OnPreCull>("OnPreCull", kScriptMethodPrivate);
}
} // namespace Glyx
