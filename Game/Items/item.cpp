/*
 * Builds a complete item from its kind, rarity, level, roll and start flag, and supplies the list
 * operations and picture lookup that go with it. Construction stores the inputs, derives mastery
 * and sale price, then picks a catalogue by kind and fills in the texts, trait and stat. No chance
 * is involved, so the same arguments give the same item. Insertion and removal work directly on
 * the script list's storage.
 */
#include "Game/Items/item.h"
#include <cmath>
#include <cstring>
#include <string>
#include "Game/Battle/BattleText.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

using namespace GameText;

namespace
{
// Halves away from zero, in single precision like every product here.
float R(float x) { return std::round(x); }

struct Variant
{
    const char* name;
    const char* flavour;
    const char* trait;
    const char* traitText; // before the strength; empty for no trait
    const char* traitTail; // after the strength
};

// Row order matters in the three equipment tables: roll 1 picks the first row and roll 5 the last,
// the traitless one, for which FillEquipment has a separate factor.
const Variant kHoods[] = {
    {"Defender's Hood", ": A protective hood", "DefenderHood", "On Re-Roll: + ", " Def"},
    {"Charger's Hood", ": a hood that stores power", "ChargerHood", "On Re-Roll: + ", " Damage"},
    {"Medics's Hood", ": a hood worn for medical purposes", "MedicHood", "On Re-Roll: gain ", " Health"},
    {"Attacker's Hood", ": a dangerous looking hood", "AttackerHood", "On Re-Roll: deal ", " Damage"},
    {"Null's Hood", ": a non-magical hood", "No trait", "", ""},
};
const Variant kRobes[] = {
    {"Defender's Robe", ": A protective robe", "DefenderRobe", "No Re-Roll bonus: + ", " Def"},
    {"Charger's Robe", ": a robe that stores power", "ChargerRobe", "No Re-Roll bonus: + ", " Damage"},
    {"Medics's Robe", ": a robe worn for medical purposes", "MedicRobe", "No Re-Roll bonus: gain ", " Health"},
    {"Attacker's Robe", ": a dangerous looking robe", "AttackerRobe", "No Re-Roll bonus: deal ", " Damage"},
    {"Null's Robe", ": a non-magical robe", "No trait", "", ""},
};
const Variant kStaffs[] = {
    {"Caster's Staff", ": best friend of spell buffs", "Caster", "Gain + ", " Damage per spell"},
    {"Brawler's Staff", ": for physical types", "Brawler", "Bonus ", " Damage when not casting"},
    {"Deflecting Staff", ": a staff that deflects magic", "Deflecter", "Per enemy spell: gain ", " Def"},
    {"Roller's Staff", ": a staff that can change fate", "Roller", "10% chance to gain ", " mana on a roll"},
    {"Null's Staff", ": a bladed staff", "No trait", "", ""},
};
// Rolls 1 to 20 index this table from zero. Fire Mage stands at rolls 5 and 9, and FillBook tells
// the two apart by roll, since the name cannot.
const char* const kBooks[] = {"Prophet", "Ancient", "Broshido", "Vamp Mage", "Fire Mage", "Lightning Mage", "Ice Mage", "Red Mage",
    "Fire Mage", "Black Mage", "Fencer", "Spell Blade", "Weapon Master", "Fire Knight", "Ice Knight", "Lightning Knight", "Dark Knight",
    "Lich", "Demon", "Slar"};
const char* const kTitles[] = {" of the novice", " of the apprentice", " of the acolyte", " of the adept", " of the master"};

void SetStat(item* it, const char* stat, float value, const char* joint)
{
    it->stat = S(stat);
    it->statNumberics = value;
    it->statDescrition = S(std::string(stat) + joint + Real(value));
}

// A hood, robe or staff: variants 1..5 or the starting piece.
void FillEquipment(item* it, const Variant (&variants)[5], const Variant& start, const char* stat, float statFactor, float traitFactor,
    float nullTraitFactor, const char* startJoint)
{
    // The shared base of the strengths: rarity 3 at level 5 gives (3 + 10) * 1.5 = 19.5, so one
    // level weighs as much as two steps of rarity.
    const float c = (float(it->rarety) + 2.0f * float(it->itemLevel)) * 1.5f;
    if (it->isStartEquip == 1)
    {
        it->name = S(start.name);
        it->description = S(std::string(start.name) + start.flavour);
        it->trait = S("No trait");
        it->traitDescription = S("");
        it->traitStrength = float(it->itemLevel);
        SetStat(it, stat, 0.0f, startJoint);
        return;
    }
    // A roll outside 1..5 leaves the name, trait and stat unfilled; the check also keeps the index
    // below inside the table.
    if (it->randomNumberHolder < 1 || it->randomNumberHolder > 5)
        return;
    const Variant& v = variants[it->randomNumberHolder - 1];
    // From a base of 19.5, a robe with roll 1 gets round(19.5 * 0.8) = 16, while roll 5 uses 0.4
    // and gets 8.
    const float strength = R(c * (it->randomNumberHolder == 5 ? nullTraitFactor : traitFactor));
    it->name = S(v.name);
    it->description = S(std::string(v.name) + v.flavour);
    it->trait = S(v.trait);
    it->traitStrength = strength;
    it->traitDescription = S(*v.traitText ? std::string(v.traitText) + Real(strength) + v.traitTail : std::string());
    SetStat(it, stat, R(c * statFactor), " + ");
}

void FillBook(item* it)
{
    const float c = (float(it->rarety) + 2.0f * float(it->itemLevel)) * 1.5f;
    // A starting book needs no roll; any other needs one in 1..20, or the function returns with
    // the texts and stat unset.
    const char* bookName = nullptr;
    if (it->isStartEquip == 1)
        bookName = "Mage's";
    else if (it->randomNumberHolder >= 1 && it->randomNumberHolder <= 20)
        bookName = kBooks[it->randomNumberHolder - 1];
    if (bookName == nullptr)
        return;
    it->name = S(bookName);
    it->description = S(std::string(bookName) + " spellbook" + kTitles[it->masteryLevel - 1]);
    it->trait = S("No trait");
    it->traitDescription = S("No trait: nothing special");
    // Roll 9 uses a plain sum instead of the scaled base: rarity 3 at level 5 gives 3 + 5 + 1 = 9,
    // where the other books get round(19.5 * 0.5) = 10.
    const bool secondFireMage = it->isStartEquip != 1 && it->randomNumberHolder == 9;
    const float damage = secondFireMage ? float(it->rarety + it->itemLevel + 1) : R(c * 0.5f);
    SetStat(it, "Damage", damage, " + ");
    it->traitStrength = it->isStartEquip == 1 ? R(c * 0.4f) : float(it->itemLevel);
}

} // namespace

