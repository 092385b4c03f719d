/*
 * Builds a row of inventory slots or level buttons and turns one finger's press, move and release
 * into a drag of the row or a tap on an element. setActorTag comes first, since it picks the kind
 * of row and its measures; createObjects then makes the elements and the scroll limits from them.
 * The class's Update is empty, so handleScrolling has to be called each frame from outside. No
 * list of elements is kept: they are looked up by tag when needed, and the place number stored on
 * them ties them to their spot.
 */
#include "Game/Items/sliderBehavior.h"
#include <cmath>
#include <cstring>
#include <vector>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Items/inventory.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// One element of the row: its object, its place, and the picture whose
// width makes its tap area.
struct Element
{
    GameObject* object;
    int32_t place;
    Renderer* picture;
};

bool IsSlots(const sliderBehavior* strip) { return Is(strip->anchorTag, "inventorySlot"); }

// Collects the elements by tag in whatever order the lookup gives, so callers go by place and not
// by index. draggableOnly leaves out slots whose canDrag is false; it has no effect on level
// buttons.
std::vector<Element> Elements(sliderBehavior* strip, bool draggableOnly)
{
    std::vector<Element> elements;
    ScriptArrayOf<GameObject*>* found = GameObject::FindGameObjectsWithTag(strip->anchorTag);
    for (uintptr_t i = 0; found != nullptr && i < ScriptArrayLength(found); ++i)
    {
        GameObject* object = found->Data()[i];
        if (!Object::op_Implicit(object))
            continue;
        if (IsSlots(strip))
        {
            auto* slot = object->GetComponent<inventorySlotBehavior>();
            if (slot == nullptr || (draggableOnly && !slot->canDrag))
                continue;
            elements.push_back({object, slot->positionInSlider, slot->myHolderRenderer});
        }
        else
        {
            // The level buttons belong to the base screen; their place is the
            // field of that name on the button's behaviour.
            ScriptArrayOf<MonoBehaviour*>* parts = object->GetComponents<MonoBehaviour>();
            for (uintptr_t k = 0; parts != nullptr && k < ScriptArrayLength(parts); ++k)
                if (const ScriptField* field = ScriptClassGetFieldFromName(parts->Data()[k]->klass, "positionInSlider"))
                {
                    int32_t place = 0;
                    // The field is read by its offset as four raw bytes, so positionInSlider has
                    // to stay a 32-bit integer in the button's class.
                    std::memcpy(&place, reinterpret_cast<char*>(parts->Data()[k]) + field->offset, sizeof place);
                    elements.push_back({object, place, object->GetComponent<Renderer>()});
                    // The first behaviour with the field wins, which keeps an object from entering
                    // the row twice.
                    break;
                }
        }
    }
    return elements;
}

Vector3 PointerInWorld()
{
    return ScriptNullCheck(Camera::get_main())->ScreenToWorldPoint(Input::get_mousePosition());
}
} // namespace

void sliderBehavior::Construct()
{
    MonoBehaviour::Construct();
    distanceBetweenSlots = 0.574f;
    scrollDistThreshold = 0.05f;
    numberOfSlots = 12;
    slotStartLeft = -1.463f;
    scrollInputY = -0.582f;
    scrollInputHeight = 0.5f;
    selectionDist = 0.25f;
    anchorTag = S("");
}

void sliderBehavior::Start()
{
    // Replaces the 0.05 from Construct: a press becomes a drag only after more than 0.25 world
    // units sideways.
    scrollDistThreshold = 0.25f;
    selectionDist = 1.0f;
}

void sliderBehavior::setActorTag(ScriptString* theTag)
{
    scrolling = false;
    anchorTag = theTag;
    const float cameraX = MainCameraPosition().x;
    const float y = PositionOf(get_gameObject()).y;
    if (Is(theTag, "inventorySlot"))
    {
        // The touch band reaches scrollInputHeight to both sides of scrollInputY, so here it runs
        // from y - 0.6 to y; for the level buttons below it runs from y - 0.8 to y + 0.4.
        scrollInputY = y - 0.3f;
        scrollInputHeight = 0.3f;
        distanceBetweenSlots = 0.574f;
        slotStartLeft = cameraX - 1.463f;
        scrollXposition = 0.0f;
    }
    else if (Is(theTag, "dungeonBTN"))
    {
        scrollInputY = y - 0.2f;
        scrollInputHeight = 0.6f;
        distanceBetweenSlots = 1.0f;
        slotStartLeft = cameraX - 1.463f;
        scrollXposition = 0.0f;
    }
}

