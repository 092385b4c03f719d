#include "Game/Screens/Vx2Init.h"
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

using namespace TevloEngine;

void Vx2Init::Start()
{
    // The registry outlives it: the object has done its work once awake.
    Object::DestroyNow(get_gameObject());
}

void Vx2Init::Init() { Vx2TypeManager::Register(Vx2TypeManager::DefaultTypes()); }

void RegisterVx2InitClass(ScriptImage* image)
{
    ScriptClassBuilder<Vx2Init>(image, "", "Vx2Init", ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&Vx2Init::Awake>("Awake", kScriptMethodPrivate)
        .Method<&Vx2Init::Start>("Start", kScriptMethodPrivate)
        .Method<&Vx2Init::Init>("Init");
}
