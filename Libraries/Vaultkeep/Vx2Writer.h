#pragma once
#include <memory>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Vx2Keys.h"
#include "Libraries/Vaultkeep/Vx2Stream.h"
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector4.h"

struct Vx2Type;

// The 96-bit integer and its flags word (scale in bits 16..23, sign in 31).
struct Vx2Decimal
{
    uint32_t lo = 0, mid = 0, hi = 0, flags = 0;
    bool operator==(const Vx2Decimal&) const = default;
};

struct Vx2BoneWeight
{
    int32_t boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
    bool operator==(const Vx2BoneWeight&) const = default;
};

// An enumeration value; stored as its int32.
struct Vx2Enum
{
    int32_t value = 0;
    bool operator==(const Vx2Enum&) const = default;
};

// Writes tagged entries into the stream its settings select and commits them
// on Save, merged with the entries already stored there.
class Vx2Writer
{
public:
    explicit Vx2Writer(const Vx2Settings& settings);
    static std::unique_ptr<Vx2Writer> Create(const std::string& identifier);
    static std::unique_ptr<Vx2Writer> Create(const std::string& identifier, const Vx2Settings& settings);
    static std::unique_ptr<Vx2Writer> Create(const Vx2Settings& settings);

    // The first failure of any step; later steps then do nothing.
    Vx2Error Status() const { return m_Error; }
    void Fail(Vx2Error error)
    {
        if (m_Error == kVx2Ok)
            m_Error = error;
    }

    // Entries.
    void WriteHeader(const std::string& tag, Vx2Keys::Key collection, const Vx2Type* valueType, const Vx2Type* keyType);
    void WriteHeader(Vx2Keys::Key collection, const Vx2Type* valueType, const Vx2Type* keyType)
    {
        WriteHeader(settings.tag(), collection, valueType, keyType);
    }
    void WriteTerminator() { WriteByte(Vx2Keys::_Terminator); }
    void WriteLength();
    Vx2Error Save(bool checkForOverwrite = true);
    // Save without the commit: the stored entries merged in, the complete
    // new content left in the stream for a caller that commits it itself.
    Vx2Error Merge(bool checkForOverwrite = true);
    void Delete(const std::string& tag) { tagsToDelete.push_back(tag); }
    // Copies the stored entries whose tags are not in tagsToDelete.
    Vx2Error Delete(bool* dropped = nullptr);
    Vx2Error Rename(const std::string& oldTag, const std::string& newTag, bool& renamed);
    Vx2Error Rename(const std::string& newTag, bool& renamed) { return Rename(settings.tag(), newTag, renamed); }

    // A writer over memory for a body that is then encrypted.
    std::unique_ptr<Vx2Writer> CreateEncryptedWriter() const;
    // Its bytes, encrypted or obfuscated with the password.
    Vx2Error GetEncryptedBytes(const std::string& password, std::vector<uint8_t>& out);

    // Basic items.
    void WriteRaw(const uint8_t* data, size_t length);
    void WriteByte(uint8_t v) { WriteRaw(&v, 1); }
    void Write(bool v) { WriteByte(v ? 1 : 0); }
    void Write(uint8_t v) { WriteByte(v); }
    void Write(int8_t v) { WriteByte(uint8_t(v)); }
    void Write(char16_t v);
    void Write(int16_t v) { WriteLE(uint16_t(v), 2); }
    void Write(uint16_t v) { WriteLE(v, 2); }
    void Write(int32_t v) { WriteLE(uint32_t(v), 4); }
    void Write(uint32_t v) { WriteLE(v, 4); }
    void Write(int64_t v) { WriteLE(uint64_t(v), 8); }
    void Write(uint64_t v) { WriteLE(v, 8); }
    void Write(float v);
    void Write(double v);
    void Write(const Vx2Decimal& v);
    void Write(const std::string& utf8);
    void Write(const Vector2f& v) { Write(v.x); Write(v.y); }
    void Write(const Vector3f& v) { Write(v.x); Write(v.y); Write(v.z); }
    void Write(const Vector4f& v) { Write(v.x); Write(v.y); Write(v.z); Write(v.w); }
    void Write(const Quaternionf& v) { Write(v.x); Write(v.y); Write(v.z); Write(v.w); }
    void Write(const ColorRGBAf& v) { Write(v.r); Write(v.g); Write(v.b); Write(v.a); }
    void Write(const ColorRGBA32& v) { Write(v.r); Write(v.g); Write(v.b); Write(v.a); }
    void Write(const Rectf& v) { Write(v.x); Write(v.y); Write(v.width); Write(v.height); }
    void Write(const AABB& v);
    void Write(const Matrix4x4f& v);
    void Write(const Vx2BoneWeight& v);
    void Write(const Vx2Enum& v) { Write(v.value); }

    Vx2Stream& Stream() { return *m_Stream; }
    // The offset of the open entry's length field; 0 between entries.
    int64_t LengthPosition() const { return m_LengthPosition; }

    Vx2Settings settings;
    std::vector<std::string> tagsToDelete;
    // How many collections the write is inside: a record that ends in data
    // of no stated length writes it only at depth 0, where a reader can take
    // the rest of the entry for it.
    int elementDepth = 0;

private:
    void WriteLE(uint64_t v, int bytes);

    std::unique_ptr<Vx2Stream> m_Stream;
    int64_t m_LengthPosition = 0;
    Vx2Error m_Error = kVx2Ok;
};
