#include <gtest/gtest.h>
#include <string>
#include "Game/Battle/BattleCallouts.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/eventBTNbehavior.h"
#include "Game/Battle/dialogBehavior.h"
#include "Game/Items/Tests/ItemsTestRoom.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Items/ItemsHooks.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Items/shopBehavior.h"
#include "Game/Items/toolTipBehavior.h"
#include "Game/Map/MapScripts.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Screens/SpriteEffects.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

class GambleTableTest : public ItemsTestRoom
{
protected:
    // The item card's prefab, with the texts and buttons a card fills in.
    toolTipBehavior* MakeCardPrefab()
    {
        TE::GameObject* cardPrefab = Prefab("itemToolTip");
        toolTipBehavior* prefabCard = Add<toolTipBehavior>(cardPrefab);
        Glyx::Glyphwell** texts[] = {&prefabCard->itemDescription, &prefabCard->statDescription, &prefabCard->traitDescription,
            &prefabCard->spell1Text, &prefabCard->spell2Text, &prefabCard->spell3Text, &prefabCard->spell4Text, &prefabCard->spell5Text,
            &prefabCard->spell6Text};
        for (Glyx::Glyphwell** text : texts)
            *text = Add<Glyx::Glyphwell>(Make("text", cardPrefab));
        for (TE::GameObject** button : {&prefabCard->closeBTN, &prefabCard->equipBTN, &prefabCard->sellBTN})
            *button = Make("button", cardPrefab);
        return prefabCard;
    }
    void SetUp() override
    {
        ItemsTestRoom::SetUp();
        TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), 100);
        StartInventory(false);
        TE::GameObject* screen = Make("gambleScreen");
        table = Add<gambleBehavior>(screen);
        table->theMapScript = map;
        table->theInventoryScript = bag;
        Glyx::Glyphwell** texts[] = {&table->acceptBTNtext, &table->chanceBTNtext, &table->currentRollText, &table->goalRollText,
            &table->reRollText};
        for (Glyx::Glyphwell** text : texts)
            *text = Add<Glyx::Glyphwell>(Make("text", screen));
        TE::GameObject** markers[] = {&table->marker1, &table->marker2, &table->marker3, &table->marker4, &table->marker5, &table->marker6};
        for (int i = 0; i < 6; ++i)
        {
            *markers[i] = Make("marker", screen);
            gambleMarkerBehavior* marker = Add<gambleMarkerBehavior>(*markers[i]);
            marker->orderNumber = i + 1;
            marker->inventoryScript = bag;
        }
        table->playerMarker = Make("playerMarker", screen);
        Add<playerGambleMarkerBehavior>(table->playerMarker);
        table->acceptBTN = Make("acceptBTN", screen);
        table->chanceBTN = Make("chanceBTN", screen);
        Add<gambleItemHolderBehavior>(Prefab("gambleItemHolder"));
        Add<tapItemCalloutBehavior>(Prefab("tapItemCallout"));
        Add<winnerCalloutBehavior>(Prefab("winnerBanner"));
        Prefab("chestExplosion");
        ui->currentCurrency = 5;
        // The room screen the map shakes with a win's banner.
        ui->theMapScript = map;
        map->eventScreen = Make("eventScreen");
    }
    std::string Text(Glyx::Glyphwell* text) { return U(text->get_text()); }
    // Opens the table and waits until the first chest's card is in.
    void Open()
    {
        table->setUpGamble(0);
        Frames(2 * 60);
        ASSERT_TRUE(table->readyToRoll);
    }
    // Opens the table, wins its first chest with a 7 and waits a second,
    // until the chest is revealed.
    void WinTheFirstChest()
    {
        Open();
        table->goalRollLow = 2;
        table->goalRollHigh = 12;
        Script([&] { table->rollBTNpressed(); });
        Script([&] {
            table->rollComplete(3);
            table->rollComplete(4);
        });
        ASSERT_TRUE(table->roundWon);
        Frames(60);
    }
    gambleBehavior* table = nullptr;
};

// The goal windows of every chest lie inside 2..12 with their width, the
// first roll is free and every later one costs the level's price.
TEST_F(GambleTableTest, WindowsAndPaidRolls)
{
    SeedScriptRandomGenerator(78);
    Open();
    EXPECT_EQ(2, table->rerollCost); // level 3
    for (int chest = 1; chest <= 6; ++chest)
    {
        SCOPED_TRACE(chest);
        table->currentOrderNumber = chest;
        for (int draw = 0; draw < 50; ++draw)
        {
            table->setUpNextItem();
            EXPECT_EQ(GambleWindowWidth(chest), table->goalRollHigh - table->goalRollLow);
            EXPECT_GE(table->goalRollLow, 2);
            EXPECT_LE(table->goalRollHigh, 12);
        }
    }
    table->currentOrderNumber = 1;
    table->setUpNextItem();
    table->goalRollLow = 12;
    table->goalRollHigh = 12;
    table->rollBTNpressed();
    EXPECT_EQ(5, ui->currentCurrency);
    table->rollComplete(1);
    table->rollComplete(1);
    EXPECT_EQ("Roll[2]", Text(table->chanceBTNtext));
    table->rollBTNpressed();
    EXPECT_EQ(3, ui->currentCurrency);
    EXPECT_EQ(3, TE::PlayerPrefs::GetInt(T("currentCurrency"), 0));
    table->rollComplete(6);
    table->rollComplete(6);
    EXPECT_TRUE(table->roundWon);
    EXPECT_EQ("Claim", Text(table->acceptBTNtext));
}

