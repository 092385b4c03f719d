#include "Game/Battle/dialogBehavior.h"
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/awardBehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/eventPickerBehavior.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
ScriptString* Pick(const char* first, const char* second, const char* third)
{
    const int32_t draw = Random::Range(1, 4);
    return S(draw == 1 ? first : draw == 2 ? second : third);
}

void Select(Glyx::Glyphwell* text, Color32 color) { ScriptNullCheck(text)->set_color(color); }

GameObject* MakeChest(dialogBehavior* dialog, ScriptString* kind, GameObject* anchor)
{
    GameObject* chest = ScriptNullCheck(InstantiateResource("award"));
    ScriptNullCheck(chest->GetComponent<awardBehavior>())
        ->setReward(kind, ScriptNullCheck(dialog->theEventScript)->numberOfNodesVisited, ScriptNullCheck(dialog->theMapScript)->currentLevel,
            false);
    const Vector3 at = PositionOf(anchor);
    SetPosition(chest, Vector3{at.x, at.y + 0.2f, 0.0f});
    return chest;
}

// The whole part of a float draw from 1 to 7. The float draw includes its
// upper bound, and a die has no seventh face: exactly 7 lands on 6.
int32_t DrawFace()
{
    const int32_t face = Mathf::SaturatingToInt(Random::RangeFloat(1.0f, 7.0f));
    return face > 6 ? 6 : face;
}

Sprite* dialogDieBehavior::*const kSides[] = {&dialogDieBehavior::side1, &dialogDieBehavior::side2, &dialogDieBehavior::side3,
    &dialogDieBehavior::side4, &dialogDieBehavior::side5, &dialogDieBehavior::side6};
Sprite* dialogDieBehavior::*const kNormals[] = {&dialogDieBehavior::normal1, &dialogDieBehavior::normal2, &dialogDieBehavior::normal3,
    &dialogDieBehavior::normal4, &dialogDieBehavior::normal5, &dialogDieBehavior::normal6};
} // namespace

void dialogBehavior::Construct()
{
    MonoBehaviour::Construct();
    currentResult = 1;
}

void dialogBehavior::setupNewEvent()
{
    clearAllSelections();
    result2StartPoint = Random::Range(4, 8);
    result3StartPoint = Random::Range(9, 10);
    ScriptNullCheck(storyText)->set_text(S("Mystery room! Roll to continue..."));
    result1Award = pickBadReward();
    result2Award = pickMiddleReward();
    result3Award = pickGoodReward();
    for (Glyx::Glyphwell* label : {result1ObejctText, result2ObejctText, result3ObejctText})
        ScriptNullCheck(label)->set_text(S(""));
    ScriptNullCheck(result1)->set_text(S("1 - " + Int(result2StartPoint - 1)));
    ScriptNullCheck(result2)->set_text(S(Int(result2StartPoint) + " - " + Int(result3StartPoint - 1)));
    ScriptNullCheck(result3)->set_text(S(Int(result3StartPoint) + " - 12"));
    evilTreasure = MakeChest(this, result1Award, result1Object);
    createItem2();
    createItem3();
}

ScriptString* dialogBehavior::pickBadReward() { return Pick("damageLoss", "manaLoss", "healthLoss"); }
ScriptString* dialogBehavior::pickMiddleReward() { return Pick("mana", "health", "damage"); }
ScriptString* dialogBehavior::pickGoodReward() { return Pick("bestCurrency", "bestHealth", "bestDamage"); }

void dialogBehavior::createItem2() { basicTreasure = MakeChest(this, result2Award, result2Object); }
void dialogBehavior::createItem3() { bestTreasure = MakeChest(this, result3Award, result3Object); }

void dialogBehavior::clearAllSelections()
{
    for (Glyx::Glyphwell* text : {result1, result2, result3})
        Select(text, Color32{255, 255, 255, 255});
}

void dialogBehavior::result1Selected()
{
    currentResult = 1;
    Select(result1, Color32{255, 0, 0, 255});
}
void dialogBehavior::result2Selected()
{
    currentResult = 2;
    Select(result2, Color32{255, 0, 0, 255});
}
void dialogBehavior::result3Selected()
{
    currentResult = 3;
    Select(result3, Color32{255, 0, 0, 255});
}

void dialogBehavior::killChests()
{
    for (GameObject* chest : {evilTreasure, basicTreasure, bestTreasure})
        if (Object::op_Implicit(chest))
            ScriptNullCheck(chest->GetComponent<awardBehavior>())->Invoke(S("killMe"), 2.0f);
}

void dialogBehavior::setRewardInformation()
{
    if (currentResult == 3)
        theAward = result3Award;
    else if (currentResult == 2)
        theAward = result2Award;
    else if (currentResult == 1)
        theAward = result1Award;
}

void dialogBehavior::setRewardInformationSecondary()
{
    if (currentResult < 1 || currentResult > 3)
        return;
    eventPickerBehavior* picker = ScriptNullCheck(eventPicker);
    ScriptString* const awards[3] = {result1SecondaryAward, result2SecondaryAward, result3SecondaryAward};
    const float amounts[3] = {picker->reward1NumbericsSecondary, picker->reward2NumbericsSecondary, picker->reward3NumbericsSecondary};
    theAward = awards[currentResult - 1];
    spellNumberics = amounts[currentResult - 1];
}

void dialogDieBehavior::Construct()
{
    MonoBehaviour::Construct();
    currentSide = 1;
    dieNumber = 1;
}

void dialogDieBehavior::Start()
{
    if (Is(Application::get_loadedLevelName(), "levelSelect"))
        return;
    theMapScript = mapScreenBehavior::OfMainCamera();
    // Outside the map scene there is no room to report to; a landing then
    // reports the missing room instead of the start failing.
    if (theMapScript != nullptr && Object::op_Implicit(theMapScript->eventScreen))
        theEventScript = theMapScript->eventScreen->GetComponent<eventBehavior>();
}

void dialogDieBehavior::finishSetup()
{
    for (int i = 0; i < 6; ++i)
        this->*kSides[i] = this->*kNormals[i];
    currentSide = 1;
    setSide();
}

void dialogDieBehavior::beginRoll(int32_t numberOfRolls)
{
    rollValue = 0;
    for (int32_t i = 0; i < numberOfRolls; ++i)
        Invoke(S(i == numberOfRolls - 1 ? "finalRoll" : "roll"), float(i) / 20.0f);
}

void dialogDieBehavior::roll()
{
    currentSide = DrawFace();
    setSide();
}

void dialogDieBehavior::setSide()
{
    if (currentSide < 1 || currentSide > 6)
        return;
    ScriptNullCheck(get_gameObject()->GetComponent<SpriteRenderer>())->set_sprite(this->*kSides[currentSide - 1]);
}

void dialogDieBehavior::finalRoll()
{
    PlaySceneSound("diceLandingOnPosition");
    SetScale(get_gameObject(), Vector3{2.0f, 2.0f, 1.0f});
    currentSide = DrawFace();
    rollValue = currentSide;
    setSide();
    ScaleTo(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f}, 0.25f, nullptr);
    if (!isGambleDie)
    {
        ScriptNullCheck(theEventScript)->rollCompleted();
        return;
    }
    const int32_t step = PlayerPrefs::GetInt(S("currentTutorialCallout"), 0);
    if (step == 6 || step == 7)
    {
        currentSide = rollValue = step == 6 ? 2 : 5;
        setSide();
    }
    ScriptNullCheck(theGambleScript)->rollComplete(rollValue);
}

void dialogDieBehavior::setForNewEvent()
{
    finishSetup();
    rolling = false;
}