// The plain fields are stored before the Fill functions run, because those read rarity, level,
// roll, start flag and mastery back from the object. A kind other than the four leaves the texts
// and stat unset.
void item::Construct(ScriptString* itemType, int32_t howRare, int32_t gameLevel, int32_t roll, int32_t isStartingEquip, bool justForShow)
{
    foundOnThisLevel = gameLevel;
    showItem = justForShow;
    isStartEquip = isStartingEquip;
    equipType = itemType;
    rarety = howRare;
    // Rarity 3 at level 5 gives 13 * 0.25 = 3.25, rounded to 3. The clamp to 1..5 keeps the
    // kTitles index in FillBook valid at very low or high levels.
    const float mastery = R((float(howRare) + 2.0f * float(gameLevel)) * 0.25f);
    masteryLevel = mastery < 1.0f ? 1 : mastery > 5.0f ? 5 : int32_t(mastery);
    powerRoll = roll;
    randomNumberHolder = roll;
    itemLevel = gameLevel;
    // Half the level rounded up, plus one: level 5 sells for 4, level 0 for 1.
    sellValue = int32_t(std::ceil(float(gameLevel) * 0.5f)) + 1;

    static const Variant kStartHood = {"Mage's Hood", ": It covers your head...", "No trait", "", ""};
    static const Variant kStartRobe = {"Mage's Robe", ": a fashionable robe", "No trait", "", ""};
    static const Variant kStartStaff = {"Mage's Staff", " it has a crystal and everything", "No trait", "", ""};
    // The three factors are for the stat, the trait, and the trait of roll 5, in that order.
    if (Is(itemType, "helm"))
        FillEquipment(this, kHoods, kStartHood, "Defense", 0.4f, 0.4f, 0.4f, ": ");
    else if (Is(itemType, "armor"))
        FillEquipment(this, kRobes, kStartRobe, "Defense", 0.4f, 0.8f, 0.4f, " + ");
    else if (Is(itemType, "weapon"))
        FillEquipment(this, kStaffs, kStartStaff, "Damage", 1.1f, 0.4f, 0.4f, " + ");
    else if (Is(itemType, "spellbook"))
        FillBook(this);
}