// A won chest's banner slams in over the table and is gone two seconds
// later, on the map and on the base screen, whose table has no map to
// shake. Before, nothing made it fall in, and it stayed over the table and
// what lay behind it for good.
class GambleBannerTest : public GambleTableTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(GambleBannerTest, TheWinnersBannerFallsInAndGoes)
{
    InstallMapItemsSeams();
    static const char* loaded;
    loaded = GetParam();
    GetItemsHooks().loadedSceneName = [] { return loaded; };
    Open();
    LogCapture log;
    // The base screen's camera carries no map controller.
    if (std::string(loaded) != "map")
    {
        TE::Object::DestroyImmediateNow(map);
        map = nullptr;
        table->theMapScript = nullptr;
        ASSERT_FALSE(TE::Object::op_Implicit(mapScreenBehavior::OfMainCamera()));
    }
    table->goalRollLow = 2;
    table->goalRollHigh = 12;
    Script([&] { table->rollBTNpressed(); });
    Script([&] {
        table->rollComplete(3);
        table->rollComplete(4);
    });
    ASSERT_TRUE(table->roundWon);
    TE::GameObject* banner = TE::GameObject::Find(T("winnerBanner(Clone)"));
    ASSERT_TRUE(TE::Object::op_Implicit(banner));
    Frames(30);
    EXPECT_NEAR(-0.445f, banner->get_transform()->get_position().y, 0.01f) << "the banner lands over the table";
    Frames(90);
    EXPECT_FALSE(TE::Object::op_Implicit(banner)) << "the banner is gone";
    EXPECT_FALSE(log.Contains("Exception")) << log.AllText();
    // On the base screen Claim puts the won item in the bag, and the bag's
    // save holds it, so the screen's Items shows it. (The map's own close
    // needs the whole map.)
    if (std::string(loaded) == "map")
        return;
    auto* holder = table->gambleItem->GetComponent<gambleItemHolderBehavior>();
    ASSERT_TRUE(holder != nullptr && holder->myItem != nullptr);
    const std::vector<std::string> record = Record(holder->myItem);
    const std::vector<std::string> before = Load("playerInventory");
    Script([&] { table->acceptBTNpressed(); });
    const std::vector<std::string> after = Load("playerInventory");
    ASSERT_EQ(after.size(), before.size() + 5);
    EXPECT_EQ(std::vector<std::string>(after.end() - 5, after.end()), record);
    EXPECT_FALSE(table->tableOpen);
    EXPECT_FALSE(log.Contains("Exception")) << log.AllText();
}

INSTANTIATE_TEST_SUITE_P(MapAndBaseScreen, GambleBannerTest, ::testing::Values("map", "levelSelect"));

// A win puts Continue where Roll was: a tap in the frames right after it,
// meant for Roll, leaves the won chest where it is, and Continue answers
// once its hold of frames has run. Before, the second tap of a quick double
// tap on Roll threw the won item away.
TEST_F(GambleTableTest, ContinueTakesNoTapInTheFramesRightAfterAWin)
{
    Open();
    table->goalRollLow = 2;
    table->goalRollHigh = 12;
    Script([&] { table->rollBTNpressed(); });
    Script([&] {
        table->rollComplete(3);
        table->rollComplete(4);
    });
    ASSERT_TRUE(table->roundWon);
    ASSERT_EQ("Continue", Text(table->chanceBTNtext));
    TE::GameObject* won = table->gambleItem;
    Script([&] { table->rollBTNpressed(); });
    ASSERT_TRUE(table->roundWon) << "a tap in the frame of the win went through";
    for (int frame = 1; frame < gambleBehavior::kContinueHoldFrames; ++frame)
    {
        Frames(1);
        Script([&] { table->rollBTNpressed(); });
        ASSERT_TRUE(table->roundWon) << "a tap " << frame << " frames after the win went through";
    }
    EXPECT_EQ(1, table->currentOrderNumber);
    EXPECT_EQ(won, table->gambleItem);
    EXPECT_EQ("Continue", Text(table->chanceBTNtext));
    Frames(1);
    Script([&] { table->rollBTNpressed(); });
    EXPECT_FALSE(table->roundWon) << "Continue answers once its hold has run";
    EXPECT_EQ(2, table->currentOrderNumber);
}

