#include "Game/Battle/dieOfFateBehavior.h"
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

using namespace TevloEngine;
using namespace GameText;

void dieOfFateBehavior::Start()
{
    theMapScript = mapScreenBehavior::OfMainCamera();
    SetScale(get_gameObject(), Vector3{0.0f, 0.0f, 0.0f});
    Invoke(S("grow"), 0.25f);
}

void dieOfFateBehavior::grow()
{
    const Vector3 here = PositionOf(get_gameObject());
    posX = here.x;
    posY = here.y;
    ScaleTo(get_gameObject(), Vector3{1.5f, 1.5f, 1.0f}, 2.0f, nullptr);
    spinning = true;
    Invoke(S("moveToPlayer"), 1.2f);
}

void dieOfFateBehavior::moveToPlayer()
{
    spinning = true;
    ScaleTo(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f}, 0.75f, nullptr);
    const Vector3 player = PositionOf(ScriptNullCheck(ScriptNullCheck(theMapScript)->theEventScript)->thePlayer);
    MoveTo(get_gameObject(), player.x, player.y, 0.75f, "easeInBack");
    Invoke(S("killMe"), 0.75f);
}

void dieOfFateBehavior::killMe()
{
    ScriptNullCheck(ScriptNullCheck(theMapScript)->theEventScript)->dofCollected();
    Object::DestroyNow(get_gameObject());
}

void dieOfFateBehavior::Update()
{
    if (spinning)
        get_transform()->Rotate(0.0f, 0.0f, Time::get_deltaTime() * -600.0f);
}
