/*
 * Reads the tagged save format: it walks entries, parses their headers, decodes single values and
 * copies raw entries to a writer. A content is a row of entries, each made of a tag marker, the
 * tag, a length and then header, body and terminator. Next checks an entry's frame and sets a
 * limit for body reads; ScanToTag builds on it, and ProcessHeader leaves the stream at a body
 * ready to load. A failed read is kept as the reader's status and makes later reads return false,
 * so a caller can check once after a series of calls.
 */
#include "Libraries/Vaultkeep/Vx2Reader.h"
#include <algorithm>
#include <cstring>
#include "Libraries/Vaultkeep/Vx2Cache.h"
#include "Libraries/Vaultkeep/Vx2Crypto.h"
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
// Marker, hash and terminator: the least an entry after its length holds.
constexpr int32_t kMinEntryLength = 6;
}

Vx2Reader::Vx2Reader(const Vx2Settings& s) : settings(s)
{
    Vx2Error error = kVx2Ok;
    m_Stream = Vx2Stream::Create(settings, Vx2Stream::Read, error);
    Fail(error);
    if (settings.saveLocation == Vx2Settings::File && settings.filenameData.pathType != Vx2FilenameData::URL)
        m_CachedFile = Vx2Cache::GetCachedFile(settings.filenameData.filePath);
}

Vx2Reader::Vx2Reader(const uint8_t* bytes, size_t length, const Vx2Settings& s) : settings(s)
{
    m_Stream = Vx2Stream::Create(bytes, length, settings);
}

std::unique_ptr<Vx2Reader> Vx2Reader::Create(const std::string& identifier)
{
    return std::make_unique<Vx2Reader>(Vx2Settings(identifier));
}

std::unique_ptr<Vx2Reader> Vx2Reader::Create(const std::string& identifier, const Vx2Settings& s)
{
    return std::make_unique<Vx2Reader>(s.Clone(identifier));
}

std::unique_ptr<Vx2Reader> Vx2Reader::Create(const Vx2Settings& s)
{
    return std::make_unique<Vx2Reader>(s);
}

int64_t Vx2Reader::Remaining() const
{
    if (!m_Stream)
        return 0;
    // Inside an entry the limit is its terminator, otherwise the end of the content. Clamped at
    // zero because the position may already lie past the limit.
    int64_t bound = m_Limit >= 0 ? m_Limit : m_Stream->Length();
    return std::max<int64_t>(0, bound - m_Stream->Bytes().Position());
}

// Refuses a count that the bytes left cannot hold, so that a corrupt one is caught before memory
// is reserved for it. With 10 bytes left and elements of at least 4, 10 / 4 gives 2 and a count of
// 3 fails. A minimum size of 0 is taken as 1.
bool Vx2Reader::CheckCount(int64_t count, uint32_t minSize)
{
    if (count <= 0)
        return true;
    // Divided, not multiplied: a two-dimensional count reaches 2^62, and
    // times an element size that would overflow.
    if (count > Remaining() / int64_t(std::max<uint32_t>(minSize, 1)))
    {
        Fail(kVx2EndOfStream);
        return false;
    }
    return true;
}

bool Vx2Reader::ReadBytes(uint8_t* out, size_t length)
{
    if (m_Error || !m_Stream)
        return false;
    if (int64_t(length) > Remaining())
    {
        Fail(kVx2EndOfStream);
        return false;
    }
    if (m_Stream->Bytes().Read(out, length) != length)
    {
        Fail(kVx2EndOfStream);
        return false;
    }
    return true;
}

bool Vx2Reader::Read(bool& v)
{
    uint8_t b;
    if (!ReadBytes(&b, 1))
        return false;
    v = b != 0;
    return true;
}

bool Vx2Reader::Read(char16_t& v)
{
    uint8_t lead;
    if (!ReadBytes(&lead, 1))
        return false;
    // The lead byte tells how many bytes follow: none, one or two. Four-byte sequences are
    // refused, as their character would not fit one char16_t. For 0xC3 0xA9 the lead leaves 3, and
    // (3 << 6) | 0x29 gives 0xE9.
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : -1;
    if (extra < 0)
    {
        Fail(kVx2InvalidData);
        return false;
    }
    uint32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : (lead & 0x0F);
    for (int i = 0; i < extra; ++i)
    {
        uint8_t b;
        if (!ReadBytes(&b, 1))
            return false;
        if ((b & 0xC0) != 0x80)
        {
            Fail(kVx2InvalidData);
            return false;
        }
        c = (c << 6) | (b & 0x3F);
    }
    v = char16_t(c);
    return true;
}

