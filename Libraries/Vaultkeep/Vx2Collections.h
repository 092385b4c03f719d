#pragma once
#include <deque>
#include <string>
#include <type_traits>
#include <vector>
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Runtime/Core/LogAssert.h"

// A two-dimensional array, row by row: element [i, j] is elements[i * length1 + j].
template<class T>
struct Vx2Array2D
{
    int32_t length0 = 0;
    int32_t length1 = 0;
    std::vector<T> elements;

    T& At(int32_t i, int32_t j) { return elements[size_t(i) * size_t(length1) + size_t(j)]; }
    const T& At(int32_t i, int32_t j) const { return elements[size_t(i) * size_t(length1) + size_t(j)]; }
};

// A body to write or read, called through one function whatever its
// callable: the framing around it is then compiled once, not once per
// element type.
template<class Stream>
class Vx2BodyFunction
{
public:
    template<class F>
        requires(!std::is_same_v<std::remove_cv_t<F>, Vx2BodyFunction>)
    Vx2BodyFunction(F& body)
        : m_Body(const_cast<void*>(static_cast<const void*>(&body))), m_Call([](void* b, Stream& s) { (*static_cast<F*>(b))(s); })
    {
    }
    void operator()(Stream& stream) const { m_Call(m_Body, stream); }

private:
    void* m_Body;
    void (*m_Call)(void*, Stream&);
};

