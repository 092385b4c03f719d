/*
 * Builds a save in the stream that the settings select: an entry starts with WriteHeader, its body
 * goes through the Write overloads, and WriteLength then fills in the size left open. Save first
 * has a Vx2Reader copy the stored entries worth keeping in behind the new ones, then commits the
 * stream. Almost everything funnels into WriteRaw, and the first failure stays in m_Error and
 * turns later writes into no-ops.
 */
#include "Libraries/Vaultkeep/Vx2Writer.h"
#include <cstring>
#include "Libraries/Vaultkeep/Vx2Crypto.h"
#include "Libraries/Vaultkeep/Vx2Reader.h"
#include "Libraries/Vaultkeep/Vx2Type.h"

Vx2Writer::Vx2Writer(const Vx2Settings& s) : settings(s)
{
    // When opening fails, m_Stream may be null and the error is kept, so check Status() before
    // using Stream(). Fail(kVx2Ok) changes nothing.
    Vx2Error error = kVx2Ok;
    m_Stream = Vx2Stream::Create(settings, Vx2Stream::Write, error);
    Fail(error);
}

std::unique_ptr<Vx2Writer> Vx2Writer::Create(const std::string& identifier)
{
    return std::make_unique<Vx2Writer>(Vx2Settings(identifier));
}

std::unique_ptr<Vx2Writer> Vx2Writer::Create(const std::string& identifier, const Vx2Settings& s)
{
    return std::make_unique<Vx2Writer>(s.Clone(identifier));
}

std::unique_ptr<Vx2Writer> Vx2Writer::Create(const Vx2Settings& s)
{
    return std::make_unique<Vx2Writer>(s);
}

void Vx2Writer::WriteRaw(const uint8_t* data, size_t length)
{
    // The error test comes first because a failed writer may have no stream to dereference.
    if (m_Error || length == 0)
        return;
    if (!m_Stream->Bytes().Write(data, length))
        Fail(kVx2IOError);
}

void Vx2Writer::WriteLE(uint64_t v, int bytes)
{
    uint8_t b[8];
    // Lowest byte first whatever the machine's byte order: 0x01020304 in 4 bytes becomes 04 03 02
    // 01.
    for (int i = 0; i < bytes; ++i)
        b[i] = uint8_t(v >> (8 * i));
    WriteRaw(b, size_t(bytes));
}

// One UTF-16 unit becomes one to three UTF-8 bytes, so the size varies: U+00E9 is written as C3
// A9.
void Vx2Writer::Write(char16_t c)
{
    uint8_t b[3];
    if (c < 0x80)
        WriteByte(uint8_t(c));
    else if (c < 0x800)
    {
        b[0] = uint8_t(0xC0 | (c >> 6));
        b[1] = uint8_t(0x80 | (c & 0x3F));
        WriteRaw(b, 2);
    }
    else
    {
        // A lone surrogate has no UTF-8 form of its own.
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        b[0] = uint8_t(0xE0 | (c >> 12));
        b[1] = uint8_t(0x80 | ((c >> 6) & 0x3F));
        b[2] = uint8_t(0x80 | (c & 0x3F));
        WriteRaw(b, 3);
    }
}

void Vx2Writer::Write(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    WriteLE(u, 4);
}

void Vx2Writer::Write(double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    WriteLE(u, 8);
}

void Vx2Writer::Write(const Vx2Decimal& v)
{
    Write(v.lo);
    Write(v.mid);
    Write(v.hi);
    Write(v.flags);
}

