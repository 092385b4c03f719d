#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "Game/Items/Tests/ItemsTestRoom.h"
#include "Game/Items/inventory.h"
#include "Game/Items/item.h"
#include "Game/Items/sliderBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace TE = TevloEngine;

// The open inventory's strip and its item pictures under a pointer moved
// through the engine's input: the mouse position and button as the host
// reports them, one frame per step, seen by the scripts' Update.
class PointerDragTest : public ItemsTestRoom
{
protected:
    void SetUp() override
    {
        ItemsTestRoom::SetUp();
        ::Camera& camera = *NativeCamera();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.6f);
        StartInventory(false);
    }

    ::Camera* NativeCamera() { return ScriptingObjectToObject<::GameObject>(map->get_gameObject()).QueryComponentOfType<::Camera>(); }
    static InputManager& Input() { return static_cast<InputManager&>(GetManagerTable().GetManager(kInputManagerSlot)); }

    void PointAt(float x, float y)
    {
        const Vector3f screen = NativeCamera()->WorldToScreenPoint(Vector3f(x, y, 0.0f));
        Input().SetMousePosition(Vector2f(screen.x, screen.y));
    }
    // The button goes down at (x, y), the pointer moves to each of `path`
    // a frame at a time, and the button comes up at the last point.
    void Drag(float x, float y, const std::vector<float>& path, float pathY)
    {
        PointAt(x, y);
        Input().SetKeyState(kMouseButtonKeyCode, true);
        Frames(1);
        for (float to : path)
        {
            PointAt(to, pathY);
            Frames(1);
        }
        Input().SetKeyState(kMouseButtonKeyCode, false);
        Frames(1);
    }

    // A bag of `count` items, the screen open and its strip laid out.
    void OpenWithItems(int count)
    {
        for (int i = 0; i < count; ++i)
            bag->addItemToInventory(bag->createRandomItem(1, 1));
        Script([&] { bag->inventoryOpened(); });
        Frames(1);
    }

    // The strip's slots by their place, and their x positions.
    std::vector<float> PlacesX()
    {
        std::vector<inventorySlotBehavior*> slots = BagSlots();
        std::sort(slots.begin(), slots.end(), [](auto* a, auto* b) { return a->positionInSlider < b->positionInSlider; });
        std::vector<float> xs;
        for (inventorySlotBehavior* slot : slots)
            xs.push_back(slot->get_transform()->get_position().x);
        return xs;
    }
};

// A drag past the threshold inside the strip's band moves the first slot by
// the pointer's travel, within the strip's two limits, and every other slot
// keeps its distance; a short move, or a press outside the band, moves
// nothing.
TEST_F(PointerDragTest, TheStripFollowsADragWithinItsLimits)
{
    constexpr int kSlots = 8;
    OpenWithItems(kSlots);
    sliderBehavior* strip = bag->get_gameObject()->GetComponent<sliderBehavior>();
    ASSERT_NE(strip, nullptr);
    const float band = strip->scrollInputY;
    const float spacing = strip->distanceBetweenSlots;
    const float left = strip->maxLeftScroll;
    const float right = strip->maxRightScroll - spacing * float(kSlots - 1);
    ASSERT_EQ(size_t(kSlots), PlacesX().size());
    ASSERT_NEAR(left, PlacesX().front(), 1e-4f);

    const struct
    {
        const char* what;
        float pressY;
        std::vector<float> path;
        float firstX;
    } cases[] = {
        // Travel counts from where the pointer passed the threshold.
        {"a drag left", band, {-0.2f, -0.6f, -1.0f}, left - 0.4f},
        {"back right, past the left limit", band, {0.5f, 2.5f}, left},
        {"far left, to the right limit", band, {-3.0f, -6.0f}, right},
        {"a move under the threshold", band, {-0.1f}, right},
        {"a press above the band", band + 1.0f, {2.0f, 3.0f}, right},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Drag(0.0f, c.pressY, c.path, c.pressY);
        const std::vector<float> xs = PlacesX();
        ASSERT_EQ(size_t(kSlots), xs.size());
        EXPECT_NEAR(c.firstX, xs[0], 1e-3f);
        for (int i = 1; i < kSlots; ++i)
            EXPECT_NEAR(xs[0] + spacing * float(i), xs[size_t(i)], 1e-3f) << "place " << i;
        EXPECT_FALSE(strip->mouseDown);
        EXPECT_FALSE(strip->scrolling);
    }
}

