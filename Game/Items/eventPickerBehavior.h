#pragma once
#include "ScriptApi/Core/TevloEngineObjects.h"

// The table of the room's text events: picks one not picked before and
// copies its row into its fields.
struct eventPickerBehavior : TevloEngine::MonoBehaviour
{
    ScriptListOf<int32_t>* eventsVisitedInRandom;
    int32_t maxOptionsInPool;
    int32_t selectedEventNumber;
    ScriptString* eventDescription;
    ScriptString* result1Text;
    ScriptString* result2Text;
    ScriptString* result3Text;
    ScriptString* result1Reward;
    ScriptString* result2Reward;
    ScriptString* result3Reward;
    float reward1Numberics;
    float reward2Numberics;
    float reward3Numberics;
    ScriptString* result1RewardSecondary;
    ScriptString* result2RewardSecondary;
    ScriptString* result3RewardSecondary;
    float reward1NumbericsSecondary;
    float reward2NumbericsSecondary;
    float reward3NumbericsSecondary;
    int32_t result2StartPoint;
    int32_t result3StartPoint;
    int32_t questChainPart;
    bool questChainAvailable;
    bool onQuestChain;

    void Construct();
    void Start() { findRandomEvent(); }
    void Update() {}
    void findRandomEvent();
    void pickAnEvent() { findRandomEvent(); }

    // The numbers picked so far, in order.
    int32_t VisitedCount() const;
    int32_t VisitedAt(int32_t index) const;
};
