/*
 * Turns a canvas's element array into meshes. RebuildCanvasBatches clears the old batches, has
 * SortCanvasElements copy the drawn elements into draw order, has BuildElementGroups cut that
 * order into runs of equal material and texture, and packs whole runs into one batch after another
 * up to the vertex limit. BuildBatchedMesh then writes vertices, indices and property blocks. The
 * sort gives each drawn element a depth by testing its rectangle against layers of earlier
 * elements. Groups hold pointers into the sorted copy, so that copy has to outlive the last fill.
 */
#include "Runtime/UI/CanvasBatching.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Textures/Texture.h"

namespace UI
{

CanvasBatch::CanvasBatch() = default;

CanvasBatch::~CanvasBatch()
{
    if (mesh != nullptr)
        Object::DestroyImmediate(mesh);
}

// Ownership of the mesh moves with the raw pointer, so the source is set to null in the body;
// otherwise both destructors would destroy the same mesh.
CanvasBatch::CanvasBatch(CanvasBatch&& other) noexcept
    : materials(std::move(other.materials)), propertyBlocks(std::move(other.propertyBlocks)), mesh(other.mesh),
      nestedMarkers(std::move(other.nestedMarkers))
{
    other.mesh = nullptr;
}

CanvasBatch& CanvasBatch::operator=(CanvasBatch&& other) noexcept
{
    // Without this test a self-assignment would destroy the mesh and then keep the dead pointer.
    if (this != &other)
    {
        if (mesh != nullptr)
            Object::DestroyImmediate(mesh);
        materials = std::move(other.materials);
        propertyBlocks = std::move(other.propertyBlocks);
        mesh = other.mesh;
        other.mesh = nullptr;
        nestedMarkers = std::move(other.nestedMarkers);
    }
    return *this;
}

namespace
{

// A layer that mixes materials stops at this many members, which bounds the rectangle tests made
// against it. A layer of one material may grow past it.
constexpr int32_t kMaxMixedLayerMembers = 8;
// Up to 13 elements are sorted in a stack buffer; with 14 the whole copy goes to the heap.
constexpr int32_t kStackSortedElements = 13;
// The set has to match the fields of UIVertex: GetChannelWriters refuses a mesh in which one of
// the channels has no dimension, and then no vertex is written.
constexpr uint32_t kAllUIChannels = ChannelBit(kChannelVertex) | ChannelBit(kChannelNormal) | ChannelBit(kChannelColor) |
                                    ChannelBit(kChannelTexCoord0) | ChannelBit(kChannelTexCoord1) | ChannelBit(kChannelTangent);

int32_t MainTexID()
{
    static const int32_t id = FastPropertyName("_MainTex").index;
    return id;
}

// What the batcher draws of an element: whole quads only. A tail of one to
// three vertices would shift the quads of every later element and make the
// shared index run outgrow the sub-meshes' room, so it is dropped here,
// before the sort and the groups ever see it.
inline int32_t QuadVertexCount(const CanvasElement& e)
{
    if (e.vertices == nullptr || e.vertexCount <= 0)
        return 0;
    // Clearing the low two bits rounds down to a multiple of four: 7 gives 4, and 3 gives 0. The
    // sort, the groups and the fill all count through this function, so their sums agree.
    return e.vertexCount & ~3;
}

inline bool SameMaterialAndTexture(const CanvasElement& a, const CanvasElement& b)
{
    return a.material == b.material && a.texture == b.texture;
}

// Touching edges overlap; NaN coordinates count as overlapping.
inline bool RectsOverlap(float ax, float ay, float aw, float ah, const Rectf& b)
{
    return !(ax + aw < b.x || b.x + b.width < ax || ay + ah < b.y || b.y + b.height < ay);
}

inline bool RectsOverlap(const Rectf& a, const Rectf& b)
{
    return RectsOverlap(a.x, a.y, a.width, a.height, b);
}

// Converts an sRGB value to linear. Element colours may exceed 1, and those follow a plain power
// curve, which meets the middle branch at 1: 2 gives about 5.28. NaN fails both tests and comes
// out of pow as NaN, which ToByte later turns into 0.
float DecodeSRGB(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

// Vertex colours are bytes, so 256 precomputed entries per colour space replace a pow per channel
// and vertex. The gamma half also serves alpha, which is not decoded in either space.
struct ByteDecodeTable
{
    float gamma[256];
    float linear[256];
    ByteDecodeTable()
    {
        for (int i = 0; i < 256; ++i)
        {
            gamma[i] = float(i) / 255.0f;
            linear[i] = DecodeSRGB(float(i) / 255.0f);
        }
    }
};

const ByteDecodeTable& GetByteDecodeTable()
{
    static const ByteDecodeTable table;
    return table;
}

// Zero or less (and NaN) gives 0, above 1 gives 255, else the truncated
// byte; written without branches (the comparisons put NaN on the 0 side).
inline uint8_t ToByte(float c)
{
    // The order of the arguments matters: std::max returns its first argument when the comparison
    // fails, so NaN becomes 0. With the two swapped, NaN would pass through to the cast.
    c = std::max(0.0f, c);
    c = std::min(1.0f, c);
    // The cast truncates, so 0.5 gives 127.5 and then 127, unlike CanvasAlphaByte, which rounds
    // 0.5 up to 128.
    return uint8_t(c * 255.0f);
}

// The canvas alpha as the byte the canvas colour carries. The alpha arrives
// as a product of clamped group alphas; anything outside 0..1 (or NaN) is
// held to that range first, so the cast stays defined and 1.2 cannot wrap
// round to a faint 50.
uint8_t CanvasAlphaByte(float alpha)
{
    // The negated comparison is true for NaN as well as for zero and below.
    if (!(alpha > 0.0f))
        alpha = 0.0f;
    if (alpha > 1.0f)
        alpha = 1.0f;
    float q = alpha * 255.0f + 0.5f;
    if (q < 0.0f)
        q -= 0.99999994f;
    return uint8_t(int32_t(q) & 0xff);
}

// The result has no owner until it is stored in a CanvasBatch, whose destructor, move assignment
// or clear then destroys it.
Mesh* CreateBatchedMesh()
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBatchedGeometry, kCreateObjectDefault));
    Object::AssignRunTimeInstanceID(mesh);
    mesh->SetHideFlags(kHideAndDontSave);
    mesh->SetName("BatchedMesh");
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->MarkDynamic();
    // A mesh made from code starts with one empty sub-mesh; a batch mesh has
    // exactly one per material entry, none until it is filled.
    mesh->SetSubMeshCount(0);
    return mesh;
}

