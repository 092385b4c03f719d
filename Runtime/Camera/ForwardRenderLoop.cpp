/*
 * Draws a camera's visible objects with forward lighting. RenderForward picks a subshader and a
 * light block for each record, lists the passes to draw, sorts them with SortRenderPasses, renders
 * the shadow maps those objects receive, and then draws the list while merging neighbours that
 * share state. The records stay in place throughout: a pass entry carries only a record index and
 * packed pass bits, and the subshader and light block are looked up by that same index. Shadow
 * maps come before the camera's own drawing because they change the render target and view.
 * InstallForwardRenderLoop makes cameras draw through the render loop.
 */
#include "Runtime/Camera/ForwardRenderLoop.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/RendererBatcher.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/LightmapSettings.h"

// A NaN differs from every number yet is neither less nor greater, so it would break the strict
// ordering std::sort relies on. As infinity it has a definite place: ahead of other distances in
// the opaque order, behind them in the transparent one.
float SortKeyDistance(float distance)
{
    return std::isnan(distance) ? std::numeric_limits<float>::infinity() : distance;
}

namespace
{
int PassIndex(uint32_t data) { return int(data & 0xFF); }
bool FirstPass(uint32_t data) { return (data & kPassFirstBit) != 0; }

int InstanceIDOf(const Object* o) { return o != nullptr ? o->GetInstanceID() : 0; }

// The keys of one pass entry side by side, so that the sort reads one
// contiguous array instead of reaching into the records.
struct PassSortItem
{
    // The fields are narrowed copies of the record's. A lightmap index of -1, for instance,
    // becomes 65535 here and so sorts behind the real lightmaps.
    int16_t layer;
    int16_t order;
    int32_t queue;
    int32_t staticBatchKey;
    uint16_t lightmap;
    uint16_t materialIndex;
    uint16_t distanceSortOrder;
    uint8_t firstPass;
    uint8_t pass;
    int32_t shaderID;
    int32_t materialID;
    float distance;
    RenderPassData entry;
};

// Joins a pass entry with the keys of the record it points to, so `recordIndex` must be a valid
// index into `records`. A missing shader or material gets ID 0 rather than being dereferenced.
PassSortItem MakeSortItem(const RenderObjectDataList& records, const RenderPassData& p)
{
    const RenderObjectData& r = records[size_t(p.recordIndex)];
    return PassSortItem{r.GetSortingLayer(),
                        r.GetSortingOrder(),
                        r.queue,
                        r.staticBatchKey,
                        uint16_t(r.lightmapIndex),
                        r.materialIndex,
                        uint16_t(r.distanceSortOrder),
                        uint8_t(FirstPass(p.data) ? 1 : 0),
                        uint8_t(PassIndex(p.data)),
                        InstanceIDOf(r.shader),
                        InstanceIDOf(r.material),
                        SortKeyDistance(r.distance),
                        p};
}

// The two drawing orders; each ends in the record index, so it is total.
inline bool OpaqueItemLess(const PassSortItem& a, const PassSortItem& b)
{
    if (a.layer != b.layer)
        return a.layer < b.layer;
    if (a.order != b.order)
        return a.order < b.order;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    // This test comes before any state or distance, so within one layer, order and queue the first
    // passes of all objects are drawn before any object's later passes.
    if (a.firstPass != b.firstPass)
        return a.firstPass > b.firstPass;
    if (a.lightmap != b.lightmap)
        return a.lightmap < b.lightmap;
    // Larger keys go first, so objects with a positive batch key precede the unbatched ones, whose
    // key is 0.
    if (a.staticBatchKey != b.staticBatchKey)
        return a.staticBatchKey > b.staticBatchKey;
    // Both keys are equal once this line is reached, so testing one of them is enough. The
    // material index separates only unbatched objects; batched ones go straight on to shader and
    // material.
    if (a.staticBatchKey == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex;
    if (a.shaderID != b.shaderID)
        return a.shaderID < b.shaderID;
    if (a.materialID != b.materialID)
        return a.materialID < b.materialID;
    if (a.pass != b.pass)
        return a.pass < b.pass;
    // Distance comes late here: state changes are grouped first, and the larger distance value
    // wins only among entries that share shader, material and pass.
    if (a.distance != b.distance)
        return a.distance > b.distance;
    if (a.distanceSortOrder != b.distanceSortOrder)
        return a.distanceSortOrder > b.distanceSortOrder;
    return a.entry.recordIndex < b.entry.recordIndex;
}

inline bool TransparentItemLess(const PassSortItem& a, const PassSortItem& b)
{
    if (a.layer != b.layer)
        return a.layer < b.layer;
    if (a.order != b.order)
        return a.order < b.order;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    // Unlike the opaque order, distance is tested right after the queue, and the smaller value
    // goes first. Drawing order matters more than shared state for blended objects, so the state
    // keys below only settle equal distances.
    if (a.distance != b.distance)
        return a.distance < b.distance;
    if (a.distanceSortOrder != b.distanceSortOrder)
        return a.distanceSortOrder < b.distanceSortOrder;
    if (a.firstPass != b.firstPass)
        return a.firstPass > b.firstPass;
    if (a.lightmap != b.lightmap)
        return a.lightmap < b.lightmap;
    if (a.staticBatchKey != b.staticBatchKey)
        return a.staticBatchKey > b.staticBatchKey;
    if (a.staticBatchKey == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex;
    if (a.shaderID != b.shaderID)
        return a.shaderID < b.shaderID;
    if (a.materialID != b.materialID)
        return a.materialID < b.materialID;
    if (a.pass != b.pass)
        return a.pass < b.pass;
    return a.entry.recordIndex < b.entry.recordIndex;
}
// The two orders again, as keys: each field of an item as an unsigned value
// whose ascending order is the field's drawing order, most significant
// first. Lexicographic order over them is the order of the functions above.
constexpr int kKeyFieldCount = 13;

// Shifts the signed range up to start at zero: -32768 becomes 0, 0 becomes 0x8000 and 32767
// becomes 0xFFFF.
uint32_t Ascending(int16_t v) { return uint32_t(int32_t(v) + 0x8000); }
// Flipping the sign bit puts negatives below positives in unsigned order: -1 becomes 0x7FFFFFFF
// and 0 becomes 0x80000000.
uint32_t Ascending(int32_t v) { return uint32_t(v) ^ 0x80000000u; }
// Maps a float to an integer of the same order. Positive floats already order by their bits and
// only need the top bit set; negative ones order backwards, so all their bits are inverted. For
// example, -1.0f (0xBF800000) gives 0x407FFFFF and 1.0f (0x3F800000) gives 0xBF800000.
uint32_t Ascending(float distance)
{
    // Equal floats give equal keys (minus zero is zero; a NaN never gets here).
    if (distance == 0.0f)
        distance = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    return (bits & 0x80000000u) != 0 ? ~bits : (bits | 0x80000000u);
}
// Batched items all get 0, so this field cannot separate them, just as the comparison skips it. An
// item with another batch key has already been told apart by the field before.
uint32_t MaterialIndexKey(const PassSortItem& item) { return item.staticBatchKey == 0 ? item.materialIndex : 0u; }

// The order of the fields must follow OpaqueItemLess test by test, or lists sorted by radix and by
// comparison would draw differently. A complement (~) turns an ascending field into a descending
// one, where the comparison uses `>`.
void OpaqueKeyFields(const PassSortItem& item, uint32_t (&f)[kKeyFieldCount])
{
    f[0] = Ascending(item.layer);
    f[1] = Ascending(item.order);
    f[2] = Ascending(item.queue);
    f[3] = ~uint32_t(item.firstPass);
    f[4] = item.lightmap;
    f[5] = ~Ascending(item.staticBatchKey);
    f[6] = MaterialIndexKey(item);
    f[7] = Ascending(item.shaderID);
    f[8] = Ascending(item.materialID);
    f[9] = item.pass;
    f[10] = ~Ascending(item.distance);
    f[11] = ~uint32_t(item.distanceSortOrder);
    f[12] = Ascending(item.entry.recordIndex);
}

// The counterpart for TransparentItemLess: distance and its sort order move up behind the queue
// and are no longer complemented, so smaller values come first.
void TransparentKeyFields(const PassSortItem& item, uint32_t (&f)[kKeyFieldCount])
{
    f[0] = Ascending(item.layer);
    f[1] = Ascending(item.order);
    f[2] = Ascending(item.queue);
    f[3] = Ascending(item.distance);
    f[4] = item.distanceSortOrder;
    f[5] = ~uint32_t(item.firstPass);
    f[6] = item.lightmap;
    f[7] = ~Ascending(item.staticBatchKey);
    f[8] = MaterialIndexKey(item);
    f[9] = Ascending(item.shaderID);
    f[10] = Ascending(item.materialID);
    f[11] = item.pass;
    f[12] = Ascending(item.entry.recordIndex);
}

// The entry rides along with its key, so that the sorted list is read out
// in order rather than gathered from the items.
struct KeyedEntry
{
    uint64_t key;
    RenderPassData entry;
};
using KeyedEntryList = std::vector<KeyedEntry, StlAllocatorWithLabel<KeyedEntry, kMemRenderer>>;

// Sorts the items' entries into `sorted` by radix over one 64-bit key per
// item. Most fields hold one value for the whole frame (a layer, a queue, a
// shader), so the fields that vary nearly always fit in 64 bits, and the
// cost stays linear in the items where a comparison sort's grows with their
// logarithm. False, leaving the order to the comparison sort, when the
// varying fields need more bits or two items tie (the comparison sort
// decides where tied entries go).
template<void (*Fields)(const PassSortItem&, uint32_t (&)[kKeyFieldCount])>
bool RadixSortItems(const std::vector<PassSortItem>& items, KeyedEntryList& sorted, KeyedEntryList& scratch)
{
    // The record index must stay the last field, since it is the one that may be left out of the
    // key below.
    constexpr int kRecordField = kKeyFieldCount - 1;
    const size_t n = items.size();
    uint32_t low[kKeyFieldCount], high[kKeyFieldCount], f[kKeyFieldCount];
    // Reads the first item, so the list must not be empty. The caller only comes here with
    // kRadixSortMinimum items or more.
    Fields(items[0], low);
    std::copy(std::begin(low), std::end(low), high);
    // Entries are listed record by record as a rule: the sort is stable, so
    // the record index, the last field, then orders the entries that agree
    // on the rest without a digit of its own.
    bool recordsAscending = true;
    for (size_t i = 1; i < n; ++i)
    {
        Fields(items[i], f);
        for (int k = 0; k < kKeyFieldCount; ++k)
        {
            low[k] = std::min(low[k], f[k]);
            high[k] = std::max(high[k], f[k]);
        }
        recordsAscending = recordsAscending && items[i - 1].entry.recordIndex <= items[i].entry.recordIndex;
    }
    // Making the range empty makes the loop below treat the field as constant, which saves its
    // bits in the key.
    if (recordsAscending)
        high[kRecordField] = low[kRecordField];
    // Only the fields that vary go into the key.
    int varying[kKeyFieldCount], shift[kKeyFieldCount];
    int varyingCount = 0;
    int bits = 0;
    // Runs from the least significant field to the most, so the last field gets the lowest bits
    // and earlier fields lie above it. Each takes just the bits its range needs: queues from 2000
    // to 2450 span 450, which fits in 9 bits.
    for (int k = kKeyFieldCount - 1; k >= 0; --k)
    {
        if (high[k] == low[k])
            continue;
        varying[varyingCount] = k;
        shift[varyingCount++] = bits;
        bits += int(std::bit_width(high[k] - low[k]));
    }
    // Any field packed after this test has a shift below 64, because a varying field needs at
    // least one bit and the total is at most 64. Larger shifts would be undefined.
    if (bits > 64)
        return false;

    sorted.resize(n);
    scratch.resize(n);
    // Rounds up to whole bytes: 13 bits need 2 digits. With no varying field there are none, and
    // the entries keep the order they were listed in.
    const int digits = (bits + 7) / 8;
    // The counts for all digits are gathered in one walk over the items. That works because moving
    // entries around in a later round does not change how often a digit value occurs.
    uint32_t counts[8][256] = {};
    for (size_t i = 0; i < n; ++i)
    {
        Fields(items[i], f);
        uint64_t key = 0;
        // Subtracting the field's minimum makes the value fit the bits reserved for it, so the
        // fields cannot overlap and a plain OR joins them.
        for (int v = 0; v < varyingCount; ++v)
            key |= uint64_t(f[varying[v]] - low[varying[v]]) << shift[v];
        sorted[i] = KeyedEntry{key, items[i].entry};
        for (int d = 0; d < digits; ++d)
            ++counts[d][(key >> (8 * d)) & 0xFF];
    }
    // Least significant digit first; a digit every key shares moves nothing.
    for (int d = 0; d < digits; ++d)
    {
        uint32_t* count = counts[d];
        const KeyedEntry* from = sorted.data();
        KeyedEntry* to = scratch.data();
        // If the first key's digit value occurs n times, all the keys share it and the round is
        // skipped, swap included.
        if (count[(from[0].key >> (8 * d)) & 0xFF] == n)
            continue;
        // Turns the counts into the position where each digit value's run begins: counts of 3, 2
        // and 4 become 0, 3 and 5.
        uint32_t start = 0;
        for (int b = 0; b < 256; ++b)
        {
            const uint32_t c = count[b];
            count[b] = start;
            start += c;
        }
        // Walking forward and advancing the start position keeps entries with the same digit in
        // their previous order. The rounds before, and the dropped record index, depend on this
        // stability.
        for (size_t i = 0; i < n; ++i)
            to[count[(from[i].key >> (8 * d)) & 0xFF]++] = from[i];
        // After each round that moved entries the result is back in `sorted`, so the caller finds
        // it there whether the number of such rounds was odd or even.
        sorted.swap(scratch);
    }
    // Equal keys are entries equal in every field but the record, which
    // they then follow in ascending order; equal there too, they tie.
    for (size_t i = 1; i < n; ++i)
        if (sorted[i].key == sorted[i - 1].key && (!recordsAscending || sorted[i].entry.recordIndex == sorted[i - 1].entry.recordIndex))
            return false;
    return true;
}

// Below this many entries the comparison sort is as quick.
constexpr size_t kRadixSortMinimum = 64;
} // namespace

// Reorders `passes` in place and leaves `records` untouched. Short lists, and lists the radix sort
// declines, go through std::sort with the matching comparison.
void SortRenderPasses(const RenderObjectDataList& records, std::vector<RenderPassData>& passes, bool opaque)
{
    // The keys live in one array kept from frame to frame (the loops run on
    // the main thread only): a large scene does not allocate and fault in a
    // fresh one for every sort.
    static std::vector<PassSortItem> s_Items;
    std::vector<PassSortItem>& items = s_Items;
    items.clear();
    items.reserve(passes.size());
    for (const RenderPassData& p : passes)
        items.push_back(MakeSortItem(records, p));
    if (items.size() >= kRadixSortMinimum)
    {
        static KeyedEntryList s_Sorted, s_Scratch;
        const bool sorted = opaque ? RadixSortItems<OpaqueKeyFields>(items, s_Sorted, s_Scratch)
                                   : RadixSortItems<TransparentKeyFields>(items, s_Sorted, s_Scratch);
        if (sorted)
        {
            // `items` still has its original order here, as the radix sort only reads it. That is
            // why a declined radix sort can fall through to the comparison sort below.
            for (size_t i = 0; i < items.size(); ++i)
                passes[i] = s_Sorted[i].entry;
            return;
        }
    }
    // Function objects, so that the sort inlines the orders.
    if (opaque)
        std::sort(items.begin(), items.end(), [](const PassSortItem& a, const PassSortItem& b) { return OpaqueItemLess(a, b); });
    else
        std::sort(items.begin(), items.end(), [](const PassSortItem& a, const PassSortItem& b) { return TransparentItemLess(a, b); });
    for (size_t i = 0; i < items.size(); ++i)
        passes[i] = items[i].entry;
}

// Decides whether one pass of a subshader is drawn for an object. Both counting and listing passes
// in RenderForward call it with the same arguments, so the two loops agree on which passes count.
bool IsPassUsedByForwardLoop(uint32_t allowedOptions, uint32_t passOptions, int lightMode, bool lightmapped, bool useRGBMLightmaps,
                             bool vertexLitMode, bool hasAdditionalLights)
{
    // A pass is refused if it asks for any option bit that is not allowed: options 1 against
    // allowed 0 fails, while a pass with no options gets through whatever is allowed.
    if ((passOptions & ~allowedOptions) != 0)
        return false;
    using namespace Prismcode;
    // An additive pass is only worth listing when the object has additional lights, because
    // DrawForwardAddPasses draws it once per such light.
    if (!vertexLitMode)
        return lightMode == kLightModeAlways || lightMode == kLightModeForwardBase || (lightMode == kLightModeForwardAdd && hasAdditionalLights);
    switch (lightMode)
    {
        case kLightModeAlways: return true;
        case kLightModeVertex: return !lightmapped;
        case kLightModeVertexLM: return lightmapped && !useRGBMLightmaps;
        case kLightModeVertexLMRGBM: return lightmapped && useRGBMLightmaps;
        default: return false;
    }
}

void SetObjectScaleAndLODFade(GfxDevice& device, float lodFade, float inverseScale)
{
    device.SetObjectInverseScale(inverseScale);
    float* fade = device.GetBuiltinParamValues().lodFade;
    fade[0] = 0.0f;
    fade[1] = 0.0f;
    fade[2] = lodFade;
    fade[3] = inverseScale;
    // Looked up once, on the first call, and kept, so later draws do not search the keyword map by
    // name.
    static const int kKeyword = ShaderKeywordMap::FindOrCreate("ENABLE_LOD_FADE");
    if (lodFade == 0.999f)
        g_CurrentShaderKeywords.Disable(kKeyword);
    else
        g_CurrentShaderKeywords.Enable(kKeyword);
}

namespace
{
// What consecutive draws must share to reuse one pass set-up.
struct ForwardBatchState
{
    // These defaults are never matched against: the first entry finds `channels` null and sets its
    // pass up regardless.
    int rendererType = -1;
    int transformType = 0;
    float inverseScale = 1.0f;
    float lodFade = 0.0f;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int lightMode = 10;
    int pass = -1;
    int lightmapIndex = 255;
    Vector4f lightmapST{1.0f, 1.0f, 0.0f, 0.0f};
    uint32_t propertiesHash = 0;
    const ForwardLightsBlock* lights = nullptr;
    bool receivesShadows = false;

    // `o` is the state of the last set-up, not of the last draw, so small differences cannot add
    // up along a run of draws. With a fade of 0.50 set up, 0.55 may join (0.05 is within 0.0625)
    // but 0.60 starts a new set-up. The world matrix is absent because it is handed to the batcher
    // with each draw.
    bool Matches(const ForwardBatchState& o) const
    {
        if ((lights == nullptr) != (o.lights == nullptr) || (lights != nullptr && !lights->Equals(*o.lights)))
            return false;
        return rendererType == o.rendererType && receivesShadows == o.receivesShadows && transformType == o.transformType && material == o.material && shader == o.shader &&
               subShader == o.subShader && lightMode == o.lightMode && pass == o.pass && std::fabs(inverseScale - o.inverseScale) <= 0.000001f &&
               std::fabs(lodFade - o.lodFade) <= 0.0625f && lightmapIndex == o.lightmapIndex && lightmapST.x == o.lightmapST.x &&
               lightmapST.y == o.lightmapST.y && lightmapST.z == o.lightmapST.z && lightmapST.w == o.lightmapST.w && propertiesHash == o.propertiesHash;
    }
};

// A statically batched renderer's lightmap coordinates are baked into the
// batch's vertices.
Vector4f LightmapScaleOffset(const BaseRenderer& renderer)
{
    // The identity scale and offset keep the baked coordinates from being transformed a second
    // time.
    return renderer.GetStaticBatchMeshID() != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.m_LightmapTilingOffset;
}

// Bit 0 is allowed only when the current quality level has soft vegetation. Without settings or a
// level nothing is allowed, so passes that carry any option are left out.
uint32_t AllowedRenderOptions()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentLevel() : nullptr;
    return level != nullptr && level->softVegetation ? 1u : 0u;
}

// Without quality settings or a current level the count is zero.
int CurrentPixelLightCount()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentLevel() : nullptr;
    return level != nullptr ? level->pixelLightCount : 0;
}

// The reference points into the buffer and dies when the buffer grows. While blocks are still
// being added, keep the offset and fetch the block again for each record.
const ForwardLightsBlock& BlockAt(const std::vector<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
}

bool HasForwardAddPass(const Prismcode::SubShader& subShader)
{
    for (int p = 0; p < subShader.GetPassCount(); ++p)
        if (subShader.GetPass(p)->GetLightMode() == Prismcode::kLightModeForwardAdd)
            return true;
    return false;
}

// The per-pixel passes of the additional lights: one draw per light, each
// inside the light's screen rectangle.
// An additional light that casts shadows in this call: its map (null
// until rendered), the map's world-to-shadow matrix and the box of its
// receivers.
struct ShadowedLightData
{
    // Identifies the entry: lookups compare this pointer, not the light's contents, so it must
    // come from the same active-light list as the light blocks.
    const ActiveLight* light = nullptr;
    RenderTexture* texture = nullptr;
    Matrix4x4f worldToShadow;
    Vector3f receiverMin;
    Vector3f receiverMax;
};

// Returns null for a light without an entry, which the caller draws unshadowed.
const ShadowedLightData* FindShadowedLight(const std::vector<ShadowedLightData>& lights, const ActiveLight* light)
{
    for (const ShadowedLightData& d : lights)
        if (d.light == light)
            return &d;
    return nullptr;
}

// Expects a box that is either real or inverted (minimum at +infinity, maximum at -infinity). From
// the inverted one, the first object's box replaces both corners without a special case.
void GrowBox(Vector3f& mn, Vector3f& mx, const AABB& box)
{
    const Vector3f a = box.GetMin(), b = box.GetMax();
    mn = Vector3f(std::min(mn.x, a.x), std::min(mn.y, a.y), std::min(mn.z, a.z));
    mx = Vector3f(std::max(mx.x, b.x), std::max(mx.y, b.y), std::max(mx.z, b.z));
}

// Builds a centre and half size from the two corners, widened by 0.01 on each side so that a flat
// receiver still gets a box with some depth. Corners at 0 and 2 give centre 1 and half size 1.01.
AABB PaddedBox(const Vector3f& mn, const Vector3f& mx)
{
    const Vector3f pad(0.01f, 0.01f, 0.01f);
    return AABB(((mn - pad) + (mx + pad)) * 0.5f, ((mx + pad) - (mn - pad)) * 0.5f);
}

// Draws one additive pass of one object once for each additional light in its block. The scissor
// state found on entry is saved first and put back after each light that changed it.
void DrawForwardAddPasses(RenderLoop& loop, const RenderObjectData& record, const ForwardLightsBlock& block, int pass, int subShader,
                          RendererBatcher& batcher, bool receivesShadows, const std::vector<ShadowedLightData>& shadowedLights)
{
    GfxDevice& device = GetGfxDevice();
    const bool scissorWasOn = device.IsScissorEnabled();
    int scissor[4] = {0, 0, 0, 0};
    device.GetScissorRect(scissor);
    const Rectf viewport = loop.GetCamera().GetCameraRect(true);
    // The block's array holds the additional lights first and the vertex lights after them, so
    // only the first `addLightCount` entries belong here.
    const ActiveLight* const* lights = block.GetLights();
    for (int k = 0; k < block.addLightCount; ++k)
    {
        const ActiveLight& active = *lights[k];
        // Only the last additional light is scaled by the block's blend factor; the ones before it
        // count in full.
        const float blend = k == block.addLightCount - 1 ? block.lastAddLightBlend : 1.0f;
        SetupForwardAddLight(*active.light, blend);
        // A directional light reaches the whole screen, so it gets no scissor rectangle.
        const bool local = active.lightType != Light::kDirectional;
        if (local)
            SetLightScissorRect(active.screenRect, viewport, loop.GetCamera().HasTargetTexture());
        // The light's own shadow, when it has a map in this call.
        const ShadowedLightData* shadowed = nullptr;
        // An entry can exist without a texture when its map could not be rendered. It is then
        // treated like no entry, so no shadow keywords are set for a missing map.
        if (receivesShadows && active.light->GetShadows() != 0)
            if ((shadowed = FindShadowedLight(shadowedLights, &active)) != nullptr && shadowed->texture == nullptr)
                shadowed = nullptr;
        if (shadowed != nullptr)
        {
            SetShadowReceiverParams(loop.GetCamera(), *active.light, *shadowed->texture, shadowed->worldToShadow);
            SetShadowKeywordsForLight(active.lightType, active.light->GetShadows(), !local, SoftShadowsAllowed());
        }
        // The renderer's own properties have to be in place before the pass is set, since
        // SetPassWithShader below uses the material they are applied to.
        CustomPropertiesOverride lent;
        record.visibleNode->renderer->ApplyCustomProperties(*record.material, record.shader, subShader, lent);
        if (const ChannelBindings* channels = record.material->SetPassWithShader(pass, record.shader, subShader))
        {
            batcher.Add(*record.visibleNode->renderer, record.subsetIndex, channels, record.visibleNode->worldMatrix, record.visibleNode->transformType);
            // Flushed inside the loop because the next light replaces the light constants, scissor
            // and shadow keywords that this draw depends on.
            batcher.Flush();
        }
        // The next light may have no map, and would otherwise select a shadow variant left over
        // from this one.
        if (shadowed != nullptr)
            SetShadowKeywordsOff();
        if (local)
            SetLightScissorEnabled(scissorWasOn ? 1 : 0, scissor);
    }
}

void DrawRenderables(RenderLoop& loop, int from, int to, bool inclusive, RendererBatcher& batcher)
{
    RenderManager& manager = GetRenderManager();
    // Tested before the flush, so a camera without renderables does not have its batches broken up
    // at every queue change.
    if (manager.GetCameraRenderables().empty())
        return;
    // Draws already collected belong before the renderables and must reach the device first.
    batcher.Flush();
    manager.DrawCameraRenderables(loop.GetCamera(), from, to, inclusive);
}
} // namespace

