/*
 * Picks one of four text events at random and copies its row into the behaviour's flat fields,
 * then rolls the points where the second and third results start. The pick is a number from 1 to
 * 8, remembered in a script list so that it doesn't come up again until all eight have been used.
 * Construct must run first, since it creates that list and the count and the scan both read it.
 */
#include "Game/Items/eventPickerBehavior.h"
#include "Game/Battle/BattleText.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// One outcome of an event: its text and up to two rewards, each a word and an amount. The word
// "none" with amount 0 fills a reward that isn't given.
struct Result
{
    const char* text;
    const char* reward;
    float amount;
    const char* secondary;
    float secondaryAmount;
};
struct Event
{
    const char* description;
    // In the first row, 4, 6, 8, 10 puts the second result's start at 4 or 5 and the third's at 8
    // or 9.
    int32_t start2Low, start2High, start3Low, start3High; // integer ranges, upper bound excluded
    Result results[3];
};

// findRandomEvent reaches these rows through a remainder by 4, so a row added here is not picked
// until that number changes too.
const Event kEvents[] = {
    {"You open a Door. A ceiling mounted axe drops towards you, but:", 4, 6, 8, 10,
        {{"Wait, no butts. It hits you in the head", "loseMana", 0.2f, "loseHealth", 0.3f},
            {"the axe grazes your arm", "loseHealth", 0.15f, "none", 0.0f},
            {"You use magic to stop it anyways", "loseMana", 0.1f, "none", 0.0f}}},
    {"You come across several chairs playing a game of poker, a large throne asks you to join them, you:", 4, 6, 6, 9,
        {{"take a seat. The chairs take your shirt ", "loseMana", 0.2f, "none", 0.0f},
            {"decide you can\u2019t trust chairs to play fair", "none", 0.0f, "none", 0.0f},
            {"magically rig the game", "gainDamage", 3.0f, "loseMana", 0.2f}}},
    {"A spike falls from the ceiling, because you are the main character, it\u2019s spent 1,000 years growing so it could be part of "
     "your unique story.",
        4, 6, 8, 9,
        {{"It hits you right on the head, and can die happy", "loseHealth", 0.3f, "none", 0.0f},
            {"it misses. Shoot, this will totally NEVER happen again", "none", 0.0f, "none", 0.0f},
            {"It misses, but it blows you a magic kiss", "gainMana", 2.0f, "gainMaxMana", 10.0f}}},
    {"You come across an amazing, super cool, awesome free to play arcade game in the dungeon. You want to support the designers so "
     "they can afford to eat and stuff, so you",
        2, 4, 8, 10,
        {{"Tell your mom about it", "none", 0.0f, "none", 0.0f}, {"Tell all your friends about it", "gainHealth", 4.0f, "gainMana", 4.0f},
            {"Buy something in the shop, because good games deserve a little support", "gainDamage", 5.0f, "gainMaxMana", 10.0f}}},
};

} // namespace

void eventPickerBehavior::Construct()
{
    MonoBehaviour::Construct();
    eventsVisitedInRandom =
        static_cast<ScriptListOf<int32_t>*>(ScriptCollectionNew(ScriptGetGenericListClass(ScriptGetCorlib().int32Class)));
    // Gives the secondary rewards a word to compare with before the first event is copied in.
    result1RewardSecondary = result2RewardSecondary = result3RewardSecondary = S("none");
}

int32_t eventPickerBehavior::VisitedCount() const { return ScriptNullCheck(eventsVisitedInRandom)->_size; }

// The index isn't checked here: it must be at least 0 and below VisitedCount.
int32_t eventPickerBehavior::VisitedAt(int32_t index) const
{
    return eventsVisitedInRandom->Items()->Data()[index];
}

void eventPickerBehavior::findRandomEvent()
{
    maxOptionsInPool = 8;
    // Once every number has been picked, a new round of the eight starts:
    // waiting for a number that is not in the list could never end.
    if (VisitedCount() >= maxOptionsInPool)
        CallList(eventsVisitedInRandom, "Clear", 0, nullptr);
    selectedEventNumber = Random::Range(1, 9);
    // A hit draws a new number and sets i to -1, so the scan starts over at entry 0. With 3 and 5
    // in the list, a draw of 5 is replaced; if the new one is 3, the restarted scan catches it,
    // while a 7 passes both.
    for (int32_t i = 0; i < VisitedCount(); ++i)
        if (VisitedAt(i) == selectedEventNumber)
        {
            selectedEventNumber = Random::Range(1, maxOptionsInPool + 1);
            i = -1;
        }
    // Numbers 1 and 5 both give row 0, and 4 and 8 both give row 3, so each event comes up twice
    // in a full round of eight.
    const Event& e = kEvents[(selectedEventNumber - 1) % 4];
    eventDescription = S(e.description);
    // These tables of field addresses let one loop fill the three numbered sets of fields; their
    // order must match the order of the results.
    ScriptString** texts[] = {&result1Text, &result2Text, &result3Text};
    ScriptString** rewards[] = {&result1Reward, &result2Reward, &result3Reward};
    float* amounts[] = {&reward1Numberics, &reward2Numberics, &reward3Numberics};
    ScriptString** secondaries[] = {&result1RewardSecondary, &result2RewardSecondary, &result3RewardSecondary};
    float* secondaryAmounts[] = {&reward1NumbericsSecondary, &reward2NumbericsSecondary, &reward3NumbericsSecondary};
    for (int k = 0; k < 3; ++k)
    {
        *texts[k] = S(e.results[k].text);
        *rewards[k] = S(e.results[k].reward);
        *amounts[k] = e.results[k].amount;
        *secondaries[k] = S(e.results[k].secondary);
        *secondaryAmounts[k] = e.results[k].secondaryAmount;
    }
    result2StartPoint = Random::Range(e.start2Low, e.start2High);
    result3StartPoint = Random::Range(e.start3Low, e.start3High);
    // Keeps the third start after the second. The present rows have ranges that don't overlap, so
    // this matters when a row with closer ranges is added.
    if (result3StartPoint <= result2StartPoint)
        result3StartPoint = result2StartPoint + 1;
    // The two caps keep that order: starts of 12 and 13 become 11 and 12.
    if (result2StartPoint >= 12)
        result2StartPoint = 11;
    if (result3StartPoint >= 13)
        result3StartPoint = 12;
    // The number is recorded, not the row, so 1 and 5 count as separate picks though they show the
    // same event.
    int32_t picked = selectedEventNumber;
    void* args[] = {&picked};
    CallList(eventsVisitedInRandom, "Add", 1, args);
}
