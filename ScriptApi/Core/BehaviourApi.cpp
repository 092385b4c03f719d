// MonoBehaviour's print, which scripts call as a member of their behaviours.
// It is Debug.Log under another name: the entry reads as a script log, with
// the same source and trace as any other.
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace TevloEngine
{
void MonoBehaviour::print(ScriptObject* message) { Debug::Log(message); }
} // namespace TevloEngine