// The won card opens on a tap while the tutorial is on only where the
// tutorial runs: on the map it waits for the tutorial's step 7, on the base
// screen (no tutorial there) it opens at once. Before, the base screen's
// "TAP" tag asked for a tap that opened nothing until the tutorial was over.
TEST_F(GambleTableTest, TheWonCardWaitsForTheTutorialOnlyOnTheMap)
{
    toolTipBehavior* prefabCard = MakeCardPrefab();
    auto cardsOpen = [&] {
        int open = 0;
        ScriptArrayOf<TE::Object*>* cards = TE::Object::FindObjectsOfType(TE::TypeOf<toolTipBehavior>());
        for (uintptr_t i = 0; i < ScriptArrayLength(cards); ++i)
            open += cards->Data()[i] != prefabCard ? 1 : 0;
        return open;
    };
    static const char* loaded;
    GetItemsHooks().loadedSceneName = [] { return loaded; };
    for (const char* scene : {"map", "levelSelect"})
    {
        SCOPED_TRACE(scene);
        loaded = scene;
        TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), 100);
        WinTheFirstChest();
        // The tutorial at a step that does not ask for the card; the map's
        // callout is not ready.
        TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), 4);
        map->tutorialCalloutReady = false;
        auto* card = table->gambleItem->GetComponent<gambleItemHolderBehavior>();
        ASSERT_TRUE(card != nullptr && card->revealed);
        Script([&] { card->wasSelected(); });
        EXPECT_EQ(std::string(scene) == "map" ? 0 : 1, cardsOpen());
        EXPECT_EQ(std::string(scene) != "map", card->selected);
        TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), 100);
        Script([&] { table->acceptBTNpressed(); });
        ScriptArrayOf<TE::Object*>* cards = TE::Object::FindObjectsOfType(TE::TypeOf<toolTipBehavior>());
        for (uintptr_t i = 0; i < ScriptArrayLength(cards); ++i)
            if (cards->Data()[i] != prefabCard)
                TE::Object::DestroyNow(static_cast<toolTipBehavior*>(cards->Data()[i])->get_gameObject());
        Frames(3 * 60);
    }
}

// Continue leaves the won item behind for 0.75 s before it bursts. A card
// opened on it in that time hides the table's buttons; closed after the
// burst, it gives them back. Before, the card found the table through the
// burst item and left the table with no button that answers.
TEST_F(GambleTableTest, ACardOverTheItemLeftBehindGivesTheButtonsBackAfterItsBurst)
{
    toolTipBehavior* prefabCard = MakeCardPrefab();
    WinTheFirstChest();
    auto* left = table->gambleItem->GetComponent<gambleItemHolderBehavior>();
    ASSERT_TRUE(left != nullptr && left->revealed);
    Script([&] { table->rollBTNpressed(); }); // Continue
    Frames(10);
    Script([&] { left->wasSelected(); });
    ScriptArrayOf<TE::Object*>* cards = TE::Object::FindObjectsOfType(TE::TypeOf<toolTipBehavior>());
    toolTipBehavior* card = nullptr;
    for (uintptr_t i = 0; i < ScriptArrayLength(cards); ++i)
        if (cards->Data()[i] != prefabCard)
            card = static_cast<toolTipBehavior*>(cards->Data()[i]);
    ASSERT_TRUE(TE::Object::op_Implicit(card)) << "the card opened on the item left behind";
    Frames(60);
    EXPECT_FALSE(TE::Object::op_Implicit(left)) << "the item left behind burst";
    EXPECT_FLOAT_EQ(0.0f, table->acceptBTN->get_transform()->get_localScale().x) << "the card hides the table's buttons";
    Script([&] { card->closeToolTip(); });
    Frames(30);
    EXPECT_FLOAT_EQ(1.0f, table->acceptBTN->get_transform()->get_localScale().x) << "Quit is back";
    EXPECT_FLOAT_EQ(1.0f, table->chanceBTN->get_transform()->get_localScale().x) << "Roll is back";
}

// The chest left behind bursts 0.75 s after Continue and shakes the table.
// Quit between the next chest's card and the burst, the burst shakes nothing, so the table opened again
// stays where it is put; quit while the shake runs, the shake ends, so the
// closed table stays where the screen puts it.
TEST_F(GambleTableTest, TheBurstOfTheChestLeftBehindNeverMovesAClosedTable)
{
    TE::GameObject* screen = table->get_gameObject();
    auto winThenContinue = [&] {
        WinTheFirstChest();
        Script([&] { table->rollBTNpressed(); }); // Continue
    };
    auto y = [&] { return screen->get_transform()->get_position().y; };

    winThenContinue();
    Frames(35); // the next chest's card is in
    Script([&] { table->acceptBTNpressed(); });
    Place(screen, 0.0f, -5.0f);
    Frames(15); // the burst
    Script([&] { table->setUpGamble(0); });
    Place(screen, 0.0f, 0.0f);
    Frames(60);
    EXPECT_FLOAT_EQ(0.0f, y()) << "the table opened again is where it was put";
    Frames(2 * 60);

    winThenContinue();
    Frames(50); // the burst, and the shake under way
    Script([&] { table->acceptBTNpressed(); });
    Place(screen, 0.0f, -5.0f);
    Frames(60);
    EXPECT_FLOAT_EQ(-5.0f, y()) << "the closed table stays out of sight";
}

