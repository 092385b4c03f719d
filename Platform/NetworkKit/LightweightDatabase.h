#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/NetworkKitTypes.h"

namespace NetKit
{
class NetworkPeer;

// The kit's small table service: a client asks a server to update a row
// (76), to query a table (75) or to remove a row (77); the server answers a
// query with its table (78), or with 79 (no such table) or 80 (wrong
// password). Only the client side runs in a game; the server side's readers
// are here for the fakes that stand in for a server in tests.
enum DatabaseCellType : uint8_t
{
    kCellNumber = 0,
    kCellText = 1,
    kCellBinary = 2,
};

struct DatabaseCell
{
    bool isEmpty = true;
    DatabaseCellType type = kCellNumber;
    double number = 0.0;
    std::string text;
    std::vector<uint8_t> binary;

    static DatabaseCell Number(double value);
    static DatabaseCell Text(const std::string& value);
    static DatabaseCell Binary(std::vector<uint8_t> value);
    bool operator==(const DatabaseCell& o) const;
    bool operator!=(const DatabaseCell& o) const { return !(*this == o); }
};

// A cell of an update: the value with its type, and the column's name.
struct DatabaseUpdateCell
{
    DatabaseCell cell;
    std::string columnName;
};

struct DatabaseColumn
{
    std::string name;
    DatabaseCellType type = kCellNumber;
};

struct DatabaseRow
{
    uint32_t rowID = 0;
    std::vector<DatabaseCell> cells;
};

struct DatabaseTable
{
    std::vector<DatabaseColumn> columns;
    std::vector<DatabaseRow> rows;
};

// Bounds of what a reader takes.
inline constexpr size_t kMaxDatabaseColumns = 255;
inline constexpr uint32_t kMaxDatabaseBinaryBytes = 65536;
inline constexpr size_t kMaxDatabaseCellsPerUpdate = 255;

// The table format of a query reply (after its identifier byte): a column
// count (8 bits), each column's name and type; a row count (32 bits), each
// row's identifier (32 bits) and, per column, a bit telling whether the cell
// holds a value, then the value by the column's type (a double, a string, or
// a 32-bit byte count and the bytes). Every count is checked against the
// bits left; false, with `table` emptied, on anything that does not fit.
void SerializeTable(const DatabaseTable& table, BitStream& out);
bool DeserializeTable(BitStream& in, DatabaseTable& table);

// Requests as the server side reads them (the identifier byte included).
struct DatabaseUpdateRequest
{
    uint8_t version[3] = {0, 0, 0};
    std::string tableName;
    std::string password;
    uint8_t updateMode = 0;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<DatabaseUpdateCell> cells;
};
struct DatabaseQueryRequest
{
    uint8_t version[3] = {0, 0, 0};
    std::string tableName;
    std::string password;
    std::vector<std::string> columns;
};
struct DatabaseRemoveRequest
{
    std::string tableName;
    std::string password;
    uint32_t rowID = 0;
};
bool ReadUpdateRequest(BitStream& in, DatabaseUpdateRequest& request);
bool ReadQueryRequest(BitStream& in, DatabaseQueryRequest& request);
bool ReadRemoveRequest(BitStream& in, DatabaseRemoveRequest& request);

// The client plug-in: attached to one peer, it sends the three requests
// through it to the server's address (priority, reliability and channel as
// the caller gives them, never broadcast). False when it is not attached or
// the send fails.
class LightweightDatabaseClient
{
public:
    void Attach(NetworkPeer* peer) { m_Peer = peer; }
    void Detach() { m_Peer = nullptr; }
    NetworkPeer* GetPeer() const { return m_Peer; }

    struct SendOptions
    {
        PacketPriority priority = kPriorityHigh;
        PacketReliability reliability = kReliableOrdered;
        int orderingChannel = 0;
    };

    bool UpdateRow(const uint8_t version[3], const std::string& tableName, const std::string& password,
                   uint8_t updateMode, bool hasRowID, uint32_t rowID, const std::vector<DatabaseUpdateCell>& cells,
                   const SystemAddress& server, const SendOptions& options);
    // All columns, no filters, no row list.
    bool QueryTable(const uint8_t version[3], const std::string& tableName, const std::string& password,
                    const SystemAddress& server, const SendOptions& options);
    bool RemoveRow(const std::string& tableName, const std::string& password, uint32_t rowID,
                   const SystemAddress& server, const SendOptions& options);

private:
    NetworkPeer* m_Peer = nullptr;
};
} // namespace NetKit
