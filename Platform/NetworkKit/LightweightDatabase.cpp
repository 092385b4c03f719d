/*
 * Turns the table service's messages into bits and back. Each of the client's methods writes a
 * request field by field and hands it to SendRequest, while the matching Read function takes the
 * same fields in the same order and at the same widths, so a change to one needs the same change
 * in the other. SerializeTable and DeserializeTable pair up in the same way for a table's
 * contents, and both kinds of message share WriteValue, ReadValue and ReadType for their cells.
 */
#include "Platform/NetworkKit/LightweightDatabase.h"
#include "Platform/NetworkKit/NetworkPeer.h"
#include "Platform/NetworkKit/StringCodec.h"

namespace NetKit
{
DatabaseCell DatabaseCell::Number(double value)
{
    DatabaseCell cell;
    cell.isEmpty = false;
    cell.type = kCellNumber;
    cell.number = value;
    return cell;
}

DatabaseCell DatabaseCell::Text(const std::string& value)
{
    DatabaseCell cell;
    cell.isEmpty = false;
    cell.type = kCellText;
    cell.text = value;
    return cell;
}

DatabaseCell DatabaseCell::Binary(std::vector<uint8_t> value)
{
    DatabaseCell cell;
    cell.isEmpty = false;
    cell.type = kCellBinary;
    // The vector comes by value and is moved on, so a caller that passes a temporary pays for no
    // copy of the bytes.
    cell.binary = std::move(value);
    return cell;
}

// Compares only the member that the type selects; leftovers in the others don't count. Numbers
// compare as doubles, so a NaN cell differs even from itself.
bool DatabaseCell::operator==(const DatabaseCell& o) const
{
    // Empty cells are alike whatever their column's type.
    if (isEmpty || o.isEmpty)
        return isEmpty == o.isEmpty;
    if (type != o.type)
        return false;
    switch (type)
    {
    case kCellNumber:
        return number == o.number;
    case kCellText:
        return text == o.text;
    case kCellBinary:
        return binary == o.binary;
    }
    return false;
}

namespace
{
// Writes the member that `type` selects, whatever the cell's own type is. No type and no empty
// flag go out here: the reader must learn both from elsewhere.
void WriteValue(const DatabaseCell& cell, DatabaseCellType type, BitStream& out)
{
    switch (type)
    {
    case kCellNumber:
        out.Write(cell.number);
        break;
    case kCellText:
        EncodeString(cell.text, out);
        break;
    case kCellBinary:
    {
        // Bytes past the bound are dropped, because ReadValue refuses a larger count and the whole
        // message would fail with it.
        const uint32_t size = cell.binary.size() > kMaxDatabaseBinaryBytes ? kMaxDatabaseBinaryBytes
                                                                           : uint32_t(cell.binary.size());
        out.Write(size);
        out.WriteBytes(cell.binary.data(), size);
        break;
    }
    }
}

bool ReadValue(BitStream& in, DatabaseCellType type, DatabaseCell& cell)
{
    // The reset also marks the cell empty, and it stays so on every failing path; only a value
    // read in full clears the flag at the end.
    cell = DatabaseCell();
    cell.type = type;
    switch (type)
    {
    case kCellNumber:
        if (!in.Read(cell.number))
            return false;
        break;
    case kCellText:
        if (!DecodeString(in, cell.text))
            return false;
        break;
    case kCellBinary:
    {
        uint32_t size = 0;
        // The count is checked before the resize, so a forged one can't force a big allocation.
        // With 20 unread bits, for example, a count of 3 fails, since only 2 whole bytes are left.
        if (!in.Read(size) || size > kMaxDatabaseBinaryBytes || size > in.GetNumberOfUnreadBits() / 8)
            return false;
        cell.binary.resize(size);
        if (size != 0 && !in.ReadBytes(cell.binary.data(), size))
            return false;
        break;
    }
    default:
        return false;
    }
    cell.isEmpty = false;
    return true;
}

bool ReadType(BitStream& in, DatabaseCellType& type)
{
    uint8_t value = 0;
    // Only 0, 1 and 2 pass, so the cast below yields a type that the switches over it have a case
    // for.
    if (!in.Read(value) || value > kCellBinary)
        return false;
    type = DatabaseCellType(value);
    return true;
}

// The common last step of the three requests. An absent or inactive peer gives false before Send
// is tried, and the closing `false` keeps the message to the one server.
bool SendRequest(NetworkPeer* peer, const BitStream& message, const SystemAddress& server,
                 const LightweightDatabaseClient::SendOptions& options)
{
    if (peer == nullptr || !peer->IsActive())
        return false;
    return peer->Send(message, options.priority, options.reliability, options.orderingChannel, server, false);
}
} // namespace

void SerializeTable(const DatabaseTable& table, BitStream& out)
{
    // The count travels in one byte: without the cap, 300 columns would be announced as 44. Both
    // loops below use the capped number, so the cells of dropped columns are left out as well.
    const size_t columns = table.columns.size() > kMaxDatabaseColumns ? kMaxDatabaseColumns : table.columns.size();
    out.Write(uint8_t(columns));
    for (size_t c = 0; c < columns; ++c)
    {
        EncodeString(table.columns[c].name, out);
        out.Write(uint8_t(table.columns[c].type));
    }
    out.Write(uint32_t(table.rows.size()));
    for (const DatabaseRow& row : table.rows)
    {
        out.Write(row.rowID);
        for (size_t c = 0; c < columns; ++c)
        {
            // A row shorter than the column list gets a 0 bit for each cell it lacks, and surplus
            // cells are skipped, so the reader finds exactly one bit per column.
            const bool present = c < row.cells.size() && !row.cells[c].isEmpty;
            out.WriteBit(present);
            if (present)
                WriteValue(row.cells[c], table.columns[c].type, out);
        }
    }
}

bool DeserializeTable(BitStream& in, DatabaseTable& table)
{
    // Whatever the caller's table held is gone from here on, even when the read fails at the first
    // byte.
    table = DatabaseTable();
    uint8_t columns = 0;
    if (!in.Read(columns))
        return false;
    // A column takes at least its name's count and its type.
    if (size_t(columns) * 24 > in.GetNumberOfUnreadBits())
        return false;
    table.columns.resize(columns);
    for (DatabaseColumn& column : table.columns)
        if (!DecodeString(in, column.name) || !ReadType(in, column.type))
        {
            table = DatabaseTable();
            return false;
        }
    uint32_t rows = 0;
    // A row takes at least its identifier and one bit per column.
    if (!in.Read(rows) || uint64_t(rows) * (32u + columns) > in.GetNumberOfUnreadBits())
    {
        table = DatabaseTable();
        return false;
    }
    // The check above bounds this reservation by the message's size: with 2 columns a row needs 34
    // bits, so 340 unread bits allow at most 10 rows. Its product is taken in 64 bits, where the
    // largest row count can't wrap.
    table.rows.reserve(rows);
    for (uint32_t r = 0; r < rows; ++r)
    {
        DatabaseRow row;
        if (!in.Read(row.rowID))
        {
            table = DatabaseTable();
            return false;
        }
        row.cells.resize(columns);
        for (size_t c = 0; c < columns; ++c)
        {
            bool present = false;
            if (!in.ReadBit(present) || (present && !ReadValue(in, table.columns[c].type, row.cells[c])))
            {
                table = DatabaseTable();
                return false;
            }
            // ReadValue sets the type of a filled cell only; an empty one gets its column's type
            // here.
            row.cells[c].type = table.columns[c].type;
        }
        table.rows.push_back(std::move(row));
    }
    return true;
}

// Expects the order UpdateRow writes. On false the request may hold the fields read so far, so
// callers must use it only on true.
bool ReadUpdateRequest(BitStream& in, DatabaseUpdateRequest& request)
{
    request = DatabaseUpdateRequest();
    uint8_t identifier = 0, count = 0;
    // The row identifier is in the message only when the bit before it is set; otherwise `rowID`
    // keeps its 0 and the next byte is already the cell count.
    if (!in.Read(identifier) || identifier != kIdDatabaseUpdateRow || !in.ReadBytes(request.version, 3) ||
        !DecodeString(in, request.tableName) || !DecodeString(in, request.password) || !in.Read(request.updateMode) ||
        !in.ReadBit(request.hasRowID) || (request.hasRowID && !in.Read(request.rowID)) || !in.Read(count))
        return false;
    for (uint8_t i = 0; i < count; ++i)
    {
        DatabaseUpdateCell cell;
        DatabaseCellType type = kCellNumber;
        // Each cell of an update names its own type, unlike a table's cells, which take theirs
        // from the column.
        if (!DecodeString(in, cell.columnName) || !ReadType(in, type) || !ReadValue(in, type, cell.cell))
            return false;
        request.cells.push_back(std::move(cell));
    }
    return true;
}

bool ReadQueryRequest(BitStream& in, DatabaseQueryRequest& request)
{
    request = DatabaseQueryRequest();
    uint8_t identifier = 0, columns = 0, filters = 0;
    uint16_t rowIDs = 0;
    if (!in.Read(identifier) || identifier != kIdDatabaseQueryRequest || !in.ReadBytes(request.version, 3) ||
        !DecodeString(in, request.tableName) || !DecodeString(in, request.password) || !in.Read(columns))
        return false;
    for (uint8_t i = 0; i < columns; ++i)
    {
        std::string name;
        if (!DecodeString(in, name))
            return false;
        request.columns.push_back(name);
    }
    // This client sends neither filters nor row lists.
    return in.Read(filters) && filters == 0 && in.Read(rowIDs) && rowIDs == 0;
}

// A remove request carries no version bytes, unlike the other two; looking for them here would
// shift every later field.
bool ReadRemoveRequest(BitStream& in, DatabaseRemoveRequest& request)
{
    request = DatabaseRemoveRequest();
    uint8_t identifier = 0;
    return in.Read(identifier) && identifier == kIdDatabaseRemoveRow && DecodeString(in, request.tableName) &&
           DecodeString(in, request.password) && in.Read(request.rowID);
}

bool LightweightDatabaseClient::UpdateRow(const uint8_t version[3], const std::string& tableName,
                                          const std::string& password, uint8_t updateMode, bool hasRowID,
                                          uint32_t rowID, const std::vector<DatabaseUpdateCell>& cells,
                                          const SystemAddress& server, const SendOptions& options)
{
    // Refused outright instead of cut, so a caller never has part of its cells sent. The bound is
    // also what the one-byte count below can hold.
    if (cells.size() > kMaxDatabaseCellsPerUpdate)
        return false;
    BitStream message;
    message.Write(uint8_t(kIdDatabaseUpdateRow));
    message.WriteBytes(version, 3);
    EncodeString(tableName, message);
    EncodeString(password, message);
    message.Write(updateMode);
    message.WriteBit(hasRowID);
    if (hasRowID)
        message.Write(rowID);
    message.Write(uint8_t(cells.size()));
    for (const DatabaseUpdateCell& cell : cells)
    {
        EncodeString(cell.columnName, message);
        message.Write(uint8_t(cell.cell.type));
        // An update has no presence bit, so an empty cell is sent as whatever its member holds
        // (0.0 for a default one) and is read back as filled.
        WriteValue(cell.cell, cell.cell.type, message);
    }
    return SendRequest(m_Peer, message, server, options);
}

bool LightweightDatabaseClient::QueryTable(const uint8_t version[3], const std::string& tableName,
                                           const std::string& password, const SystemAddress& server,
                                           const SendOptions& options)
{
    BitStream message;
    message.Write(uint8_t(kIdDatabaseQueryRequest));
    message.WriteBytes(version, 3);
    EncodeString(tableName, message);
    EncodeString(password, message);
    // No column names, no filters and no row identifiers. The casts set the widths, 8, 8 and 16
    // bits, that ReadQueryRequest expects.
    message.Write(uint8_t(0));
    message.Write(uint8_t(0));
    message.Write(uint16_t(0));
    return SendRequest(m_Peer, message, server, options);
}

bool LightweightDatabaseClient::RemoveRow(const std::string& tableName, const std::string& password, uint32_t rowID,
                                          const SystemAddress& server, const SendOptions& options)
{
    BitStream message;
    message.Write(uint8_t(kIdDatabaseRemoveRow));
    EncodeString(tableName, message);
    EncodeString(password, message);
    message.Write(rowID);
    return SendRequest(m_Peer, message, server, options);
}
} // namespace NetKit