// Quit while the player's marker moves to the next chest, the marker goes
// with the table out of sight: its move once went on to the chest's place
// on the screen, and the base screen's options showed it over their buttons.
TEST_F(GambleTableTest, ThePlayersMarkerLeavesWithAClosedTable)
{
    TE::GameObject* screen = table->get_gameObject();
    WinTheFirstChest();
    Place(table->marker2, 1.0f, 0.5f);
    Script([&] { table->rollBTNpressed(); }); // Continue: the marker sets off
    Frames(5);
    Script([&] { table->acceptBTNpressed(); }); // Quit
    Place(screen, 0.0f, -5.0f);
    Frames(60);
    EXPECT_LT(table->playerMarker->get_transform()->get_position().y, -4.0f) << "the marker stays on the screen the table left";
}

// On the map the tutorial's step 6 asks for a re-roll and lets neither of
// the table's buttons do anything else: a player without the gems for it
// rolls for nothing instead of being kept at the table. Outside the
// tutorial, or with the gems, the roll costs what it always does.
TEST_F(GambleTableTest, TheTutorialsReRollIsFreeOnlyForAPlayerWhoCannotPayIt)
{
    GetItemsHooks().loadedSceneName = [] { return "map"; };
    // The callouts the tutorial's steps ask the map for.
    Prefab("tutorialCallout");
    Prefab("tutorialMarker");
    struct Case
    {
        const char* name;
        int step;
        int gems;
        bool rolls;
        const char* label;
        int gemsAfter;
    };
    const Case cases[] = {
        {"the tutorial's re-roll without gems", 6, 0, true, "Roll", 0},
        {"the tutorial's re-roll with gems", 6, 5, true, "Roll[2]", 3},
        {"a re-roll without gems after the tutorial", 100, 1, false, "MORE GEMS!", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), 100);
        ui->currentCurrency = c.gems;
        Open();
        Script([&] { table->rollBTNpressed(); });
        TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), c.step);
        table->goalRollLow = 12;
        table->goalRollHigh = 12;
        Script([&] {
            table->rollComplete(2);
            table->rollComplete(2);
        });
        ASSERT_TRUE(table->readyToRoll);
        EXPECT_EQ(c.label, Text(table->chanceBTNtext));
        Script([&] { table->rollBTNpressed(); });
        EXPECT_EQ(c.rolls, !table->readyToRoll);
        EXPECT_EQ(c.gemsAfter, ui->currentCurrency);
        // Left for the next opening, which starts the table afresh.
        TE::Object::DestroyNow(table->gambleItem);
        Frames(3 * 60);
    }
}

// Quitting is refused while the dice roll; a die that lands after the table
// closed changes nothing; a claim puts the current chest's item in the bag.
// Without the gems for a paid roll the roll button reads "MORE GEMS!" on its
// own plate, as it does for every other word.
TEST_F(GambleTableTest, TheRollButtonKeepsItsPlateWhenItAsksForMoreGems)
{
    auto* plate = static_cast<TE::SpriteRenderer*>(AddEngine(table->chanceBTN, "SpriteRenderer"));
    ui->currentCurrency = 0;
    Open();
    table->goalRollLow = 12;
    table->goalRollHigh = 12;
    Script([&] {
        table->rollBTNpressed();
        table->rollComplete(1);
        table->rollComplete(1);
    });
    ASSERT_EQ("MORE GEMS!", Text(table->chanceBTNtext));
    const TE::Color shade = plate->get_color();
    EXPECT_FLOAT_EQ(shade.r, 1.0f);
    EXPECT_FLOAT_EQ(shade.g, 1.0f);
    EXPECT_FLOAT_EQ(shade.b, 1.0f);
    EXPECT_FLOAT_EQ(shade.a, 1.0f);
}

// A revealed card opens on a tap less than half its background's width from
// its centre, and nowhere else: not on its "TAP" tag standing above it.
TEST_F(GambleTableTest, ACardOpensOnATapWithinHalfItsWidthAlone)
{
    MakeCardPrefab();
    // The orthographic view of the game: 3.2 units high on 1136 x 640.
    ::Camera& camera = *ScriptingObjectToObject<::GameObject>(map->get_gameObject()).QueryComponentOfType<::Camera>();
    map->get_gameObject()->get_transform()->set_position(TE::Vector3{0.0f, 0.0f, -10.0f});
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.6f);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 1136.0f, 640.0f));
    auto sprite = [&](int w, int h, float pivotY) {
        auto* texture = static_cast<TE::Texture2D*>(ScriptObjectNew(ScriptClassSlot<TE::Texture2D>::klass));
        texture->Construct(w, h);
        m_Handles.push_back(ScriptGCHandleNew(texture, true));
        TE::Sprite* made = TE::Sprite::Create(texture, TE::Rect{0, 0, float(w), float(h)}, TE::Vector2{0.5f, pivotY}, 200.0f);
        m_Handles.push_back(ScriptGCHandleNew(made, true));
        return made;
    };
    WinTheFirstChest();
    auto* card = table->gambleItem->GetComponent<gambleItemHolderBehavior>();
    ASSERT_TRUE(card != nullptr && card->revealed);
    ASSERT_TRUE(TE::Object::op_Implicit(card->tapHint));
    // The card's background (its own pictures are not in this room's
    // resources) and the tag as the game draws it: above the card.
    auto* background = static_cast<TE::SpriteRenderer*>(AddEngine(table->gambleItem, "SpriteRenderer"));
    background->set_sprite(sprite(30, 30, 0.5f));
    card->myHolderRenderer = background;
    static_cast<TE::SpriteRenderer*>(AddEngine(card->tapHint, "SpriteRenderer"))->set_sprite(sprite(64, 20, -1.7f));
    Frames(60);
    const TE::Vector3 centre = table->gambleItem->get_transform()->get_position();
    const float halfWidth = background->get_bounds().m_Extents.x;
    ASSERT_GT(halfWidth, 0.05f);
    auto tapAt = [&](float x, float y) {
        const Vector3f point = camera.WorldToScreenPoint(Vector3f(x, y, 0.0f));
        TapScreenAt(Vector2f(point.x, point.y));
    };
    const float tagY = card->tapHint->GetComponent<TE::SpriteRenderer>()->get_bounds().m_Center.y;
    ASSERT_GT(tagY - centre.y, halfWidth) << "the tag stands beyond the card's reach";
    tapAt(centre.x, tagY);
    EXPECT_FALSE(card->selected) << "a tap on the tag above the card";
    tapAt(centre.x + halfWidth * 1.05f, centre.y);
    EXPECT_FALSE(card->selected) << "a tap just beyond half the width";
    tapAt(centre.x + halfWidth * 0.9f, centre.y);
    EXPECT_TRUE(card->selected) << "a tap within half the width";
}

