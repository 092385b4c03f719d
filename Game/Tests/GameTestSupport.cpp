/*
 * Builds named GameObjects through the script runtime: it allocates an instance, then runs the
 * naming constructor on it, so the engine classes must already be registered.
 */
#include "Game/Tests/GameTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace GameTests
{
TevloEngine::GameObject* NewGameObject(const char* name)
{
    auto* go = static_cast<TevloEngine::GameObject*>(ScriptObjectNew(ScriptClassSlot<TevloEngine::GameObject>::klass));
    go->ConstructWithName(ScriptStringNew(name));
    return go;
}
} // namespace GameTests