item* item::New(ScriptString* itemType, int32_t howRare, int32_t gameLevel, int32_t roll, int32_t isStartingEquip, bool justForShow)
{
    auto* made = static_cast<item*>(ScriptObjectNew(ScriptClassSlot<item>::klass));
    made->Construct(itemType, howRare, gameLevel, roll, isStartingEquip, justForShow);
    return made;
}

namespace ItemLists
{
itemList* New() { return static_cast<itemList*>(ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<item>::klass))); }
int32_t Count(const itemList* list) { return ScriptNullCheck(list)->_size; }
item* At(itemList* list, int32_t index)
{
    if (index < 0 || index >= Count(list))
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Index was out of range.");
    return list->Items()->Data()[index];
}
void Add(itemList* list, item* entry)
{
    void* args[] = {entry};
    CallList(list, "Add", 1, args);
}
// The runtime's list offers Add and Clear; an insert and a removal move the
// entries in place.
void Insert(itemList* list, int32_t index, item* entry)
{
    if (index < 0 || index > Count(list))
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Index must be within the bounds of the List.");
    // Add comes first to make room and may replace the backing array, so the data pointer is
    // fetched only afterwards. Inserting X at 1 in A, B, C gives A, B, C, X, and the shift from
    // the back then makes it A, X, B, C.
    Add(list, entry);
    item** data = list->Items()->Data();
    for (int32_t i = Count(list) - 1; i > index; --i)
        data[i] = data[i - 1];
    data[index] = entry;
}
void RemoveAt(itemList* list, int32_t index)
{
    if (index < 0 || index >= Count(list))
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Index was out of range.");
    item** data = list->Items()->Data();
    // Closes the gap from front to back: removing index 0 of A, B, C gives B, C, C before the last
    // slot is cleared.
    for (int32_t i = index; i + 1 < Count(list); ++i)
        data[i] = data[i + 1];
    // Clearing the vacated slot drops its reference to the item, and the version step lets a
    // running enumeration notice the change.
    data[--list->_size] = nullptr;
    ++list->_version;
}
} // namespace ItemLists

const char* RarityBackground(int32_t rarity)
{
    static const char* const kBackgrounds[] = {"Sprites/commonItemBG", "Sprites/uncommonItemBG", "Sprites/rareItemBG",
        "Sprites/magicalItemBG", "Sprites/legendaryItemBG", "Sprites/relicItemBG"};
    return rarity >= 1 && rarity <= 6 ? kBackgrounds[rarity - 1] : nullptr;
}

// Matches the display name exactly, so renaming a piece in the catalogue needs the same change
// here. Spellbooks have no entry and give null, as does a null name.
const char* ItemPicture(const char* name)
{
    static const char* const kPictures[][2] = {{"Mage's Hood", "Sprites/mageHood"}, {"Defender's Hood", "Sprites/defenderHood"},
        {"Charger's Hood", "Sprites/chargerHood"}, {"Medics's Hood", "Sprites/medicHood"}, {"Attacker's Hood", "Sprites/attacker"},
        {"Null's Hood", "Sprites/nullHood"}, {"Mage's Robe", "Sprites/mageRobe"}, {"Defender's Robe", "Sprites/defenderRobe"},
        {"Charger's Robe", "Sprites/chargerRobe"}, {"Medics's Robe", "Sprites/medicRobe"}, {"Attacker's Robe", "Sprites/attackerRobe"},
        {"Null's Robe", "Sprites/nullRobe"}, {"Mage's Staff", "Sprites/mageStaff"}, {"Caster's Staff", "Sprites/casterStaff"},
        {"Brawler's Staff", "Sprites/brawlerStaff"}, {"Deflecting Staff", "Sprites/deflecterStaff"},
        {"Roller's Staff", "Sprites/rollerStaff"}, {"Null's Staff", "Sprites/nullStaff"}};
    for (const auto& entry : kPictures)
        if (name != nullptr && std::strcmp(entry[0], name) == 0)
            return entry[1];
    return nullptr;
}
