#pragma once
#include <string>
#include <vector>

// The dice game's stand-in pictures, drawn from code and packed into
// atlases of the shared file: flat shapes with a one-pixel outline and
// labels in the game's distance-field font, die faces with their pips, map
// nodes, enemy icons and figures, item glyphs on their rarity's colour and
// the spell effects' frames.
//
// Catalogue names (FindSprite / SpriteIn):
//   panels:   "whiteSquare", "screenFlash", "logo", "selector", "barMain" and
//             "barChange" (pivot at the left edge), "barFrame", "windowPanel",
//             "tooltipPanel", "calloutBanner", "calloutBubble", "titlePlate",
//             "vignette", "loadingScreen", "cloud", "sparkle", "shadow",
//             "pathYellow", "pathGreen", "pathGrey", "chestShadow",
//             "tutorialMarker", "tapItemCallout", "slotFrame", "slotSelected",
//             "letterbox", "storyPanel", "resultPlate", "crystal", "shieldIcon", "hudPanel",
//             "heroHead", "heroHand", "demonBody", "demonHead", "demonHand",
//             "dieOfFate", "introSky", "introGround", "introWorld", "introCloud"
//   buttons:  "<name>BTN" for gamble, shop, dungeon, continue, inventory,
//             back, frontEndMenu, leaderBoard, equip, sell, chance, accept,
//             move, spells, items, menu, quit, close, buy, shopClose, retry,
//             levelSelect; "greyBTN", "optionGrey", "optionGreen";
//             the room's "rollBTN", "reRollBTN", "roomAcceptBTN",
//             "roomBTNpressed", "roomBTNgrey"
//   dice:     "dieFace1".."dieFace6", "dieFaceGrey1".."dieFaceGrey6",
//             "dialogDie1".."dialogDie6"
//   backdrops: "backdrop1".."backdrop16", "blueSky"
//   nodes:    "treasureIcon", "eventIcon", "spellIcon", "bossIcon",
//             "nodeRevealed", "nodeCaptured", "nodeRevealed1".."8",
//             "nodeRevealed1Boss".."8Boss", "nodeHidden1".."8",
//             "nodeHidden1Boss".."8Boss", and "icon<Type>", "icon<Type>Elite",
//             "icon<Type>Boss" for the eight enemy types
//   HUD:      "hudHealth", "hudMana", "hudDamage", "hudDefense", "hudGems",
//             "hudStage", "hudTime", "hudEnemyHealth", "hudEnemyDamage",
//             "hudEnemyDefense"
//   figures:  "enemy<Type>Body", "enemy<Type>Head", "enemy<Type>Legs", and the
//             same with "Boss" after the type; "dress/<field>" for the
//             figure's 23 dress pictures (the characterBehavior field names)
//   chests:   "chest1".."chest7", "chest1Open".."chest7Open"
//   rewards:  "rewardGems", "rewardHealth", "rewardMana", "rewardItem"
//   effects:  the frame sets by field name ("fireCharge1".."fireCharge4" ...
//             "critImpact4", "lightningSpell1".."lightningSpell6"),
//             "projectileFire1", "projectileFire2", "projectileIce1",
//             "projectileIce2"
//   spells:   "spellFire", "spellIce", "spellLightning", "spellHeal",
//             "spellVamp", "spellReflect", "spellShield", "spellRollUp",
//             "spellAttackUp", "spellCrit"
//   gamble:   "gambleMarker1".."6", "gambleMarkerLit1".."6",
//             "gamblePlayerMarker", "gambleTypeGems", "gambleTypeItem",
//             "gambleTypeHealth"
//   shop:     "shopPanel", "shopOffer", "shopSold", "shopPriceTag", "shopSign"
//   items:    the resources pictures below, by their path's last part
//             (the books as "spellbooks/<book>")
namespace GameData
{
class GameBuild;

// The enemy types in the order the game lists them.
extern const char* const kEnemyTypes[8];
// The spell books' names (their pictures are "Sprites/spellbooks/<name>").
extern const std::vector<std::string> kSpellBookNames;
// Every picture the scripts load by resources path, with that path.
std::vector<std::pair<std::string, std::string>> ResourceSpritePaths();

// Draws every picture, packs the atlases into the shared file, and lists
// the resources pictures (as sprites of the prefab file) under their paths.
void AddGameSprites(GameBuild& game);
} // namespace GameData
