#pragma once
#include "Game/Items/item.h"
#include "Libraries/Vaultkeep/Vx2Type.h"

// The save library's serializer of the game's item: the sixteen stored
// fields in their order, read back through the item's constructor, which
// derives everything but the type, rarity, level and roll (a loaded item is
// never starting equipment).
struct Vx2UserType_item
{
    static constexpr const char* kTypeName = "item";
    // Six empty strings and ten four-byte numbers.
    static constexpr uint32_t kMinSize = 6 * 1 + 10 * 4;

    // A null item writes nothing (logged): its entry then fails to load.
    static void Write(Vx2Writer& writer, const item* value);
    // False, leaving `out` alone, when the fields are cut short.
    static bool Read(Vx2Reader& reader, item*& out);
    // The registry's row of the serializer (no key).
    static Vx2Type Type();
};

template<>
struct Vx2Serializer<item*>
{
    static constexpr const char* kTypeName = Vx2UserType_item::kTypeName;
    static constexpr uint32_t kMinSize = Vx2UserType_item::kMinSize;
    static void Write(Vx2Writer& w, const item* v) { Vx2UserType_item::Write(w, v); }
    static bool Read(Vx2Reader& r, item*& v) { return Vx2UserType_item::Read(r, v); }
};