// The holder's name stays as it is while its card is open and after the
// card closes: the card, drawn over every other window, covers it.
TEST_F(GambleTableTest, TheHoldersNameKeepsItsSizeUnderItsCard)
{
    MakeCardPrefab();
    WinTheFirstChest();
    auto* card = table->gambleItem->GetComponent<gambleItemHolderBehavior>();
    ASSERT_TRUE(card != nullptr && card->revealed);
    card->myText = Add<Glyx::Glyphwell>(Make("itemName", table->gambleItem));
    TE::Transform* name = card->myText->get_transform();
    const float size = name->get_localScale().x;
    ASSERT_GT(size, 0.0f);
    Script([&] { card->wasSelected(); });
    ASSERT_TRUE(card->selected);
    EXPECT_FLOAT_EQ(name->get_localScale().x, size) << "open";
    toolTipBehavior* opened = nullptr;
    ScriptArrayOf<TE::Object*>* cards = TE::Object::FindObjectsOfType(TE::TypeOf<toolTipBehavior>());
    for (uintptr_t i = 0; i < ScriptArrayLength(cards); ++i)
        if (auto* tip = static_cast<toolTipBehavior*>(cards->Data()[i]); tip->gambleObject == table->gambleItem)
            opened = tip;
    ASSERT_NE(opened, nullptr);
    name->set_localScale(TE::Vector3{size * 0.5f, size * 0.5f, 1.0f});
    Script([&] { opened->closeToolTip(); });
    EXPECT_FALSE(card->selected);
    EXPECT_FLOAT_EQ(name->get_localScale().x, size * 0.5f) << "the close leaves the name as it found it";
}

// The table's dice, grown for a chest, stand ready: the rolling flag a roll
// left set is cleared with their faces.
TEST_F(GambleTableTest, GrownDiceAreNoLongerRolling)
{
    for (TE::GameObject** die : {&table->die1, &table->die2})
    {
        *die = Make("gambleDie", table->get_gameObject());
        AddEngine(*die, "SpriteRenderer");
        Add<dialogDieBehavior>(*die);
    }
    // Open waits 2 s; the dice grow at 2.75 s.
    Open();
    for (TE::GameObject* die : {table->die1, table->die2})
        die->GetComponent<dialogDieBehavior>()->rolling = true;
    Frames(60);
    for (TE::GameObject* die : {table->die1, table->die2})
        EXPECT_FALSE(die->GetComponent<dialogDieBehavior>()->rolling);
}

TEST_F(GambleTableTest, AcceptWaitsForTheDiceAndLateDiceAreIgnored)
{
    Open();
    table->goalRollLow = 2;
    table->goalRollHigh = 12;
    table->rollBTNpressed();
    table->rollComplete(3);
    table->acceptBTNpressed();
    EXPECT_TRUE(table->tableOpen);
    table->rollComplete(4);
    ASSERT_TRUE(table->roundWon);
    EXPECT_EQ(7, table->playerRoll);
    item* won = table->gambleItem->GetComponent<gambleItemHolderBehavior>()->myItem;
    table->acceptBTNpressed();
    EXPECT_FALSE(table->tableOpen);
    ASSERT_EQ(1, ItemLists::Count(bag->playerInventory));
    EXPECT_EQ(won, ItemLists::At(bag->playerInventory, 0));
    EXPECT_EQ(1, won->rarety);

    // Reopened, a miss, the table quit, then dice of that roll land again.
    Open();
    table->goalRollLow = 12;
    table->goalRollHigh = 12;
    table->rollBTNpressed();
    table->rollComplete(2);
    table->rollComplete(2);
    table->acceptBTNpressed();
    table->rollComplete(6);
    table->rollComplete(6);
    EXPECT_FALSE(table->roundWon);
    EXPECT_EQ(1, ItemLists::Count(bag->playerInventory));
    // Quit while the table opens: its timed steps make no card.
    table->setUpGamble(0);
    table->acceptBTNpressed();
    Frames(2 * 60);
    EXPECT_EQ(nullptr, table->gambleItem);
    EXPECT_FALSE(table->readyToRoll);
}

