#include "Tools/DataBuilder/Game/GameItemsBuilder.h"
#include <string>
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameBattleRoomBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"

namespace GameData
{
namespace
{
const std::string kFile = kPrefabFile;
// The base screen's scene file; the map's is the room's.
constexpr const char* kItemScreensScene = "level0";

// In front of every card and panel of the item screens (the window's
// panel is at 30, the tap hint at 60); the item card, over them all, draws
// at 80 to 83 and its words at 90.
GlyphwellTextSettings Words(float size)
{
    GlyphwellTextSettings settings;
    settings.fontSize = size;
    settings.anchor = 4; // the centre
    settings.orthographic = true;
    settings.sortingLayerID = int32_t(SortingLayerID("ui"));
    settings.sortingOrder = 70;
    return settings;
}

SpriteLook OnCard(int16_t order) { return Layer("ui", order); }

// A bag slot of the inventory's strip, made like the scene's equipment
// slots: a frame with three children, the text, the holder (the rarity
// background the slot sets, whose width the strip's tap test measures)
// and the item (the item's picture); the strip places and numbers it.
void AddInventorySlot(GameBuild& game)
{
    SpriteRenderer* frame = game.AddSpritePrefab("inventorySlot", "slotFrame", Placement(), OnCard(40));
    if (frame == nullptr)
        return;
    GameObject& go = frame->GetGameObject();
    go.SetTag(TagNumber("inventorySlot"));
    MonoBehaviour* text = game.AddText(kFile, "slotText", At(RootOf(frame), 0, -0.2f), Words(0.08f));
    SpriteRenderer* holder = game.AddSprite(kFile, "holder", "commonItemBG", At(RootOf(frame), 0, 0), OnCard(41));
    SpriteRenderer* picture = game.AddSprite(kFile, "item", "slotFrame", At(RootOf(frame), 0, 0), OnCard(42));
    FieldWriter slot;
    slot.String("whatSlotAmI", "none")
        .Int("slotNumber", 0)
        .Int("positionInSlider", 0)
        .Reference("myItem", game.builder, picture != nullptr ? &picture->GetGameObject() : nullptr)
        .Reference("inventoryScript", game.builder, nullptr)
        .Float("homePosX", 0)
        .Float("homePosY", 0)
        .Bool("canDrag", false)
        .Bool("isInSlider", false)
        .Reference("inventoryHolderScript", game.builder, nullptr)
        .Reference("myText", game.builder, text)
        .Reference("myHolderRenderer", game.builder, holder)
        .Reference("myItemRenderer", game.builder, picture);
    game.AddScript(kFile, go, "inventorySlotBehavior", slot);
    FieldWriter follower;
    follower.Reference("selectedIcon", game.builder, nullptr).Bool("selected", false);
    game.AddScript(kFile, go, "selectionFollowerBehavior", follower);
}

// The item card: description, stat and trait texts, six spell lines, the
// rarity background and picture, and the close, equip and sell buttons.
void AddItemToolTip(GameBuild& game)
{
    SpriteRenderer* card = game.AddSpritePrefab("itemToolTip", "itemCardPanel", Placement(), OnCard(80));
    if (card == nullptr)
        return;
    Transform* root = RootOf(card);
    GameObject& go = card->GetGameObject();
    // The card is 2 x 1.33 units: the picture on the left, the words on the
    // right, a book's six spells in two columns below, the buttons along
    // the bottom and the close in the top right corner, none over another.
    SpriteRenderer* background = game.AddSprite(kFile, "itemHolderBG", "commonItemBG", At(root, -0.62f, 0.22f), OnCard(81));
    SpriteRenderer* picture = game.AddSprite(kFile, "itemHolder", "slotFrame", At(root, -0.62f, 0.22f), OnCard(82));
    // In front of every other window and its words: what lies under the
    // card stays under it.
    auto onTop = [](float size) {
        GlyphwellTextSettings words = Words(size);
        words.sortingOrder = 90;
        return words;
    };
    auto wrapped = [&onTop](float size, float width) {
        GlyphwellTextSettings words = onTop(size);
        words.wordWrapping = true;
        words.lineLength = width;
        return words;
    };
    MonoBehaviour* description = game.AddText(kFile, "itemDescription", At(root, 0.22f, 0.4f), wrapped(0.05f, 1.05f));
    MonoBehaviour* stat = game.AddText(kFile, "statDescription", At(root, 0.22f, 0.2f), onTop(0.06f));
    MonoBehaviour* trait = game.AddText(kFile, "traitDescription", At(root, 0.22f, 0.02f), wrapped(0.045f, 1.05f));
    MonoBehaviour* spells[6] = {};
    GameObject* spellLines[6] = {};
    for (int i = 0; i < 6; ++i)
    {
        const std::string name = "spell" + std::to_string(i + 1) + "Text";
        const float x = i < 3 ? -0.5f : 0.5f, y = -0.1f - 0.11f * float(i % 3);
        spells[i] = game.AddText(kFile, name.c_str(), At(root, x, y), onTop(0.05f));
        // The line's button is an object of its own over the text: its
        // script scales it to 2 when the line names a spell (to 0 when not),
        // which would double the text and its box into the next line's. Its
        // box is the line's 0.8 x 0.09 at that scale.
        const std::string line = "spell" + std::to_string(i + 1) + "Line";
        if (Transform* button = game.AddObject(kFile, line.c_str(), At(root, x, y)))
        {
            spellLines[i] = &button->GetGameObject();
            game.AddBoxCollider2D(kFile, *spellLines[i], Vector2f(0.4f, 0.045f));
        }
    }
    struct Button
    {
        const char* name;
        const char* sprite;
        const char* label;
        float x, y;
        SpriteRenderer* renderer;
        MonoBehaviour* text;
    } buttons[] = {{"closeBTN", "cardCloseBTN", nullptr, 0.87f, 0.55f, nullptr, nullptr},
        {"equipBTN", "cardBTN", "Equip", -0.4f, -0.53f, nullptr, nullptr}, {"sellBTN", "cardBTN", "Sell", 0.4f, -0.53f, nullptr, nullptr}};
    for (Button& b : buttons)
    {
        b.renderer = game.AddSprite(kFile, b.name, b.sprite, At(root, b.x, b.y), OnCard(83));
        if (b.renderer == nullptr)
            continue;
        if (b.label != nullptr)
        {
            GlyphwellTextSettings words = onTop(0.08f);
            words.text = b.label;
            b.text = game.AddText(kFile, "label", At(RootOf(b.renderer), 0, 0), words);
        }
        const bool close = b.label == nullptr;
        game.AddBoxCollider2D(kFile, b.renderer->GetGameObject(), close ? Vector2f(0.14f, 0.14f) : Vector2f(0.48f, 0.16f));
    }
    auto objectOf = [](SpriteRenderer* r) -> const Object* { return r != nullptr ? &r->GetGameObject() : nullptr; };
    FieldWriter ordered;
    ordered.Reference("spellBookBG", game.builder, game.SpriteIn(kFile, "itemCardPanel"))
        .Reference("itemBG", game.builder, game.SpriteIn(kFile, "itemCardPanel"))
        .Reference("damageStatSprite", game.builder, nullptr)
        .Reference("defenseStatSprite", game.builder, nullptr)
        .Reference("statIconHolder", game.builder, nullptr)
        .Reference("itemDescription", game.builder, description)
        .Reference("statDescription", game.builder, stat)
        .Reference("traitDescription", game.builder, trait)
        .Reference("spell1Text", game.builder, spells[0])
        .Reference("spell2Text", game.builder, spells[1])
        .Reference("spell3Text", game.builder, spells[2])
        .Reference("spell4Text", game.builder, spells[3])
        .Reference("spell5Text", game.builder, spells[4])
        .Reference("spell6Text", game.builder, spells[5])
        .Reference("closeBTN", game.builder, objectOf(buttons[0].renderer))
        .Reference("equipBTN", game.builder, objectOf(buttons[1].renderer))
        .Reference("sellBTN", game.builder, objectOf(buttons[2].renderer))
        .Reference("itemHolderBGRenderer", game.builder, background)
        .Reference("itemHolderRenderer", game.builder, picture)
        .Reference("theMapScript", game.builder, nullptr)
        .Reference("theInventoryScript", game.builder, nullptr)
        .Bool("isOnGamble", false)
        .Bool("isOnShop", false)
        .Reference("gambleObject", game.builder, nullptr)
        .Bool("spellTooltipOpen", false)
        .Reference("theSpellTooltip", game.builder, nullptr)
        .Bool("canCloseSpellTip", false)
        .Bool("isSpellbook", false);
    MonoBehaviour* tip = game.AddScript(kFile, go, "toolTipBehavior", ordered);
    for (int i = 0; i < 3; ++i)
    {
        if (buttons[i].renderer == nullptr)
            continue;
        FieldWriter button;
        button.Bool("isCloseBTN", i == 0)
            .Bool("isEquipBTN", i == 1)
            .Bool("isSellBTN", i == 2)
            .Reference("canPressSprite", game.builder, nullptr)
            .Reference("greyedOutSprite", game.builder, nullptr)
            .Reference("theToolTipScript", game.builder, tip)
            .Bool("canEquip", false)
            .Bool("canSell", false)
            .Reference("greyedOut", game.builder, game.SpriteIn(kFile, i == 0 ? "cardCloseBTN" : "cardGreyBTN"))
            .Reference("notGreyedOut", game.builder, game.SpriteIn(kFile, i == 0 ? "cardCloseBTN" : "cardBTN"))
            .Reference("myText", game.builder, buttons[i].text);
        game.AddScript(kFile, buttons[i].renderer->GetGameObject(), "toolTipBTNbehavior", button);
    }
    for (int i = 0; i < 6; ++i)
    {
        if (spellLines[i] == nullptr)
            continue;
        FieldWriter line;
        line.Reference("toolTipScript", game.builder, tip)
            .Reference("spellText", game.builder, spells[i])
            .String("mySpell", "none")
            .Bool("setup", false)
            .Bool("canClick", false);
        game.AddScript(kFile, *spellLines[i], "spellToolTipBTNbehavior", line);
    }
}

// The script of an item's card: the shop's offer (its shop script given)
// or a chest's prize on the gambling table.
FieldWriter ItemHolderFields(GameBuild& game, const Object* name, float normalY, const Object* holder, const Object* picture, bool inShop,
    const Object* shop)
{
    FieldWriter fields;
    fields.Bool("revealed", false)
        .Reference("myText", game.builder, name)
        .Float("normalY", normalY)
        .Int("chestNumber", 1)
        .Reference("myHolderRenderer", game.builder, holder)
        .Reference("myItemRenderer", game.builder, picture)
        .Bool("isShopItem", inShop)
        .Bool("selected", false)
        .Reference("theShopScript", game.builder, shop)
        .Reference("theGambleScript", game.builder, nullptr);
    return fields;
}

// The card of a chest's item on the gambling table (and of the shop's item
// offer): a background, the item's picture and its name.
void AddGambleItemHolder(GameBuild& game)
{
    SpriteRenderer* holder = game.AddSpritePrefab("gambleItemHolder", "hiddenItemBG", Placement(), OnCard(45));
    if (holder == nullptr)
        return;
    SpriteRenderer* picture = game.AddSprite(kFile, "itemPicture", "weaponHidden", At(RootOf(holder), 0, 0), OnCard(46));
    MonoBehaviour* name = game.AddText(kFile, "itemName", At(RootOf(holder), 0, -0.15f), Words(0.05f));
    game.AddScript(kFile, holder->GetGameObject(), "gambleItemHolderBehavior",
        ItemHolderFields(game, name, 0.473f, holder, picture, false, nullptr));
}

GameObject* ObjectNamed(GameBuild& game, const std::string& file, const std::string& name)
{
    return dynamic_cast<GameObject*>(game.Named(file, name));
}


// A direct child of `parent` by its name, or null.
GameObject* ChildNamed(GameObject* parent, const char* name)
{
    Transform* t = TransformOf(parent);
    for (int i = 0; t != nullptr && i < t->GetChildrenCount(); ++i)
    {
        GameObject* child = t->GetChild(i).GetGameObjectPtr();
        if (child != nullptr && std::string(child->GetName()) == name)
            return child;
    }
    return nullptr;
}

template<class T>
const T* ComponentOf(GameObject* object)
{
    return object != nullptr ? object->QueryComponentOfType<T>() : nullptr;
}

// The bag: the inventory with its strip and information panel on the
// window tagged "inventory", and the four equipment slots' behaviours.
MonoBehaviour* AddBag(GameBuild& game, const std::string& file)
{
    GameObject* window = ObjectNamed(game, file, "inventoryWindow");
    if (window == nullptr)
        return nullptr;
    Transform* at = TransformOf(window);
    FieldWriter bag;
    bag.StringList("possibleDrops", {})
        .StringList("myList", {})
        .Int("maxNumberOfDrops", 7)
        .Float("slotStartLeft", -1.463f)
        .Float("scrollInputY", -0.582f)
        .Float("scrollInputHeight", 0.5f)
        .Float("distanceBetweenSlots", 0.574f)
        .Float("scrollDistThreshold", 0.05f)
        .Int("numberOfSlots", 12)
        .Float("maxLeftScroll", 0)
        .Float("maxRightScroll", 0)
        .Bool("scrolling", false)
        .Bool("mouseDown", false)
        .Float("initialDragX", 0)
        .Float("initialClickX", 0)
        .Float("scrollXposition", 0)
        .Reference("scrollAnchorActor", game.builder, nullptr)
        .Float("scorllAnchorOrigX", 0)
        .Bool("inventoryActive", false)
        .Reference("equipBTN", game.builder, game.Named(file, "equipBTN"))
        .Reference("sellBTN", game.builder, game.Named(file, "sellBTN"))
        .Reference("selectedItem", game.builder, nullptr)
        .Reference("lastSelectedItem", game.builder, nullptr)
        .Bool("anItemIsOpen", false)
        .Reference("theSpellbookData", game.builder, game.Named(file, "spellBookData"))
        .Reference("theUIscript", game.builder, game.Named(file, "UIscript"));
    MonoBehaviour* inventory = game.AddScript(file, *window, "inventory", bag);
    // The sell button's label, under its plate: a selected slot words it
    // "Sell(n)" through the button's script.
    if (GameObject* sell = ObjectNamed(game, file, "sellBTN"))
        game.AddText(file, "label", At(TransformOf(sell), 0, -0.11f), Words(0.07f));
    FieldWriter strip;
    strip.Float("distanceBetweenSlots", 0.574f)
        .Float("scrollDistThreshold", 0.05f)
        .Float("maxLeftScroll", 0)
        .Float("maxRightScroll", 0)
        .Bool("scrolling", false)
        .Bool("mouseDown", false)
        .Float("initialDragX", 0)
        .Float("initialClickX", 0)
        .Float("scrollXposition", 0)
        .Reference("scrollAnchorActor", game.builder, nullptr)
        .Float("scorllAnchorOrigX", 0)
        .String("anchorTag", "")
        .Int("numberOfSlots", 12)
        .Float("slotStartLeft", -1.463f)
        .Float("scrollInputY", -0.582f)
        .Float("scrollInputHeight", 0.5f)
        .Float("selectionDist", 0.25f);
    game.AddScript(file, *window, "sliderBehavior", strip);
    // The selected item's words right of the slots, wrapped so that the
    // item card, which opens over them, hides them whole.
    // The description, the longest, stands a little higher.
    MonoBehaviour* texts[3] = {};
    const char* names[3] = {"itemDescription", "itemStat", "itemTrait"};
    const float heights[3] = {0.48f, 0.3f, 0.15f};
    for (int i = 0; i < 3; ++i)
    {
        GlyphwellTextSettings words = Words(0.08f);
        words.alignment = 1; // centred lines
        words.wordWrapping = true;
        words.lineLength = 1.4f;
        texts[i] = game.AddText(file, names[i], At(at, 0.6f, heights[i]), words);
    }
    FieldWriter panel;
    panel.Reference("description", game.builder, texts[0]).Reference("stat", game.builder, texts[1]).Reference("trait", game.builder, texts[2]);
    MonoBehaviour* holder = game.AddScript(file, *window, "inventoryHolderBehavior", panel);
    for (const char* kind : {"helm", "weapon", "spellbook", "armor"})
    {
        GameObject* slot = ObjectNamed(game, file, std::string("slot/") + kind);
        if (slot == nullptr)
            continue;
        const Vector3f home = TransformOf(slot)->GetLocalPosition();
        FieldWriter fields;
        fields.String("whatSlotAmI", kind)
            .Int("slotNumber", 0)
            .Int("positionInSlider", 0)
            .Reference("myItem", game.builder, ChildNamed(slot, "item"))
            .Reference("inventoryScript", game.builder, inventory)
            .Float("homePosX", home.x)
            .Float("homePosY", home.y)
            .Bool("canDrag", false)
            .Bool("isInSlider", false)
            .Reference("inventoryHolderScript", game.builder, holder)
            .Reference("myText", game.builder, ComponentOf<MonoBehaviour>(ChildNamed(slot, "slotText")))
            .Reference("myHolderRenderer", game.builder, ComponentOf<SpriteRenderer>(ChildNamed(slot, "holder")))
            .Reference("myItemRenderer", game.builder, ComponentOf<SpriteRenderer>(ChildNamed(slot, "item")));
        game.AddScript(file, *slot, "inventorySlotBehavior", fields);
        game.AddBoxCollider2D(file, *slot, Vector2f(0.3f, 0.3f));
    }
    if (inventory != nullptr)
        game.Name(file, "inventory", inventory);
    return inventory;
}

// A label under a window's button, for the script that words it.
MonoBehaviour* ButtonLabel(GameBuild& game, const std::string& file, GameObject* button, const char* text)
{
    if (button == nullptr)
        return nullptr;
    GlyphwellTextSettings words = Words(0.08f);
    words.text = text;
    return game.AddText(file, "label", At(TransformOf(button), 0, 0), words);
}

// The gambling table: its controller, the six chests, the player's marker
// and the two dice that report their landing to it.
void AddGambleTable(GameBuild& game, const std::string& file, MonoBehaviour* bag)
{
    GameObject* window = ObjectNamed(game, file, "gambleWindow");
    if (window == nullptr)
        return;
    GameObject* accept = ObjectNamed(game, file, "acceptBTN");
    GameObject* chance = ObjectNamed(game, file, "chanceBTN");
    if (accept != nullptr)
        game.AddBoxCollider2D(file, *accept, Vector2f(0.48f, 0.16f));
    if (chance != nullptr)
        game.AddBoxCollider2D(file, *chance, Vector2f(0.64f, 0.16f));
    MonoBehaviour* acceptText = ButtonLabel(game, file, accept, "Leave");
    MonoBehaviour* chanceText = ButtonLabel(game, file, chance, "Roll");
    MonoBehaviour* goal = game.AddText(file, "gambleGoal", At(TransformOf(window), 0, -0.02f), Words(0.1f));
    // The base screen's table closes through the base screen's controller,
    // which is made after the table: without it a claim or a quit leaves
    // the table open with nothing left to press.
    auto fields = [&game, file, window, accept, acceptText, chance, chanceText, goal, bag](const Object* base) {
    FieldWriter table;
    table.Reference("die1", game.builder, game.Named(file, "gambleDie1"))
        .Reference("die2", game.builder, game.Named(file, "gambleDie2"))
        .Reference("acceptBTN", game.builder, accept)
        .Reference("acceptBTNtext", game.builder, acceptText)
        .Reference("chanceBTN", game.builder, chance)
        .Reference("chanceBTNtext", game.builder, chanceText)
        .Int("currentOrderNumber", 0)
        .Reference("theBaseScript", game.builder, base)
        .Reference("theMapScript", game.builder, game.Named(file, "mapScreenBehavior"))
        .Reference("currentRollText", game.builder, ComponentOf<MonoBehaviour>(ChildNamed(window, "gambleResult")))
        .Reference("goalRollText", game.builder, goal)
        .Reference("reRollText", game.builder, ComponentOf<MonoBehaviour>(ChildNamed(window, "gambleCost")));
    for (int m = 1; m <= 6; ++m)
    {
        const std::string name = "marker" + std::to_string(m);
        table.Reference(name.c_str(), game.builder, game.Named(file, "gambleMarker" + std::to_string(m)));
    }
    table.Reference("playerMarker", game.builder, game.Named(file, "gamblePlayerMarker"))
        .Reference("gambleItem", game.builder, nullptr)
        .Reference("theInventoryScript", game.builder, bag)
        .Int("goalRollLow", 0)
        .Int("goalRollHigh", 0)
        .Bool("readyToRoll", false)
        .Int("playerRoll", 0)
        .Int("totalRolls", 0)
        .Int("rerollCost", 1)
        .Bool("roundWon", false)
        .Bool("finishedAllRound", false)
        .Bool("reRolling", false);
    return table;
    };
    MonoBehaviour* gamble = game.AddScript(file, *window, "gambleBehavior", fields(nullptr));
    if (gamble != nullptr)
    {
        game.Name(file, "gambleBehavior", gamble);
        if (file == kItemScreensScene)
            game.Defer([&game, gamble, fields, file]() {
                if (const Object* base = game.Named(file, "baseBehavior"))
                    game.builder.SetTrailingBytes(*gamble, fields(base).Bytes());
                else
                    game.Problem("levelSelect's gambling table has no base screen to close into");
            });
    }
    for (int m = 1; m <= 6; ++m)
    {
        GameObject* marker = ObjectNamed(game, file, "gambleMarker" + std::to_string(m));
        if (marker == nullptr)
            continue;
        FieldWriter chest;
        chest.Int("orderNumber", m).Reference("inventoryScript", game.builder, bag);
        for (int c = 1; c <= 6; ++c)
        {
            const std::string closed = "chest" + std::to_string(c);
            chest.Reference((closed + "Closed").c_str(), game.builder, game.SpriteIn(file, closed));
            chest.Reference((closed + "Open").c_str(), game.builder, game.SpriteIn(file, closed + "Open"));
        }
        chest.Reference("itemTypeObject", game.builder, ChildNamed(marker, "itemTypeObject"))
            .Reference("hiddenWeapon", game.builder, game.SpriteIn(file, "weaponHidden"))
            .Reference("hiddenRobe", game.builder, game.SpriteIn(file, "armorHidden"))
            .Reference("hiddenHood", game.builder, game.SpriteIn(file, "helmHidden"))
            .Reference("hiddenSpellbook", game.builder, game.SpriteIn(file, "bookHidden"));
        game.AddScript(file, *marker, "gambleMarkerBehavior", chest);
    }
    if (GameObject* player = ObjectNamed(game, file, "gamblePlayerMarker"))
        game.AddScript(file, *player, "playerGambleMarkerBehavior", FieldWriter());
    const Object* faces[6] = {};
    for (int i = 0; i < 6; ++i)
        faces[i] = game.SpriteIn(file, "dialogDie" + std::to_string(i + 1));
    for (int d = 1; d <= 2; ++d)
        if (GameObject* die = ObjectNamed(game, file, "gambleDie" + std::to_string(d)))
            game.AddScript(file, *die, "dialogDieBehavior", DialogDieFields(&game.builder, faces, d, gamble));
}

// The shop: three offers (health, mana, the item) with their prices and
// buy plates, the item's card, the crystals and the close button.
void AddShop(GameBuild& game, const std::string& file, const char* eventName)
{
    GameObject* window = ObjectNamed(game, file, "shopWindow");
    if (window == nullptr)
        return;
    Transform* at = TransformOf(window);
    const char* kinds[3] = {"health", "mana", "item"};
    GameObject* offers[3] = {};
    GameObject* buyButtons[3] = {};
    SpriteRenderer* crystals[3] = {};
    MonoBehaviour* offerScripts[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        const float x = -0.9f + 0.9f * float(i);
        SpriteRenderer* plate = game.AddSprite(file, (std::string("shopItem") + std::to_string(i + 1)).c_str(), "shopOffer", At(at, x, 0.1f), OnCard(31));
        if (plate == nullptr)
            continue;
        offers[i] = &plate->GetGameObject();
        Transform* t = RootOf(plate);
        game.AddBoxCollider2D(file, *offers[i], Vector2f(0.5f, 0.5f));
        MonoBehaviour* name = game.AddText(file, "theText", At(t, 0, 0.3f), Words(0.08f));
        MonoBehaviour* price = game.AddText(file, "quantityText", At(t, 0, -0.3f), Words(0.08f));
        // The offer's buy plate, below the offer's own box: a tap on either
        // buys the offer.
        SpriteRenderer* buy = game.AddSprite(file, "buyBTN", "buyBTN", At(t, 0, -0.45f), OnCard(32));
        if (buy != nullptr)
        {
            buyButtons[i] = &buy->GetGameObject();
            game.AddBoxCollider2D(file, *buyButtons[i], Vector2f(0.48f, 0.16f));
        }
        crystals[i] = game.AddSprite(file, "crystal", "crystal", At(t, -0.2f, -0.3f), OnCard(32));
        FieldWriter offer;
        offer.Reference("theText", game.builder, name)
            .Reference("quantityText", game.builder, price)
            .String("whatItemAmI", kinds[i])
            .Reference("myRenderer", game.builder, plate)
            .Reference("attack", game.builder, game.SpriteIn(file, "rewardItem"))
            .Reference("heal", game.builder, game.SpriteIn(file, "rewardHealth"))
            .Reference("mana", game.builder, game.SpriteIn(file, "rewardMana"))
            .Reference("theShopScript", game.builder, nullptr)
            .Reference("buyBTN", game.builder, buy != nullptr ? &buy->GetGameObject() : nullptr)
            .Reference("canBuySprite", game.builder, game.SpriteIn(file, "buyBTN"))
            .Reference("cannotBuySprite", game.builder, game.SpriteIn(file, "buyGreyBTN"));
        offerScripts[i] = game.AddScript(file, *offers[i], "shopItemBehavior", offer);
    }
    // The item offer's card, a gambling table's item holder in the shop.
    // Above the item offer's "item" label, with its name clear of it, and
    // away from the offer's plate, whose tap buys.
    // On the item offer's own slot, in front of it, so that a tap on the
    // card opens the card rather than buying; its name between the card
    // and the price.
    // The card hides the slot whole: nothing of the slot's own plate shows
    // around it to be tapped.
    Placement onSlot = At(at, 0.9f, 0.1f, 1.75f);
    onSlot.position.z = -0.05f;
    SpriteRenderer* card = game.AddSprite(file, "shopItemHolder", "hiddenItemBG", onSlot, OnCard(33));
    SpriteRenderer* picture = card != nullptr ? game.AddSprite(file, "itemPicture", "weaponHidden", At(RootOf(card), 0, 0), OnCard(34)) : nullptr;
    MonoBehaviour* cardName = card != nullptr ? game.AddText(file, "itemName", At(RootOf(card), 0, -0.12f), Words(0.03f)) : nullptr;
    SpriteRenderer* close = game.AddSprite(file, "shopCloseBTN", "shopCloseBTN", At(at, 1.4f, 0.9f), OnCard(33));
    if (close != nullptr)
        game.AddBoxCollider2D(file, close->GetGameObject(), Vector2f(0.3f, 0.16f));
    FieldWriter shop;
    shop.Reference("item1", game.builder, offers[0])
        .Reference("item2", game.builder, offers[1])
        .Reference("item3", game.builder, offers[2])
        .Reference("theEventScript", game.builder, game.Named(file, eventName))
        .Reference("theUIscript", game.builder, game.Named(file, "UIscript"))
        .Reference("theMapScript", game.builder, game.Named(file, "mapScreenBehavior"))
        .Int("currentShopNumber", 0)
        .String("item1Name", "health")
        .String("item2Name", "mana")
        .String("item3Name", "item")
        .Int("item1Quantity", 10)
        .Int("item2Quantity", 10)
        .Int("item3Quantity", 1)
        .Int("item1Rarity", 0)
        .Int("item2Rarity", 0)
        .Int("item3Rarity", 0)
        .Reference("selectedItem", game.builder, nullptr)
        .Int("selectedItemCost", 0)
        .Int("selectedItemQuantity", 0)
        .String("theItemName", "")
        .Reference("closeBTN", game.builder, close != nullptr ? &close->GetGameObject() : nullptr)
        .Reference("shopItemHolder", game.builder, card != nullptr ? &card->GetGameObject() : nullptr)
        .Reference("gambleObjectHolder", game.builder, nullptr)
        .Bool("canBuyItem1", true)
        .Bool("canBuyItem2", true)
        .Bool("canBuyItem3", true)
        .Bool("shopIsOpen", false)
        .Bool("itemPurchased", false)
        .Reference("crystal1", game.builder, crystals[0])
        .Reference("crystal2", game.builder, crystals[1])
        .Reference("crystal3", game.builder, crystals[2])
        .Float("itemTextSize", 1.0f);
    MonoBehaviour* script = game.AddScript(file, *window, "shopBehavior", shop);
    if (script != nullptr)
        game.Name(file, "shopBehavior", script);
    // The shop's room buttons: each offer's buy plate (its looks the
    // offer's can-buy and cannot-buy pictures) and the close button.
    for (GameObject* button : buyButtons)
        if (button != nullptr)
        {
            const Object* buy = game.SpriteIn(file, "buyBTN");
            const Object* looks[5] = {buy, buy, game.SpriteIn(file, "buyGreyBTN"), buy, buy};
            game.AddScript(file, *button, "eventBTNbehavior", EventButtonFields(&game.builder, nullptr, looks, script));
        }
    if (close != nullptr)
    {
        const Object* looks[5] = {};
        for (const Object*& look : looks)
            look = game.SpriteIn(file, "shopCloseBTN");
        game.AddScript(file, close->GetGameObject(), "eventBTNbehavior", EventButtonFields(&game.builder, nullptr, looks, script));
    }
    // The offers and the card point back at the shop once it exists.
    for (int i = 0; i < 3; ++i)
        if (offerScripts[i] != nullptr)
        {
            FieldWriter offer;
            offer.Reference("theText", game.builder, ComponentOf<MonoBehaviour>(ChildNamed(offers[i], "theText")))
                .Reference("quantityText", game.builder, ComponentOf<MonoBehaviour>(ChildNamed(offers[i], "quantityText")))
                .String("whatItemAmI", kinds[i])
                .Reference("myRenderer", game.builder, ComponentOf<SpriteRenderer>(offers[i]))
                .Reference("attack", game.builder, game.SpriteIn(file, "rewardItem"))
                .Reference("heal", game.builder, game.SpriteIn(file, "rewardHealth"))
                .Reference("mana", game.builder, game.SpriteIn(file, "rewardMana"))
                .Reference("theShopScript", game.builder, script)
                .Reference("buyBTN", game.builder, ChildNamed(offers[i], "buyBTN"))
                .Reference("canBuySprite", game.builder, game.SpriteIn(file, "buyBTN"))
                .Reference("cannotBuySprite", game.builder, game.SpriteIn(file, "buyGreyBTN"));
            game.builder.SetTrailingBytes(*offerScripts[i], offer.Bytes());
        }
    if (card != nullptr)
    {
        game.AddScript(file, card->GetGameObject(), "gambleItemHolderBehavior",
            ItemHolderFields(game, cardName, 0.1f, card, picture, true, script));
        game.AddBoxCollider2D(file, card->GetGameObject(), Vector2f(0.3f, 0.3f));
    }
}

void AddShopNotice(GameBuild& game, const std::string& file)
{
    GameObject* window = ObjectNamed(game, file, "shopWindow");
    if (window == nullptr)
        return;
    GlyphwellTextSettings words = Words(0.09f);
    words.text = "Shops stand on the dungeon map.\nSpend your gems there.";
    game.AddText(file, "shopNotice", At(TransformOf(window), 0, 0.1f), words);
}

void AddTapHint(GameBuild& game)
{
    if (SpriteRenderer* hint = game.AddSpritePrefab("tapItemCallout", "tapItemCallout", Placement(), OnCard(60)))
        game.AddScript(kFile, hint->GetGameObject(), "tapItemCalloutBehavior", FieldWriter());
}
} // namespace

void AddGameItems(GameBuild& game)
{
    if (game.resources == nullptr)
        return;
    AddInventorySlot(game);
    AddItemToolTip(game);
    AddGambleItemHolder(game);
    AddTapHint(game);
    // The windows of the base screen and of the map.
    for (const char* file : {kItemScreensScene, kBattleRoomScene})
    {
        MonoBehaviour* bag = AddBag(game, file);
        AddGambleTable(game, file, bag);
    }
    // Only the map has a shop to buy from: its offers need the run's combat
    // display and level. The base screen's panel says where to find one.
    AddShop(game, kBattleRoomScene, "eventBehavior");
    AddShopNotice(game, kItemScreensScene);
}
} // namespace GameData
