#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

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

// One frame of a floating text (the callouts and a chest's contents): it
// falls under its own gravity down to its top speed, and once fading loses
// 15 of alpha a frame until its object is destroyed. Gives false once the
// object is gone, else the colour the text's colour name and fade give.
bool StepFloatingText(TevloEngine::MonoBehaviour& self, bool isFalling, float maxDownwardSpeed, float gravityValue, bool canFade,
                      uint8_t& fadeValue, const ScriptString* colorName, TevloEngine::Color32& color);
