/*
 * Shows short coloured words over a battle figure that move, fade and then destroy themselves.
 * setUpCallout places the object, gives it a velocity and starts its timers, and Update then
 * writes text and colour every frame. The fall, fade and colour rules are in StepFloatingText,
 * which the chest reward lines use too.
 */
#include "Game/Battle/characterCalloutBehavior.h"
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

void characterCalloutBehavior::Construct()
{
    MonoBehaviour::Construct();
    fontSize = 2.67f;
    fadeValue = 255;
    gravityValue = -1.0f;
    maxDownwardSpeed = -0.5f;
    upwardSpeed = 3.5f;
    theColor = S("white");
}

void characterCalloutBehavior::setUpCallout(GameObject* whoAmOn, ScriptString* whatToDisplay, bool hasTrajectory, bool isCrit)
{
    const Vector3 figure = PositionOf(whoAmOn);
    const Vector3 here = PositionOf(get_gameObject());
    SetPosition(get_gameObject(), Vector3{figure.x, figure.y, here.z});
    writeThis = whatToDisplay;
    Rigidbody2D* body = ScriptNullCheck(get_rigidbody2D());
    if (hasTrajectory)
    {
        // The sideways range leans towards the middle of the view: a figure on the left sends its
        // words between -0.15 and 0.75, one on the right the mirror of that.
        const bool leftOfView = figure.x < MainCameraPosition().x;
        const float vx = leftOfView ? Random::RangeFloat(-0.15f, 0.75f) : Random::RangeFloat(-0.75f, 0.15f);
        const float vy = Random::RangeFloat(upwardSpeed - 0.5f, upwardSpeed);
        body->set_velocity(Vector2{vx, vy});
        isFalling = true;
    }
    else
    {
        body->set_velocity(Vector2{0.0f, upwardSpeed});
        theColor = S("green");
    }
    Invoke(S("killSelf"), 2.0f);
    Invoke(S("fadeSelf"), 0.75f);
    // Comes last, because setCrit replaces the green set above and puts its prefix on the text
    // already stored in writeThis.
    if (isCrit)
        setCrit();
}

void characterCalloutBehavior::setCrit()
{
    theColor = S("red");
    SetScale(get_gameObject(), Vector3{1.2f, 1.2f, 1.0f});
    writeThis = S("Crit! " + U(writeThis));
}

// Advances one frame and fills color for the caller. A false result means the object was destroyed
// and color was not set.
bool StepFloatingText(MonoBehaviour& self, bool isFalling, float maxDownwardSpeed, float gravityValue, bool canFade, uint8_t& fadeValue,
                      const ScriptString* colorName, Color32& color)
{
    if (isFalling)
    {
        Rigidbody2D* body = ScriptNullCheck(self.get_rigidbody2D());
        // The pull stops once the fall reaches maxDownwardSpeed, so the words drift down instead
        // of speeding up.
        if (body->get_velocity().y > maxDownwardSpeed)
            body->AddForce(Vector2{0.0f, gravityValue});
    }
    if (canFade && fadeValue != 0)
    {
        // The alpha drops by 15 per call, from 255 to 15 in 16 calls, and the next call destroys
        // the object. Testing first keeps the unsigned byte from wrapping round to a bright value.
        if (fadeValue > 15)
            fadeValue = uint8_t(fadeValue - 15);
        else
        {
            Object::DestroyNow(self.get_gameObject());
            return false;
        }
    }
    color = Color32{255, 255, 255, fadeValue};
    if (Is(colorName, "green"))
        color = Color32{0, 255, 0, fadeValue};
    else if (Is(colorName, "red"))
        // A light red, which reads at 3:1 on the halls' dark red walls too.
        color = Color32{255, 120, 120, fadeValue};
    return true;
}

void characterCalloutBehavior::Update()
{
    Color32 color{};
    if (!StepFloatingText(*this, isFalling, maxDownwardSpeed, gravityValue, canFade, fadeValue, theColor, color))
        return;
    Glyx::Glyphwell* text = ScriptNullCheck(theText);
    text->set_color(color);
    text->set_text(writeThis);
}

void characterCalloutBehavior::fadeSelf() { canFade = true; }
void characterCalloutBehavior::killSelf() { Object::DestroyNow(get_gameObject()); }
