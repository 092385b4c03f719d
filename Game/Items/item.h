#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

// One piece of equipment, built wholly from its kind, rarity, level, variant
// roll and two flags: everything else follows from the catalogue.
struct item : ScriptObject
{
    ScriptString* equipType;
    ScriptString* name;
    ScriptString* description;
    int32_t rarety;
    ScriptString* trait;
    ScriptString* traitDescription;
    float traitStrength;
    ScriptString* stat;
    ScriptString* statDescrition;
    float statNumberics;
    int32_t itemLevel;
    int32_t powerRoll;
    int32_t randomNumberHolder;
    int32_t masteryLevel;
    int32_t sellValue;
    int32_t isStartEquip;
    bool showItem;
    int32_t foundOnThisLevel;

    // The script constructor item(itemType, howRare, gameLevel, roll,
    // isStartingEquip, justForShow).
    void Construct(ScriptString* itemType, int32_t howRare, int32_t gameLevel, int32_t roll, int32_t isStartingEquip, bool justForShow);
    static item* New(ScriptString* itemType, int32_t howRare, int32_t gameLevel, int32_t roll, int32_t isStartingEquip, bool justForShow);
};

// List<item>, the bag's type.
using itemList = ScriptListOf<item*>;
namespace ItemLists
{
itemList* New();
int32_t Count(const itemList* list);
item* At(itemList* list, int32_t index);
void Add(itemList* list, item* entry);
void Insert(itemList* list, int32_t index, item* entry);
void RemoveAt(itemList* list, int32_t index);
} // namespace ItemLists

// The pictures of the item cards: the rarity background (null outside 1..6)
// and the item's own picture by name (null for a name without one).
const char* RarityBackground(int32_t rarity);
const char* ItemPicture(const char* name);
