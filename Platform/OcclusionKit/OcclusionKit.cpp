/*
 * Keeps the pointer behind GetKit and implements the two kits it can lead to: one that stores
 * bytes unread and answers no query, and one that parses a small binary format and answers from
 * it, ignoring the view. Bytes pass through a kit's LoadData to become a Data, and CreateQuery
 * makes a Query over that Data. A test query refers to its kit and its data without owning them,
 * so both must outlive it. Gate states live in the query, so two queries over one data do not
 * disturb each other.
 */
#include "Platform/OcclusionKit/OcclusionKit.h"

#include <cstring>

namespace OcclusionKit
{
namespace
{
// Not owned: an installed kit must stay alive until SetKit replaces it. Null selects the default
// kit.
Kit* g_Kit = nullptr;

class OpaqueData final : public Data
{
public:
    OpaqueData(const uint8_t* bytes, size_t size) : m_Bytes(bytes, bytes + size) {}
    const std::vector<uint8_t>& GetBytes() const override { return m_Bytes; }
    bool IsDeprecatedFormat() const override { return false; }
    int GetObjectCount() const override { return 0; }
    int GetGateCount() const override { return 0; }
    int GetObjectUserIndex(int) const override { return -1; }
    int GetGateUserIndex(int) const override { return -1; }

private:
    std::vector<uint8_t> m_Bytes;
};

// Errs towards visible: gates read as open and boxes as seen, so a caller that ignores the result
// code still culls nothing.
class UnavailableQuery final : public Query
{
public:
    void SetGateOpen(int, bool) override {}
    bool IsGateOpen(int) const override { return true; }
    int QueryVisibleObjects(const View&, int32_t*, size_t, size_t& count) override
    {
        // Cleared even though the query fails, so a stale count cannot make the caller read
        // entries that were not written.
        count = 0;
        return kResultNotAvailable;
    }
    bool IsBoxVisible(const float*, const float*) const override { return true; }
    int QueryVisibleLights(const View&, const float*, size_t, int32_t*, size_t, size_t& count) override
    {
        count = 0;
        return kResultNotAvailable;
    }
    int QueryShadowCasters(const View&, ShadowCasterQuery& query) override
    {
        query.staticCount = query.boxCasterCount = 0;
        return kResultNotAvailable;
    }
};

// ---- the test kit's format

constexpr uint32_t kMagic = 0x31434F54u;           // "TOC1"
constexpr uint32_t kDeprecatedMagic = 0x30434F54u; // "TOC0"
// Counts beyond this are refused before anything is allocated.
constexpr uint32_t kMaxCount = 1u << 20;

// Reads 32-bit words in sequence. A failed read leaves the offset and the output of Word
// untouched, and the offset moves only after the length check, so it never passes the size and
// Left cannot wrap around.
class Reader
{
public:
    Reader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    bool Word(uint32_t& out)
    {
        if (m_Size - m_Offset < 4 || m_Offset > m_Size)
            return false;
        // memcpy because the source bytes need not be aligned for a 32-bit load.
        std::memcpy(&out, m_Bytes + m_Offset, 4);
        m_Offset += 4;
        return true;
    }
    bool Int(int32_t& out)
    {
        uint32_t w = 0;
        if (!Word(w))
            return false;
        std::memcpy(&out, &w, 4);
        return true;
    }
    bool Float(float& out)
    {
        uint32_t w = 0;
        if (!Word(w))
            return false;
        std::memcpy(&out, &w, 4);
        return true;
    }
    size_t Left() const { return m_Size - m_Offset; }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Offset = 0;
};

class TestData final : public Data
{
public:
    std::vector<uint8_t> bytes;
    bool deprecated = false;
    std::vector<TestKit::Object> objects;
    std::vector<int32_t> gates;
    std::vector<TestKit::Box> hidden;