// Bodies of values and collections, and the tagged entries around them.
namespace Vx2Body
{
// The plain body, or its cipher text when the writer encrypts.
void Write(Vx2Writer& writer, Vx2BodyFunction<Vx2Writer> plainBody);
template<class F>
void Write(Vx2Writer& writer, F&& plainBody)
{
    Write(writer, Vx2BodyFunction<Vx2Writer>(plainBody));
}

// The plain body's cipher text whatever the writer's settings say: its
// count, then the bytes the settings' cipher and password make of it.
void WriteEncrypted(Vx2Writer& writer, Vx2BodyFunction<Vx2Writer> plainBody);
template<class F>
void WriteEncrypted(Vx2Writer& writer, F&& plainBody)
{
    WriteEncrypted(writer, Vx2BodyFunction<Vx2Writer>(plainBody));
}

// The plain body, decrypted first when the entry's marker says so.
Vx2Error Read(Vx2Reader& reader, Vx2BodyFunction<Vx2Reader> plainBody);
template<class F>
Vx2Error Read(Vx2Reader& reader, F&& plainBody)
{
    return Read(reader, Vx2BodyFunction<Vx2Reader>(plainBody));
}

// The plain body read from the decrypted bytes of an encrypted one.
Vx2Error ReadEncrypted(Vx2Reader& reader, Vx2BodyFunction<Vx2Reader> plainBody);
template<class F>
Vx2Error ReadEncrypted(Vx2Reader& reader, F&& plainBody)
{
    return ReadEncrypted(reader, Vx2BodyFunction<Vx2Reader>(plainBody));
}

// The header with the given serializers, the body, the terminator and the
// entry's length.
void WriteTagged(Vx2Writer& writer, const std::string& tag, Vx2Keys::Key kind, const Vx2Type* valueType, const Vx2Type* keyType,
    Vx2BodyFunction<Vx2Writer> plainBody);
template<class F>
void WriteTagged(Vx2Writer& writer, const std::string& tag, Vx2Keys::Key kind, const Vx2Type* valueType, const Vx2Type* keyType, F&& plainBody)
{
    WriteTagged(writer, tag, kind, valueType, keyType, Vx2BodyFunction<Vx2Writer>(plainBody));
}

template<class T>
void WriteElement(Vx2Writer& w, const T& v) { Vx2Serializer<T>::Write(w, v); }

template<class T>
bool ReadElement(Vx2Reader& r, T& v) { return Vx2Serializer<T>::Read(r, v); }

// Marks the reads (or writes) of a collection's elements.
template<class Stream>
struct Vx2ElementScope
{
    explicit Vx2ElementScope(Stream& stream) : s(stream) { ++s.elementDepth; }
    ~Vx2ElementScope() { --s.elementDepth; }
    Vx2ElementScope(const Vx2ElementScope&) = delete;
    Vx2ElementScope& operator=(const Vx2ElementScope&) = delete;
    Stream& s;
};

template<class Seq>
void WriteCounted(Vx2Writer& w, const Seq& items, bool spare)
{
    if (spare)
        w.WriteByte(0);
    w.Write(int32_t(items.size()));
    Vx2ElementScope scope(w);
    for (const auto& item : items)
        WriteElement(w, item);
}

template<class T>
void Write2D(Vx2Writer& w, const Vx2Array2D<T>& a)
{
    w.Write(int32_t(2));
    w.Write(int32_t(a.length0 - 1));
    w.Write(int32_t(a.length1 - 1));
    Vx2ElementScope scope(w);
    for (const T& e : a.elements)
        WriteElement(w, e);
}

template<class Map>
void WriteDictionary(Vx2Writer& w, const Map& map)
{
    w.WriteByte(0);
    w.WriteByte(0);
    w.Write(int32_t(map.size()));
    Vx2ElementScope scope(w);
    for (const auto& [k, v] : map)
    {
        WriteElement(w, k);
        WriteElement(w, v);
    }
}


// Reads a count, bounded by the bytes left, then `add(readOne)` for each.
template<class ReadOne>
bool ReadCounted(Vx2Reader& r, bool spare, uint32_t minSize, ReadOne&& readOne)
{
    uint8_t skipped;
    int32_t count;
    if ((spare && !r.Read(skipped)) || !r.Read(count) || !r.CheckCount(count, minSize))
        return false;
    Vx2ElementScope scope(r);
    for (int32_t i = 0; i < count; ++i)
        if (!readOne())
            return false;
    return true;
}

// The rank and bounds of a two-dimensional body; the element count is
// bounded by the bytes left before anything is allocated.
inline bool Read2DShape(Vx2Reader& r, uint32_t minSize, int32_t& length0, int32_t& length1)
{
    int32_t rank, upper0, upper1;
    if (!r.Read(rank))
        return false;
    if (rank != 2)
    {
        ErrorString("Vaultkeep 2 Error: The array you are loading with Vx2.Load2DArray must have 2 dimensions, not " + std::to_string(rank) + " dimensions.");
        // Read on, the bounds would be whatever bytes follow.
        r.Fail(kVx2InvalidData);
        return false;
    }
    if (!r.Read(upper0) || !r.Read(upper1))
        return false;
    if (upper0 < -1 || upper1 < -1 || upper0 == INT32_MAX || upper1 == INT32_MAX)
    {
        r.Fail(kVx2InvalidData);
        return false;
    }
    int64_t count = (int64_t(upper0) + 1) * (int64_t(upper1) + 1);
    if (!r.CheckCount(count, minSize))
        return false;
    length0 = upper0 + 1;
    length1 = upper1 + 1;
    return true;
}

template<class T>
bool ReadArray(Vx2Reader& r, std::vector<T>& out)
{
    out.clear();
    int32_t count;
    if (!r.Read(count) || !r.CheckCount(count, Vx2Serializer<T>::kMinSize))
        return false;
    if (count > 0)
        out.resize(size_t(count));
    Vx2ElementScope scope(r);
    for (T& e : out)
        if (!ReadElement(r, e))
            return false;
    return true;
}

template<class T>
bool Read2D(Vx2Reader& r, Vx2Array2D<T>& out)
{
    out = Vx2Array2D<T>();
    int32_t l0, l1;
    if (!Read2DShape(r, Vx2Serializer<T>::kMinSize, l0, l1))
        return false;
    out.length0 = l0;
    out.length1 = l1;
    out.elements.resize(size_t(l0) * size_t(l1));
    Vx2ElementScope scope(r);
    for (T& e : out.elements)
        if (!ReadElement(r, e))
            return false;
    return true;
}

template<class T, class Add>
bool ReadSequence(Vx2Reader& r, Add&& add)
{
    return ReadCounted(r, true, Vx2Serializer<T>::kMinSize, [&] {
        T e{};
        if (!ReadElement(r, e))
            return false;
        return add(std::move(e));
    });
}

template<class Map>
bool ReadDictionary(Vx2Reader& r, Map& out)
{
    using K = typename Map::key_type;
    using V = typename Map::mapped_type;
    out.clear();
    uint8_t spare;
    if (!r.Read(spare))
        return false;
    return ReadCounted(r, true, Vx2Serializer<K>::kMinSize + Vx2Serializer<V>::kMinSize, [&] {
        K k{};
        V v{};
        if (!ReadElement(r, k) || !ReadElement(r, v))
            return false;
        if (!out.emplace(std::move(k), std::move(v)).second)
        {
            // A repeated key: the dictionary's add refuses it.
            r.Fail(kVx2InvalidArgument);
            return false;
        }
        return true;
    });
}
}

