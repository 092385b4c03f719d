#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CameraScriptClasses.h"

using namespace TevloEngine;


mapScreenBehavior* mapScreenBehavior::OfMainCamera()
{
    Camera* camera = Camera::get_main();
    if (!Object::op_Implicit(camera))
        return nullptr;
    return camera->get_gameObject()->GetComponent<mapScreenBehavior>();
}

void nodeBehavior::Construct()
{
    MonoBehaviour::Construct();
    whatAmI = ScriptStringNew("none");
    difficultyLevel = 1;
    enemyType = ScriptStringNew("none");
}