// Makes the map entry on first use and gives it a new mesh when it has none, as after
// ClearCanvasBatches. References into a std::map stay valid when later batches are added.
CanvasBatch& TakeBatch(CanvasBatchMap& batches, uint32_t number)
{
    CanvasBatch& batch = batches[number];
    if (batch.mesh == nullptr)
        batch.mesh = CreateBatchedMesh();
    return batch;
}

struct DepthPair
{
    int32_t element;
    int32_t depth;
};

// What every vertex of one element is filled with.
struct ElementFill
{
    const float* m = nullptr;
    // The upper 3x3 the normal matrix was made from, so that elements that
    // differ only in position (siblings on a canvas) share it.
    float upper[9] = {};
    bool hasUpper = false;
    float n[9] = {};
    float factor[4];
    bool linear;
    // The normal matrix is the identity (a canvas's usual uniform scale):
    // normals and tangents are copied as they are.
    bool keepDirections = false;
};

// Works out once per element what its vertices share. The same ElementFill is passed for one
// element after another, so the cached normal matrix carries over. It keeps a pointer to the
// element's matrix, so the element must stay in place while its vertices are written.
void PrepareElementFill(const CanvasElement& e, float canvasAlpha, bool linear, ElementFill& fill)
{
    const float* m = e.matrix.m_Data;
    fill.m = m;
    const float upper[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
    // The comparison is by bytes, so 0 and -0 count as different; that costs a recomputation and
    // does not change the result.
    if (!fill.hasUpper || std::memcmp(upper, fill.upper, sizeof(upper)) != 0)
    {
        fill.hasUpper = true;
        std::memcpy(fill.upper, upper, sizeof(upper));
        // One factor, taken from the length of the first column, scales the whole 3x3, so a
        // uniform scale drops out: columns of length 2 are multiplied by 0.5. A length of nearly
        // zero uses 1 instead, which avoids a division by zero.
        const float len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        const float s = len > 0.000001f ? 1.0f / len : 1.0f;
        for (int i = 0; i < 9; ++i)
            fill.n[i] = upper[i] * s;
        fill.keepDirections = true;
        // Entries 0, 4 and 8 are the diagonal. The test is exact, so a matrix that misses the
        // identity by rounding takes the full multiplication in FillVertex.
        for (int i = 0; i < 9; ++i)
            fill.keepDirections = fill.keepDirections && fill.n[i] == (i % 4 == 0 ? 1.0f : 0.0f);
    }
    // The canvas colour is white; decoding white leaves 1.
    if (linear)
    {
        fill.factor[0] = DecodeSRGB(e.color.r);
        fill.factor[1] = DecodeSRGB(e.color.g);
        fill.factor[2] = DecodeSRGB(e.color.b);
    }
    else
    {
        fill.factor[0] = e.color.r;
        fill.factor[1] = e.color.g;
        fill.factor[2] = e.color.b;
    }
    // Alpha is a plain product in both colour spaces; only red, green and blue are decoded above.
    fill.factor[3] = canvasAlpha * e.color.a * e.groupAlpha;
    fill.linear = linear;
}

// The mesh's vertex channels as pointers and strides, read once per fill.
// When they lie as a UI vertex does (one interleaved stream of 60 bytes,
// the standard layout), vertices are written whole.
struct ChannelWriters
{
    uint8_t* base[kVertexChannelCount];
    uint32_t stride[kVertexChannelCount];
    UIVertex* packed;
};

// Answers false when the mesh has no vertex memory or a channel is absent. BuildBatchedMesh then
// writes no vertices and sets empty bounds.
bool GetChannelWriters(const Mesh& mesh, ChannelWriters& out)
{
    const VertexData& vd = mesh.GetVertexData();
    uint8_t* data = vd.GetDataPtr();
    if (data == nullptr)
        return false;
    for (int ch = 0; ch < kVertexChannelCount; ++ch)
    {
        const ChannelInfo& c = vd.GetChannel(ch);
        const StreamInfo& s = vd.GetStream(c.stream);
        if (c.dimension == 0)
            return false;
        out.base[ch] = data + s.offset + c.offset;
        out.stride[ch] = s.stride;
    }
    // The entries are indexed by channel number, so their order has to follow the numbering of the
    // channel constants.
    const size_t offsets[kVertexChannelCount] = {offsetof(UIVertex, position), offsetof(UIVertex, normal), offsetof(UIVertex, color),
                                                 offsetof(UIVertex, uv0), offsetof(UIVertex, uv1), offsetof(UIVertex, tangent)};
    bool packed = true;
    // Stride and offset are both checked for each channel, since writing whole UIVertex records
    // into any other layout would overwrite neighbouring data.
    for (int ch = 0; ch < kVertexChannelCount; ++ch)
        packed = packed && out.stride[ch] == sizeof(UIVertex) && out.base[ch] == out.base[0] + offsets[ch];
    out.packed = packed ? reinterpret_cast<UIVertex*>(out.base[0]) : nullptr;
    return true;
}

// Computes one output vertex. The matrix is stored by columns, with the translation in elements 12
// to 14, which applies to positions but not to normals or tangents.
inline void FillVertex(const UIVertex& v, const ElementFill& fill, const float* decode, const float* alphaScale, UIVertex& o)
{
    const float* m = fill.m;
    const float* n = fill.n;
    o.position = Vector3f(m[0] * v.position.x + m[4] * v.position.y + m[8] * v.position.z + m[12],
                          m[1] * v.position.x + m[5] * v.position.y + m[9] * v.position.z + m[13],
                          m[2] * v.position.x + m[6] * v.position.y + m[10] * v.position.z + m[14]);
    if (fill.keepDirections)
    {
        o.normal = v.normal;
        o.tangent = v.tangent;
    }
    else
    {
        o.normal = Vector3f(n[0] * v.normal.x + n[3] * v.normal.y + n[6] * v.normal.z,
                            n[1] * v.normal.x + n[4] * v.normal.y + n[7] * v.normal.z,
                            n[2] * v.normal.x + n[5] * v.normal.y + n[8] * v.normal.z);
        // The w of the tangent is a sign and not part of the direction, so it is copied unrotated.
        o.tangent = Vector4f(n[0] * v.tangent.x + n[3] * v.tangent.y + n[6] * v.tangent.z,
                             n[1] * v.tangent.x + n[4] * v.tangent.y + n[7] * v.tangent.z,
                             n[2] * v.tangent.x + n[5] * v.tangent.y + n[8] * v.tangent.z, v.tangent.w);
    }
    // In linear space the product is stored as a linear byte and not encoded again: a vertex byte
    // of 128 with a factor of 1 is written as 55, while in gamma space 255 with a factor of 0.5
    // gives 127.
    o.color = ColorRGBA32(ToByte(decode[v.color.r] * fill.factor[0]), ToByte(decode[v.color.g] * fill.factor[1]),
                          ToByte(decode[v.color.b] * fill.factor[2]), ToByte(alphaScale[v.color.a] * fill.factor[3]));
    o.uv0 = v.uv0;
    o.uv1 = v.uv1;
}

// Writes `count` vertices starting at vertex `first` of the mesh and widens `bounds` by their
// transformed positions. The caller guarantees the room, as nothing is checked here.
void FillElementVertices(const CanvasElement& e, int32_t count, const ElementFill& fill, const ChannelWriters& w, uint32_t first,
                         MinMaxAABB& bounds)
{
    const ByteDecodeTable& table = GetByteDecodeTable();
    const float* decode = fill.linear ? table.linear : table.gamma;
    const float* alphaScale = table.gamma;
    const UIVertex* src = e.vertices;
    Vector3f lo = bounds.m_Min;
    Vector3f hi = bounds.m_Max;
    // The running value is the first argument of std::min and std::max, so a NaN coordinate fails
    // the comparison and leaves the bounds as they were.
    const auto grow = [&lo, &hi](const Vector3f& p) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
        hi.z = std::max(hi.z, p.z);
    };
    if (w.packed != nullptr)
    {
        UIVertex* out = w.packed + first;
        for (int32_t i = 0; i < count; ++i)
        {
            FillVertex(src[i], fill, decode, alphaScale, out[i]);
            grow(out[i].position);
        }
    }
    else
    {
        // For other layouts the vertex is built in a local and each channel is copied to its own
        // stream; memcpy makes no demand on the alignment of the target.
        UIVertex o;
        for (int32_t i = 0; i < count; ++i)
        {
            const size_t at = size_t(first) + size_t(i);
            FillVertex(src[i], fill, decode, alphaScale, o);
            std::memcpy(w.base[kChannelVertex] + at * w.stride[kChannelVertex], &o.position, sizeof(o.position));
            std::memcpy(w.base[kChannelNormal] + at * w.stride[kChannelNormal], &o.normal, sizeof(o.normal));
            std::memcpy(w.base[kChannelColor] + at * w.stride[kChannelColor], &o.color, sizeof(o.color));
            std::memcpy(w.base[kChannelTexCoord0] + at * w.stride[kChannelTexCoord0], &o.uv0, sizeof(o.uv0));
            std::memcpy(w.base[kChannelTexCoord1] + at * w.stride[kChannelTexCoord1], &o.uv1, sizeof(o.uv1));
            std::memcpy(w.base[kChannelTangent] + at * w.stride[kChannelTangent], &o.tangent, sizeof(o.tangent));
            grow(o.position);
        }
    }
    bounds.m_Min = lo;
    bounds.m_Max = hi;
}

} // namespace

