#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The occlusion-culling kit as the engine uses it: loaded data with its
// objects (static renderers) and gates (portals), and a query that answers a
// camera's visibility of the static objects and of boxes.
namespace OcclusionKit
{
// Every query answers this when the kit cannot answer: the caller falls back
// to frustum culling.
constexpr int kResultNotAvailable = 5;
constexpr int kResultOK = 0;

class Data
{
public:
    virtual ~Data() = default;
    // The bytes as loaded, for writing the data back.
    virtual const std::vector<uint8_t>& GetBytes() const = 0;
    virtual bool IsDeprecatedFormat() const = 0;
    virtual int GetObjectCount() const = 0;
    virtual int GetGateCount() const = 0;
    // -1 for an index out of range.
    virtual int GetObjectUserIndex(int object) const = 0;
    virtual int GetGateUserIndex(int gate) const = 0;
};

// A camera as the query sees it.
struct View
{
    float worldToClip[16] = {};
    float position[3] = {};
    // Culling planes beyond the camera's six (normal xyz, distance).
    std::vector<float> extraPlanes;
};

class Query
{
public:
    virtual ~Query() = default;
    virtual void SetGateOpen(int gate, bool open) = 0;
    virtual bool IsGateOpen(int gate) const = 0;
    // Fills `visible` (at most `capacity` entries) with the indices of the
    // data's objects the view sees; kResultOK or kResultNotAvailable.
    virtual int QueryVisibleObjects(const View& view, int32_t* visible, size_t capacity, size_t& count) = 0;
    // Whether a box (minimum and maximum corners) can be seen past the
    // occluders of the last query.
    virtual bool IsBoxVisible(const float minimum[3], const float maximum[3]) const = 0;
    // Of `sphereCount` light spheres (centre xyz and radius, four floats
    // each), the indices of those that light something the camera of the
    // last query sees, into `visible` (at most `capacity`); kResultOK or
    // kResultNotAvailable.
    virtual int QueryVisibleLights(const View& view, const float* spheres, size_t sphereCount, int32_t* visible, size_t capacity,
                                   size_t& count) = 0;

    // The casters of a directional light (`lightDirection`, unit) whose
    // shadows can fall on what the camera of the last query saw: the static
    // objects into `staticCasters` (at most `staticCapacity`), and of the
    // `boxCount` boxes (minimum and maximum corners, six floats each) the
    // indices of the casters into `boxCasters` (at most `boxCapacity`).
    // `cameraVisible` holds the boxes the camera saw. `work` is the
    // caller's working memory (16-byte aligned). kResultOK or
    // kResultNotAvailable.
    struct ShadowCasterQuery
    {
        const float* lightDirection = nullptr;
        const float* boxes = nullptr;
        size_t boxCount = 0;
        const int32_t* cameraVisible = nullptr;
        size_t cameraVisibleCount = 0;
        int32_t* staticCasters = nullptr;
        size_t staticCapacity = 0;
        size_t staticCount = 0;
        int32_t* boxCasters = nullptr;
        size_t boxCapacity = 0;
        size_t boxCasterCount = 0;
        void* work = nullptr;
        size_t workSize = 0;
    };
    virtual int QueryShadowCasters(const View& view, ShadowCasterQuery& query) = 0;
};

class Kit
{
public:
    virtual ~Kit() = default;
    // The kit keeps its own copy of the bytes; null for unusable bytes.
    virtual std::unique_ptr<Data> LoadData(const uint8_t* bytes, size_t size) = 0;
    virtual std::unique_ptr<Query> CreateQuery(const Data& data) = 0;
};

// The kit in use: the default one unless a test installs another. Main
// thread only.
Kit& GetKit();
// Null puts the default kit back.
void SetKit(Kit* kit);

// Keeps the data as opaque bytes: no objects, no gates, and every query
// answers kResultNotAvailable.
class DefaultKit final : public Kit
{
public:
    std::unique_ptr<Data> LoadData(const uint8_t* bytes, size_t size) override;
    std::unique_ptr<Query> CreateQuery(const Data& data) override;
};

// A deterministic kit for tests over a small format, little-endian 32-bit
// words throughout:
//   "TOC1" (or "TOC0": a deprecated format, loaded but refused by users),
//   object count N, gate count G, hidden-box count B;
//   per object: user index, gate (-1: none; the object is seen while that
//   gate is open);
//   per gate: user index;
//   per hidden box: minimum xyz, maximum xyz as floats (a box entirely
//   inside one of them is not visible).
// Truncated or inconsistent bytes load as nothing.
class TestKit final : public Kit
{
public:
    std::unique_ptr<Data> LoadData(const uint8_t* bytes, size_t size) override;
    std::unique_ptr<Query> CreateQuery(const Data& data) override;

    struct Object
    {
        int32_t userIndex = 0;
        int32_t gate = -1;
    };
    struct Box
    {
        float minimum[3];
        float maximum[3];
    };
    // Writes the format above.
    static std::vector<uint8_t> Write(const std::vector<Object>& objects, const std::vector<int32_t>& gates, const std::vector<Box>& hidden,
                                      bool deprecated = false);
    // Its light query: the spheres whose box is not inside a hidden box.
    // Queries run through this kit so far; shadow-caster and light queries
    // apart.
    // Its casters: the static objects the camera query would see, and the
    // boxes not inside a hidden box.
    int GetQueryCount() const { return m_Queries; }
    int GetShadowQueryCount() const { return m_ShadowQueries; }
    int GetLightQueryCount() const { return m_LightQueries; }

private:
    int m_Queries = 0;
    int m_ShadowQueries = 0;
    int m_LightQueries = 0;
    friend class TestQuery;
};
} // namespace OcclusionKit