// Tagged writes and reads of each kind.
namespace Vx2Tagged
{
template<class T>
void WriteValue(Vx2Writer& w, const std::string& tag, const T& v)
{
    Vx2Body::WriteTagged(w, tag, Vx2Keys::_Null, Vx2TypeOf<T>(), nullptr, [&](Vx2Writer& b) { Vx2Body::WriteElement(b, v); });
}
template<class T>
void WriteArray(Vx2Writer& w, const std::string& tag, const std::vector<T>& v)
{
    Vx2Body::WriteTagged(w, tag, Vx2Keys::_NativeArray, Vx2TypeOf<T>(), nullptr, [&](Vx2Writer& b) { Vx2Body::WriteCounted(b, v, false); });
}
template<class T>
void Write2DArray(Vx2Writer& w, const std::string& tag, const Vx2Array2D<T>& v)
{
    Vx2Body::WriteTagged(w, tag, Vx2Keys::_NativeArray, Vx2TypeOf<T>(), nullptr, [&](Vx2Writer& b) { Vx2Body::Write2D(b, v); });
}
// Lists, hash sets and queues in their iteration order; stacks bottom first.
template<class Seq>
void WriteSequence(Vx2Writer& w, const std::string& tag, Vx2Keys::Key kind, const Seq& v)
{
    Vx2Body::WriteTagged(w, tag, kind, Vx2TypeOf<typename Seq::value_type>(), nullptr, [&](Vx2Writer& b) { Vx2Body::WriteCounted(b, v, true); });
}
template<class Map>
void WriteDictionary(Vx2Writer& w, const std::string& tag, const Map& v)
{
    Vx2Body::WriteTagged(w, tag, Vx2Keys::_Dictionary, Vx2TypeOf<typename Map::mapped_type>(), Vx2TypeOf<typename Map::key_type>(),
        [&](Vx2Writer& b) { Vx2Body::WriteDictionary(b, v); });
}

template<class T>
Vx2Error ReadValue(Vx2Reader& r, const std::string& tag, T& out)
{
    if (Vx2Error e = r.ProcessHeader(Vx2Keys::_Null, Vx2TypeOf<T>(), nullptr, tag))
        return e;
    return Vx2Body::Read(r, [&](Vx2Reader& b) { Vx2Body::ReadElement(b, out); });
}
template<class T>
Vx2Error ReadArray(Vx2Reader& r, const std::string& tag, std::vector<T>& out)
{
    if (Vx2Error e = r.ProcessHeader(Vx2Keys::_NativeArray, Vx2TypeOf<T>(), nullptr, tag))
        return e;
    return Vx2Body::Read(r, [&](Vx2Reader& b) { Vx2Body::ReadArray(b, out); });
}
template<class T>
Vx2Error Read2DArray(Vx2Reader& r, const std::string& tag, Vx2Array2D<T>& out)
{
    if (Vx2Error e = r.ProcessHeader(Vx2Keys::_NativeArray, Vx2TypeOf<T>(), nullptr, tag))
        return e;
    return Vx2Body::Read(r, [&](Vx2Reader& b) { Vx2Body::Read2D(b, out); });
}
template<class Seq, class Add>
Vx2Error ReadSequence(Vx2Reader& r, const std::string& tag, Vx2Keys::Key kind, Seq& out, Add&& add)
{
    using T = typename Seq::value_type;
    out.clear();
    if (Vx2Error e = r.ProcessHeader(kind, Vx2TypeOf<T>(), nullptr, tag))
        return e;
    return Vx2Body::Read(r, [&](Vx2Reader& b) { Vx2Body::ReadSequence<T>(b, [&](T&& e) { return add(out, std::move(e)); }); });
}
template<class Map>
Vx2Error ReadDictionary(Vx2Reader& r, const std::string& tag, Map& out)
{
    out.clear();
    if (Vx2Error e = r.ProcessHeader(Vx2Keys::_Dictionary, Vx2TypeOf<typename Map::mapped_type>(), Vx2TypeOf<typename Map::key_type>(), tag))
        return e;
    return Vx2Body::Read(r, [&](Vx2Reader& b) { Vx2Body::ReadDictionary(b, out); });
}
}