// Map entries are kept and only emptied. The mesh pointer is set to null so that TakeBatch makes a
// new mesh and the destructor does not destroy the old one twice.
void ClearCanvasBatches(CanvasBatchMap& batches)
{
    for (auto& entry : batches)
    {
        CanvasBatch& batch = entry.second;
        if (batch.mesh != nullptr)
        {
            Object::DestroyImmediate(batch.mesh);
            batch.mesh = nullptr;
        }
        batch.materials.clear();
        batch.propertyBlocks.clear();
    }
}

int32_t LayerOverlapDepth(const DepthLayer& layer, const CanvasElement* elements, int32_t j)
{
    const CanvasElement& e = elements[j];
    // An anchor that lies after j in the order cannot force j to draw later.
    if (layer.anchor > j)
        return -1;
    if (!RectsOverlap(layer.x, layer.y, layer.width, layer.height, e.rect))
        return -1;
    // In a layer of one material, an element with the same material and texture needs no break, so
    // overlap is not tested. A mixed layer gives no such shortcut.
    if (!layer.mixed && !layer.members.empty())
    {
        const int32_t f = layer.members.front();
        if (f == j)
            return -1;
        if (SameMaterialAndTexture(elements[f], e) && !e.nestedCanvas)
            return -1;
    }
    if (layer.members.empty())
        return -1;
    // The layer's rectangle is a union and may cover gaps. With members at x 0 to 10 and 50 to 60,
    // an element at 20 to 30 passes the first test but meets no member, and so does not depend on
    // the layer.
    for (int32_t member : layer.members)
        if (RectsOverlap(elements[member].rect, e.rect))
            return layer.anchor;
    return -1;
}

