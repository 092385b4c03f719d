#pragma once
#include "ScriptApi/Core/TevloEngineObjects.h"

// A horizontal row of equal elements that one finger drags sideways within
// limits and taps to select; it moves only the element at place 0 and keeps
// every other one at its distance to the right of it.
struct sliderBehavior : TevloEngine::MonoBehaviour
{
    float distanceBetweenSlots;
    float scrollDistThreshold;
    float maxLeftScroll;
    float maxRightScroll;
    bool scrolling;
    bool mouseDown;
    float initialDragX;
    float initialClickX;
    float scrollXposition;
    TevloEngine::GameObject* scrollAnchorActor;
    float scorllAnchorOrigX;
    ScriptString* anchorTag;
    int32_t numberOfSlots;
    float slotStartLeft;
    float scrollInputY;
    float scrollInputHeight;
    float selectionDist;

    void Construct();
    void Start();
    void Update() {}
    void setActorTag(ScriptString* theTag);
    void createObjects();
    void handleScrolling();
};