    const std::vector<uint8_t>& GetBytes() const override { return bytes; }
    bool IsDeprecatedFormat() const override { return deprecated; }
    int GetObjectCount() const override { return int(objects.size()); }
    int GetGateCount() const override { return int(gates.size()); }
    int GetObjectUserIndex(int i) const override { return i >= 0 && size_t(i) < objects.size() ? objects[size_t(i)].userIndex : -1; }
    int GetGateUserIndex(int i) const override { return i >= 0 && size_t(i) < gates.size() ? gates[size_t(i)] : -1; }
};

// Containment, not overlap: a box that sticks out on one axis is not inside, while touching faces
// count as inside. The comparison is negated so that a NaN corner also gives false, which leaves
// the box visible.
bool Inside(const float* minimum, const float* maximum, const TestKit::Box& box)
{
    for (int k = 0; k < 3; ++k)
        if (!(minimum[k] >= box.minimum[k] && maximum[k] <= box.maximum[k]))
            return false;
    return true;
}
} // namespace

// Stands outside the unnamed namespace so that it is the class TestKit names as its friend; it
// needs that to raise the kit's private counters.
class TestQuery final : public Query
{
public:
    // Gates start open, so objects behind a gate are seen until SetGateOpen closes it.
    TestQuery(TestKit& kit, const TestData& data) : m_Kit(kit), m_Data(data), m_Open(data.gates.size(), 1) {}
    void SetGateOpen(int gate, bool open) override
    {
        if (gate >= 0 && size_t(gate) < m_Open.size())
            m_Open[size_t(gate)] = open ? 1 : 0;
    }
    bool IsGateOpen(int gate) const override { return gate >= 0 && size_t(gate) < m_Open.size() && m_Open[size_t(gate)] != 0; }
    int QueryVisibleObjects(const View&, int32_t* visible, size_t capacity, size_t& count) override
    {
        ++m_Kit.m_Queries;
        count = 0;
        // Entries are positions in the data, not user indices, in ascending order. A full buffer
        // ends the loop without an error, so a count equal to the capacity may mean that more
        // objects were visible.
        for (size_t i = 0; i < m_Data.objects.size() && count < capacity; ++i)
        {
            const int32_t gate = m_Data.objects[i].gate;
            // A gate of -1 means the object depends on no gate and is listed regardless.
            if (gate >= 0 && !IsGateOpen(gate))
                continue;
            visible[count++] = int32_t(i);
        }
        return kResultOK;
    }
    bool IsBoxVisible(const float* minimum, const float* maximum) const override
    {
        for (const TestKit::Box& box : m_Data.hidden)
            if (Inside(minimum, maximum, box))
                return false;
        return true;
    }
    int QueryVisibleLights(const View&, const float* spheres, size_t sphereCount, int32_t* visible, size_t capacity, size_t& count) override
    {
        ++m_Kit.m_LightQueries;
        count = 0;
        for (size_t i = 0; i < sphereCount && count < capacity; ++i)
        {
            const float* s = spheres + i * 4;
            // The sphere is tested by its bounding box: centre (3, 0, 0) with radius 1 becomes (2,
            // -1, -1) to (4, 1, 1).
            const float minimum[3] = {s[0] - s[3], s[1] - s[3], s[2] - s[3]};
            const float maximum[3] = {s[0] + s[3], s[1] + s[3], s[2] + s[3]};
            if (IsBoxVisible(minimum, maximum))
                visible[count++] = int32_t(i);
        }
        return kResultOK;
    }
    int QueryShadowCasters(const View& view, ShadowCasterQuery& query) override
    {
        ++m_Kit.m_ShadowQueries;
        size_t visible = 0;
        QueryVisibleObjects(view, query.staticCasters, query.staticCapacity, visible);
        // The call above counted itself as a camera query; taking it back keeps GetQueryCount free
        // of shadow queries.
        --m_Kit.m_Queries;
        query.staticCount = visible;
        query.boxCasterCount = 0;
        // Each box takes six floats, so box 2 has its minimum at float 12 and its maximum at float
        // 15.
        for (size_t i = 0; i < query.boxCount && query.boxCasterCount < query.boxCapacity; ++i)
            if (IsBoxVisible(query.boxes + i * 6, query.boxes + i * 6 + 3))
                query.boxCasters[query.boxCasterCount++] = int32_t(i);
        return kResultOK;
    }

private:
    TestKit& m_Kit;
    const TestData& m_Data;
    std::vector<uint8_t> m_Open;
};

Kit& GetKit()
{
    static DefaultKit s_Default;
    return g_Kit != nullptr ? *g_Kit : s_Default;
}

void SetKit(Kit* kit) { g_Kit = kit; }

std::unique_ptr<Data> DefaultKit::LoadData(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    return std::make_unique<OpaqueData>(bytes, size);
}

std::unique_ptr<Query> DefaultKit::CreateQuery(const Data&) { return std::make_unique<UnavailableQuery>(); }

std::unique_ptr<Data> TestKit::LoadData(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    Reader reader(bytes, size);
    uint32_t magic = 0, objects = 0, gates = 0, hidden = 0;
    if (!reader.Word(magic) || (magic != kMagic && magic != kDeprecatedMagic))
        return nullptr;
    auto data = std::make_unique<TestData>();
    data->bytes.assign(bytes, bytes + size);
    data->deprecated = magic == kDeprecatedMagic;
    if (!reader.Word(objects) || !reader.Word(gates) || !reader.Word(hidden))
        return nullptr;
    if (objects > kMaxCount || gates > kMaxCount || hidden > kMaxCount)
        return nullptr;
    // Checked before the arrays are sized, so a short input cannot cause a large allocation. Two
    // objects, one gate and no hidden box need 2 * 8 + 4 = 20 bytes after the 16-byte header.
    // Bytes beyond the need are accepted and stay in the stored copy.
    const uint64_t need = uint64_t(objects) * 8 + uint64_t(gates) * 4 + uint64_t(hidden) * 24;
    if (need > reader.Left())
        return nullptr;
    data->objects.resize(objects);
    // Only the gate count is needed to check an object's gate, so this works before the gates are
    // read. The cast cannot turn negative because the count was limited above. Negative user
    // indices are refused, which leaves -1 free to mean an index out of range.
    for (TestKit::Object& o : data->objects)
        if (!reader.Int(o.userIndex) || !reader.Int(o.gate) || o.userIndex < 0 || o.gate < -1 || o.gate >= int32_t(gates))
            return nullptr;
    data->gates.resize(gates);
    for (int32_t& g : data->gates)
        if (!reader.Int(g) || g < 0)
            return nullptr;
    data->hidden.resize(hidden);
    for (TestKit::Box& b : data->hidden)
        for (float* f : {&b.minimum[0], &b.minimum[1], &b.minimum[2], &b.maximum[0], &b.maximum[1], &b.maximum[2]})
            if (!reader.Float(*f))
                return nullptr;
    return data;
}

std::unique_ptr<Query> TestKit::CreateQuery(const Data& data)
{
    // Data from another kit has no parsed objects to answer from; it gets the query that answers
    // not available rather than null.
    const auto* test = dynamic_cast<const TestData*>(&data);
    if (test == nullptr)
        return std::make_unique<UnavailableQuery>();
    return std::make_unique<TestQuery>(*this, *test);
}

std::vector<uint8_t> TestKit::Write(const std::vector<Object>& objects, const std::vector<int32_t>& gates, const std::vector<Box>& hidden,
                                    bool deprecated)
{
    std::vector<uint8_t> out;
    auto word = [&out](uint32_t w) {
        const size_t at = out.size();
        out.resize(at + 4);
        std::memcpy(out.data() + at, &w, 4);
    };
    // Copies the bits of a 4-byte value, integer or float, so -1 is written as 0xFFFFFFFF and
    // LoadData gets the same bits back.
    auto value = [&word](auto v) {
        uint32_t w = 0;
        std::memcpy(&w, &v, 4);
        word(w);
    };
    // The order of words from here on must match the order LoadData reads them in.
    word(deprecated ? kDeprecatedMagic : kMagic);
    word(uint32_t(objects.size()));
    word(uint32_t(gates.size()));
    word(uint32_t(hidden.size()));
    for (const Object& o : objects)
    {
        value(o.userIndex);
        value(o.gate);
    }
    for (int32_t g : gates)
        value(g);
    for (const Box& b : hidden)
        for (float f : {b.minimum[0], b.minimum[1], b.minimum[2], b.maximum[0], b.maximum[1], b.maximum[2]})
            value(f);
    return out;
}
} // namespace OcclusionKit
