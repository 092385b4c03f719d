#include "Game/Screens/Vx2Init.h"
#include "Game/Items/Vx2UserType_item.h"
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

using namespace TevloEngine;

void Vx2Init::Start()
{
    // The registry outlives it: the object has done its work once awake.
    Object::DestroyNow(get_gameObject());
}

void Vx2Init::Init()
{
    Vx2TypeManager::Register(Vx2TypeManager::DefaultTypes());
    // The library keeps a place for the game's item; the game's own
    // serializer takes it.
    Vx2TypeManager::AddVx2Type(Vx2UserType_item::Type());
}

void RegisterVx2InitClass(ScriptImage* image)
{
    ScriptClassBuilder<Vx2Init>(image, "", "Vx2Init", ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&Vx2Init::Awake>("Awake", kScriptMethodPrivate)
        .Method<&Vx2Init::Start>("Start", kScriptMethodPrivate)
        .Method<&Vx2Init::Init>("Init");
}
