#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}

// The floating number over a figure after a hurt or a heal.
struct characterCalloutBehavior : TevloEngine::MonoBehaviour
{
    Glyx::Glyphwell* theText;
    float fontSize;
    uint8_t fadeValue;
    bool canFade;
    float gravityValue;
    float maxDownwardSpeed;
    float upwardSpeed;
    bool isFalling;
    ScriptString* writeThis;
    ScriptString* theColor;

    void Construct();
    void Update();
    void setUpCallout(TevloEngine::GameObject* whoAmOn, ScriptString* whatToDisplay, bool hasTrajectory, bool isCrit);
    void setCrit();
    void fadeSelf();
    void killSelf();
};
