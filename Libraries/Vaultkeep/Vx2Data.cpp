/*
 * Loads a whole content into memory without being told its types. ReadAll walks the entries with
 * the reader's Next, takes kind and element types from each header, looks the types up by hash and
 * lets ReadEntryBody fill one entry through ReadOne. Add then files the entry under its tag and
 * keeps the order list in step with the map. Find serves the typed loaders, which compare kind and
 * element type afterwards.
 */
#include "Libraries/Vaultkeep/Vx2Data.h"

namespace
{
bool ReadOne(Vx2Reader& r, const Vx2Type& type, std::vector<Vx2Value>& out)
{
    Vx2Value v;
    if (!type.read(r, v))
        return false;
    out.push_back(std::move(v));
    return true;
}

void ReadEntryBody(Vx2Reader& r, Vx2Keys::Key kind, const Vx2Type& valueType, const Vx2Type* keyType, Vx2DataEntry& entry)
{
    switch (kind)
    {
    case Vx2Keys::_Null:
        ReadOne(r, valueType, entry.values);
        break;
    case Vx2Keys::_NativeArray:
    {
        // Every key-81 entry reads as a one-dimensional array.
        int32_t count;
        // A zero or negative count passes the check and the loop reads nothing; the first element
        // that fails ends it.
        if (r.Read(count) && r.CheckCount(count, valueType.minSize))
            for (int32_t i = 0; i < count && ReadOne(r, valueType, entry.values); ++i) {}
        break;
    }
    case Vx2Keys::_Dictionary:
    {
        uint8_t spare;
        // One byte precedes the count and must be consumed, or the count would be read one byte
        // too early.
        if (!r.Read(spare))
            break;
        Vx2Body::ReadCounted(r, true, valueType.minSize + keyType->minSize,
            [&] { return ReadOne(r, *keyType, entry.keys) && ReadOne(r, valueType, entry.values); });
        break;
    }
    default:
        Vx2Body::ReadCounted(r, true, valueType.minSize, [&] { return ReadOne(r, valueType, entry.values); });
        break;
    }
}
}

Vx2Error Vx2Data::ReadAll(Vx2Reader& reader)
{
    if (reader.Status())
        return reader.Status();
    if (reader.Length() <= 0)
        return kVx2Ok;
    reader.Reset();
    while (reader.Next())
    {
        std::string tag = reader.CurrentTag().tag;
        Vx2Header header;
        if (!reader.ReadHeader(header))
            break;
        const bool known = header.collectionType == Vx2Keys::_Null || header.collectionType == Vx2Keys::_NativeArray ||
            (header.collectionType >= Vx2Keys::_Dictionary && header.collectionType <= Vx2Keys::_Stack);
        // Nothing has to be skipped by hand: Next jumps to the place computed from the entry's
        // stored length.
        if (!known)
            continue;
        const Vx2Type* valueType = Vx2TypeManager::GetVx2TypeByHash(header.valueType);
        const Vx2Type* keyType = header.collectionType == Vx2Keys::_Dictionary ? Vx2TypeManager::GetVx2TypeByHash(header.keyType) : nullptr;
        if (!valueType || !valueType->read || (header.collectionType == Vx2Keys::_Dictionary && (!keyType || !keyType->read)))
            return kVx2UnsupportedType;
        Vx2DataEntry entry;
        entry.kind = header.collectionType;
        Vx2Body::Read(reader, [&](Vx2Reader& b) { ReadEntryBody(b, header.collectionType, *valueType, keyType, entry); });
        // Checked before Add, so an entry whose body broke off is not kept; the entries added
        // before it stay.
        if (reader.Status())
            break;
        Add(tag, std::move(entry));
    }
    return reader.Status();
}

void Vx2Data::Add(const std::string& tag, Vx2DataEntry entry)
{
    auto [it, added] = loadedData.insert_or_assign(tag, std::move(entry));
    if (added)
        m_Order.push_back(tag);
}

const Vx2DataEntry* Vx2Data::Find(const std::string& tag) const
{
    auto it = loadedData.find(tag);
    if (it == loadedData.end())
    {
        ErrorString("This tag does not exist in this data. Please use Vx2Data.Exists beforehand if you are uncertain that a tag exists.");
        return nullptr;
    }
    return &it->second;
}