// An item picture dragged onto the equipment slot of its kind takes that
// slot and sends the slot's item to where it came from; dropped on a slot of
// another kind, or away from every slot, it slides back to its own.
TEST_F(PointerDragTest, AnItemPictureDropsOnlyOnASlotOfItsKind)
{
    TE::GameObject* bagSlotObject = Make("bagSlot");
    SetTag(bagSlotObject, "inventorySlot");
    Place(bagSlotObject, -1.0f, -0.6f);
    inventorySlotBehavior* bagSlot = Add<inventorySlotBehavior>(bagSlotObject);
    bagSlot->whatSlotAmI = T("none");
    const float slotX[4] = {-0.6f, -0.2f, 0.2f, 0.6f};
    for (int i = 0; i < 4; ++i)
        Place(equipment[size_t(i)]->get_gameObject(), slotX[i], 0.4f);

    auto makeIcon = [&](const char* kind, inventorySlotBehavior* holder) {
        TE::GameObject* object = Make("itemIcon");
        SetTag(object, "items");
        itemIconBehavior* icon = Add<itemIconBehavior>(object);
        icon->itemInformation = bag->createRandomItem(1, 1);
        icon->itemInformation->equipType = T(kind);
        Script([&] { icon->setMyHolder(holder); });
        return icon;
    };
    inventorySlotBehavior* helmSlot = EquipmentSlot("helm");
    ASSERT_NE(helmSlot, nullptr);
    itemIconBehavior* worn = makeIcon("helm", helmSlot);
    itemIconBehavior* carried = makeIcon("helm", bagSlot);
    itemIconBehavior* weapon = makeIcon("weapon", EquipmentSlot("weapon"));
    Frames(30);

    auto dragTo = [&](itemIconBehavior* icon, float x, float y) {
        const TE::Vector3 from = icon->get_transform()->get_position();
        PointAt(from.x, from.y);
        Input().SetKeyState(kMouseButtonKeyCode, true);
        Script([&] { icon->OnMouseDown(); });
        Frames(1);
        for (int step = 1; step <= 4; ++step)
        {
            PointAt(from.x + (x - from.x) * float(step) / 4.0f, from.y + (y - from.y) * float(step) / 4.0f);
            Frames(1);
        }
        EXPECT_NEAR(x, icon->get_transform()->get_position().x, 1e-3f) << "the picture follows the pointer";
        Input().SetKeyState(kMouseButtonKeyCode, false);
        Script([&] { icon->OnMouseUp(); });
        Frames(30);
    };
    auto at = [](itemIconBehavior* icon, inventorySlotBehavior* slot) {
        const TE::Vector3 a = icon->get_transform()->get_position(), b = slot->get_transform()->get_position();
        return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f;
    };

    // The weapon held over the helm slot: no fit, back to its own slot.
    dragTo(weapon, helmSlot->get_transform()->get_position().x, 0.4f);
    EXPECT_EQ(EquipmentSlot("weapon"), weapon->myHolder);
    EXPECT_TRUE(at(weapon, EquipmentSlot("weapon")));
    EXPECT_EQ(worn->get_gameObject(), helmSlot->myItem);

    // Dropped between slots: back home.
    dragTo(carried, 0.0f, -1.2f);
    EXPECT_EQ(bagSlot, carried->myHolder);
    EXPECT_TRUE(at(carried, bagSlot));

    // The carried helm onto the helm slot: the two change places.
    dragTo(carried, helmSlot->get_transform()->get_position().x + 0.1f, 0.45f);
    EXPECT_EQ(helmSlot, carried->myHolder);
    EXPECT_EQ(bagSlot, worn->myHolder);
    EXPECT_TRUE(carried->isEquipped);
    EXPECT_FALSE(worn->isEquipped);
    EXPECT_EQ(carried->get_gameObject(), helmSlot->myItem);
    EXPECT_EQ(worn->get_gameObject(), bagSlot->myItem);
    EXPECT_TRUE(at(carried, helmSlot));
    EXPECT_TRUE(at(worn, bagSlot));
}