// The table's two dialog dice roll when the chance button asks and report
// their landing to the table, which adds them up and settles the round.
TEST_F(GambleTableTest, ItsDialogDiceRollAndReportTheirLanding)
{
    dialogDieBehavior* dice[2] = {};
    TE::GameObject** slots[2] = {&table->die1, &table->die2};
    for (int i = 0; i < 2; ++i)
    {
        TE::GameObject* die = Make("gambleDie");
        AddEngine(die, "SpriteRenderer");
        dice[i] = Add<dialogDieBehavior>(die);
        dice[i]->isGambleDie = true;
        dice[i]->theGambleScript = table;
        *slots[i] = die;
    }
    Open();
    table->goalRollLow = 2;
    table->goalRollHigh = 12;
    Script([&] { table->rollBTNpressed(); });
    EXPECT_TRUE(table->diceRolling);
    Frames(90);
    EXPECT_FALSE(table->diceRolling);
    ASSERT_GE(dice[0]->rollValue, 1);
    ASSERT_GE(dice[1]->rollValue, 1);
    EXPECT_EQ(dice[0]->rollValue + dice[1]->rollValue, table->playerRoll);
    EXPECT_TRUE(table->roundWon);
}

class ShopTest : public ItemsTestRoom
{
protected:
    // The shop of level 5 with its three offers, each showing its buy
    // button (a room button of the shop's), over the combat display's bars.
    void MakeShop()
    {
        StartInventory(false);
        map->currentLevel = 5;
        TE::GameObject* screen = Make("shop");
        shop = Add<shopBehavior>(screen);
        shop->theUIscript = ui;
        shop->theMapScript = map;
        TE::GameObject** offers[] = {&shop->item1, &shop->item2, &shop->item3};
        for (int i = 0; i < 3; ++i)
        {
            TE::GameObject* offer = *offers[i] = Make("offer", screen);
            shopItemBehavior* behaviour = Add<shopItemBehavior>(offer);
            behaviour->theShopScript = shop;
            behaviour->buyBTN = buyButtons[i] = BuyButton(offer);
        }
        for (TE::GameObject** bar : {&ui->playerHealthBar, &ui->manaBar})
        {
            *bar = Make("bar");
            statusBarBehavior* shown = Add<statusBarBehavior>(*bar);
            shown->mainBar = Make("mainBar", *bar);
            shown->changeBar = Make("changeBar", *bar);
        }
    }
    TE::GameObject* BuyButton(TE::GameObject* parent)
    {
        TE::GameObject* button = Make("buyBTN", parent);
        eventBTNbehavior* behaviour = Add<eventBTNbehavior>(button);
        behaviour->theShopScript = shop;
        behaviour->theMapScript = map;
        return button;
    }
    void BuyBTNofOffer(int index)
    {
        Script([&] { buyButtons[index]->GetComponent<eventBTNbehavior>()->OnMouseDown(); });
    }

    shopBehavior* shop = nullptr;
    TE::GameObject* buyButtons[3] = {};
};

// Level 5: refills cost 3, the item 26; health heals a third of the
// maximum; a full bar is refused; a bought item is at the end of the bag.
TEST_F(ShopTest, PricesRefillsAndTheItemOffer)
{
    MakeShop();
    ui->playerHealthMax = 30;
    ui->playerHealthCurrent = 10;
    ui->manaMax = 20;
    ui->manaCurrent = 20;
    ui->currentCurrency = 40;
    shop->openShop();
    EXPECT_EQ(3, shop->item1Rarity);
    EXPECT_EQ(3, shop->item2Rarity);
    EXPECT_EQ(26, shop->item3Rarity);
    ASSERT_NE(shop->shopEquipItem, nullptr);
    EXPECT_TRUE(shop->shopEquipItem->showItem);
    EXPECT_EQ(5, shop->shopEquipItem->itemLevel);

    shop->itemBTNpressed(shop->item1);
    EXPECT_EQ(20, ui->playerHealthCurrent); // RoundToInt(9.9) = 10
    EXPECT_EQ(37, ui->currentCurrency);
    EXPECT_EQ(37, TE::PlayerPrefs::GetInt(T("currentCurrency"), 0));
    shop->itemBTNpressed(shop->item2);
    EXPECT_EQ(37, ui->currentCurrency) << "mana is full";
    shop->itemBTNpressed(shop->item3);
    EXPECT_EQ(11, ui->currentCurrency);
    ASSERT_EQ(1, ItemLists::Count(bag->playerInventory));
    EXPECT_EQ(shop->shopEquipItem, ItemLists::At(bag->playerInventory, 0));
    shop->itemBTNpressed(shop->item3);
    EXPECT_EQ(11, ui->currentCurrency) << "bought once";
}

