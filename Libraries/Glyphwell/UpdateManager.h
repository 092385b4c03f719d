#pragma once
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

// Glyx.Glyx_UpdateManager: a component for a camera with a static list of
// scheduled text objects, emptied when that camera is about to cull. Text
// meshes are rebuilt by the text components themselves, never here.
namespace Glyx
{
struct Glyphwell;

struct Glyx_UpdateManager : TevloEngine::MonoBehaviour
{
    static ScriptListOf<Glyphwell*>* m_objectList;

    void Construct() { TevloEngine::MonoBehaviour::Construct(); }
    void Awake() {}
    // No duplicate or null test: an object may be listed several times.
    static void ScheduleObjectForUpdate(Glyphwell* obj);
    void OnPreCull();
};

void RegisterUpdateManagerClass(ScriptImage* image);
} // namespace Glyx