// Searches the layers from newest to oldest and stops at the first one that answers: an anchor of
// 4 gives depth 5. Depth 0 means that no layer was hit. A nested canvas gets a depth even though
// it has no vertices or material of its own.
int32_t ComputeElementDepth(const CanvasElement* elements, int32_t j, const std::vector<DepthLayer>& layers)
{
    const CanvasElement& e = elements[j];
    if (!e.nestedCanvas && (QuadVertexCount(e) == 0 || e.material == 0))
        return -1;
    size_t end = layers.size();
    if (end > 0 && !layers[end - 1].mixed)
        --end;
    for (size_t l = end; l-- > 0;)
    {
        const int32_t d = LayerOverlapDepth(layers[l], elements, j);
        if (d >= 0)
            return d + 1;
    }
    return 0;
}

// Each pass of the outer loop opens a layer with element i and extends it over the elements that
// follow; the depths found on the way are then sorted. `out` must not overlap `elements`, because
// it is written while they are still read.
int32_t SortCanvasElements(const CanvasElement* elements, int32_t count, CanvasElement* out)
{
    if (elements == nullptr || count <= 0)
        return 0;
    std::vector<DepthPair> pairs(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        pairs[size_t(i)] = DepthPair{i, -1};
    std::vector<DepthLayer> layers;

    int32_t i = 0;
    while (i < count)
    {
        const int32_t depth = ComputeElementDepth(elements, i, layers);
        if (depth < 0)
        {
            ++i;
            continue;
        }
        pairs[size_t(i)].depth = depth;
        const CanvasElement& first = elements[i];
        layers.emplace_back();
        // The reference stays valid because no layer is added until the next outer pass.
        DepthLayer& layer = layers.back();
        layer.members.reserve(size_t(count - i));
        layer.members.push_back(i);
        layer.anchor = first.orderAnchor;
        layer.x = first.rect.x;
        layer.y = first.rect.y;
        layer.width = first.rect.width;
        layer.height = first.rect.height;
        if (first.nestedCanvas)
        {
            // A nested canvas may draw anywhere: everything after it overlaps it.
            layer.x = layer.y = -1.7014117e38f;
            // Starting at minus half the largest float with the largest float as width puts the
            // far edge near +1.7e38, so x + width does not overflow to infinity.
            layer.width = layer.height = 3.4028235e38f;
            ++i;
            continue;
        }
        int32_t k = 0;
        while (i + k + 1 < count)
        {
            const int32_t j = i + k + 1;
            const int32_t members = int32_t(layer.members.size());
            if (layer.mixed && members == kMaxMixedLayerMembers)
                break;
            const CanvasElement& e = elements[j];
            const bool compatible = SameMaterialAndTexture(e, first) && !e.nestedCanvas;
            if (!compatible)
            {
                if (members >= kMaxMixedLayerMembers)
                    break;
                // This has to come before the depth is computed: once the layer is mixed,
                // ComputeElementDepth also tests j against the members it is about to join.
                layer.mixed = true;
            }
            const int32_t d = ComputeElementDepth(elements, j, layers);
            if (d >= 0)
            {
                pairs[size_t(j)].depth = d;
                layer.members.push_back(j);
                layer.anchor = std::max(layer.anchor, e.orderAnchor);
                // All four edges are computed before the layer is changed, since the right and
                // bottom edges need the old origin. A layer at x 0 with width 10 joined by an
                // element at 20 with width 5 becomes x 0, width 25.
                const float x0 = std::min(layer.x, e.rect.x);
                const float y0 = std::min(layer.y, e.rect.y);
                const float x1 = std::max(layer.x + layer.width, e.rect.x + e.rect.width);
                const float y1 = std::max(layer.y + layer.height, e.rect.y + e.rect.height);
                layer.x = x0;
                layer.y = y0;
                layer.width = x1 - x0;
                layer.height = y1 - y0;
            }
            ++k;
        }
        // Moves to the element that ended the run. If elements 0 to 7 joined and 8 broke the loop,
        // k is 7 and the next layer starts at 8.
        i += k + 1;
    }

    // The element index breaks ties, so equal depths keep their array order even though std::sort
    // is not stable.
    const auto drawOrder = [](const DepthPair& a, const DepthPair& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.element < b.element;
    };
    // Canvases where nothing covers another element of a different run are
    // in draw order already.
    if (!std::is_sorted(pairs.begin(), pairs.end(), drawOrder))
        std::sort(pairs.begin(), pairs.end(), drawOrder);
    int32_t written = 0;
    for (const DepthPair& p : pairs)
        if (p.depth != -1)
            out[written++] = elements[p.element];
    return written;
}

// Groups refer to `sorted` by pointer, and a group's elements are read as firstElement[0] up to
// elementCount - 1, so the array must not move while the groups are in use.
void BuildElementGroups(const CanvasElement* sorted, int32_t count, std::vector<ElementGroup>& groups)
{
    int32_t i = 0;
    while (i < count)
    {
        const CanvasElement& first = sorted[i];
        ElementGroup group;
        group.firstElement = &first;
        // A nested canvas takes a group without vertices, which splits the runs before and after
        // it even when their materials match.
        if (first.nestedCanvas)
        {
            group.vertexCount = 0;
            group.elementCount = 1;
            group.batchable = false;
            groups.push_back(group);
            ++i;
            continue;
        }
        // The sum is 64 bits wide so that many large elements cannot overflow it before it is
        // capped.
        int64_t vertices = 0;
        int32_t j = i;
        while (j < count && !sorted[j].nestedCanvas && SameMaterialAndTexture(sorted[j], first))
        {
            vertices += QuadVertexCount(sorted[j]);
            ++j;
        }
        // A sum past what a mesh can hold is refused by the fill either way.
        group.vertexCount = int32_t(std::min<int64_t>(vertices, INT32_MAX & ~3));
        group.elementCount = j - i;
        group.batchable = true;
        groups.push_back(group);
        i = j;
    }
}

// Refills the batch's mesh and then rebuilds the arrays that run parallel to the groups. With no
// groups it leaves an empty mesh.
void BuildBatchedMesh(const ElementGroup* groups, int32_t groupCount, CanvasBatch& batch, float canvasAlpha)
{
    if (groupCount < 0 || groups == nullptr)
        groupCount = 0;
    Mesh* mesh = batch.mesh;
    if (mesh == nullptr)
        mesh = batch.mesh = CreateBatchedMesh();

    int64_t total = 0;
    for (int32_t g = 0; g < groupCount; ++g)
        total += groups[g].vertexCount;

    // Group counts are multiples of four, so the largest batch that is filled has 65532 vertices
    // and its highest index, 65531, fits in 16 bits.
    if (total > kMaxCanvasBatchVertices)
    {
        ErrorString(FormatString("Canvas element contains more than %d vertices. This is not supported", kMaxCanvasBatchVertices));
        mesh->ResizeVertices(0, kAllUIChannels, kStreamsLayoutDefault, kChannelsLayoutFloat);
        mesh->SetSubMeshCount(0);
        mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    }
    else
    {
        const uint32_t vertexCount = uint32_t(total);
        mesh->ResizeVertices(vertexCount, kAllUIChannels, kStreamsLayoutDefault, kChannelsLayoutFloat);
        mesh->SetSubMeshCount(0);
        mesh->SetSubMeshCount(uint32_t(groupCount), false);

        // The alpha goes through its byte form, so the vertices get the rounded value: 0.5 becomes
        // 128 / 255, about 0.502.
        const float alpha = float(CanvasAlphaByte(canvasAlpha)) / 255.0f;
        const bool linear = GetActiveColorSpace() == 1;
        MinMaxAABB bounds;
        uint32_t written = 0;
        ChannelWriters writers;
        if (vertexCount > 0 && GetChannelWriters(*mesh, writers))
        {
            // Declared outside the loops so that the cached normal matrix survives from one
            // element and group to the next.
            ElementFill fill;
            for (int32_t g = 0; g < groupCount; ++g)
            {
                const ElementGroup& group = groups[g];
                if (!group.batchable)
                    continue;
                // The mesh was sized from the groups' counts, so each group may write only its own
                // share; this keeps the elements from running past it.
                uint32_t groupLeft = uint32_t(group.vertexCount);
                for (int32_t k = 0; k < group.elementCount; ++k)
                {
                    const CanvasElement& e = group.firstElement[k];
                    const uint32_t n = std::min<uint32_t>(uint32_t(QuadVertexCount(e)), groupLeft);
                    if (n == 0)
                        continue;
                    PrepareElementFill(e, alpha, linear, fill);
                    FillElementVertices(e, int32_t(n), fill, writers, written, bounds);
                    written += n;
                    groupLeft -= n;
                }
            }
        }

        // One run of quad indices over the whole buffer, cut into the
        // sub-meshes by their groups' whole-quad counts.
        std::vector<UInt16> indices(size_t(vertexCount / 4) * 6);
        // Each quad becomes two triangles that share a diagonal: 0, 1, 2 and 2, 3, 0, then 4, 5, 6
        // and 6, 7, 4.
        for (uint32_t v = 0, at = 0; v + 3 < vertexCount; v += 4, at += 6)
        {
            indices[at + 0] = UInt16(v);
            indices[at + 1] = UInt16(v + 1);
            indices[at + 2] = UInt16(v + 2);
            indices[at + 3] = UInt16(v + 2);
            indices[at + 4] = UInt16(v + 3);
            indices[at + 5] = UInt16(v);
        }
        // Indices count from the start of the whole buffer, so slices need no offset: groups of 8
        // and 4 vertices take indices 0 to 11 and 12 to 17. A nested canvas gets an empty
        // sub-mesh, which keeps sub-mesh numbers equal to group numbers.
        size_t at = 0;
        for (int32_t g = 0; g < groupCount; ++g)
        {
            const size_t room = size_t(groups[g].batchable ? groups[g].vertexCount / 4 : 0) * 6;
            const size_t n = std::min(room, indices.size() - at);
            mesh->SetIndicesWithFlags(indices.data() + at, uint32_t(n), g, kTopologyTriangles, kMeshIndices16Bit);
            at += n;
        }
        if (written > 0 && !bounds.IsEmpty())
            mesh->SetBounds(bounds.ToAABB());
        else
            mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
        mesh->SetChannelsDirty(kAllUIChannels, true);
    }

    batch.materials.assign(size_t(groupCount), 0);
    // Clearing first destroys the old blocks; a resize alone would keep them in the entries that
    // remain.
    batch.propertyBlocks.clear();
    batch.propertyBlocks.resize(size_t(groupCount));
    batch.nestedMarkers.assign(size_t(groupCount), 0);
    for (int32_t g = 0; g < groupCount; ++g)
    {
        const ElementGroup& group = groups[g];
        if (!group.batchable)
        {
            batch.nestedMarkers[size_t(g)] = 1;
            continue;
        }
        const CanvasElement& first = *group.firstElement;
        batch.materials[size_t(g)] = first.material;
        if (first.texture == 0)
            continue;
        // An ID that no longer resolves to a texture leaves the block null, the same as no
        // texture.
        if (Texture* texture = InstanceIDToObjectOfClass<Texture>(first.texture))
        {
            auto block = std::make_unique<ShaderPropertyBlock>();
            block->AddPropertyTexture(MainTexID(), int32_t(texture->GetDimension()), texture->GetTextureID());
            batch.propertyBlocks[size_t(g)] = std::move(block);
        }
    }
}

void RebuildCanvasBatches(const CanvasElement* elements, int32_t count, float canvasAlpha, CanvasBatchMap& batches)
{
    ClearCanvasBatches(batches);
    if (elements == nullptr || count < 0)
        count = 0;

    alignas(16) unsigned char stackStorage[kStackSortedElements * sizeof(CanvasElement)];
    CanvasElement* sorted = reinterpret_cast<CanvasElement*>(stackStorage);
    const bool onHeap = count > kStackSortedElements;
    if (onHeap)
        sorted = static_cast<CanvasElement*>(TEVLO_MALLOC_ALIGNED(kMemBatchedGeometry, sizeof(CanvasElement) * size_t(count), 16));
    const int32_t sortedCount = SortCanvasElements(elements, count, sorted);

    std::vector<ElementGroup> groups;
    BuildElementGroups(sorted, sortedCount, groups);

    uint32_t number = 0;
    // Batch 0 gets a mesh even when the canvas draws nothing.
    TakeBatch(batches, number);
    int64_t running = 0;
    size_t start = 0;
    for (size_t g = 0; g < groups.size(); ++g)
    {
        running += groups[g].vertexCount;
        // A group is not split. With groups of 40000, 20000 and 10000 vertices the third would
        // make 70000, so the first two fill this batch and the third starts the next. One group
        // over the limit by itself is refused in BuildBatchedMesh.
        if (running > kMaxCanvasBatchVertices)
        {
            BuildBatchedMesh(groups.data() + start, int32_t(g - start), batches[number], canvasAlpha);
            ++number;
            TakeBatch(batches, number);
            start = g;
            running = groups[g].vertexCount;
        }
    }
    if (!groups.empty())
        BuildBatchedMesh(groups.data() + start, int32_t(groups.size() - start), batches[number], canvasAlpha);

    // Freed only after the last fill, because the groups point into this memory.
    if (onHeap)
        TEVLO_FREE(kMemBatchedGeometry, sorted);
}

} // namespace UI
