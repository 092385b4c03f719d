/*
 * Converts map nodes to a flat list of strings and back, and moves that list to and from the save
 * library. Saving builds the list with AppendRecord, one call per node, and hands it to Store;
 * loading runs Fetch and then Parse. Fetch reports only whether the library could read the list,
 * while Parse decides whether its contents form a map.
 */
#include "Game/Map/MapSave.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include "Game/Battle/BattleText.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Libraries/Vaultkeep/Vx2Error.h"

namespace MapSave
{
namespace
{
const char* Flag(bool value) { return value ? "True" : "False"; }

// Accepts exactly the two spellings Flag writes; other text fails and leaves `value` untouched.
bool ReadFlag(const std::string& text, bool& value)
{
    if (text == "True")
        value = true;
    else if (text == "False")
        value = false;
    else
        return false;
    return true;
}

bool ReadCoordinate(const std::string& text, float& value)
{
    if (text.empty() || text.size() > 32)
        return false;
    // strtof reports overflow through errno but never resets it, so a stale error would reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    // The end check refuses trailing text such as "1.5x", and isfinite refuses "inf" and "nan",
    // which strtof accepts.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

bool KnownKind(const std::string& kind)
{
    for (const char* known : {"start", "boss", "attack", "treasure", "mana", "health", "shop", "event", "empty", "none"})
        if (kind == known)
            return true;
    return false;
}
} // namespace

void AppendRecord(const NodeRecord& record, std::vector<std::string>& out)
{
    // The push order is the file format: Parse reads these fields back by index 0 to 7, so change
    // both together. An empty enemyType can be written, but Parse refuses it.
    out.push_back(GameText::Real(record.x));
    out.push_back(GameText::Real(record.y));
    out.push_back(Flag(record.revealed));
    out.push_back(record.kind);
    out.push_back(record.enemyType);
    out.push_back(Flag(record.isBoss));
    out.push_back(Flag(record.playerHere));
    out.push_back(Flag(record.captured));
}

bool Parse(const std::vector<std::string>& list, std::vector<NodeRecord>& records, std::string& why)
{
    records.clear();
    // Integer division drops a partial tail: 17 entries give 2 records, 7 give none.
    const size_t count = list.size() / kFieldsPerRecord;
    if (count == 0)
    {
        why = "it holds no whole node record (" + std::to_string(list.size()) + " entries)";
        return false;
    }
    if (count > size_t(kMaxRecords))
    {
        why = "it holds " + std::to_string(count) + " node records, more than " + std::to_string(kMaxRecords);
        return false;
    }
    int32_t players = 0;
    for (size_t r = 0; r < count; ++r)
    {
        const std::string* f = &list[r * kFieldsPerRecord];
        NodeRecord record;
        const bool ok = ReadCoordinate(f[0], record.x) && ReadCoordinate(f[1], record.y) && ReadFlag(f[2], record.revealed) &&
            ReadFlag(f[5], record.isBoss) && ReadFlag(f[6], record.playerHere) && ReadFlag(f[7], record.captured);
        if (!ok || !KnownKind(f[3]) || f[4].empty() || f[4].size() > 64)
        {
            why = "node record " + std::to_string(r + 1) + " does not read";
            // Records read so far are discarded, so a false result leaves the output empty.
            records.clear();
            return false;
        }
        record.kind = f[3];
        record.enemyType = f[4];
        players += record.playerHere ? 1 : 0;
        records.push_back(std::move(record));
    }
    // Can only be judged after the whole list is read; zero marked nodes fail just as two do.
    if (players != 1)
    {
        why = std::to_string(players) + " node records are marked as the player's";
        records.clear();
        return false;
    }
    return true;
}

bool Store(const std::vector<std::string>& list)
{
    const Vx2Error error = Vx2::SaveList(list, kIdentifier);
    // Only these three errors lead to deletion. Any other failure returns false with no delete or
    // second attempt.
    if (error != kVx2InvalidData && error != kVx2EndOfStream && error != kVx2TypeMismatch)
        return error == kVx2Ok;
    // A save merges into what the file holds: a damaged file would refuse
    // every later save, so it gives way to the new map.
    GameText::Print(std::string("mapScreenBehavior: the saved map's file is damaged (") + Vx2ErrorMessage(error) + "); it is replaced");
    Vx2::Delete(kIdentifier);
    return Vx2::SaveList(list, kIdentifier) == kVx2Ok;
}

bool Fetch(std::vector<std::string>& list, std::string& why)
{
    list.clear();
    const Vx2Error error = Vx2::LoadList(kIdentifier, list);
    if (error != kVx2Ok)
    {
        why = Vx2ErrorMessage(error);
        // Cleared again so that a failed load hands no partial list to the caller.
        list.clear();
        return false;
    }
    return true;
}
} // namespace MapSave