void sliderBehavior::createObjects()
{
    if (IsSlots(this))
    {
        inventory* owner = ScriptNullCheck(get_gameObject()->GetComponent<inventory>());
        numberOfSlots = ItemLists::Count(owner->playerInventory);
        for (int32_t i = 0; i < numberOfSlots; ++i)
        {
            GameObject* made = ScriptNullCheck(InstantiateResource("inventorySlot"));
            SetPosition(made, Vector3{slotStartLeft + distanceBetweenSlots * float(i), scrollInputY, 0.0f});
            inventorySlotBehavior* slot = ScriptNullCheck(made->GetComponent<inventorySlotBehavior>());
            slot->placeInSlideBar();
            slot->positionInSlider = i;
            slot->slotNumber = i;
        }
    }
    else if (Is(anchorTag, "dungeonBTN"))
    {
        numberOfSlots = 9;
        for (int32_t i = 0; i < numberOfSlots; ++i)
        {
            GameObject* made = ScriptNullCheck(InstantiateResource("dungeonBTN"));
            SetPosition(made, Vector3{slotStartLeft + distanceBetweenSlots * float(i), scrollInputY, 0.0f});
            // Places count from 0 but levels from 1, so place 8 is level 9.
            const int32_t level = i + 1;
            made->SendMessage(S("finishSetup"), ScriptValueBox(ScriptGetCorlib().int32Class, &level), SendMessageOptions::DontRequireReceiver);
            ScriptArrayOf<MonoBehaviour*>* parts = made->GetComponents<MonoBehaviour>();
            for (uintptr_t k = 0; parts != nullptr && k < ScriptArrayLength(parts); ++k)
                if (const ScriptField* field = ScriptClassGetFieldFromName(parts->Data()[k]->klass, "positionInSlider"))
                    std::memcpy(reinterpret_cast<char*>(parts->Data()[k]) + field->offset, &i, sizeof i);
        }
    }
    maxLeftScroll = slotStartLeft;
    maxRightScroll = MainCameraPosition().x + 1.407f;
}

void sliderBehavior::handleScrolling()
{
    const Vector3 pointer = PointerInWorld();
    if (Input::GetMouseButtonDown(0))
    {
        // Looked up anew on each press; without a draggable element at place 0 it stays null and
        // the press starts no drag.
        scrollAnchorActor = nullptr;
        for (const Element& e : Elements(this, true))
            if (e.place == 0)
            {
                scrollAnchorActor = e.object;
                scorllAnchorOrigX = PositionOf(e.object).x;
            }
        if (pointer.y >= scrollInputY - scrollInputHeight && pointer.y <= scrollInputY + scrollInputHeight &&
            scrollAnchorActor != nullptr)
        {
            mouseDown = true;
            scrolling = false;
            initialClickX = pointer.x;
        }
    }
    if (mouseDown && !scrolling &&
        (pointer.x > initialClickX + scrollDistThreshold || pointer.x < initialClickX - scrollDistThreshold))
    {
        scrolling = true;
        // The drag is measured from here and not from the click, so the row does not jump by the
        // threshold when it starts to move.
        initialDragX = pointer.x;
    }
    if (scrolling && Object::op_Implicit(scrollAnchorActor))
    {
        scrollXposition = pointer.x - initialDragX;
        Vector3 anchor = PositionOf(scrollAnchorActor);
        anchor.x = scorllAnchorOrigX + scrollXposition;
        if (anchor.x > maxLeftScroll)
            anchor.x = maxLeftScroll;
        // The last element stands numberOfSlots - 1 steps right of the first. With 12 slots at
        // 0.574 and the camera at x 0 this is 1.407 - 6.314 = -4.907, so the first slot moves
        // between -4.907 and -1.463.
        const float rightmost = maxRightScroll - distanceBetweenSlots * float(numberOfSlots - 1);
        if (anchor.x < rightmost)
            anchor.x = rightmost;
        SetPosition(scrollAnchorActor, anchor);
        for (const Element& e : Elements(this, true))
            if (e.place >= 1)
            {
                Vector3 at = PositionOf(e.object);
                at.x = anchor.x + distanceBetweenSlots * float(e.place);
                SetPosition(e.object, at);
            }
    }
    if (Input::GetMouseButtonUp(0))
    {
        mouseDown = false;
        // A release without a drag is a tap. Slots with canDrag false are included here, so they
        // can be selected though they do not scroll.
        if (!scrolling)
            for (const Element& e : Elements(this, false))
            {
                if (e.picture == nullptr)
                    continue;
                const Vector3 at = PositionOf(e.object);
                const float dx = pointer.x - at.x, dy = pointer.y - at.y;
                // The tap area is a circle around the element with half the picture's width as its
                // radius; a picture 0.5 wide takes taps closer than 0.25.
                if (std::sqrt(dx * dx + dy * dy) < e.picture->get_bounds().m_Extents.x)
                    if (auto* follower = e.object->GetComponent<selectionFollowerBehavior>())
                        follower->select();
            }
        // Cleared only after the tap test above, which needs to know whether this press was a
        // drag.
        scrolling = false;
    }
}
