#include "Tools/DataBuilder/Game/GameBattleRoomBuilder.h"
#include <map>
#include <string>
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"
#include "Tools/DataBuilder/ParticleDataBuilder.h"

namespace GameData
{
namespace
{
// The game's field writer for the room's components: references point into
// the component's own file, and without a builder (for the names alone)
// every reference is written as none.
class Fields : public FieldWriter
{
public:
    explicit Fields(const DataFolderBuilder* builder) : m_Builder(builder) {}
    Fields& Ref(const char* name, const Object* object)
    {
        Reference(name, m_Builder, object);
        return *this;
    }
    // A list of strings stored empty: its count only.
    Fields& EmptyList(const char* name)
    {
        StringList(name, {});
        return *this;
    }

private:
    const DataFolderBuilder* m_Builder;
};

// The objects a room's fields point at, by role; null where the scene has
// none (the figures, dice and combat display are the rest of the map's).
struct RoomLinks
{
    std::map<std::string, const Object*> refs;
    const Object* Get(const char* name) const
    {
        auto found = refs.find(name);
        return found != refs.end() ? found->second : nullptr;
    }
};

Fields EventFields(const DataFolderBuilder* builder, const RoomLinks& links)
{
    Fields w(builder);
    auto ref = [&](const char* name) { w.Ref(name, links.Get(name)); };
    for (const char* name : {"myText", "rollScores", "rollBTN", "reRollBTN", "acceptBTN"})
        ref(name);
    w.Bool("eventActive", false);
    for (const char* name : {"theMapScript", "enemySetupScript", "uiBehavior", "dialogScript"})
        ref(name);
    w.Bool("inBattle", false);
    for (const char* name : {"nodeEventIsAt", "playerDie1", "playerDie2", "enemyDie1", "enemyDie2"})
        ref(name);
    for (const char* name : {"rollsLeftBeforeCalc", "playerRoll", "enemyRoll", "playerBonusRoll", "enemyBonusRoll", "playerTraitRoll",
             "enemyTraitRoll", "playerRerollCount"})
        w.Int(name, 0);
    w.Int("rerollCost", 2).Bool("victorDetermined", false).Int("rewardsLeftToReveice", 0);
    ref("dialog");
    w.Int("dialogRoll", 0).Float("delayTime", 0.5f).Float("delayIncrement", 0.5f).Int("numberOfNodesVisited", 0);
    ref("thePlayer");
    ref("theEnemy");
    w.EmptyList("gTraitCallouts").EmptyList("bTraitCallouts").Bool("goodTraitCalloutUp", false).Bool("badTraitCalloutUp", false);
    ref("winnerBanner");
    w.Int("winnerState", 0).Bool("playerCritting", false).Bool("enemyCritting", false);
    ref("inventoryScript");
    w.Bool("rollAccepted", false);
    for (const char* name : {"battleScreen1", "battleScreen2", "battleScreen3", "battleScreen4", "battleScreen5", "battleScreen6",
             "battleScreen7", "battleScreen8", "battleScreen1Boss", "battleScreen2Boss", "battleScreen3Boss", "battleScreen4Boss",
             "battleScreen5Boss", "battleScreen6Boss", "battleScreen7Boss", "battleScreen8Boss", "battleScreenRenderer"})
        ref(name);
    w.Bool("isFinalBoss", false).Bool("playingFinalBossDeath", false);
    for (const char* name : {"blueSky", "battleClouds", "blueClouds1", "blueClouds2", "blueClouds3"})
        ref(name);
    w.Bool("battleHasFinished", false).Bool("canDropChest", true).Bool("increaseEnemyTraitRoll", false);
    ref("nodeText");
    ref("spellDescriptionText");
    return w;
}

Fields ButtonFields(const DataFolderBuilder* builder, const Object* label, const Object* const (&sprites)[5], const Object* shop = nullptr)
{
    Fields w(builder);
    w.Ref("theMapScript", nullptr).Ref("theEventScript", nullptr).Ref("theShopScript", shop).Float("posX", 0.0f).Float("posY", -1.035f);
    w.Ref("myText", label);
    const char* names[] = {"darkGreenBTN", "lightGreenBTN", "grayBTN", "blueBTN", "yellowBTN"};
    for (int i = 0; i < 5; ++i)
        w.Ref(names[i], sprites[i]);
    return w;
}

struct DialogLinks
{
    const Object* dice[2] = {};
    const Object* story = nullptr;
    const Object* results[3] = {};
    const Object* anchors[3] = {};
    const Object* labels[3] = {};
    const Object* map = nullptr;
    const Object* room = nullptr;
    const Object* picker = nullptr;
};

Fields DialogFields(const DataFolderBuilder* builder, const DialogLinks& links)
{
    Fields w(builder);
    w.Ref("die1", links.dice[0]).Ref("die2", links.dice[1]).Ref("storyText", links.story);
    w.Ref("result1", links.results[0]).Ref("result2", links.results[1]).Ref("result3", links.results[2]);
    w.String("result1Award", "").String("result2Award", "").String("result3Award", "").String("theAward", "");
    w.Float("spellNumberics", 0.0f);
    w.String("result1SecondaryAward", "").String("result2SecondaryAward", "").String("result3SecondaryAward", "");
    w.Int("result2StartPoint", 0).Int("result3StartPoint", 0).Int("currentResult", 1);
    w.Ref("eventPicker", links.picker);
    w.Ref("result1Object", links.anchors[0]).Ref("result2Object", links.anchors[1]).Ref("result3Object", links.anchors[2]);
    w.Ref("result1ObejctText", links.labels[0]).Ref("result2ObejctText", links.labels[1]).Ref("result3ObejctText", links.labels[2]);
    w.Ref("evilTreasure", nullptr).Ref("basicTreasure", nullptr).Ref("bestTreasure", nullptr);
    w.Ref("theMapScript", links.map).Ref("theEventScript", links.room);
    return w;
}

Fields DieOfDialogFields(const DataFolderBuilder* builder, const Object* const (&faces)[6], int32_t dieNumber, const Object* gamble)
{
    Fields w(builder);
    w.Int("currentSide", 1).Int("rollValue", 0).Int("dieNumber", dieNumber);
    const char* sides[] = {"side1", "side2", "side3", "side4", "side5", "side6"};
    const char* normals[] = {"normal1", "normal2", "normal3", "normal4", "normal5", "normal6"};
    for (int i = 0; i < 6; ++i)
        w.Ref(sides[i], faces[i]);
    for (int i = 0; i < 6; ++i)
        w.Ref(normals[i], faces[i]);
    for (const char* set : {"loss", "win"})
        for (int i = 1; i <= 6; ++i)
            w.Ref((std::string(set) + std::to_string(i)).c_str(), nullptr);
    w.Bool("rolling", false);
    w.Ref("theMapScript", nullptr).Ref("theEventScript", nullptr).Ref("theGambleScript", gamble).Bool("isGambleDie", gamble != nullptr);
    return w;
}

Fields TraitCalloutFields(const DataFolderBuilder* builder, const Object* text)
{
    Fields w(builder);
    w.Ref("myText", text).Bool("isGood", false);
    w.Ref("theEventScript", nullptr).Ref("theMapScript", nullptr).String("traitTitle", "");
    return w;
}

Fields WinnerCalloutFields(const DataFolderBuilder* builder)
{
    Fields w(builder);
    w.Ref("theMapScript", nullptr).Ref("theEventScript", nullptr);
    return w;
}

Fields AwardFields(const DataFolderBuilder* builder, const Object* renderer, const Object* const (&closed)[7], const Object* const (&open)[7])
{
    Fields w(builder);
    w.Ref("myText", nullptr).Ref("theMapScript", nullptr).Ref("theEventScript", nullptr).String("whatAmI", "").Bool("opened", false);
    w.Ref("uiBehavior", nullptr).Int("currentRewardLevel", 0).Int("currentDungeonLevel", 0).Bool("amIBattleChest", true);
    w.Ref("myRenderer", renderer).Int("chestNumber", 1);
    static const char* const closedNames[] = {"chest1Closed", "chest2Closed", "chest3Closed", "chest4Closed", "chest5Closed", "chest6Closed", "chest7Closed"};
    static const char* const openNames[] = {"chest1Opened", "chest2Opened", "chest3Opened", "chest4Opened", "chest5Opened", "chest6Opened", "chest7Opened"};
    for (int i = 0; i < 7; ++i)
        w.Ref(closedNames[i], closed[i]);
    for (int i = 0; i < 7; ++i)
        w.Ref(openNames[i], open[i]);
    w.Ref("myShadow", nullptr).Bool("killAfterOpened", true).Float("finalX", 0.0f).Float("finalY", 0.0f).Bool("landed", false);
    w.EmptyList("chestContents").Float("delayBetweenRewards", 0.5f);
    return w;
}

Fields TreasureFields(const DataFolderBuilder* builder, const Object* text, const Object* renderer, const Object* const (&icons)[4])
{
    Fields w(builder);
    w.Ref("myText", text).Ref("myRenderer", renderer);
    w.Ref("damageIcon", icons[0]).Ref("healthIcon", icons[1]).Ref("manaIcon", icons[2]).Ref("currencyIcon", icons[3]);
    w.Byte("fadeValue", 255).Bool("canFade", false).Float("gravityValue", -1.0f).Float("maxDownwardSpeed", -0.5f);
    // A reward's line rises about a unit while it shows: faster, it leaves
    // the 3.2-unit view before it can be read.
    w.Float("upwardSpeed", 1.2f).Bool("isFalling", false).String("writeThis", "").String("theColor", "green").Float("maxScale", 3.0f);
    return w;
}

Fields DieFields(const DataFolderBuilder* builder, bool isGood, const Object* const (&faces)[6], const Object* const (&greys)[6],
    const Object* ui, const Object* bubble, const Object* text, const Object* shadow, const Object* flame, const Object* flash)
{
    Fields w(builder);
    w.Bool("isGood", isGood).String("dieType", "normal").Int("currentSide", 1).Int("rollValue", 0);
    for (int i = 0; i < 6; ++i)
        w.Ref(("side" + std::to_string(i + 1)).c_str(), faces[i]);
    for (int i = 0; i < 6; ++i)
        w.Ref(("normal" + std::to_string(i + 1)).c_str(), faces[i]);
    for (int i = 0; i < 6; ++i)
        w.Ref(("grey" + std::to_string(i + 1)).c_str(), greys[i]);
    for (int i = 0; i < 6; ++i)
        w.String(("spell" + std::to_string(i + 1)).c_str(), "none");
    for (int i = 0; i < 6; ++i)
        w.Int(("spell" + std::to_string(i + 1) + "Level").c_str(), 1);
    w.String("currentSpell", "none").Int("currentSpellLevel", 1);
    w.Bool("floating", false).Bool("rolling", false).Bool("rotating", false).Bool("isGray", false).Bool("isCritting", false);
    w.Ref("theMapScript", nullptr).Ref("theEventScript", nullptr).Ref("uiBehavior", ui).Ref("spellTextHolder", bubble).Ref("spellText", text);
    w.Float("spellNumericsDone", 0.0f).Float("posX", 0.0f).Float("posY", 0.0f).Float("origX", 0.0f).Float("baseSize", 1.0f).Float("maxYFloat", 0.01f);
    w.Ref("myShadow", shadow).Ref("critEffect", nullptr).Ref("diceFlame", flame).Ref("whiteFlash", flash);
    w.Float("flashFadeValue", 0.0f);
    return w;
}

Fields AnimationHelperFields(const DataFolderBuilder* builder, const Object* hand, const Object* weapon)
{
    Fields w(builder);
    w.Ref("leftHandRenderer", hand).Ref("weaponRenderer", weapon);
    return w;
}

Fields EnemyBuilderFields(const DataFolderBuilder* builder, const Object* room = nullptr, const Object* map = nullptr)
{
    Fields w(builder);
    for (int i = 1; i <= 6; ++i)
        w.String(("side" + std::to_string(i)).c_str(), "none");
    w.String("enemyType", "none");
    w.Ref("theEventScript", room).Ref("theMapScript", map);
    w.Float("percentHealthGainPerLevel", 0.5f).Float("percentHealthGainPerNode", 0.1f);
    w.Float("percentDamageGainPerLevel", 0.3f).Float("percentDamageGainPerNode", 0.1f);
    w.Float("percentDefenseGainPerLevel", 0.2f).Float("percentDefenseGainPerNode", 0.05f);
    w.Float("baseHealth", 5.0f).Float("baseDamage", 2.0f).Float("baseDefense", 0.0f);
    w.Int("theCurrentLevel", 0).Bool("isBoss", false).Bool("isElite", false);
    return w;
}

// The picker's table is its code; its fields start as a fresh picker's.
Fields EventPickerFields()
{
    Fields w(nullptr);
    w.EmptyList("eventsVisitedInRandom").Int("maxOptionsInPool", 8).Int("selectedEventNumber", 0).String("eventDescription", "");
    for (const char* name : {"result1Text", "result2Text", "result3Text", "result1Reward", "result2Reward", "result3Reward"})
        w.String(name, "");
    for (const char* name : {"reward1Numberics", "reward2Numberics", "reward3Numberics"})
        w.Float(name, 0.0f);
    for (const char* name : {"result1RewardSecondary", "result2RewardSecondary", "result3RewardSecondary"})
        w.String(name, "none");
    for (const char* name : {"reward1NumbericsSecondary", "reward2NumbericsSecondary", "reward3NumbericsSecondary"})
        w.Float(name, 0.0f);
    w.Int("result2StartPoint", 0).Int("result3StartPoint", 0).Int("questChainPart", 0).Bool("questChainAvailable", false).Bool("onQuestChain", false);
    return w;
}

const Object* ObjectOf(SpriteRenderer* renderer) { return renderer != nullptr ? &renderer->GetGameObject() : nullptr; }
const Object* ObjectOf(Transform* t) { return t != nullptr ? t->GetGameObjectPtr() : nullptr; }

GlyphwellTextSettings Words(const char* text, float size)
{
    GlyphwellTextSettings settings = Centred(text, size);
    return settings;
}

// The selected spell's line on the spell book's panel, over the panel.
GlyphwellTextSettings PanelWords()
{
    GlyphwellTextSettings words = Centred("", 0.14f);
    words.sortingOrder = kSpellBookOrder + 2;
    return words;
}

void AddRoomPrefabs(GameBuild& game)
{
    const std::string file = kPrefabFile;
    // The winner banner: a yellow plate, three times its size once landed.
    if (SpriteRenderer* banner = game.AddSpritePrefab("winnerBanner", "calloutBanner", Placement(), Layer("ui", 20)))
        game.AddScript(file, banner->GetGameObject(), "winnerCalloutBehavior", WinnerCalloutFields(&game.builder));
    if (SpriteRenderer* plate = game.AddSpritePrefab("traitCallout", "calloutBubble", Placement(), Layer("ui", 21)))
    {
        // Dark words on the white bubble, small enough that the longest
        // taunt stays inside it.
        MonoBehaviour* text = game.AddText(file, "text", At(RootOf(plate), 0, 0.02f), Centred("", 0.075f, 30));
        game.AddScript(file, plate->GetGameObject(), "traitCalloutBehavior", TraitCalloutFields(&game.builder, text));
        // Over a figure near the view's edge, the bubble (1.6 wide) moves
        // in until it is whole on the screen.
        AnchorInView(game, file, plate->GetGameObject(), ViewAnchor::Inside, 0.85f);
    }
    if (SpriteRenderer* chest = game.AddSpritePrefab("award", "chest1", Placement(), Layer("eventDialog", 15)))
    {
        const Object* closed[7] = {};
        const Object* open[7] = {};
        for (int i = 0; i < 7; ++i)
        {
            closed[i] = game.SpriteIn(file, "chest" + std::to_string(i + 1));
            open[i] = game.SpriteIn(file, "chest" + std::to_string(i + 1) + "Open");
        }
        game.AddScript(file, chest->GetGameObject(), "awardBehavior", AwardFields(&game.builder, chest, closed, open));
    }
    if (SpriteRenderer* icon = game.AddSpritePrefab("treasureContents", "rewardGems", Placement(), Layer("ui", 16)))
    {
        GameObject& go = icon->GetGameObject();
        // The floating text flies by its body and its script's own pull;
        // the air slows it, so that it rises a little over its chest and
        // is read there, not thrown up over the room's title and the HUD.
        if (Rigidbody2D* body = game.AddRigidbody2D(file, go, 0.0f))
            body->GetBody2D().m_LinearDrag = kFloatingWordsDrag;
        // The words start beside the icon (0.1 wide), however long they are,
        // and are small enough that a line thrown sideways from a chest at
        // the room's side stays on the screen while it is read.
        GlyphwellTextSettings words = Words("", 0.07f);
        words.anchor = 3; // the middle of the left edge
        MonoBehaviour* text = game.AddText(file, "text", At(RootOf(icon), 0.07f, 0), words);
        const Object* icons[4] = {game.SpriteIn(file, "rewardItem"), game.SpriteIn(file, "rewardHealth"), game.SpriteIn(file, "rewardMana"),
            game.SpriteIn(file, "rewardGems")};
        game.AddScript(file, go, "treasureContentsBehavior", TreasureFields(&game.builder, text, icon, icons));
    }
    game.AddSpritePrefab("chestShadow", "chestShadow", Placement(), Layer("eventDialog", 14));
}

// A die of the battle: its faces, the spell bubble over it, its shadow,
// its flame and its white flash.
GameObject* AddBattleDie(GameBuild& game, const std::string& file, const char* name, bool isGood, Transform* screen, float x, float y)
{
    SpriteRenderer* die = game.AddSprite(file, name, "dieFace1", At(screen, x, y), Layer("eventDice", 5));
    if (die == nullptr)
        return nullptr;
    Transform* t = RootOf(die);
    // Neighbouring dice hold their spells' words at two heights, so that
    // two long names ("Attack Up", "Roll Up") never run together; low
    // enough that a critting die, twice its size, keeps them below the
    // room's score line.
    const bool second = std::string(name).back() == '2';
    Transform* bubble = game.AddObject(file, "spellBubble", At(t, 0, second ? 0.29f : 0.2f));
    MonoBehaviour* text = bubble != nullptr ? game.AddText(file, "spellText", At(bubble, 0, 0), Words("", 0.08f)) : nullptr;
    // On a dark plate: the label is white, and red once its spell fires,
    // over backdrops of every colour.
    if (bubble != nullptr)
        AddWordsPlate(game, file, bubble, Vector3f(0, 0, 0), text, 0.085f, "ui", 59);
    SpriteRenderer* shadow = game.AddSprite(file, "shadow", "shadow", At(screen, x, y - 0.28f), Layer("eventDice", 4));
    ParticleSystem* flame = AddPipBurst(game, file);
    if (flame != nullptr)
    {
        flame->GetGameObject().SetName("diceFlame");
        if (Transform* ft = flame->GetGameObject().QueryComponentOfType<Transform>())
        {
            ft->SetParent(screen);
            ft->SetLocalPosition(Vector3f(x, y, 0));
        }
        FieldWriter particles;
        particles.String("theSortingLayerName", "eventDice").Int("theSortingOrder", 3);
        game.AddScript(file, flame->GetGameObject(), "particleBehavior", particles);
    }
    SpriteLook white = Layer("eventDice", 6);
    white.color = ColorRGBAf(1, 1, 1, 0);
    SpriteRenderer* flash = game.AddSprite(file, "whiteFlash", "dieFace1", At(screen, x, y), white);
    const Object* faces[6] = {};
    const Object* greys[6] = {};
    for (int i = 0; i < 6; ++i)
    {
        faces[i] = game.SpriteIn(file, "dieFace" + std::to_string(i + 1));
        greys[i] = game.SpriteIn(file, "dieFaceGrey" + std::to_string(i + 1));
    }
    game.AddScript(file, die->GetGameObject(), "dieBehavior",
        DieFields(&game.builder, isGood, faces, greys, game.Named(file, "UIscript"), ObjectOf(bubble), text, ObjectOf(shadow),
            flame != nullptr ? &flame->GetGameObject() : nullptr, ObjectOf(flash)));
    game.Name(file, name, &die->GetGameObject());
    return &die->GetGameObject();
}

// The player's battle figure, dressed like the map's.
GameObject* AddPlayerFigure(GameBuild& game, const std::string& file, Transform* screen)
{
    Transform* root = game.AddObject(file, "thePlayer", At(screen, -1.2f, -0.14f, 3.0f));
    if (root == nullptr)
        return nullptr;
    FigureLinks links;
    SpriteRenderer* lower = game.AddSprite(file, "lowerBody", "dress/mageLower", At(root, 0, -0.05f), Layer("event", 1));
    SpriteRenderer* upper = game.AddSprite(file, "upperBody", "dress/mageUpper", At(root, 0, 0.01f), Layer("event", 2));
    game.AddSprite(file, "head", "heroHead", At(root, 0, 0.07f), Layer("event", 3));
    SpriteRenderer* hood = game.AddSprite(file, "hood", "dress/mageHood", At(root, 0, 0.1f), Layer("event", 4));
    SpriteRenderer* staff = game.AddSprite(file, "staff", "dress/mageStaff", At(root, 0.07f, 0.0f), Layer("event", 5));
    SpriteRenderer* hand = game.AddSprite(file, "hand", "heroHand", At(root, 0.06f, -0.01f), Layer("event", 6));
    links.dressed[0] = hood;
    links.dressed[1] = upper;
    links.dressed[2] = lower;
    links.dressed[3] = staff;
    if (Transform* cast = game.AddObject(file, "castPoint", At(root, 0.1f, 0.07f)))
        links.castPoint = cast->GetGameObjectPtr();
    DressSprites(game, file, links);
    links.mapCounterpart = game.Named(file, "mapCharacter");
    GameObject& go = *root->GetGameObjectPtr();
    links.animator = game.AddAnimator(file, go, "battleCharacter");
    game.AddScript(file, go, "characterBehavior", CharacterFields(game.builder, links));
    // The receiver of the figure's animation events.
    game.AddScript(file, go, "characterAnimationHelper", AnimationHelperFields(&game.builder, hand, staff));
    game.Name(file, "thePlayer", &go);
    return &go;
}

BattleRoomObjects AddRoomScreen(GameBuild& game)
{
    BattleRoomObjects made;
    const std::string file = kBattleRoomScene;
    DataFolderBuilder& builder = game.builder;
    // Closed, the room waits above the map.
    Transform* screen = game.AddObject(file, kEventScreenName, At(nullptr, 0, 5));
    if (screen == nullptr)
        return made;
    made.screen = screen->GetGameObjectPtr();
    RoomLinks links;
    // The backdrop covers the view.
    if (SpriteRenderer* backdrop = game.AddSprite(file, "battleScreen", "backdrop1", At(screen, 0, 0), Layer("event", -10)))
        links.refs["battleScreenRenderer"] = backdrop;
    for (int i = 1; i <= 8; ++i)
    {
        static std::string names[16];
        names[i - 1] = "battleScreen" + std::to_string(i);
        names[i + 7] = "battleScreen" + std::to_string(i) + "Boss";
        links.refs[names[i - 1]] = game.SpriteIn(file, "backdrop" + std::to_string(i));
        links.refs[names[i + 7]] = game.SpriteIn(file, "backdrop" + std::to_string(i + 8));
    }
    links.refs["blueSky"] = game.SpriteIn(file, "blueSky");
    // The final victory's scenery: the storm over the room goes, and the
    // blue sky's clouds start.
    if (Transform* storm = game.AddObject(file, "battleClouds", At(screen, 0, 1.1f)))
    {
        SpriteLook grey = Layer("event", -8);
        grey.color = ColorRGBAf(0.45f, 0.42f, 0.5f, 1.0f);
        for (int c = 0; c < 3; ++c)
            game.AddSprite(file, "stormCloud", "cloud", At(storm, -1.6f + 1.6f * float(c), 0, 1.5f), grey);
        links.refs["battleClouds"] = storm->GetGameObjectPtr();
    }
    for (int c = 1; c <= 3; ++c)
    {
        ParticleSystem* clouds = AddBurstParticleSystem(game.builder, file, Vector3f(0, 0, 0), game.spriteMaterial);
        if (clouds == nullptr)
            continue;
        static const char* const kNames[3] = {"blueClouds1", "blueClouds2", "blueClouds3"};
        clouds->GetGameObject().SetName(kNames[c - 1]);
        if (Transform* t = clouds->GetGameObject().QueryComponentOfType<Transform>())
        {
            t->SetParent(screen);
            t->SetLocalPosition(Vector3f(-1.6f + 1.6f * float(c - 1), 1.1f, 0));
        }
        links.refs[kNames[c - 1]] = clouds;
    }
    // The room's title below the combat display's two rows, above the
    // figures.
    links.refs["myText"] = game.AddText(file, "myText", At(screen, 0, 0.75f), Words("", 0.14f));
    links.refs["rollScores"] = game.AddText(file, "rollScores", At(screen, 0, 0.2f), Words("", 0.12f));
    // The room's node count in the view's top left corner below the HUD's
    // band, clear of its edge however the room shakes (a chest's landing
    // lifts the room by up to an eighth of a unit).
    // In a view narrower than 16:9 it keeps its distance to the left edge.
    if (MonoBehaviour* nodes = game.AddText(file, "nodeText", At(screen, -2.4f, 0.8f), Words("Nodes: 0", 0.08f)))
    {
        links.refs["nodeText"] = nodes;
        AnchorInView(game, file, nodes->GetGameObject(), ViewAnchor::Edge);
    }
    // The selected spell icon's line belongs on the spell book's panel,
    // below its icons: it comes and goes with the panel instead of staying
    // over the room's buttons once the panel has closed.
    auto* book = dynamic_cast<GameObject*>(game.Named(file, "spellBookPanel"));
    Transform* bookTransform = book != nullptr ? book->QueryComponentOfType<Transform>() : nullptr;
    links.refs["spellDescriptionText"] = bookTransform != nullptr
                                             ? game.AddText(file, "spellDescriptionText", At(bookTransform, 0, -0.5f), PanelWords())
                                             : game.AddText(file, "spellDescriptionText", At(screen, 0, -0.9f), Words("", 0.08f));

    struct ButtonPlace
    {
        const char* name;
        const char* sprite;
        // The dark half of the roll button's flash.
        const char* dark;
        float x;
    };
    // Children of the room screen, so they come along when it moves to the
    // scrolled camera (showing a button keeps its x); 4 above the screen,
    // out of view both where the room waits and where it opens, until the
    // room shows them. Roll and accept share no ground with re-roll, so a
    // tap meets one box. Each button shows the room's own plate; the roll
    // button flashes between it and the pressed plate, and a re-roll the
    // player cannot pay for greys out.
    for (const ButtonPlace& place : {ButtonPlace{"rollBTN", "rollBTN", "roomBTNpressed", 0.0f},
             ButtonPlace{"reRollBTN", "reRollBTN", "reRollBTN", -0.8f}, ButtonPlace{"acceptBTN", "roomAcceptBTN", "roomAcceptBTN", 0.8f}})
    {
        SpriteRenderer* plate = game.AddSprite(file, place.name, place.sprite, At(screen, place.x, 4.0f), Layer("eventDialog", 30));
        if (plate == nullptr)
            continue;
        GameObject& go = plate->GetGameObject();
        // Dark on the plate's light colours, inside the plate.
        GlyphwellTextSettings words = Words("", 0.07f);
        words.color[0] = 20;
        words.color[1] = 16;
        words.color[2] = 40;
        MonoBehaviour* label = game.AddText(file, "label", At(RootOf(plate), 0, 0), words);
        game.AddBoxCollider2D(file, go, Vector2f(0.48f, 0.16f));
        const Object* own = game.SpriteIn(file, place.sprite);
        const Object* looks[5] = {game.SpriteIn(file, place.dark), own, game.SpriteIn(file, "roomBTNgrey"), own, own};
        game.AddScript(file, go, "eventBTNbehavior", ButtonFields(&builder, label, looks));
        links.refs[place.name] = &go;
        game.Name(file, std::string("room/") + place.name, &go);
    }

    // The battle's figure and dice, and the enemy's builder.
    links.refs["thePlayer"] = AddPlayerFigure(game, file, screen);
    const struct
    {
        const char* name;
        bool good;
        float x;
    } dice[] = {{"playerDie1", true, -0.6f}, {"playerDie2", true, -0.3f}, {"enemyDie1", false, 0.3f}, {"enemyDie2", false, 0.6f}};
    for (const auto& d : dice)
        links.refs[d.name] = AddBattleDie(game, file, d.name, d.good, screen, d.x, -0.5f);
    MonoBehaviour* enemyBuilder = game.AddScript(file, *screen->GetGameObjectPtr(), "enemyBuildList", EnemyBuilderFields(&builder));
    links.refs["enemySetupScript"] = enemyBuilder;

    // The mystery room's dialog, kept out of view left of the map.
    Transform* panel = game.AddObject(file, "dialog", At(screen, -7, 0));
    if (panel == nullptr)
        return made;
    links.refs["dialog"] = panel->GetGameObjectPtr();
    DialogLinks dialog;
    // The story's line on a band of its own, over the storm's clouds and
    // below the HUD's band (whose bottom edge is at 1.08), above the room's
    // title.
    game.AddSprite(file, "storyBand", "storyPanel", At(panel, 0, 0.95f, 0.5f), Layer("ui", 55));
    dialog.story = game.AddText(file, "storyText", At(panel, 0, 0.95f), Words("", 0.1f));
    // Clear of the figure's staff (the figure stands at -1.2, three times
    // its size, its staff reaching to about -0.9).
    const float xs[3] = {-0.55f, 0.15f, 0.85f};
    for (int i = 0; i < 3; ++i)
    {
        const std::string anchorName = "result" + std::to_string(i + 1) + "Object";
        if (Transform* anchor = game.AddObject(file, anchorName.c_str(), At(panel, xs[i], 0.1f)))
        {
            dialog.anchors[i] = anchor->GetGameObjectPtr();
            dialog.labels[i] = game.AddText(file, "label", At(anchor, 0, -0.1f), Words("", 0.07f));
        }
        const std::string resultName = "result" + std::to_string(i + 1);
        game.AddSprite(file, (resultName + "Plate").c_str(), "resultPlate", At(panel, xs[i], -0.3f), Layer("ui", 55));
        dialog.results[i] = game.AddText(file, resultName.c_str(), At(panel, xs[i], -0.3f), Words("", 0.09f));
    }
    const Object* faces[6] = {};
    for (int i = 0; i < 6; ++i)
        faces[i] = game.SpriteIn(file, "dialogDie" + std::to_string(i + 1));
    for (int i = 0; i < 2; ++i)
    {
        // Above the room's Roll button (its top edge at about -0.86).
        SpriteRenderer* die = game.AddSprite(file, i == 0 ? "dialogDie1" : "dialogDie2", "dialogDie1", At(panel, i == 0 ? -0.2f : 0.2f, -0.72f, 1.5f),
            Layer("eventDice", 25));
        if (die == nullptr)
            continue;
        game.AddScript(file, die->GetGameObject(), "dialogDieBehavior", DialogDieFields(&builder, faces, i + 1, nullptr));
        dialog.dice[i] = &die->GetGameObject();
    }
    MonoBehaviour* picker = game.AddScript(file, *panel->GetGameObjectPtr(), "eventPickerBehavior", EventPickerFields());
    // The room's controller sits on the room screen; the dialog, the dice
    // and the builder refer back to it, and it to the bag once that exists.
    GameObject& screenObject = *screen->GetGameObjectPtr();
    MonoBehaviour* controller = game.AddScript(file, screenObject, "eventBehavior", EventFields(&builder, links));
    dialog.room = controller;
    dialog.map = game.Named(file, "mapScreenBehavior");
    dialog.picker = picker;
    MonoBehaviour* dialogScript = game.AddScript(file, *panel->GetGameObjectPtr(), "dialogBehavior", DialogFields(&builder, dialog));
    links.refs["dialogScript"] = dialogScript;
    links.refs["theMapScript"] = game.Named(file, "mapScreenBehavior");
    links.refs["uiBehavior"] = game.Named(file, "UIscript");
    if (enemyBuilder != nullptr)
        builder.SetTrailingBytes(*enemyBuilder, EnemyBuilderFields(&builder, controller, links.Get("theMapScript")).Bytes());
    made.controller = controller;
    if (controller != nullptr)
    {
        game.Name(file, kEventScreenName, made.screen);
        game.Name(file, "eventBehavior", controller);
        game.Defer([&game, controller, links, file]() mutable {
            links.refs["inventoryScript"] = game.Named(file, "inventory");
            game.builder.SetTrailingBytes(*controller, EventFields(&game.builder, links).Bytes());
        });
    }
    return made;
}
} // namespace

FieldWriter EventBehaviorFields(const DataFolderBuilder& builder, const std::map<std::string, const Object*>& refs)
{
    RoomLinks links;
    links.refs = refs;
    return EventFields(&builder, links);
}

FieldWriter DialogDieFields(const DataFolderBuilder* builder, const Object* const (&faces)[6], int32_t dieNumber, const Object* gambleScript)
{
    return DieOfDialogFields(builder, faces, dieNumber, gambleScript);
}

FieldWriter EventButtonFields(const DataFolderBuilder* builder, const Object* label, const Object* const (&sprites)[5], const Object* shop)
{
    return ButtonFields(builder, label, sprites, shop);
}

BattleRoomObjects AddBattleRoomData(GameBuild& game)
{
    if (game.resources != nullptr)
        AddRoomPrefabs(game);
    return AddRoomScreen(game);
}

std::vector<std::pair<std::string, std::vector<std::string>>> BattleRoomWrittenFieldLists()
{
    const Object* none4[4] = {};
    const Object* none5[5] = {};
    const Object* none6[6] = {};
    const Object* none7[7] = {};
    return {
        {"eventBehavior", EventFields(nullptr, RoomLinks()).Names()},
        {"eventBTNbehavior", ButtonFields(nullptr, nullptr, none5).Names()},
        {"dialogBehavior", DialogFields(nullptr, DialogLinks()).Names()},
        {"dialogDieBehavior", DieOfDialogFields(nullptr, none6, 1, nullptr).Names()},
        {"traitCalloutBehavior", TraitCalloutFields(nullptr, nullptr).Names()},
        {"winnerCalloutBehavior", WinnerCalloutFields(nullptr).Names()},
        {"awardBehavior", AwardFields(nullptr, nullptr, none7, none7).Names()},
        {"treasureContentsBehavior", TreasureFields(nullptr, nullptr, nullptr, none4).Names()},
        {"dieBehavior", DieFields(nullptr, true, none6, none6, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr).Names()},
        {"enemyBuildList", EnemyBuilderFields(nullptr).Names()},
        {"characterAnimationHelper", AnimationHelperFields(nullptr, nullptr, nullptr).Names()},
        {"eventPickerBehavior", EventPickerFields().Names()},
    };
}
} // namespace GameData
