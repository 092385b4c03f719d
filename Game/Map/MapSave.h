#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The resume point's node map: eight texts per node, nodes in creation
// order, kept under the save library's identifier "nodeSave".
namespace MapSave
{
constexpr const char* kIdentifier = "nodeSave";
constexpr int32_t kFieldsPerRecord = 8;
// More nodes than any level can hold means the list is not a map.
constexpr int32_t kMaxRecords = 512;

struct NodeRecord
{
    float x = 0.0f;
    float y = 0.0f;
    bool revealed = false;
    std::string kind;
    std::string enemyType;
    bool isBoss = false;
    bool playerHere = false;
    bool captured = false;
};

void AppendRecord(const NodeRecord& record, std::vector<std::string>& out);
// The records of a saved list: whole records only (a shorter tail is
// dropped). False, with the reason in `why`, for a list that cannot be a
// map: empty, too long, a coordinate or flag that does not read, an unknown
// kind, or not exactly one node marked as the player's.
bool Parse(const std::vector<std::string>& list, std::vector<NodeRecord>& records, std::string& why);

// Writes the list whole in place of the saved one.
bool Store(const std::vector<std::string>& list);
// Reads the saved list; false, with the reason, when there is none or it
// cannot be read.
bool Fetch(std::vector<std::string>& list, std::string& why);
} // namespace MapSave
