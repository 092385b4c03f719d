/*
 * Stores an item as a flat run of sixteen fields and rebuilds one from the same run. Nothing in
 * the stream names a field, so Read must take them in exactly the order and with the types that
 * Write used. A change to one of the two has to be made in the other as well.
 */
#include "Game/Items/Vx2UserType_item.h"
#include <string>
#include "Game/Battle/BattleText.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
// A null script string is stored as an empty one, so the two can't be told apart after loading.
std::string Text(const ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string(); }
}

void Vx2UserType_item::Write(Vx2Writer& writer, const item* value)
{
    if (value == nullptr)
    {
        ErrorString("Vaultkeep 2: a null item cannot be saved.");
        return;
    }
    writer.Write(Text(value->equipType));
    writer.Write(Text(value->name));
    writer.Write(Text(value->description));
    writer.Write(value->rarety);
    writer.Write(Text(value->trait));
    writer.Write(Text(value->traitDescription));
    writer.Write(value->traitStrength);
    writer.Write(Text(value->stat));
    writer.Write(Text(value->statDescrition));
    writer.Write(value->statNumberics);
    writer.Write(value->itemLevel);
    writer.Write(value->powerRoll);
    writer.Write(value->randomNumberHolder);
    writer.Write(value->masteryLevel);
    writer.Write(value->sellValue);
    writer.Write(value->isStartEquip);
}

bool Vx2UserType_item::Read(Vx2Reader& reader, item*& out)
{
    std::string equipType, name, description, trait, traitDescription, stat, statDescrition;
    int32_t rarety = 0, itemLevel = 0, powerRoll = 0, randomNumberHolder = 0, masteryLevel = 0, sellValue = 0, isStartEquip = 0;
    float traitStrength = 0, statNumberics = 0;
    // The chain stops at the first read that fails. Fields that the constructor doesn't take still
    // have to be read, because each read moves the stream on to the next field.
    const bool read = reader.Read(equipType) && reader.Read(name) && reader.Read(description) && reader.Read(rarety) &&
                      reader.Read(trait) && reader.Read(traitDescription) && reader.Read(traitStrength) && reader.Read(stat) &&
                      reader.Read(statDescrition) && reader.Read(statNumberics) && reader.Read(itemLevel) && reader.Read(powerRoll) &&
                      reader.Read(randomNumberHolder) && reader.Read(masteryLevel) && reader.Read(sellValue) && reader.Read(isStartEquip);
    if (!read)
        return false;
    // The item is made after all the reads have succeeded, from four of them; a stored name or
    // sell value, for example, is read and then dropped.
    out = item::New(GameText::S(equipType), rarety, itemLevel, powerRoll, 0, false);
    return true;
}

Vx2Type Vx2UserType_item::Type() { return {kTypeName, 255, Vx2Type::GetHash(kTypeName), kMinSize, nullptr, nullptr}; }