void Vx2Writer::Write(const std::string& utf8)
{
    if (utf8.size() > size_t(INT32_MAX))
    {
        Fail(kVx2InvalidArgument);
        return;
    }
    // The prefix counts bytes, not characters, seven bits at a time from the lowest, with the top
    // bit set while more follow: 300 gives AC 02.
    uint32_t n = uint32_t(utf8.size());
    while (n >= 0x80)
    {
        WriteByte(uint8_t(n | 0x80));
        n >>= 7;
    }
    WriteByte(uint8_t(n));
    WriteRaw(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
}

void Vx2Writer::Write(const AABB& v)
{
    Write(v.m_Center);
    // The stored form is centre and full size, while AABB holds half sizes, hence the doubling.
    Write(Vector3f(v.m_Extent.x * 2.0f, v.m_Extent.y * 2.0f, v.m_Extent.z * 2.0f));
}

void Vx2Writer::Write(const Matrix4x4f& v)
{
    // Column by column: the storage order.
    for (int i = 0; i < 16; ++i)
        Write(v.m_Data[i]);
}

void Vx2Writer::Write(const Vx2BoneWeight& v)
{
    Write(v.boneIndex0);
    Write(v.boneIndex1);
    Write(v.boneIndex2);
    Write(v.boneIndex3);
    Write(v.weight0);
    Write(v.weight1);
    Write(v.weight2);
    Write(v.weight3);
}

void Vx2Writer::WriteHeader(const std::string& tag, Vx2Keys::Key collection, const Vx2Type* valueType, const Vx2Type* keyType)
{
    // A failed writer may have no stream at all.
    if (m_Error)
        return;
    // Tested before the first byte goes out, so an unsupported type leaves no partial header
    // behind.
    if (!valueType)
    {
        Fail(kVx2UnsupportedType);
        return;
    }
    WriteByte(Vx2Keys::_Tag);
    Write(tag);
    m_LengthPosition = m_Stream->Bytes().Position();
    // Placeholder that WriteLength overwrites once the end of the entry is known.
    Write(int32_t(0));
    // Only marks the entry; nothing is encrypted here.
    if (settings.encrypt)
        WriteByte(settings.encryptionType == Vx2Settings::Obfuscate ? Vx2Keys::_Obfuscate : Vx2Keys::_Encrypt);
    if (collection != Vx2Keys::_Null)
        WriteByte(collection);
    WriteByte(Vx2Keys::kTypeMarker);
    Write(valueType->hash);
    if (keyType)
        Write(keyType->hash);
}

void Vx2Writer::WriteLength()
{
    if (m_Error)
        return;
    Vx2ByteStream& bytes = m_Stream->Bytes();
    int64_t end = bytes.Position();
    // Counts what follows the 4-byte field: with the field at 10 and the end at 40, the length is
    // 26.
    int64_t length = end - m_LengthPosition - 4;
    // The field is 32 bits; an entry that does not fit is refused, not cut.
    if (length > INT32_MAX)
    {
        Fail(kVx2Overflow);
        return;
    }
    bytes.SetPosition(m_LengthPosition);
    Write(int32_t(length));
    // Back to the end, or the next entry would overwrite this one's body.
    bytes.SetPosition(end);
    m_LengthPosition = 0;
}

Vx2Error Vx2Writer::Delete(bool* dropped)
{
    if (m_Error)
        return m_Error;
    Vx2Reader reader(settings);
    if (reader.Status())
        return reader.Status();
    bool any = false;
    // The surviving entries are appended to this writer's own stream. WriteHeader does not add its
    // tag to tagsToDelete, so a caller replacing an entry lists the tag itself.
    Vx2Error error = reader.DeleteTags(tagsToDelete, *this, any);
    if (dropped)
        *dropped = any;
    return error ? error : m_Error;
}

// Each checked call copies the stored entries in again, so a Save after a Merge needs
// checkForOverwrite false.
Vx2Error Vx2Writer::Merge(bool checkForOverwrite)
{
    if (m_Error)
        return m_Error;
    if (checkForOverwrite && m_Stream->MayRequireOverwrite())
        if (Vx2Error error = Delete())
            return error;
    return kVx2Ok;
}

Vx2Error Vx2Writer::Save(bool checkForOverwrite)
{
    // A failed merge returns before Store, so incomplete content is not committed.
    if (Vx2Error error = Merge(checkForOverwrite))
        return error;
    if (Vx2Error error = m_Stream->Store())
        Fail(error);
    return m_Error;
}

Vx2Error Vx2Writer::Rename(const std::string& oldTag, const std::string& newTag, bool& renamed)
{
    // Set first so that early returns also leave a definite answer.
    renamed = false;
    if (m_Error)
        return m_Error;
    Vx2Reader reader(settings);
    if (reader.Status())
        return reader.Status();
    Vx2Error error = reader.RenameTag(oldTag, newTag, *this, renamed);
    return error ? error : m_Error;
}

std::unique_ptr<Vx2Writer> Vx2Writer::CreateEncryptedWriter() const
{
    Vx2Settings s;
    s.saveLocation = Vx2Settings::Memory;
    // The body is written plain here and encrypted once, as a whole, by GetEncryptedBytes, which
    // picks the method from the encryptionType carried over.
    s.encrypt = false;
    s.encryptionType = settings.encryptionType;
    return std::make_unique<Vx2Writer>(s);
}

Vx2Error Vx2Writer::GetEncryptedBytes(const std::string& password, std::vector<uint8_t>& out)
{
    Vx2Bytes plain;
    if (Vx2Error error = m_Error ? m_Error : m_Stream->ReadAllBytes(plain))
        return error;
    if (settings.encryptionType == Vx2Settings::Obfuscate)
    {
        out.assign(plain.begin(), plain.end());
        return TalvernSecurity::Obfuscator::Obfuscate(out.data(), out.size(), password);
    }
    TalvernSecurity::AESEncryptor aes(password, TalvernSecurity::BITS128);
    return aes.Encrypt(plain.data(), plain.size(), out);
}
