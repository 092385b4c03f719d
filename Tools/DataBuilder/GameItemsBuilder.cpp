/*
 * Builds four prefabs for items: a bag slot, an item card with buttons and spell lines, an item
 * offer and a tap hint. The functions share a pattern: make the root sprite, stop if that fails,
 * add any pictures and texts as children, then attach the scripts whose fields point at them. The
 * scripts come last because a reference is written at the moment its field is added. All parts go
 * into kFile, so the scripts refer to objects of their own file.
 */
#include "Tools/DataBuilder/GameItemsBuilder.h"
#include <string>
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/GameContent.h"

namespace GameData
{
namespace
{
const std::string kFile = kPrefabFile;

// Settings common to the texts here. The text itself keeps its default; the button labels set it
// afterwards.
GlyphwellTextSettings Words(float size)
{
    GlyphwellTextSettings settings;
    settings.fontSize = size;
    settings.anchor = 4; // the centre
    settings.orthographic = true;
    return settings;
}

// Puts a sprite on the "ui" layer, where a higher order is drawn in front. The prefabs use
// separate ranges: the slot 40 and 41, the offer 45 and 46, the card 50 to 53 and the hint 60, so
// an open card covers the slots.
SpriteLook OnCard(int16_t order)
{
    SpriteLook look;
    look.sortingLayer = "ui";
    look.sortingOrder = order;
    return look;
}

// The renderer must not be null; callers check it first.
Transform* RootOf(SpriteRenderer* renderer) { return renderer->GetGameObject().QueryComponentOfType<Transform>(); }

// A bag slot of the inventory's strip: its rarity background is the root's
// picture, the item's picture a child; the strip places and numbers it.
void AddInventorySlot(GameBuild& game)
{
    SpriteRenderer* holder = game.AddSpritePrefab("inventorySlot", "commonItemBG", Placement(), OnCard(40));
    if (holder == nullptr)
        return;
    GameObject& go = holder->GetGameObject();
    go.SetTag(TagNumber("inventorySlot"));
    SpriteRenderer* picture = game.AddSprite(kFile, "itemPicture", "slotFrame", At(RootOf(holder), 0, 0), OnCard(41));
    MonoBehaviour* text = game.AddText(kFile, "slotText", At(RootOf(holder), 0, -0.2f), Words(0.08f));
    // Holds the start values. The item and the inventory scripts aren't parts of this prefab and
    // start as null, while the text and the two renderers are its own.
    FieldWriter slot;
    slot.String("whatSlotAmI", "none")
        .Int("slotNumber", 0)
        .Int("positionInSlider", 0)
        .Reference("myItem", game.builder, nullptr)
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
    // A second script on the same object, with field bytes of its own.
    FieldWriter follower;
    follower.Reference("selectedIcon", game.builder, nullptr).Bool("selected", false);
    game.AddScript(kFile, go, "selectionFollowerBehavior", follower);
}

// The item card: description, stat and trait texts, six spell lines, the
// rarity background and picture, and the close, equip and sell buttons.
void AddItemToolTip(GameBuild& game)
{
    SpriteRenderer* card = game.AddSpritePrefab("itemToolTip", "tooltipPanel", Placement(), OnCard(50));
    if (card == nullptr)
        return;
    Transform* root = RootOf(card);
    GameObject& go = card->GetGameObject();
    // Background and picture share a position; orders 51 and 52 put the picture in front and both
    // ahead of the panel at 50.
    SpriteRenderer* background = game.AddSprite(kFile, "itemHolderBG", "commonItemBG", At(root, -0.5f, 0.25f), OnCard(51));
    SpriteRenderer* picture = game.AddSprite(kFile, "itemHolder", "slotFrame", At(root, -0.5f, 0.25f), OnCard(52));
    MonoBehaviour* description = game.AddText(kFile, "itemDescription", At(root, 0.2f, 0.4f), Words(0.07f));
    MonoBehaviour* stat = game.AddText(kFile, "statDescription", At(root, 0.2f, 0.25f), Words(0.07f));
    MonoBehaviour* trait = game.AddText(kFile, "traitDescription", At(root, 0.2f, 0.1f), Words(0.06f));
    MonoBehaviour* spells[6] = {};
    GameObject* spellLines[6] = {};
    // Makes "spell1Text" to "spell6Text", from y = 0.45 down to -0.05 in steps of 0.1. The
    // collider's height of 0.09 stays below that step.
    for (int i = 0; i < 6; ++i)
    {
        const std::string name = "spell" + std::to_string(i + 1) + "Text";
        spells[i] = game.AddText(kFile, name.c_str(), At(root, 0.2f, 0.45f - 0.1f * float(i)), Words(0.06f));
        // A line whose text couldn't be made keeps null in both arrays; its field on the card is
        // then null and it gets no script.
        if (spells[i] != nullptr)
        {
            spellLines[i] = spells[i]->GetGameObjectPtr();
            game.AddBoxCollider2D(kFile, *spellLines[i], Vector2f(0.8f, 0.09f));
        }
    }
    // The renderer and the text start as null and are filled in by the loop. The order close,
    // equip, sell is relied on further down, where buttons are picked by index.
    struct Button
    {
        const char* name;
        const char* label;
        float x;
        SpriteRenderer* renderer;
        MonoBehaviour* text;
    } buttons[] = {{"closeBTN", "X", 0.55f, nullptr, nullptr}, {"equipBTN", "Equip", -0.3f, nullptr, nullptr},
        {"sellBTN", "Sell", 0.3f, nullptr, nullptr}};
    for (Button& b : buttons)
    {
        // The label's first letter tells the close button from the others: it goes to the top at
        // 0.5, the other two to the bottom at -0.45.
        const float y = b.label[0] == 'X' ? 0.5f : -0.45f;
        b.renderer = game.AddSprite(kFile, b.name, "windowPanel", At(root, b.x, y, 0.25f), OnCard(53));
        if (b.renderer == nullptr)
            continue;
        GlyphwellTextSettings words = Words(0.3f);
        words.text = b.label;
        b.text = game.AddText(kFile, "label", At(RootOf(b.renderer), 0, 0), words);
        game.AddBoxCollider2D(kFile, b.renderer->GetGameObject(), Vector2f(1.0f, 0.5f));
    }
    // The card's button fields take GameObjects, not renderers. The null test lets a missing
    // button be written as a null reference.
    auto objectOf = [](SpriteRenderer* r) -> const Object* { return r != nullptr ? &r->GetGameObject() : nullptr; };
    FieldWriter ordered;
    ordered.Reference("spellBookBG", game.builder, game.SpriteIn(kFile, "tooltipPanel"))
        .Reference("itemBG", game.builder, game.SpriteIn(kFile, "tooltipPanel"))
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
    // Kept because the button and spell line scripts refer to it, so the card's script has to be
    // attached before theirs. The card in turn refers to the buttons' objects, which exist
    // already, and not to their scripts.
    MonoBehaviour* tip = game.AddScript(kFile, go, "toolTipBehavior", ordered);
    for (int i = 0; i < 3; ++i)
    {
        if (buttons[i].renderer == nullptr)
            continue;
        FieldWriter button;
        // One script class serves the three buttons, told apart by these flags: for i = 1 just
        // isEquipBTN is true.
        button.Bool("isCloseBTN", i == 0)
            .Bool("isEquipBTN", i == 1)
            .Bool("isSellBTN", i == 2)
            .Reference("canPressSprite", game.builder, nullptr)
            .Reference("greyedOutSprite", game.builder, nullptr)
            .Reference("theToolTipScript", game.builder, tip)
            .Bool("canEquip", false)
            .Bool("canSell", false)
            .Reference("greyedOut", game.builder, game.SpriteIn(kFile, "slotFrame"))
            .Reference("notGreyedOut", game.builder, game.SpriteIn(kFile, "windowPanel"))
            .Reference("myText", game.builder, buttons[i].text);
        game.AddScript(kFile, buttons[i].renderer->GetGameObject(), "toolTipBTNbehavior", button);
    }
    // A second pass over the lines, since they were made before the card's script that they refer
    // to.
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

// The card of a chest's item on the gambling table (and of the shop's item
// offer): a background, the item's picture and its name.
void AddGambleItemHolder(GameBuild& game)
{
    SpriteRenderer* holder = game.AddSpritePrefab("gambleItemHolder", "hiddenItemBG", Placement(), OnCard(45));
    if (holder == nullptr)
        return;
    SpriteRenderer* picture = game.AddSprite(kFile, "itemPicture", "weaponHidden", At(RootOf(holder), 0, 0), OnCard(46));
    MonoBehaviour* name = game.AddText(kFile, "itemName", At(RootOf(holder), 0, -0.15f), Words(0.05f));
    // The start values of a hidden offer: not revealed, chest 1, not a shop item. The shop and
    // gamble scripts aren't parts of the prefab and stay null.
    FieldWriter fields;
    fields.Bool("revealed", false)
        .Reference("myText", game.builder, name)
        .Float("normalY", 0.473f)
        .Int("chestNumber", 1)
        .Reference("myHolderRenderer", game.builder, holder)
        .Reference("myItemRenderer", game.builder, picture)
        .Bool("isShopItem", false)
        .Bool("selected", false)
        .Reference("theShopScript", game.builder, nullptr)
        .Reference("theGambleScript", game.builder, nullptr);
    game.AddScript(kFile, holder->GetGameObject(), "gambleItemHolderBehavior", fields);
}

// A single picture with a script that has no field values. Order 60 puts it in front of the card
// and its buttons.
void AddTapHint(GameBuild& game)
{
    if (SpriteRenderer* hint = game.AddSpritePrefab("tapItemCallout", "tapItemCallout", Placement(), OnCard(60)))
        game.AddScript(kFile, hint->GetGameObject(), "tapItemCalloutBehavior", FieldWriter());
}
} // namespace

// Adds nothing without a resource manager. The four functions use nothing from one another, so one
// that stops early doesn't affect the rest.
void AddGameItems(GameBuild& game)
{
    if (game.resources == nullptr)
        return;
    AddInventorySlot(game);
    AddItemToolTip(game);
    AddGambleItemHolder(game);
    AddTapHint(game);
}
} // namespace GameData