// Works in four steps: choose subshaders, lights and passes for each record; sort the passes;
// render the shadow maps; draw. `opaque` selects the sort order and also whether shadows are
// considered at all. `clearTarget` clears the camera's target after the shadow maps and before the
// first object.
void RenderForward(RenderLoop& loop, const RenderObjectDataList& records, bool opaque, bool clearTarget)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.GetCamera();
    const uint32_t allowed = AllowedRenderOptions();
    std::vector<RenderPassData> passes;
    // A record that is skipped keeps -1 here and offset 0 in `blockOffsets`. Neither is read
    // later, because such a record adds no pass entry.
    std::vector<int> subShaders(records.size(), -1);
    passes.reserve(records.size());
    // One light block per record, packed in one buffer and addressed by
    // offset (the buffer may move while it grows).
    const CullResults* cull = loop.GetCullResults();
    const ActiveLights* activeLights = cull != nullptr ? cull->activeLights.get() : nullptr;
    static const ActiveLights kNoLights;
    const ActiveLights& lights = activeLights != nullptr ? *activeLights : kNoLights;
    const RenderSettings* ambientSettings = GetRenderSettingsPtr();
    const ColorRGBAf ambient = ambientSettings != nullptr ? GammaToActiveColorSpace(ambientSettings->GetAmbientLight()) : ColorRGBAf(0, 0, 0, 0);
    const int pixelLightCount = CurrentPixelLightCount();
    std::vector<uint8_t> lightBlocks;
    // An estimate of three light pointers per block. Larger blocks only make the buffer grow.
    lightBlocks.reserve(records.size() * (sizeof(ForwardLightsBlock) + 3 * sizeof(void*)));
    std::vector<size_t> blockOffsets(records.size(), 0);
    // Shadows only for opaque objects, on devices and quality levels that
    // have them, within the camera's shadow range.
    const ShadowCullData* shadowCull = cull != nullptr ? cull->shadowCullData.get() : nullptr;
    const bool shadows = opaque && shadowCull != nullptr && shadowCull->valid && ShadowsEnabledForFrame();
    const ActiveLight* mainShadowLight = nullptr;
    std::vector<ShadowedLightData> shadowedLights;
    const float inf = std::numeric_limits<float>::infinity();
    // Starts inverted, so the first receiver's box sets both corners.
    Vector3f receiverMin(inf, inf, inf), receiverMax(-inf, -inf, -inf);
    for (size_t i = 0; i < records.size(); ++i)
    {
        const RenderObjectData& record = records[i];
        Shader* shader = record.shader;
        // A shader loaded from data parses on first use.
        if (shader != nullptr)
            shader->ParseIfNeeded();
        const Prismcode::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            continue;
        const bool lightmapped = record.lightmapIndex >= 0 && record.lightmapIndex < 254;
        int sub = record.subShaderIndex;
        bool vertexLit = false;
        // A subshader already chosen in the record is taken as it is and drawn in forward mode.
        // Otherwise the forward path is tried first, then a vertex-lit one that suits the object's
        // lightmapping.
        if (sub < 0)
        {
            sub = runtime->GetPathSubShader(Prismcode::kRenderPathForward);
            if (sub < 0)
            {
                sub = runtime->GetPathSubShader(lightmapped ? Prismcode::kRenderPathVertexLightmaps : Prismcode::kRenderPathVertex);
                // Stays set even when the active subshader is used in the end, so from that one
                // only vertex-type and unlit passes can be drawn.
                vertexLit = true;
            }
            // A shader made only of unlit passes names no path: its active
            // subshader draws them.
            if (sub < 0)
                sub = runtime->GetActiveSubShaderIndex();
        }
        if (sub < 0 || sub >= runtime->GetSubShaderCount())
            continue;
        subShaders[i] = sub;
        const Prismcode::SubShader& subShader = runtime->GetSubShader(sub);
        const VisibleNode& node = *record.visibleNode;
        const int* nodeLights = nullptr;
        int nodeLightCount = 0;
        if (cull != nullptr)
            cull->GetNodeLights(node, nodeLights, nodeLightCount);
        blockOffsets[i] = FindForwardLightsForObject(lightBlocks, nodeLights, nodeLightCount, lights, MakeLightRendererRecord(node), lightmapped,
                                                     false, vertexLit, pixelLightCount, !HasForwardAddPass(subShader), ambient);
        const bool additional = BlockAt(lightBlocks, blockOffsets[i]).addLightCount > 0;
        int used[2];
        int count = 0;
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            const Prismcode::Pass& pass = *subShader.GetPass(p);
            if (!IsPassUsedByForwardLoop(allowed, pass.GetFlags() & 0xFFFF, pass.GetLightMode(), lightmapped, false, vertexLit, additional))
                continue;
            if (count < 2)
                used[count] = p;
            ++count;
        }
        // Passes are counted in a walk of their own because the flag for several passes goes into
        // each entry, the first included, when the total must already be known.
        bool first = true;
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            const Prismcode::Pass& pass = *subShader.GetPass(p);
            if (!IsPassUsedByForwardLoop(allowed, pass.GetFlags() & 0xFFFF, pass.GetLightMode(), lightmapped, false, vertexLit, additional))
                continue;
            RenderPassData entry;
            entry.recordIndex = int32_t(i);
            // Packs the pass index into bits 0 to 7 and the light mode into bits 8 to 15, with the
            // flags added: pass 2 with light mode 4 gives 0x0402. The sort and the draw loop
            // unpack the same layout.
            entry.data = uint32_t(p & 0xFF) | (uint32_t(pass.GetLightMode() & 0xFF) << 8) | (first ? kPassFirstBit : 0u) |
                         (count >= 2 ? kPassMultipleBit : 0u);
            passes.push_back(entry);
            first = false;
        }
        (void)used;
        // The main light's shadow receivers: the first shadowed main light
        // met, and the box of every object it lights inside the shadow
        // range.
        if (shadows && record.visibleNode->renderer->m_ReceiveShadows && IsInShadowRange(*shadowCull, node.worldAABB))
        {
            const ActiveLight* main = BlockAt(lightBlocks, blockOffsets[i]).mainLight;
            // One main light at most gets a shadow map in a call. Objects lit by a different main
            // light neither widen the receiver box nor read the map later.
            if (main != nullptr && main->light->GetShadows() != 0 && (mainShadowLight == nullptr || mainShadowLight == main))
            {
                mainShadowLight = main;
                receiverMin = Vector3f(std::min(receiverMin.x, node.worldAABB.GetMin().x), std::min(receiverMin.y, node.worldAABB.GetMin().y),
                                       std::min(receiverMin.z, node.worldAABB.GetMin().z));
                receiverMax = Vector3f(std::max(receiverMax.x, node.worldAABB.GetMax().x), std::max(receiverMax.y, node.worldAABB.GetMax().y),
                                       std::max(receiverMax.z, node.worldAABB.GetMax().z));
            }
            // The additional lights with shadows, when the additional pass
            // can receive them.
            if (subShader.ForwardAddSupportsShadows())
            {
                const ForwardLightsBlock& block = BlockAt(lightBlocks, blockOffsets[i]);
                const ActiveLight* const* blockLights = block.GetLights();
                for (int k = 0; k < block.addLightCount; ++k)
                {
                    const ActiveLight* add = blockLights[k];
                    if (add == nullptr || add->light->GetShadows() == 0)
                        continue;
                    // Each light has one entry however many objects it reaches; further objects
                    // only widen its receiver box.
                    auto it = std::find_if(shadowedLights.begin(), shadowedLights.end(), [&](const ShadowedLightData& d) { return d.light == add; });
                    if (it != shadowedLights.end())
                    {
                        GrowBox(it->receiverMin, it->receiverMax, node.worldAABB);
                        continue;
                    }
                    if (add->lightType != Light::kDirectional)
                    {
                        // A light whose whole range lies beyond the shadow
                        // distance throws no shadow in it.
                        const Matrix4x4f& view = loop.GetWorldToCamera();
                        const Vector3f p = add->light->GetWorldPosition();
                        // The third row of the view matrix gives view-space z, which is negative
                        // in front of the camera, so the negation yields a depth. With a shadow
                        // distance of 50, a light at depth 70 with range 10 starts at 60 and is
                        // skipped; with range 30 it starts at 40 and is kept.
                        const float depth = -(view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z + view.Get(2, 3));
                        if (shadowCull->shadowDistance < depth - add->light->GetRange())
                            continue;
                    }
                    ShadowedLightData entry;
                    entry.light = add;
                    entry.receiverMin = Vector3f(inf, inf, inf);
                    entry.receiverMax = Vector3f(-inf, -inf, -inf);
                    GrowBox(entry.receiverMin, entry.receiverMax, node.worldAABB);
                    shadowedLights.push_back(entry);
                }
            }
        }
    }
    // Only the entries move. Record indices still match `subShaders` and `blockOffsets`, which are
    // not sorted.
    SortRenderPasses(records, passes, opaque);

    // The main light's shadow map, before anything of the camera is drawn.
    SetShadowKeywordsOff();
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow;
    worldToShadow.SetIdentity();
    // The shadow renders write their split state into a copy; the receivers
    // here read the maps directly, one split each.
    ShadowCullData shadowCullCopy;
    if (shadowCull != nullptr)
    {
        // The cull results stay unchanged, so a later render from the same cull does not see this
        // call's split state.
        shadowCullCopy = *shadowCull;
        shadowCullCopy.readThroughScreen = false;
    }
    if (mainShadowLight != nullptr)
    {
        const Vector3f pad(0.01f, 0.01f, 0.01f);
        const AABB receivers(((receiverMin - pad) + (receiverMax + pad)) * 0.5f, ((receiverMax + pad) - (receiverMin - pad)) * 0.5f);
        Matrix4x4f splits[4];
        shadowMap = RenderShadowMapForLight(shadowCullCopy, *mainShadowLight, receivers, splits);
        // Only the first split's matrix is kept, since the map has a single split here.
        worldToShadow = splits[0];
    }
    for (ShadowedLightData& entry : shadowedLights)
    {
        const Light& light = *entry.light->light;
        // The casters' pass takes the variant of the light's kind.
        SetShadowKeywordsForLight(light.GetType(), light.GetShadows(), false, SoftShadowsAllowed());
        // Rendering a shadow map can leave another view matrix on the device, so the camera's is
        // set again before each light.
        device.SetViewMatrix(loop.GetWorldToCamera().GetPtr());
        Matrix4x4f splits[4];
        // A null result is allowed: the light is then drawn without shadows, and the release at
        // the end passes over it.
        entry.texture = RenderShadowMapForLight(shadowCullCopy, *entry.light, PaddedBox(entry.receiverMin, entry.receiverMax), splits);
        entry.worldToShadow = splits[0];
        SetShadowKeywordsOff();
    }
    if (mainShadowLight != nullptr || !shadowedLights.empty())
    {
        // Shadow maps are rendered into targets of their own. The camera's target has to be bound
        // again before the clear and the draws below; without any shadow light it was never
        // replaced.
        camera.SetupRender(Camera::kRenderFlagSetRenderTarget);
        SetShadowKeywordsOff();
    }

    device.SetViewMatrix(loop.GetWorldToCamera().GetPtr());
    if (clearTarget)
        camera.Clear(false);
    const RenderSettings* settings = GetRenderSettingsPtr();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    RendererBatcher batcher;
    ForwardBatchState previous;
    const ChannelBindings* channels = nullptr;
    int lastQueue = loop.GetQueueStart();
    // Forces the first entry to draw the renderables, even if its queue is no higher than the
    // start of the loop's range.
    bool renderablesBefore = true;
    for (const RenderPassData& entry : passes)
    {
        const RenderObjectData& record = records[size_t(entry.recordIndex)];
        // Layer and order are sorted ahead of the queue, so the queue can fall again between
        // entries. Renderables are drawn only when it rises above the highest queue reached so
        // far.
        if (record.queue > lastQueue || renderablesBefore)
        {
            DrawRenderables(loop, loop.GetQueueStart(), record.queue, true, batcher);
            lastQueue = record.queue;
            renderablesBefore = false;
        }
        BaseRenderer& renderer = *record.visibleNode->renderer;
        ForwardBatchState state;
        state.rendererType = renderer.GetRendererType();
        state.transformType = record.visibleNode->transformType;
        state.inverseScale = record.visibleNode->inverseScale;
        state.lodFade = record.visibleNode->lodFade;
        state.material = record.material;
        state.shader = record.shader;
        state.subShader = subShaders[size_t(entry.recordIndex)];
        state.lightMode = int((entry.data >> 8) & 0xFF);
        state.pass = PassIndex(entry.data);
        state.lightmapIndex = record.lightmapIndex;
        state.lightmapST = LightmapScaleOffset(renderer);
        state.propertiesHash = renderer.GetCustomPropertiesHash();
        // `lightBlocks` no longer grows at this point, so the block pointers kept in `state` and
        // `previous` stay valid through the loop.
        const ForwardLightsBlock& block = BlockAt(lightBlocks, blockOffsets[size_t(entry.recordIndex)]);
        state.lights = &block;
        // `shadowCull` cannot be null when it is dereferenced here: a shadow light was only
        // recorded if `shadows` was true, which requires it.
        state.receivesShadows = (mainShadowLight != nullptr || !shadowedLights.empty()) && renderer.m_ReceiveShadows &&
                                IsInShadowRange(*shadowCull, record.visibleNode->worldAABB);
        if (state.lightMode == Prismcode::kLightModeForwardAdd)
        {
            // The collected draws still need the pass set up for them, which the additive passes
            // are about to replace.
            batcher.Flush();
            if (settings != nullptr)
                settings->SetupAmbient();
            SetObjectScaleAndLODFade(device, state.lodFade, state.inverseScale);
            DrawForwardAddPasses(loop, record, block, state.pass, state.subShader, batcher, state.receivesShadows, shadowedLights);
            // The next entry sets its pass up again.
            channels = nullptr;
            continue;
        }
        // `channels` is null at the start, after an additive pass and after a pass that could not
        // be set. In each case the next entry does the full set-up even if its state matches.
        if (channels == nullptr || !state.Matches(previous))
        {
            // Must come before any device state changes, or the draws collected so far would be
            // issued with the next object's lights and material.
            batcher.Flush();
            previous = state;
            if (settings != nullptr)
                settings->SetupAmbient();
            SetObjectScaleAndLODFade(device, state.lodFade, state.inverseScale);
            switch (state.lightMode)
            {
                case Prismcode::kLightModeVertex:
                case Prismcode::kLightModeVertexLM:
                case Prismcode::kLightModeVertexLMRGBM:
                    device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
                    SetupLightmaps(lightmaps, state.lightmapIndex, state.lightmapST, true);
                    // The vertex lights follow the additional ones in the block's array, hence the
                    // offset.
                    SetupVertexLights(block.vertexLightCount, block.GetLights() + block.addLightCount);
                    break;
                case Prismcode::kLightModeForwardBase:
                    device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
                    SetupForwardBaseLights(block);
                    SetupLightmaps(lightmaps, state.lightmapIndex, state.lightmapST, false);
                    // The map belongs to `mainShadowLight` alone. An object with another main
                    // light would read a shadow that is not its light's.
                    if (state.receivesShadows && shadowMap != nullptr && block.mainLight == mainShadowLight)
                    {
                        const Light& light = *mainShadowLight->light;
                        SetShadowReceiverParams(camera, light, *shadowMap, worldToShadow);
                        SetShadowKeywordsForLight(light.GetType(), light.GetShadows(), true, SoftShadowsAllowed());
                    }
                    break;
                case Prismcode::kLightModeAlways:
                {
                    // Passes of this kind take no light from the block, so the ambient harmonics
                    // are zeroed rather than left over from the object before.
                    const float zero[9][3] = {};
                    SetSHShaderConstants(zero);
                    SetupLightmaps(lightmaps, state.lightmapIndex, state.lightmapST, false);
                    break;
                }
                default: break;
            }
            CustomPropertiesOverride lent;
            renderer.ApplyCustomProperties(*record.material, record.shader, state.subShader, lent);
            channels = record.material->SetPassWithShader(state.pass, record.shader, state.subShader);
            // The keywords are needed only while the pass is being set, where they select the
            // shader variant. Turning them off here keeps them out of the next set-up.
            if (state.lightMode == Prismcode::kLightModeForwardBase)
                SetShadowKeywordsOff();
        }
        // The pass could not be set, so this entry is not drawn.
        if (channels == nullptr)
            continue;
        batcher.Add(renderer, record.subsetIndex, channels, record.visibleNode->worldMatrix, record.visibleNode->transformType);
    }
    // The last batch may still read the shadow maps, so it has to be drawn before they are
    // released.
    batcher.Flush();
    SetShadowKeywordsOff();
    if (shadowMap != nullptr)
        ReleaseTemporaryRenderTexture(shadowMap);
    for (ShadowedLightData& entry : shadowedLights)
        if (entry.texture != nullptr)
            ReleaseTemporaryRenderTexture(entry.texture);
    // Draws the renderables behind the last object's queue. It also runs when no pass was listed,
    // so a camera without visible objects still gets its renderables.
    DrawRenderables(loop, loop.GetQueueStart(), loop.GetQueueEnd(), false, batcher);
    // Renderables may have set a view matrix of their own; whatever follows finds the camera's
    // again.
    device.SetViewMatrix(loop.GetWorldToCamera().GetPtr());
}

namespace
{
// Matches the signature of the camera's scene drawer. The rendering path is worked out anew for
// each draw rather than taken from the cull.
void DrawThroughRenderLoop(Camera& camera, CullResults& cull) { DoRenderLoop(camera.GetRenderLoop(), camera.CalculateRenderingPath(), cull); }
} // namespace

// Registers the function above as the one cameras call to draw their scene, so it has to run
// before a camera is expected to draw through this loop.
void InstallForwardRenderLoop() { SetCameraSceneDrawer(&DrawThroughRenderLoop); }
