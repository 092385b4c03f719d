// tevlo_map_links <case>: the dice game's data, written by the data builder
// (-game), run by the whole player headless in a child process. The map
// scene is loaded and left to finish its setup; its controller must then
// reach the shop, the gambling table, the bag and, through the room screen,
// the enemy builder, and say nothing about a missing link. The shop is
// opened through the controller's link, a tap on the item offer's buy
// button buys the item, and a tap on its close button closes it again
// through the controller.
//   es3: the ES 3.0 device.
#include <cstdio>
#include <string>
#include <vector>
#include "Checks/Support/GameRunCheck.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/enemyBuildList.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Items/shopBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace TE = TevloEngine;

namespace
{
constexpr long kLoadFrame = 10;
// The map's setup finishes 2.1 s after its controller starts.
constexpr long kLinksFrame = 220;
constexpr long kLastFrame = 300;

constexpr const char* kCheck = "map links";

int Fail(const std::string& what) { return ReportCheckFailure(kCheck, what); }

class CheckTheLinks : public ShellFrameObserver
{
public:
    void AfterFrame(long frame) override
    {
        if (frame == kLoadFrame)
            Load();
        else if (frame == kLinksFrame)
            RunScript(kCheck, [&] { Links(); });
        else if (frame == kLinksFrame + 1)
            RunScript(kCheck, [&] { TapBuy(); });
        else if (frame == kLinksFrame + 3)
            RunScript(kCheck, [&] { Bought(); });
        else if (frame == kLinksFrame + 4)
            RunScript(kCheck, [&] { TapClose(); });
        else if (frame == kLinksFrame + 6)
            RunScript(kCheck, [&] { Closed(); });
        else if (frame == kLinksFrame + 2 || frame == kLinksFrame + 5)
            GetInputManager().SetKeyState(kMouseButtonKeyCode, false);
    }

private:
    void Load()
    {
        if (!StartSceneLoad("map"))
            std::printf("map links: no scene 'map' in the build\n");
    }

    void Links()
    {
        m_Map = mapScreenBehavior::OfMainCamera();
        if (m_Map == nullptr)
        {
            std::printf("map links: missing the map controller\n");
            return;
        }
        eventBehavior* room = m_Map->theEventScript;
        const struct
        {
            const char* name;
            const void* link;
        } links[] = {{"theShopScript", m_Map->theShopScript}, {"theGambleScript", m_Map->theGambleScript},
            {"inventoryScript", m_Map->inventoryScript}, {"theEventScript", room},
            {"enemySetupScript", room != nullptr ? room->enemySetupScript : nullptr},
            {"room inventoryScript", room != nullptr ? room->inventoryScript : nullptr}};
        for (const auto& link : links)
            std::printf("map links: %s %s\n", link.name, link.link != nullptr ? "linked" : "missing");
        if (m_Map->theShopScript == nullptr)
            return;
        // The controller opens the shop over the map, with the gems for
        // its item; the item offer's buy button and the close button answer
        // taps.
        if (UIscript* ui = m_Map->theUIscript)
            ui->currentCurrency = 30;
        m_Map->openShop();
        shopBehavior* shop = m_Map->theShopScript;
        std::printf("map links: shop %s\n", shop->shopIsOpen ? "open" : "still closed");
        if (m_Map->inventoryScript != nullptr)
            m_BagBefore = ItemLists::Count(m_Map->inventoryScript->playerInventory);
    }

    // Down over the object now; the frame hook lets go of it next frame.
    static void PressOn(TE::GameObject* target)
    {
        const Vector3f point = ScreenPointOf(target->get_transform()->get_position());
        GetInputManager().SetMousePosition(Vector2f(point.x, point.y));
        GetInputManager().SetKeyState(kMouseButtonKeyCode, true);
    }

    void TapBuy()
    {
        shopBehavior* shop = m_Map != nullptr ? m_Map->theShopScript : nullptr;
        shopItemBehavior* offer = shop != nullptr && shop->item3 != nullptr ? shop->item3->GetComponent<shopItemBehavior>() : nullptr;
        if (offer == nullptr || offer->buyBTN == nullptr)
            return;
        PressOn(offer->buyBTN);
    }

    void Bought()
    {
        shopBehavior* shop = m_Map != nullptr ? m_Map->theShopScript : nullptr;
        if (shop == nullptr || m_Map->inventoryScript == nullptr || m_Map->theUIscript == nullptr)
            return;
        const int32_t paid = 30 - m_Map->theUIscript->currentCurrency;
        std::printf("map links: the item's buy button: bag %d of %d, %s, item %s\n", ItemLists::Count(m_Map->inventoryScript->playerInventory),
            m_BagBefore, paid == shop->item3Rarity ? "its price paid" : ("paid " + std::to_string(paid)).c_str(),
            shop->itemPurchased ? "bought" : "not bought");
    }

    void TapClose()
    {
        shopBehavior* shop = m_Map != nullptr ? m_Map->theShopScript : nullptr;
        if (shop == nullptr || shop->closeBTN == nullptr)
            return;
        PressOn(shop->closeBTN);
    }

    void Closed()
    {
        shopBehavior* shop = m_Map != nullptr ? m_Map->theShopScript : nullptr;
        if (shop != nullptr)
            std::printf("map links: after the tap the shop is %s, the map %s\n", shop->shopIsOpen ? "open" : "closed",
                m_Map->shopOpen ? "still in the shop" : "back");
    }

    mapScreenBehavior* m_Map = nullptr;
    int32_t m_BagBefore = -1;
};

int RunChild(const std::string& work)
{
    CheckTheLinks observer;
    return RunGamePlayer(work, "es3", kLastFrame, &observer);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child")
        return RunChild(argv[2]);
    std::string which, work;
    if (const std::string start = StartDeviceCheck(argc, argv, "usage: tevlo_map_links es3", "map_links", which, work); !start.empty())
        return Fail(start);
    std::string output;
    const int status = RunChildShowingOutput({argv[0], "--child", work}, {}, output);
    // The controller's and the nodes' own words for a link the data lacks.
    if (const std::string failure = ChildRunFailure(status, output, "the map reported: ", {"skip", "no equipped", "no enemy builder", "NullReference"});
        !failure.empty())
        return Fail(failure);
    for (const char* line : {"map links: theShopScript linked", "map links: theGambleScript linked", "map links: inventoryScript linked",
             "map links: enemySetupScript linked", "map links: room inventoryScript linked", "map links: shop open",
             "map links: after the tap the shop is closed, the map back",
             "map links: the item's buy button: bag 1 of 0, its price paid, item bought"})
        if (OutputLinesContaining(output, {line}).empty())
            return Fail(std::string("no line \"") + line + "\"");
    std::printf("map links: %s: the map's controller reached the shop, table, bag and enemy builder\n", which.c_str());
    return 0;
}
