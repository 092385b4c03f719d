#pragma once
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}
struct mapScreenBehavior;
struct eventBehavior;

// The banner that announces a trait or a boss ability over its side's figure.
struct traitCalloutBehavior : TevloEngine::MonoBehaviour
{
    Glyx::Glyphwell* myText;
    bool isGood;
    eventBehavior* theEventScript;
    mapScreenBehavior* theMapScript;
    ScriptString* traitTitle;

    void Start();
    void showCallout(bool iAmGood);
    void slideUp();
    void killSelf();
    void callNextCallout();
};

// The text a trait's banner shows, or null for an identifier without one.
const char* TraitBannerText(const ScriptString* trait);

// The banner that slams in on the side that takes the lead of a round.
struct winnerCalloutBehavior : TevloEngine::MonoBehaviour
{
    mapScreenBehavior* theMapScript;
    eventBehavior* theEventScript;

    void Start();
    void fallIn(bool isGood, bool isTie);
    void fallInGamble();
    void shakeScreen();
    void shrinkThenKill();
    void killMe();
};