bool Vx2Reader::Read(float& v)
{
    uint32_t u;
    if (!ReadLE(u))
        return false;
    std::memcpy(&v, &u, 4);
    return true;
}

bool Vx2Reader::Read(double& v)
{
    uint64_t u;
    if (!ReadLE(u))
        return false;
    std::memcpy(&v, &u, 8);
    return true;
}

bool Vx2Reader::Read(std::string& utf8)
{
    uint32_t length = 0;
    // The length comes in groups of seven bits, lowest first, with the high bit set while more
    // follow: 0xAC 0x02 gives 44 + (2 << 7) = 300.
    for (int shift = 0;; shift += 7)
    {
        uint8_t b;
        if (!ReadBytes(&b, 1))
            return false;
        // The fifth byte may add only three bits and must be the last, which keeps the length
        // within 2^31 - 1.
        if (shift == 28 && (b & 0xF8) != 0)
        {
            Fail(kVx2InvalidData);
            return false;
        }
        length |= uint32_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
    }
    if (int64_t(length) > Remaining())
    {
        Fail(kVx2EndOfStream);
        return false;
    }
    utf8.resize(length);
    return ReadBytes(reinterpret_cast<uint8_t*>(utf8.data()), length);
}

bool Vx2Reader::Read(AABB& v)
{
    Vector3f size;
    if (!Read(v.m_Center) || !Read(size))
        return false;
    // The file holds the full size, the box half of it: a stored size of (2, 4, 6) gives the
    // extent (1, 2, 3).
    v.m_Extent = Vector3f(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
    return true;
}

bool Vx2Reader::Read(Matrix4x4f& v)
{
    for (int i = 0; i < 16; ++i)
        if (!Read(v.m_Data[i]))
            return false;
    return true;
}

bool Vx2Reader::Read(Vx2BoneWeight& v)
{
    return Read(v.boneIndex0) && Read(v.boneIndex1) && Read(v.boneIndex2) && Read(v.boneIndex3) && Read(v.weight0) && Read(v.weight1) &&
        Read(v.weight2) && Read(v.weight3);
}

bool Vx2Reader::ReadMeshSettings(std::vector<uint8_t>& out)
{
    uint8_t count;
    if (!Read(count))
        return false;
    out.resize(count);
    return ReadBytes(out.data(), count);
}

void Vx2Reader::Reset()
{
    if (m_Stream)
        m_Stream->Bytes().SetPosition(0);
    // A fresh record has nextTagPosition 0, which makes the following Next start at the first
    // entry.
    m_CurrentTag = Vx2Tag();
    m_Limit = -1;
    m_EntryEncrypted = false;
}

bool Vx2Reader::Next()
{
    if (m_Error || !m_Stream)
        return false;
    // The old entry's limit must go first, or the reads of the next marker, tag and length would
    // fail against it.
    m_Limit = -1;
    m_EntryEncrypted = false;
    Vx2ByteStream& bytes = m_Stream->Bytes();
    int64_t length = m_Stream->Length();
    if (m_CurrentTag.nextTagPosition >= length)
        return false;
    bytes.SetPosition(m_CurrentTag.nextTagPosition);
    int64_t position = m_CurrentTag.nextTagPosition;
    uint8_t marker;
    if (!ReadBytes(&marker, 1))
        return false;
    // A zero byte where an entry should start ends the walk without an error.
    if (marker == 0)
        return false;
    if (marker != Vx2Keys::_Tag)
    {
        Fail(kVx2InvalidData);
        return false;
    }
    std::string tag;
    int32_t entryLength;
    if (!Read(tag) || !Read(entryLength))
        return false;
    int64_t settingsPosition = bytes.Position();
    // A length that is too short or runs past the content would walk
    // backwards or out of the data.
    if (entryLength < kMinEntryLength || settingsPosition + entryLength > length)
    {
        Fail(kVx2InvalidData);
        return false;
    }
    // The length counts from just after itself and includes the terminator: with settingsPosition
    // 20 and length 10 the next entry starts at 30, the terminator is byte 29 and body reads end
    // at byte 28.
    int64_t next = settingsPosition + entryLength;
    uint8_t terminator = 0;
    bytes.SetPosition(next - 1);
    if (bytes.Read(&terminator, 1) != 1 || terminator != Vx2Keys::_Terminator)
    {
        Fail(kVx2InvalidData);
        return false;
    }
    bytes.SetPosition(settingsPosition);
    // The record changes only after all checks, so a failed Next leaves it describing the previous
    // entry.
    m_CurrentTag.tag = std::move(tag);
    m_CurrentTag.position = position;
    m_CurrentTag.settingsPosition = settingsPosition;
    m_CurrentTag.nextTagPosition = next;
    m_CurrentTag.isNull = false;
    // Body reads stop before the terminator.
    m_Limit = next - 1;
    return true;
}

// Plants the recorded position as the start of the next entry, so a cached record goes through the
// same checks in Next as a scan. It counts as a hit only if the tag and the end agree too.
bool Vx2Reader::EnterEntry(const Vx2Tag& record)
{
    Reset();
    m_CurrentTag.nextTagPosition = record.position;
    return Next() && m_CurrentTag.tag == record.tag && m_CurrentTag.nextTagPosition == record.nextTagPosition;
}

bool Vx2Reader::ScanToTag(const std::string& tag)
{
    if (m_Error || Length() <= 0)
        return false;
    if (m_CachedFile)
    {
        Vx2Tag record = m_CachedFile->GetTag(tag);
        // The record is checked against the bytes; a stale one is ignored.
        if (!record.isNull && record.position < Length())
        {
            if (EnterEntry(record))
                return true;
            if (m_Error)
                return false;
        }
    }
    Reset();
    while (Next())
        if (m_CurrentTag.tag == tag)
            return true;
    return false;
}

bool Vx2Reader::TagExists(const std::string& tag)
{
    bool found = ScanToTag(tag);
    Reset();
    return found;
}

std::vector<std::string> Vx2Reader::GetTags()
{
    std::vector<std::string> tags;
    // Goes on from the current entry without a Reset: on a fresh reader or after TagExists this
    // lists all tags, later only the rest.
    while (Next())
        tags.push_back(m_CurrentTag.tag);
    return tags;
}

std::map<std::string, Vx2Header> Vx2Reader::ReadAllHeaders()
{
    std::map<std::string, Vx2Header> headers;
    Reset();
    while (Next())
    {
        Vx2Header header;
        // A header that cannot be read fails the whole walk (the reader
        // keeps the error); nothing gathered before it is handed out.
        if (!ReadHeader(header))
            return {};
        headers[m_CurrentTag.tag] = header;
    }
    if (m_Error)
        return {};
    return headers;
}

// Consumes markers one by one until the type that ends the header is read, leaving the stream at
// the body. Encryption and collection markers only set fields and loop on. A dictionary names its
// value type before its key type, so a type byte or hash met in a later round is the key.
bool Vx2Reader::ReadHeader(Vx2Header& header)
{
    header = Vx2Header();
    for (;;)
    {
        uint8_t b;
        if (!ReadBytes(&b, 1))
            return false;
        if (b == Vx2Keys::_Obfuscate || b == Vx2Keys::_Encrypt)
        {
            header.encrypt = true;
            header.encryptionType = b == Vx2Keys::_Obfuscate ? Vx2Settings::Obfuscate : Vx2Settings::AES128;
        }
        else if (b == Vx2Keys::_Terminator)
            continue;
        else if (b == Vx2Keys::kTypeMarker)
        {
            int32_t hash;
            if (!Read(hash))
                return false;
            if (header.collectionType == Vx2Keys::_Dictionary)
                header.keyType = hash;
            else
            {
                header.valueType = hash;
                header.keyType = 0;
            }
            break;
        }
        else if (b == Vx2Keys::_Dictionary)
        {
            uint8_t next;
            if (!ReadBytes(&next, 1))
                return false;
            header.collectionType = Vx2Keys::_Dictionary;
            if (next == Vx2Keys::kTypeMarker)
            {
                // With a type marker both hashes follow at once; otherwise the byte is the value
                // type and the loop goes round again for the key.
                if (!Read(header.valueType) || !Read(header.keyType))
                    return false;
                break;
            }
            const Vx2Type* type = next <= 80 ? Vx2TypeManager::GetVx2TypeByKey(next) : nullptr;
            if (!type)
            {
                Fail(kVx2InvalidData);
                return false;
            }
            header.valueType = type->hash;
        }
        else if (b == Vx2Keys::_NativeArray || (b >= Vx2Keys::_List && b <= Vx2Keys::kLastCollectionKey))
            header.collectionType = Vx2Keys::Key(b);
        else if (b <= 80)
        {
            const Vx2Type* type = Vx2TypeManager::GetVx2TypeByKey(b);
            if (!type)
            {
                Fail(kVx2InvalidData);
                return false;
            }
            if (header.collectionType == Vx2Keys::_Dictionary)
                header.keyType = type->hash;
            else
            {
                header.valueType = type->hash;
                header.keyType = 0;
            }
            break;
        }
        else
        {
            Fail(kVx2InvalidData);
            return false;
        }
    }
    // Remembered for GetDecryptedBytes, which reads the body without seeing the header.
    m_EntryEncrypted = header.encrypt;
    m_EntryEncryptionType = header.encryptionType;
    return true;
}

// Finds the tag and compares its stored kind and types with what the load expects; on kVx2Ok the
// stream stands at the body. A null key type skips the key check. A missing tag or a mismatch is
// logged and returned but not stored in the reader, so it stays usable for another tag.
Vx2Error Vx2Reader::ProcessHeader(Vx2Keys::Key expectedCollection, const Vx2Type* valueType, const Vx2Type* keyType, const std::string& tag)
{
    if (m_Error)
        return m_Error;
    if (!ScanToTag(tag))
    {
        if (m_Error)
            return m_Error;
        ErrorString(kVx2DoesNotExistMessage);
        return kVx2NotFound;
    }
    Vx2Header header;
    if (!ReadHeader(header))
        return m_Error;
    if (!valueType)
    {
        ErrorString("This type is not supported by Vaultkeep, but you may be able to add support by going to 'Manage Types' in the 'Assets/Vaultkeep 2' menu.");
        return kVx2UnsupportedType;
    }
    if (header.collectionType != expectedCollection)
    {
        if (expectedCollection == Vx2Keys::_Null)
            ErrorString("Vaultkeep 2 Error: The data you are trying to load is a Collection. Please use the Load method for that type of collection (for example, Vx2.LoadArray or Vx2.LoadDictionary)");
        else
            ErrorString("Vaultkeep 2 Error: The data you are trying to load is not a Collection, but you are using a Collection method to use it. Use Vx2.Load instead.");
        return kVx2TypeMismatch;
    }
    if (keyType && keyType->hash != header.keyType)
    {
        ErrorString("Vaultkeep 2 Error: The type of key in the Dictionary you are loading does not match the key you are trying to load with.");
        return kVx2TypeMismatch;
    }
    if (valueType->hash != header.valueType)
    {
        ErrorString("Vaultkeep 2 Error: The data you are trying to load does not match the Load method you are using to load it. ");
        return kVx2TypeMismatch;
    }
    return kVx2Ok;
}

// Copies raw bytes, past the limit of the current entry where needed, and restores the position
// afterwards. With `chunked` the buffer is capped: 10 bytes through a buffer of 4 go out as 4, 4
// and 2. An empty range copies nothing and returns false without setting an error.
bool Vx2Reader::CopyRange(int64_t from, int64_t to, Vx2Writer& writer, bool chunked)
{
    if (to <= from)
        return false;
    Vx2ByteStream& bytes = m_Stream->Bytes();
    int64_t saved = bytes.Position();
    size_t chunk = chunked ? size_t(std::max(1, Vx2GlobalSettings::defaultBufferSize)) : size_t(to - from);
    Vx2Bytes buffer(std::min<size_t>(chunk, size_t(to - from)));
    bytes.SetPosition(from);
    int64_t left = to - from;
    while (left > 0)
    {
        size_t n = bytes.Read(buffer.data(), std::min<size_t>(buffer.size(), size_t(left)));
        if (n == 0)
        {
            Fail(kVx2EndOfStream);
            break;
        }
        writer.WriteRaw(buffer.data(), n);
        left -= int64_t(n);
    }
    bytes.SetPosition(saved);
    return left == 0;
}

bool Vx2Reader::WriteBytesBeforeTag(const std::string& tag, Vx2Writer& writer, bool chunked)
{
    if (!ScanToTag(tag))
        return false;
    // The result is ignored because a tag at position 0 has nothing before it, which CopyRange
    // reports as false; the two statuses decide.
    CopyRange(0, m_CurrentTag.position, writer, chunked);
    return m_Error == kVx2Ok && writer.Status() == kVx2Ok;
}

bool Vx2Reader::WriteRemainingBytes(Vx2Writer& writer, bool chunked)
{
    if (m_Error || !m_Stream)
        return false;
    return CopyRange(m_Stream->Bytes().Position(), Length(), writer, chunked) && writer.Status() == kVx2Ok;
}

Vx2Error Vx2Reader::WriteCurrentTag(Vx2Writer& writer)
{
    CopyRange(m_CurrentTag.position, m_CurrentTag.nextTagPosition, writer, settings.optimizeMode == Vx2Settings::LowMemory);
    return m_Error ? m_Error : writer.Status();
}

Vx2Error Vx2Reader::DeleteTags(const std::vector<std::string>& tags, Vx2Writer& writer, bool& dropped)
{
    dropped = false;
    if (m_Error)
        return m_Error;
    if (Length() <= 0)
        return kVx2Ok;
    Reset();
    while (Next())
    {
        if (std::find(tags.begin(), tags.end(), m_CurrentTag.tag) != tags.end())
            dropped = true;
        else if (Vx2Error error = WriteCurrentTag(writer))
            return error;
    }
    return m_Error ? m_Error : writer.Status();
}

Vx2Error Vx2Reader::RenameTag(const std::string& oldTag, const std::string& newTag, Vx2Writer& writer, bool& renamed)
{
    renamed = false;
    // A missing old tag is no error: the reader's status, kVx2Ok after a full scan, is returned
    // and `renamed` stays false.
    if (!ScanToTag(oldTag))
        return m_Error;
    Vx2Tag entry = m_CurrentTag;
    bool chunked = settings.optimizeMode == Vx2Settings::LowMemory;
    CopyRange(0, entry.position, writer, chunked);
    // Only the marker, tag and length are written anew. The length does not count the tag, so it
    // stays the same: with settings at 20 and the next entry at 30 it is 10 whatever the new name.
    writer.WriteByte(Vx2Keys::_Tag);
    writer.Write(newTag);
    writer.Write(int32_t(entry.nextTagPosition - entry.settingsPosition));
    CopyRange(entry.settingsPosition, Length(), writer, chunked);
    if (m_Error || writer.Status())
        return m_Error ? m_Error : writer.Status();
    renamed = true;
    return kVx2Ok;
}

Vx2Error Vx2Reader::CacheFile()
{
    if (m_Error)
        return m_Error;
    const std::string& path = settings.filenameData.filePath;
    Vx2CachedFile& cache = Vx2Cache::AddNewCachedFile(path);
    if (Length() > 0)
    {
        Reset();
        while (Next())
            cache.AddTag(m_CurrentTag);
    }
    // A walk that failed has gathered only some of the tags, so its record is removed. The pointer
    // is then looked up again instead of being taken from `cache`, which may refer to the deleted
    // record.
    if (m_Error)
        Vx2Cache::DeleteCachedFile(path);
    m_CachedFile = Vx2Cache::GetCachedFile(path);
    Reset();
    return m_Error;
}

Vx2Error Vx2Reader::ReadRaw(Vx2Bytes& out)
{
    if (m_Error)
        return m_Error;
    return m_Stream->ReadAllBytes(out);
}

Vx2Error Vx2Reader::GetDecryptedBytes(std::vector<uint8_t>& out)
{
    int32_t count;
    if (!Read(count))
        return m_Error;
    if (count < 0)
    {
        Fail(kVx2InvalidData);
        return m_Error;
    }
    if (!CheckCount(count, 1))
        return m_Error;
    std::vector<uint8_t> cipher(static_cast<size_t>(count));
    if (!ReadBytes(cipher.data(), cipher.size()))
        return m_Error;
    // The cipher the entry's marker names; a body read without its header
    // (or one whose header carried no marker) takes the reader's own.
    const Vx2Settings::EncryptionType type = m_EntryEncrypted ? m_EntryEncryptionType : settings.encryptionType;
    Vx2Error error;
    if (type == Vx2Settings::Obfuscate)
    {
        error = TalvernSecurity::Obfuscator::Obfuscate(cipher.data(), cipher.size(), settings.encryptionPassword);
        out.swap(cipher);
    }
    else
        error = TalvernSecurity::AESEncryptor(settings.encryptionPassword, TalvernSecurity::BITS128).Decrypt(cipher.data(), cipher.size(), out);
    Fail(error);
    return m_Error;
}

std::unique_ptr<Vx2Reader> Vx2Reader::GetEncryptedReader()
{
    std::vector<uint8_t> plain;
    Vx2Error error = GetDecryptedBytes(plain);
    // The bytes are plain by now, so the settings must not ask for decryption again. On failure
    // the caller still gets a reader, never null, and finds the error in its status.
    Vx2Settings s;
    s.saveLocation = Vx2Settings::Memory;
    s.encrypt = false;
    std::unique_ptr<Vx2Reader> reader = std::make_unique<Vx2Reader>(plain.data(), plain.size(), s);
    reader->Fail(error);
    return reader;
}