// The buy button under an offer buys that offer: right after the shop
// opens, with no offer tapped yet, and after a tap on another offer, whose
// purchase it does not repeat. A buy button of no offer buys the offer
// last tapped.
TEST_F(ShopTest, ABuyButtonBuysItsOwnOffer)
{
    MakeShop();
    ui->playerHealthMax = 30;
    ui->playerHealthCurrent = 5;
    ui->manaMax = 20;
    ui->manaCurrent = 5;
    ui->currentCurrency = 40;
    Script([&] { shop->openShop(); });
    BuyBTNofOffer(2);
    EXPECT_EQ(14, ui->currentCurrency) << "the item, the third offer, costs 26";
    ASSERT_EQ(1, ItemLists::Count(bag->playerInventory));
    EXPECT_TRUE(shop->itemPurchased);

    Script([&] { shop->itemBTNpressed(shop->item1); });
    EXPECT_EQ(15, ui->playerHealthCurrent);
    EXPECT_EQ(11, ui->currentCurrency);
    BuyBTNofOffer(1);
    EXPECT_EQ(12, ui->manaCurrent) << "mana, the second offer: RoundToInt(6.6)";
    EXPECT_EQ(15, ui->playerHealthCurrent) << "not health, the offer tapped before";
    EXPECT_EQ(8, ui->currentCurrency);
    EXPECT_EQ(8, TE::PlayerPrefs::GetInt(T("currentCurrency"), 0));

    TE::GameObject* lone = BuyButton(Make("shopFooter"));
    Script([&] { lone->GetComponent<eventBTNbehavior>()->OnMouseDown(); });
    EXPECT_EQ(19, ui->manaCurrent) << "the offer last chosen, mana";
    EXPECT_EQ(5, ui->currentCurrency);
}

// The item card of the shop hides the shop's close button while its tooltip
// is open; closing the tooltip brings the button back, or the shop could not
// be left.
TEST_F(ShopTest, TheCloseButtonComesBackAfterTheItemCard)
{
    MakeShop();
    TE::GameObject* close = shop->closeBTN = Make("shopCloseBTN");
    eventBTNbehavior* button = Add<eventBTNbehavior>(close);
    button->theShopScript = shop;
    button->theMapScript = map;
    Script([&] { shop->openShop(); });
    Script([&] { shop->hideBTNs(); });
    EXPECT_FLOAT_EQ(4.0f, close->get_transform()->get_position().y);
    Script([&] { shop->showBTNs(); });
    EXPECT_FLOAT_EQ(button->posY, close->get_transform()->get_position().y);
    EXPECT_LT(close->get_transform()->get_position().y, 1.6f) << "inside the screen again";
}

class ItemToolTipTest : public ItemsTestRoom
{
protected:
    void SetUp() override
    {
        ItemsTestRoom::SetUp();
        StartInventory(false);
        books = Add<spellBookData>(Make("spellBookData"));
        bag->theSpellbookData = books;
    }
    // A card as the prefab makes it: texts, six spell lines, three buttons.
    toolTipBehavior* Card()
    {
        TE::GameObject* object = Make("itemToolTip");
        toolTipBehavior* card = Add<toolTipBehavior>(object);
        Glyx::Glyphwell** texts[] = {&card->itemDescription, &card->statDescription, &card->traitDescription, &card->spell1Text,
            &card->spell2Text, &card->spell3Text, &card->spell4Text, &card->spell5Text, &card->spell6Text};
        for (Glyx::Glyphwell** text : texts)
            *text = Add<Glyx::Glyphwell>(Make("text", object));
        TE::GameObject** buttons[] = {&card->closeBTN, &card->equipBTN, &card->sellBTN};
        for (TE::GameObject** button : buttons)
        {
            *button = Make("button", object);
            toolTipBTNbehavior* behaviour = Add<toolTipBTNbehavior>(*button);
            behaviour->theToolTipScript = card;
            behaviour->myText = Add<Glyx::Glyphwell>(Make("label", *button));
        }
        card->closeBTN->GetComponent<toolTipBTNbehavior>()->isCloseBTN = true;
        card->equipBTN->GetComponent<toolTipBTNbehavior>()->isEquipBTN = true;
        card->sellBTN->GetComponent<toolTipBTNbehavior>()->isSellBTN = true;
        return card;
    }
    static toolTipBTNbehavior* Button(TE::GameObject* object) { return object->GetComponent<toolTipBTNbehavior>(); }
    spellBookData* books = nullptr;
};

