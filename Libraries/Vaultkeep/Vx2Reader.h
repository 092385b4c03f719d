#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Vx2Writer.h"

class Vx2CachedFile;

// Walks the tagged entries of a stored content. Every read is bounded: inside
// an entry by its length, elsewhere by the content; a read that would pass the
// bound fails with kVx2EndOfStream and nothing is allocated for it.
class Vx2Reader
{
public:
    explicit Vx2Reader(const Vx2Settings& settings);
    Vx2Reader(const uint8_t* bytes, size_t length, const Vx2Settings& settings);
    static std::unique_ptr<Vx2Reader> Create(const std::string& identifier);
    static std::unique_ptr<Vx2Reader> Create(const std::string& identifier, const Vx2Settings& settings);
    static std::unique_ptr<Vx2Reader> Create(const Vx2Settings& settings);

    Vx2Error Status() const { return m_Error; }
    void Fail(Vx2Error error)
    {
        if (m_Error == kVx2Ok)
            m_Error = error;
    }

    // Entries.
    bool Next();
    bool ScanToTag(const std::string& tag);
    bool ScanToTag() { return ScanToTag(settings.tag()); }
    bool TagExists(const std::string& tag);
    bool ReadHeader(Vx2Header& header);
    // Finds the tag and checks its header against what the load expects;
    // logs and fails on a missing tag or any mismatch.
    Vx2Error ProcessHeader(Vx2Keys::Key expectedCollection, const Vx2Type* valueType, const Vx2Type* keyType, const std::string& tag);
    void Reset();
    std::vector<std::string> GetTags();
    std::map<std::string, Vx2Header> ReadAllHeaders();
    int64_t Length() const { return m_Stream ? m_Stream->Length() : 0; }
    const Vx2Tag& CurrentTag() const { return m_CurrentTag; }

    // Copying for saves.
    Vx2Error DeleteTags(const std::vector<std::string>& tags, Vx2Writer& writer, bool& dropped);
    Vx2Error RenameTag(const std::string& oldTag, const std::string& newTag, Vx2Writer& writer, bool& renamed);
    Vx2Error WriteCurrentTag(Vx2Writer& writer);
    // Finds the tag and copies every byte before its entry, leaving the
    // reader where the scan stopped; false, with nothing written, when the
    // tag is not stored. `chunked` copies in pieces of the library's default
    // buffer size instead of one read.
    bool WriteBytesBeforeTag(const std::string& tag, Vx2Writer& writer, bool chunked);
    // Copies every byte from the current position to the end; false when
    // there is none.
    bool WriteRemainingBytes(Vx2Writer& writer, bool chunked);
    // Fills the file cache with every entry of the content.
    Vx2Error CacheFile();
    Vx2Error ReadRaw(Vx2Bytes& out);

    // Encrypted bodies: the cipher is the one the entry's marker names, or,
    // when the current entry's header carried none, the settings' own.
    bool EntryEncrypted() const { return m_EntryEncrypted; }
    Vx2Error GetDecryptedBytes(std::vector<uint8_t>& out);
    std::unique_ptr<Vx2Reader> GetEncryptedReader();

    // Basic items.
    bool ReadBytes(uint8_t* out, size_t length);
    bool Read(bool& v);
    bool Read(uint8_t& v) { return ReadBytes(&v, 1); }
    bool Read(int8_t& v) { return ReadBytes(reinterpret_cast<uint8_t*>(&v), 1); }
    bool Read(char16_t& v);
    bool Read(int16_t& v) { return ReadLE(v); }
    bool Read(uint16_t& v) { return ReadLE(v); }
    bool Read(int32_t& v) { return ReadLE(v); }
    bool Read(uint32_t& v) { return ReadLE(v); }
    bool Read(int64_t& v) { return ReadLE(v); }
    bool Read(uint64_t& v) { return ReadLE(v); }
    bool Read(float& v);
    bool Read(double& v);
    bool Read(Vx2Decimal& v) { return Read(v.lo) && Read(v.mid) && Read(v.hi) && Read(v.flags); }
    bool Read(std::string& utf8);
    bool Read(Vector2f& v) { return Read(v.x) && Read(v.y); }
    bool Read(Vector3f& v) { return Read(v.x) && Read(v.y) && Read(v.z); }
    bool Read(Vector4f& v) { return Read(v.x) && Read(v.y) && Read(v.z) && Read(v.w); }
    bool Read(Quaternionf& v) { return Read(v.x) && Read(v.y) && Read(v.z) && Read(v.w); }
    bool Read(ColorRGBAf& v) { return Read(v.r) && Read(v.g) && Read(v.b) && Read(v.a); }
    bool Read(ColorRGBA32& v) { return Read(v.r) && Read(v.g) && Read(v.b) && Read(v.a); }
    bool Read(Rectf& v) { return Read(v.x) && Read(v.y) && Read(v.width) && Read(v.height); }
    bool Read(AABB& v);
    bool Read(Matrix4x4f& v);
    bool Read(Vx2BoneWeight& v);
    bool Read(Vx2Enum& v) { return Read(v.value); }
    // A count byte, then that many bytes.
    bool ReadMeshSettings(std::vector<uint8_t>& out);

    // Bytes left before the current bound.
    int64_t Remaining() const;
    // A count of elements that each take at least `minSize` bytes must fit
    // in what is left; fails with kVx2EndOfStream otherwise.
    bool CheckCount(int64_t count, uint32_t minSize);

    Vx2Settings settings;
    // How many collections the read is inside: a record that ends in data of
    // no stated length can take the rest of its entry only at depth 0.
    int elementDepth = 0;

private:
    template<class T>
    bool ReadLE(T& v)
    {
        uint8_t b[sizeof(T)];
        if (!ReadBytes(b, sizeof(T)))
            return false;
        uint64_t u = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            u |= uint64_t(b[i]) << (8 * i);
        v = T(u);
        return true;
    }
    bool CopyRange(int64_t from, int64_t to, Vx2Writer& writer, bool chunked);
    bool EnterEntry(const Vx2Tag& record);

    std::unique_ptr<Vx2Stream> m_Stream;
    Vx2CachedFile* m_CachedFile = nullptr;
    Vx2Tag m_CurrentTag;
    int64_t m_Limit = -1;
    bool m_EntryEncrypted = false;
    Vx2Settings::EncryptionType m_EntryEncryptionType = Vx2Settings::AES128;
    Vx2Error m_Error = kVx2Ok;
};