// Equipped items and items of the shop or the table are only shown; a bag
// item can be equipped and sold; a book lists its faces, named spells in
// green and empty faces in white.
TEST_F(ItemToolTipTest, ButtonsFollowWhereTheItemIs)
{
    const struct
    {
        const char* what;
        bool equipped;
        bool shown;
        bool mayAct;
    } cases[] = {{"equipped", true, false, false}, {"bag", false, false, true}, {"shop or table", false, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        toolTipBehavior* card = Card();
        item* robe = item::New(T("armor"), 3, 4, 2, 0, c.shown);
        Script([&] { card->openThisItem(robe, c.equipped); });
        EXPECT_EQ(c.mayAct, Button(card->sellBTN)->canSell);
        EXPECT_EQ(c.mayAct, Button(card->equipBTN)->canEquip);
        EXPECT_EQ("Sell[3]", U(Button(card->sellBTN)->myText->get_text()));
        EXPECT_EQ("Charger's Robe: a robe that stores power", U(card->itemDescription->get_text()));
        EXPECT_EQ("No Re-Roll bonus: + 13 Damage", U(card->traitDescription->get_text()));
        EXPECT_EQ("", U(card->spell1Text->get_text()));
        EXPECT_FALSE(card->isSpellbook);
    }

    toolTipBehavior* card = Card();
    item* book = item::New(T("spellbook"), 1, 0, 1, 1, false);
    Script([&] { card->openThisItem(book, false); });
    EXPECT_TRUE(card->isSpellbook);
    EXPECT_EQ("", U(card->traitDescription->get_text()));
    Glyx::Glyphwell* lines[] = {card->spell1Text, card->spell2Text, card->spell3Text, card->spell4Text, card->spell5Text, card->spell6Text};
    int named = 0;
    for (Glyx::Glyphwell* line : lines)
    {
        const std::string text = U(line->get_text());
        const TE::Color32 color = line->get_color();
        const bool none = text == "None" || text == "none";
        named += !none;
        EXPECT_EQ(none ? 255 : 0, int(color.r)) << text;
        EXPECT_EQ(255, int(color.g)) << text;
    }
    EXPECT_GT(named, 0);
    EXPECT_EQ("Fire", U(card->fetchSpellText(card->spell1Text, T("fire"))));
    EXPECT_EQ("Attack Up", U(card->fetchSpellText(card->spell1Text, T("attackUp"))));
    EXPECT_EQ("somethingElse", U(card->fetchSpellText(card->spell1Text, T("somethingElse"))));

    // Equipping from the card closes it and frees the selection.
    bag->addItemToInventory(item::New(T("armor"), 3, 4, 2, 0, false));
    Script([&] { bag->inventoryOpened(); });
    inventorySlotBehavior* slot = BagSlots().at(0);
    toolTipBehavior* bagCard = Card();
    bag->anItemIsOpen = true;
    bag->selectedItem = slot->get_gameObject();
    Script([&] { bagCard->openThisItem(slot->itemInformation, false); });
    Script([&] { Button(bagCard->equipBTN)->OnMouseDown(); });
    EXPECT_EQ("Charger's Robe", U(bag->armor->name));
    EXPECT_FALSE(bag->anItemIsOpen);
    Frames(1);
    EXPECT_FALSE(TE::Object::op_Implicit(bagCard));
}

// The card's close button waits for the map's tutorial callout, and at
// the tutorial's step 8 ends the step. Only the map runs the tutorial: the
// base screen's map controller never starts, so its callout flag stays
// down, and a card there closes whatever the step (it stayed open for good
// before, from the first look into the bag on).
TEST_F(ItemToolTipTest, TheCloseButtonWaitsForTheTutorialOnlyOnTheMap)
{
    InstallMapItemsSeams();
    const struct
    {
        const char* scene;
        bool ready;
        int step;
        bool closes;
        int stepAfter;
    } cases[] = {
        {"levelSelect", false, 100, true, 100},
        {"levelSelect", false, 0, true, 0},
        {"levelSelect", false, 8, true, 8},
        {"map", false, 8, false, 8},
        {"map", true, 8, true, 9},
        {"map", true, 100, true, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.scene) + " at step " + std::to_string(c.step) + (c.ready ? ", callout ready" : ""));
        static const char* scene;
        scene = c.scene;
        GetItemsHooks().loadedSceneName = [] { return scene; };
        TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), c.step);
        map->tutorialCalloutReady = c.ready;
        toolTipBehavior* card = Card();
        Script([&] { card->openThisItem(bag->helm, true); });
        bag->anItemIsOpen = true;
        Script([&] { Button(card->closeBTN)->OnMouseDown(); });
        Frames(1);
        EXPECT_EQ(c.closes, !TE::Object::op_Implicit(card));
        EXPECT_EQ(c.closes, !bag->anItemIsOpen);
        EXPECT_EQ(c.stepAfter, TE::PlayerPrefs::GetInt(T("currentTutorialCallout"), -1));
        if (TE::Object::op_Implicit(card))
            TE::Object::DestroyNow(card->get_gameObject());
        Frames(90);
    }
}

class TapHintTest : public ItemsTestRoom
{
};

// The hint pulses three times and is gone at about 2.15 s.
TEST_F(TapHintTest, PulsesAndGoes)
{
    TE::GameObject* hint = Make("tapItemCallout");
    Add<tapItemCalloutBehavior>(hint);
    Frames(1);
    EXPECT_EQ(0.0f, hint->get_transform()->get_localScale().x);
    Frames(40); // the first grow has begun at 0.4 s
    EXPECT_GT(hint->get_transform()->get_localScale().x, 0.0f);
    Frames(128 - 41);
    EXPECT_TRUE(TE::Object::op_Implicit(hint));
    Frames(8);
    EXPECT_FALSE(TE::Object::op_Implicit(hint));
}
