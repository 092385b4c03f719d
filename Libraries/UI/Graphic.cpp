/*
 * The base of drawable UI components: changes to colour, material, size or canvas become dirty
 * flags, and the graphic queues itself with CanvasUpdateRegistry. At the PreRender step Rebuild
 * acts on those flags, passing vertices and material to the CanvasRenderer. Vertices take one of
 * two routes: a direct fill writes them straight into the renderer, or OnFillVBO fills a pooled
 * list that the vertex modifiers may change before it is handed over. The graphic also keeps its
 * cached canvas and its GraphicRegistry entry in step, so it has to be unregistered from the old
 * canvas before or as the cache moves on. The quad writers in the first half serve the fills and
 * depend on the exact byte layout of UIVertex.
 */
#include "Libraries/UI/Graphic.h"
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif
#include "Libraries/UI/CanvasUpdateRegistry.h"
#include "Libraries/UI/GraphicRegistry.h"
#include "Libraries/UI/LayoutRebuilder.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/UI/UIEventQueries.h"

namespace TevloEngine::UI
{
// Shared by all graphics and filled on first need. The material and the texture are fetched again
// whenever op_Implicit says the object is gone, while the pool is made once by GetVertexList.
Material* Graphic::s_DefaultUI = nullptr;
Texture2D* Graphic::s_WhiteTexture = nullptr;
ObjectPoolOf<UIVertexList*>* Graphic::s_VboPool = nullptr;

namespace
{
using Support::Virtual;
// Room for 75 quads (300 / 4), so small fills never have to grow a pooled list.
constexpr int32_t kPooledVertexCapacity = 300;

ScriptClass* VertexClass() { return ScriptClassSlot<UIVertex>::klass; }

// Only the pointer's type changes, the address stays that of the graphic. RegisterGraphicClass
// declares the interface on the class, which is what makes the object usable as one.
ICanvasElement* AsElement(Graphic* g) { return reinterpret_cast<ICanvasElement*>(g); }

// The components of this object that implement an interface.
ScriptListOf<Component*>* ComponentsOf(Component* self, ScriptClass* interfaceClass)
{
    // The list comes from the pool, so the caller has to give it back with
    // ComponentListPool::Release once it has finished with the entries.
    ScriptListOf<Component*>* list = ComponentListPool::Get();
    self->GetComponents(TypeObjectOfClass(interfaceClass), list);
    return list;
}

// No bounds check here: `i` has to stay below the list's _size, because the array behind it can be
// longer.
Component* At(ScriptListOf<Component*>* list, int32_t i) { return list->Items()->Data()[i]; }

// The rect of the graphic whose vertices are being filled, as UpdateGeometry
// read it: the same read again gives the same rect while no transform
// changed and no object was deleted. Main thread.
struct FillRect
{
    // Null outside a fill, so no graphic can match it and PixelAdjustedRectOn reads the rect
    // itself.
    const Graphic* graphic = nullptr;
    Rect rect{};
    // The two serials as they stood when the rect was read. If either has moved on, the stored
    // rect no longer counts.
    uint32_t transforms = 0;
    uint32_t deleted = 0;
};
FillRect g_FillRect;

// Marks the rect for the fill in its scope and forgets it after (also when
// the fill raises).
class FillRectScope
{
public:
    // The previous entry is kept so that a fill started inside another one gives the outer fill
    // its rect back when it ends.
    FillRectScope(const Graphic* graphic, const Rect& rect) : m_Previous(g_FillRect)
    {
        g_FillRect = FillRect{graphic, rect, TransformChangeSerial(), DeletedObjectSerial()};
    }
    ~FillRectScope() { g_FillRect = m_Previous; }
    FillRectScope(const FillRectScope&) = delete;
    FillRectScope& operator=(const FillRectScope&) = delete;

private:
    FillRect m_Previous;
};

void InvokeCallback(Events::TevloAction* callback)
{
    if (callback != nullptr)
        ScriptDelegateInvoke(callback, nullptr);
}

// The combined list is the return value, so callers have to store it back into their field, as the
// Register methods do.
Events::TevloAction* Combine(Events::TevloAction* list, Events::TevloAction* action)
{
    return static_cast<Events::TevloAction*>(ScriptDelegateCombine(list, action));
}
Events::TevloAction* Remove(Events::TevloAction* list, Events::TevloAction* action)
{
    return static_cast<Events::TevloAction*>(ScriptDelegateRemove(list, action));
}

} // namespace

// ---- Pooled vertex lists

UIVertexList* GetVertexList()
{
    // Made at the first request. ReleaseVertexList uses the pool without a test, which holds
    // because a list to release was obtained here first.
    if (Graphic::s_VboPool == nullptr)
        Graphic::s_VboPool = static_cast<ObjectPoolOf<UIVertexList*>*>(NewObjectPool(ScriptGetGenericListClass(VertexClass()), nullptr, nullptr));
    auto* list = static_cast<UIVertexList*>(Graphic::s_VboPool->Get());
    // A list that is new or still short gets a larger array once. ReleaseVertexList leaves the
    // array in place, so the same list passes this test the next time it is taken.
    if (ScriptArrayLength(list->_items) < uintptr_t(kPooledVertexCapacity))
    {
        ScriptArray* room = ScriptArrayNew(VertexClass(), kPooledVertexCapacity);
        if (room == nullptr)
            ScriptRaiseCorlib("System", "OutOfMemoryException", "the vertex list could not grow");
        std::memcpy(ScriptArrayData(room), ScriptArrayData(list->_items), size_t(list->_size) * sizeof(UIVertex));
        list->_items = room;
    }
    return list;
}

// Empties the list but keeps its array, so the next user starts with the capacity already reached.
// The old vertices stay in memory beyond _size, which is why AppendVertices hands out slots with
// leftover content. Null is ignored.
void ReleaseVertexList(UIVertexList* list)
{
    if (list == nullptr)
        return;
    list->_size = 0;
    ++list->_version;
    Graphic::s_VboPool->Release(list);
}

// Makes room for `count` vertices and returns the first new slot. The slots are not cleared, so
// the caller must write every field of each one. The pointer holds only until the list next grows,
// since growing replaces the array. With 298 vertices in an array of 300, adding 4 needs 302 and
// moves the list to an array of 600; an empty array asked for 9 goes from 4 to 8 to 16.
UIVertex* AppendVertices(UIVertexList* list, int32_t count)
{
    ScriptNullCheck(list);
    const uintptr_t capacity = ScriptArrayLength(list->_items);
    const uintptr_t needed = uintptr_t(list->_size) + uintptr_t(count);
    if (needed > capacity)
    {
        // Doubling, as one Add at a time grows the list.
        uintptr_t grownCapacity = capacity < 4 ? 4 : capacity;
        while (grownCapacity < needed)
        {
            // Tested before doubling, so the capacity never passes the int32 range: the largest
            // value let through is 1073741822, which doubles to 2147483644.
            if (grownCapacity >= uintptr_t(INT32_MAX / 2))
                ScriptRaiseCorlib("System", "OutOfMemoryException", "the vertex list cannot grow any further");
            grownCapacity *= 2;
        }
        ScriptArray* grown = ScriptArrayNew(VertexClass(), intptr_t(grownCapacity));
        if (grown == nullptr)
            ScriptRaiseCorlib("System", "OutOfMemoryException", "the vertex list could not grow");
        std::memcpy(ScriptArrayData(grown), ScriptArrayData(list->_items), size_t(list->_size) * sizeof(UIVertex));
        list->_items = grown;
    }
    // Taken after any growth, because list->_items may be a different array by now.
    UIVertex* slots = list->Items()->Data() + list->_size;
    list->_size += count;
    // The version moves by as much as `count` single Adds would move it.
    list->_version += count;
    return slots;
}

void AddVertex(UIVertexList* list, const UIVertex& vertex) { *AppendVertices(list, 1) = vertex; }

// Entry i of `xy` and entry i of `uv` describe the same corner, four of each. The order given by
// the caller is the order written, so it decides the winding of the quad.
void AddQuadVertices(UIVertexList* list, Color32 color, const Vector2* xy, const Vector2* uv)
{
    UIVertex* out = AppendVertices(list, 4);
    // Each vertex is written in place, field by field, from the template's
    // fields held once per quad (a vertex built on the stack and copied whole
    // reads back bytes the processor is still storing).
    const UIVertex& base = UIVertex::simpleVert;
    const Vector3 normal = base.normal;
    const Vector2 uv1 = base.uv1;
    const Vector4 tangent = base.tangent;
    for (int i = 0; i < 4; ++i)
    {
        UIVertex& v = out[i];
        v.position = {xy[i].x, xy[i].y, 0.0f};
        v.normal = normal;
        v.color = color;
        v.uv0 = uv[i];
        v.uv1 = uv1;
        v.tangent = tangent;
    }
}

namespace
{
// A vertex written as the runs of bytes that change per corner (position x
// and y, uv0) and the runs that stay those of the stamp (z and normal,
// colour, uv1 and tangent), each run one store.
static_assert(sizeof(UIVertex) == 60 && offsetof(UIVertex, position) == 0 && offsetof(UIVertex, normal) == 12 &&
    offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 && offsetof(UIVertex, uv1) == 36 && offsetof(UIVertex, tangent) == 44);

// UIVertex.simpleVert with the colour, at z 0: the part of every corner's
// vertex that is not its position or uv0.
UIVertex Stamp(Color32 color)
{
    // Both QuadWriter forms and the AVX writer start from this one vertex, which keeps their
    // constant bytes the same.
    UIVertex stamp = UIVertex::simpleVert;
    stamp.position.z = 0.0f;
    stamp.color = color;
    return stamp;
}

#if defined(__SSE2__)
// A vertex as four 16-byte stores, at 0, 16, 32 and 44 (the last two
// overlap on the tangent's x): the stamp's bytes in registers, with the
// corner's x and y, u and v moved into their lanes.
struct QuadWriter
{
    __m128 zNormalX; // lanes 0, 1: z (0) and normal.x
    __m128 normalYZColor; // normal.y, normal.z, the colour's four bytes, (u)
    __m128 uv1TangentX; // (v), uv1.x, uv1.y, tangent.x
    __m128 tangent;

    explicit QuadWriter(Color32 color)
    {
        // The 60 bytes of a vertex seen as 15 floats: position 0 to 2, normal 3 to 5, colour 6,
        // uv0 7 and 8, uv1 9 and 10, tangent 11 to 14. The colour is four bytes and not a number,
        // so its lane is only ever moved and never used in arithmetic.
        float f[15];
        const UIVertex stamp = Stamp(color);
        std::memcpy(f, &stamp, sizeof(f));
        // The lanes set to 0.0f here and in the next two registers are placeholders that Put
        // replaces or leaves out of the store.
        zNormalX = _mm_setr_ps(f[2], f[3], 0.0f, 0.0f);
        normalYZColor = _mm_setr_ps(f[4], f[5], f[6], 0.0f);
        uv1TangentX = _mm_setr_ps(0.0f, f[9], f[10], f[11]);
        tangent = _mm_setr_ps(f[11], f[12], f[13], f[14]);
    }
    // `u` and `v` in lane 0.
    __attribute__((always_inline)) void Put(unsigned char* out, float x, float y, __m128 u, __m128 v) const
    {
        // Gives (x, y, 0, 0). The store at byte 0 then joins its low half with z and normal.x.
        const __m128 xy = _mm_unpacklo_ps(_mm_set_ss(x), _mm_set_ss(y));
        // (u, colour) in the low lanes, then (normal.y, normal.z, colour, u).
        const __m128 uColor = _mm_move_ss(_mm_shuffle_ps(normalYZColor, normalYZColor, _MM_SHUFFLE(2, 2, 2, 2)), u);
        _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_movelh_ps(xy, zNormalX));
        // The selector takes lanes 0 and 1 of the first register and lanes 1 and 0 of uColor, so
        // floats 4 to 7 become normal.y, normal.z, colour, u.
        _mm_storeu_ps(reinterpret_cast<float*>(out + 16), _mm_shuffle_ps(normalYZColor, uColor, _MM_SHUFFLE(0, 1, 1, 0)));
        // Floats 8 to 11: v replaces the placeholder in lane 0, ahead of uv1 and tangent.x.
        _mm_storeu_ps(reinterpret_cast<float*>(out + 32), _mm_move_ss(uv1TangentX, v));
        // Floats 11 to 14. Float 11 is written a second time with the same value, and the store
        // ends exactly at byte 60, so the vertex that follows is not touched. A fourth store at
        // byte 48 would run 4 bytes past the end.
        _mm_storeu_ps(reinterpret_cast<float*>(out + 44), tangent);
    }
    // One quad from (x0, y0) to (x1, y1) with uv0 from (u0, v0) to (u1, v1),
    // in the quad order.
    __attribute__((always_inline)) void Quad(unsigned char* out, float x0, float x1, float y0, float y1, float u0, float u1, float v0, float v1) const
    {
        constexpr size_t kSize = sizeof(UIVertex);
        // Each texture coordinate is used by two corners, so it is put into a register once per
        // quad.
        const __m128 mu0 = _mm_set_ss(u0), mu1 = _mm_set_ss(u1), mv0 = _mm_set_ss(v0), mv1 = _mm_set_ss(v1);
        // The corners run (x0, y0), (x0, y1), (x1, y1), (x1, y0), the same order as in
        // Graphic::OnFillVBO. Every writer here has to keep it, or quads from different routes
        // would wind differently.
        Put(out, x0, y0, mu0, mv0);
        Put(out + kSize, x0, y1, mu0, mv1);
        Put(out + 2 * kSize, x1, y1, mu1, mv1);
        Put(out + 3 * kSize, x1, y0, mu1, mv0);
    }
};
#else
// A vertex as runs of bytes: the corner's x and y, the stamp's z, normal and
// colour, the corner's uv0, the stamp's uv1 and tangent.
struct QuadWriter
{
    unsigned char stamp[sizeof(UIVertex)];

    explicit QuadWriter(Color32 color)
    {
        const UIVertex v = Stamp(color);
        std::memcpy(stamp, &v, sizeof(stamp));
    }
    void Put(unsigned char* out, float x, float y, float u, float v) const
    {
        // The runs cover the vertex without a gap: bytes 0 to 7 are x and y, 8 to 27 the stamp's
        // z, normal and colour (4 + 12 + 4), 28 to 35 uv0, and 36 to 59 the stamp's uv1 and
        // tangent (8 + 16).
        const float xy[2] = {x, y}, uv[2] = {u, v};
        std::memcpy(out, xy, 8);
        std::memcpy(out + 8, stamp + 8, 20);
        std::memcpy(out + 28, uv, 8);
        std::memcpy(out + 36, stamp + 36, 24);
    }
    void Quad(unsigned char* out, float x0, float x1, float y0, float y1, float u0, float u1, float v0, float v1) const
    {
        constexpr size_t kSize = sizeof(UIVertex);
        Put(out, x0, y0, u0, v0);
        Put(out + kSize, x0, y1, u0, v1);
        Put(out + 2 * kSize, x1, y1, u1, v1);
        Put(out + 3 * kSize, x1, y0, u1, v0);
    }
};
#endif
} // namespace

// Each channel is clamped to 0..1, scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so
// 127, 1.2 gives 255, and -0.3 or NaN gives 0. Both branches have to agree on these results.
Color32 VertexColor(const Color& c)
{
#if defined(__SSE2__)
    // All four channels at once: the maximum with 0 takes NaN to 0 (it
    // answers its second operand when either is NaN), the minimum with 1
    // caps, and the conversion truncates.
    static_assert(sizeof(Color) == 4 * sizeof(float));
    const __m128 clamped = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(&c.r), _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128i bytes = _mm_cvttps_epi32(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)));
    // Narrows the four integers to 16 and then to 8 bits. The clamp has already put them in
    // 0..255, so neither step saturates, and the low four bytes end up as r, g, b, a.
    const __m128i words = _mm_packs_epi32(bytes, bytes);
    const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    Color32 out;
    std::memcpy(&out, &packed, sizeof(out));
    return out;
#else
    // `f != f` is true only for NaN. It has to be caught before the cast, because converting NaN
    // to an integer is undefined in C++.
    auto byte = [](float f) -> uint8_t { return f < 0.0f || f != f ? 0 : (f > 1.0f ? 255 : uint8_t(f * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
#endif
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace
{
// The 32-byte form where the processor has it: a vertex as two stores, of
// floats 0..7 (position, normal, colour, u) at 0 and of floats 7..14 (u, v,
// uv1, tangent) at 28, the two agreeing on u. Half the stores of the
// 16-byte form, which bounds the fill.
__attribute__((target("avx"))) void WriteSlicedQuadsAvx(UIVertex* vertices, const SlicedCells& cells)
{
    float f[15];
    const UIVertex stamp = Stamp(cells.color);
    std::memcpy(f, &stamp, sizeof(f));
    // Lanes 2 to 6 hold z, the normal and the colour. Lanes 0, 1 and 7 wait for x, y and u.
    const __m256 front = _mm256_setr_ps(0.0f, 0.0f, f[2], f[3], f[4], f[5], f[6], 0.0f);
    // Floats 7 to 14 of the vertex: lanes 0 and 1 wait for u and v, and the rest is uv1 and the
    // tangent.
    const __m256 back = _mm256_setr_ps(0.0f, 0.0f, f[9], f[10], f[11], f[12], f[13], f[14]);
    // Per column corner i: x in lane 0 and u in lane 7 of the front, u in
    // lane 0 of the back; per row corner j: y, v in lane 1.
    __m256 frontOf[4], backOf[4], ys[4], vs[4];
    // The grid has 4 by 4 corners but up to 36 vertices. Blending x and u in per column beforehand
    // leaves one blend per store in the inner step.
    for (int i = 0; i < 4; ++i)
    {
        // The value is spread over all eight lanes, so a blend can pick it up in whichever lane
        // its mask names: 0x01 is lane 0, 0x02 lane 1 and 0x80 lane 7.
        const __m256 x = _mm256_set1_ps(cells.xs[i]), u = _mm256_set1_ps(cells.us[i]);
        frontOf[i] = _mm256_blend_ps(_mm256_blend_ps(front, x, 0x01), u, 0x80);
        backOf[i] = _mm256_blend_ps(back, u, 0x01);
        ys[i] = _mm256_set1_ps(cells.ys[i]);
        vs[i] = _mm256_set1_ps(cells.vs[i]);
    }
    auto* out = reinterpret_cast<unsigned char*>(vertices);
    // Writes the corner at column i and row j, then steps to the next vertex. The second store
    // covers bytes 28 to 59 and so stops at the vertex's end. A lambda is a function of its own,
    // so it has to name the avx target again.
    auto put = [&](int i, int j) __attribute__((always_inline, target("avx"))) {
        _mm256_storeu_ps(reinterpret_cast<float*>(out), _mm256_blend_ps(frontOf[i], ys[j], 0x02));
        _mm256_storeu_ps(reinterpret_cast<float*>(out + 28), _mm256_blend_ps(backOf[i], vs[j], 0x02));
        out += sizeof(UIVertex);
    };
    // The cell with lower corner (i, j), in the same corner order as QuadWriter::Quad.
    auto quad = [&](int i, int j) __attribute__((always_inline, target("avx"))) {
        put(i, j);
        put(i, j + 1);
        put(i + 1, j + 1);
        put(i + 1, j);
    };
    // Cells go column by column, each from row 0 to row 2. With the centre that is 9 quads or 36
    // vertices, without it 8 quads or 32, and the buffer must have room for that many. The order
    // has to match WriteSlicedQuadsNarrow.
    quad(0, 0);
    quad(0, 1);
    quad(0, 2);
    quad(1, 0);
    if (cells.centre)
        quad(1, 1);
    quad(1, 2);
    quad(2, 0);
    quad(2, 1);
    quad(2, 2);
}

// Asked while the program starts, so the processor's features are read
// first (the library's own reading may not have run yet).
const bool g_HasWideStores = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();
} // namespace
#endif

// False means nothing was written, either because the processor lacks AVX or because the build has
// no such form; the caller then has to use the narrow writer.
bool WriteSlicedQuadsWide(UIVertex* vertices, const SlicedCells& cells)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (g_HasWideStores)
    {
        WriteSlicedQuadsAvx(vertices, cells);
        return true;
    }
#endif
    return false;
}

void WriteSlicedQuads(UIVertex* vertices, const SlicedCells& cells)
{
    // Both writers produce the same vertices in the same order, so which one runs affects only the
    // speed.
    if (!WriteSlicedQuadsWide(vertices, cells))
        WriteSlicedQuadsNarrow(vertices, cells);
}

void WriteSlicedQuadsNarrow(UIVertex* vertices, const SlicedCells& cells)
{
    // Copies the vertex writes cannot alias.
    float x[4], y[4], u[4], v[4];
    std::memcpy(x, cells.xs, sizeof(x));
    std::memcpy(y, cells.ys, sizeof(y));
    std::memcpy(u, cells.us, sizeof(u));
    std::memcpy(v, cells.vs, sizeof(v));
    const bool centre = cells.centre;
    const QuadWriter writer(cells.color);
    auto* out = reinterpret_cast<unsigned char*>(vertices);
    // Written out cell by cell, so every corner's place is known here.
    auto quad = [&](int i, int j) __attribute__((always_inline)) {
        // Cell (1, 2), for instance, spans x[1] to x[2] and y[2] to y[3], with uv0 taken from the
        // same indices.
        writer.Quad(out, x[i], x[i + 1], y[j], y[j + 1], u[i], u[i + 1], v[j], v[j + 1]);
        out += 4 * sizeof(UIVertex);
    };
    quad(0, 0);
    quad(0, 1);
    quad(0, 2);
    quad(1, 0);
    if (centre)
        quad(1, 1);
    quad(1, 2);
    quad(2, 0);
    quad(2, 1);
    quad(2, 2);
}

void AddSlicedQuads(UIVertexList* list, const SlicedCells& cells)
{
    // The vertices are written in place in the list's array. VertexCount has to agree with what
    // the writers emit, since none of them checks the room it is given.
    WriteSlicedQuads(AppendVertices(list, cells.VertexCount()), cells);
}

namespace
{
// By the slot of the fill method each stands for, which holds the method
// of the running runtime.
struct DirectFillEntry
{
    // Null marks a free entry.
    const ScriptMethod* const* fillSlot;
    // Called by UpdateGeometry with the graphic, its renderer and its rect. Returning true means
    // the geometry is done; on false the ordinary list route runs instead.
    DirectFill write;
};
DirectFillEntry g_DirectFills[4];

// Matches on the resolved method itself. A subclass that overrides OnFillVBO with a method of its
// own therefore finds no entry here and is filled through the list.
DirectFill DirectFillFor(const ScriptMethod* fill)
{
    if (fill != nullptr)
        for (const DirectFillEntry& entry : g_DirectFills)
            if (entry.fillSlot != nullptr && *entry.fillSlot == fill)
                return entry.write;
    return nullptr;
}
} // namespace

void RegisterDirectFillOf(const ScriptMethod* const* fillSlot, DirectFill write)
{
    // Entries fill from the front and are never removed, so a slot registered earlier is met
    // before the first free entry. Registering it again replaces its writer and does not use up a
    // second entry.
    for (DirectFillEntry& entry : g_DirectFills)
        if (entry.fillSlot == nullptr || entry.fillSlot == fillSlot)
        {
            entry = DirectFillEntry{fillSlot, write};
            return;
        }
    // A full table leaves the fill to the list, which is only slower.
}

// ---- Graphic

void Graphic::Construct()
{
    MonoBehaviour::Construct();
    m_Color = Color::get_white();
    m_ColorTweenRunner = CoroutineTween::NewColorTweenRunner();
    m_ColorTweenRunner->Init(this);
}

// Fades the colour held by the renderer, not m_Color, so no vertices are rebuilt while the tween
// runs. Nothing starts without a renderer, with both channel flags off, or when the renderer
// already shows exactly the target colour.
void Graphic::CrossFadeColorRGB(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    if (!Object::op_Implicit(renderer) || (!useRGB && !useAlpha))
        return;
    const Color current = renderer->GetColor();
    if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b && current.a == targetColor.a)
        return;
    using CoroutineTween::ColorTween;
    ColorTween tween{};
    tween.m_Duration = duration;
    tween.m_StartColor = current;
    tween.m_TargetColor = targetColor;
    tween.m_IgnoreTimeScale = ignoreTimeScale;
    // The case with neither flag has returned above, so Alpha here means useAlpha alone.
    tween.m_TweenMode = useRGB && useAlpha ? ColorTween::All : (useRGB ? ColorTween::RGB : ColorTween::Alpha);
    static const ScriptMethod* setColor = ScriptClassFindMethod(ScriptClassSlot<CanvasRenderer>::klass, "SetColor", 1, kScriptFindInstance);
    tween.AddOnChangedCallback(CoroutineTween::NewColorAction(renderer, setColor));
    if (m_ColorTweenRunner == nullptr)
    {
        m_ColorTweenRunner = CoroutineTween::NewColorTweenRunner();
        m_ColorTweenRunner->Init(this);
    }
    m_ColorTweenRunner->StartTween(tween);
}

// The colour is part of each vertex, so a change needs new vertices but no new material or layout.
// When SetColor reports no change, nothing is queued.
void Graphic::set_color(Color value)
{
    if (SetPropertyUtility::SetColor(&m_Color, value))
        Virtual<&Graphic::SetVerticesDirty>(this);
}

// Looked up once and then kept. The test is for plain null, so UpdateGeometry checks the result
// with op_Implicit before it reads the rect.
RectTransform* Graphic::get_rectTransform()
{
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

// op_Implicit is also false for a destroyed component, so the lookup is repeated then, and a
// missing renderer is searched for on each call. The result can still be null.
CanvasRenderer* Graphic::get_canvasRenderer()
{
    if (!Object::op_Implicit(m_CanvasRender))
        m_CanvasRender = GetComponent<CanvasRenderer>();
    return m_CanvasRender;
}

// Null when the search in CacheCanvas finds no canvas, so callers test it before reading from it.
Canvas* Graphic::get_canvas()
{
    if (!Object::op_Implicit(m_Canvas))
        CacheCanvas();
    return m_Canvas;
}

int32_t Graphic::get_depth() { return ScriptNullCheck(get_canvasRenderer())->get_absoluteDepth(); }

Material* Graphic::get_defaultGraphicMaterial()
{
    if (!Object::op_Implicit(s_DefaultUI))
        s_DefaultUI = Canvas::GetDefaultCanvasMaterial();
    return s_DefaultUI;
}

// Falls back to the default when no material is set or the one set has been destroyed. The default
// is asked for virtually, so a subclass can supply its own.
Material* Graphic::get_material()
{
    if (Object::op_Implicit(m_Material))
        return m_Material;
    return Virtual<&Graphic::get_defaultMaterial>(this);
}

void Graphic::set_material(Material* value)
{
    // Compares references: assigning the same material again queues nothing, even if its contents
    // have changed.
    if (m_Material == value)
        return;
    m_Material = value;
    Virtual<&Graphic::SetMaterialDirty>(this);
}

// Passes the material through the object's modifiers as a chain, each receiving the result of the
// one before: with modifiers A and then B the outcome is B(A(material)). With none it is
// get_material's answer unchanged.
Material* Graphic::get_materialForRendering()
{
    Material* material = Virtual<&Graphic::get_material>(this);
    ScriptListOf<Component*>* modifiers = ComponentsOf(this, ScriptClassSlot<IMaterialModifier>::klass);
    for (int32_t i = 0; i < modifiers->_size; ++i)
        material = Support::CallOverride<Material*>(At(modifiers, i), GetUIInterfaceMethods().getModifiedMaterial, material);
    ComponentListPool::Release(modifiers);
    return material;
}

void Graphic::SetAllDirty()
{
    Virtual<&Graphic::SetLayoutDirty>(this);
    Virtual<&Graphic::SetVerticesDirty>(this);
    Virtual<&Graphic::SetMaterialDirty>(this);
}

// Dispatches to the most derived SetAllDirty. A plain call from the hooks would run this class's
// body and skip a subclass's override.
void Graphic::SetAllDirtyVirtual() { Virtual<&Graphic::SetAllDirty>(this); }

// An inactive graphic records nothing, and neither do the two methods below. The change is not
// lost, because OnEnable marks everything dirty again.
void Graphic::SetLayoutDirty()
{
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    InvokeCallback(m_OnDirtyLayoutCallback);
}

void Graphic::SetVerticesDirty()
{
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    // Rebuild acts only on the flags, so being queued without one would do nothing.
    m_VertsDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement(this));
    InvokeCallback(m_OnDirtyVertsCallback);
}

void Graphic::SetMaterialDirty()
{
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    // Vertices and material have separate flags but share one queue. If both are set by the time
    // Rebuild runs, it handles both in that one call.
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(AsElement(this));
    InvokeCallback(m_OnDirtyMaterialCallback);
}

// Called for the steps of a canvas update, but geometry and material wait for PreRender, and every
// other step is ignored.
void Graphic::Rebuild(CanvasUpdate update)
{
    if (update != CanvasUpdate::PreRender)
        return;
    if (m_VertsDirty)
    {
        // The flag is cleared only after the update returns, so one that raises leaves it set.
        Virtual<&Graphic::UpdateGeometry>(this);
        m_VertsDirty = false;
    }
    if (m_MaterialDirty)
    {
        Virtual<&Graphic::UpdateMaterial>(this);
        m_MaterialDirty = false;
    }
}

// Remembers whether the object has a vertex modifier until the component lookup serial changes.
// m_ModifiersKnown covers the first call, when the stored serial could equal the current one by
// chance.
bool Graphic::HasVertexModifiers()
{
    const uint32_t serial = ComponentLookupSerial();
    if (!m_ModifiersKnown || m_ModifierSerial != serial)
    {
        m_HasModifiers = HasComponentOfClass(this, ScriptClassSlot<IVertexModifier>::klass);
        m_ModifierSerial = serial;
        m_ModifiersKnown = true;
    }
    return m_HasModifiers;
}

// Reads the rect, then takes the direct route if the fill has a registered writer and no modifier
// needs the vertices. Otherwise it fills a pooled list, runs the modifiers over it and hands it to
// the renderer.
void Graphic::UpdateGeometry()
{
    RectTransform* rect = get_rectTransform();
    Rect r{};
    bool drawable = false;
    if (Object::op_Implicit(rect))
    {
        // A rect whose corners are not finite numbers (a layout or a fitter
        // that placed a huge cell far out, past the float range) draws
        // nothing, as a negative size does.
        r = rect->get_rect();
        // The far corners are tested as sums, because two finite numbers can add up to infinity:
        // 3e38 + 3e38 is past the float maximum of about 3.4e38. A NaN width or height also shows
        // up in the sum.
        const bool finite = std::isfinite(r.m_XMin) && std::isfinite(r.m_YMin) && std::isfinite(r.m_XMin + r.m_Width) &&
            std::isfinite(r.m_YMin + r.m_Height);
        // A width or height of zero still counts as drawable; only a negative one is turned away.
        drawable = finite && r.m_Width >= 0.0f && r.m_Height >= 0.0f;
    }
    // Resolved once and used twice: to look for a direct writer, and to call the fill on the list
    // route.
    ScriptMethod* fill = Support::ResolveOverride(this, ScriptMethodSlot<&Graphic::OnFillVBO>::method);
    // With nothing to rewrite the vertices after it, a fill of the library's
    // own writes them straight into the renderer: no list to fill, copy and
    // pool.
    if (drawable && !HasVertexModifiers())
        if (DirectFill write = DirectFillFor(fill))
            if (CanvasRenderer* renderer = get_canvasRenderer(); Object::op_Implicit(renderer) && write(this, renderer, r))
                return;
    // An undrawable rect still comes this way. The list stays empty, the modifiers run on it, and
    // the renderer receives it in place of the earlier geometry.
    UIVertexList* vbo = GetVertexList();
    if (drawable)
    {
        // Covers the fill alone, so a modifier that asks for the rect afterwards gets a fresh
        // read.
        const FillRectScope scope(this, r);
        Support::CallResolved<&Graphic::OnFillVBO>(fill, this, vbo);
    }
    // The modifiers, from the object model's lookup cache; most graphics
    // have none and need no list. Those found are copied out before the
    // first runs, as GetComponents would.
    if (HasVertexModifiers())
    {
        ScriptListOf<Component*>* modifiers = ComponentListPool::Get();
        AppendComponentsOfClass(get_transform(), ScriptClassSlot<IVertexModifier>::klass, modifiers);
        for (int32_t i = 0; i < modifiers->_size; ++i)
            Support::CallOverride<void>(At(modifiers, i), GetUIInterfaceMethods().modifyVertices, vbo);
        ComponentListPool::Release(modifiers);
    }
    // The list returns to the pool on the next line and will be refilled for another graphic, so
    // nothing may hold on to it past this call.
    ScriptNullCheck(get_canvasRenderer())->SetVertices(vbo);
    ReleaseVertexList(vbo);
}

void Graphic::UpdateMaterial()
{
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    // Both are asked for virtually, so a subclass's texture or material is used. The material
    // already includes the changes made by the object's modifiers.
    Material* material = Virtual<&Graphic::get_materialForRendering>(this);
    Texture* texture = Virtual<&Graphic::get_mainTexture>(this);
    ScriptNullCheck(get_canvasRenderer())->SetMaterial(material, texture);
}

// The default look, one quad over the whole rect with uv0 from 0 to 1. A rect at (-50, -20) of
// size 100 by 40 gives corners from (-50, -20) to (50, 20).
void Graphic::OnFillVBO(UIVertexList* vbo)
{
    const Rect r = GetPixelAdjustedRect();
    const float xMin = r.m_XMin, yMin = r.m_YMin, xMax = r.m_XMin + r.m_Width, yMax = r.m_YMin + r.m_Height;
    const Vector2 xy[4] = {{xMin, yMin}, {xMin, yMax}, {xMax, yMax}, {xMax, yMin}};
    const Vector2 uv[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    AddQuadVertices(vbo, Color32::FromColor(m_Color), xy, uv);
}

Rect Graphic::GetPixelAdjustedRect()
{
    Canvas* c = get_canvas();
    return PixelAdjustedRectOn(c, Object::op_Implicit(c) && c->get_pixelPerfect());
}

// `pixelPerfect` is passed in by the caller. The canvas is still tested, so true with a null or
// destroyed canvas falls through to the unadjusted rect.
Rect Graphic::PixelAdjustedRectOn(Canvas* c, bool pixelPerfect)
{
    if (pixelPerfect && Object::op_Implicit(c))
        return RectTransformUtility::PixelAdjustRect(get_rectTransform(), c);
    // The rect UpdateGeometry read just before the fill, while it holds.
    if (g_FillRect.graphic == this && g_FillRect.transforms == TransformChangeSerial() && g_FillRect.deleted == DeletedObjectSerial())
        return g_FillRect.rect;
    return ScriptNullCheck(get_rectTransform())->get_rect();
}

// Without a pixel-perfect canvas the point comes back unchanged.
Vector2 Graphic::PixelAdjustPoint(Vector2 point)
{
    Canvas* c = get_canvas();
    if (Object::op_Implicit(c) && c->get_pixelPerfect())
        return RectTransformUtility::PixelAdjustPoint(point, get_transform(), c);
    return point;
}

// Walks from this object up to the root and asks every raycast filter on the way; the first one to
// refuse ends the walk with false. Once a CanvasGroup that ignores its parents has been asked, all
// later groups are skipped, while filters of other kinds further up still have their say.
bool Graphic::Raycast(Vector2 sp, Camera* eventCamera)
{
    ScriptClass* filter = ScriptClassSlot<ICanvasRaycastFilter>::klass;
    ScriptClass* group = ScriptClassSlot<CanvasGroup>::klass;
    ScriptListOf<Component*>* components = ComponentListPool::Get();
    bool ignoreParentGroups = false;
    for (Transform* t = get_transform(); Object::op_Implicit(t); t = t->get_parent())
    {
        // The object's filters, in component order, without a list of all
        // its components.
        ScriptListClear(components);
        AppendComponentsOfClass(t, filter, components);
        for (int32_t i = 0; i < components->_size; ++i)
        {
            Component* c = At(components, i);
            if (c == nullptr || !IsClassOrImplements(c->klass, filter))
                continue;
            const bool isGroup = ScriptClassIsSubclassOf(c->klass, group);
            if (isGroup && ignoreParentGroups)
                continue;
            // A group that ignores its parents is itself asked first; its flag takes effect only
            // for the groups that come after it.
            const bool valid = Support::CallOverride<bool>(c, GetUIInterfaceMethods().isRaycastLocationValid, sp, eventCamera);
            if (!valid)
            {
                // Both ways out have to give the list back to the pool.
                ComponentListPool::Release(components);
                return false;
            }
            if (isGroup && static_cast<CanvasGroup*>(c)->get_ignoreParentGroups())
                ignoreParentGroups = true;
        }
    }
    ComponentListPool::Release(components);
    return true;
}

// For all six methods, the field is replaced by the list that Combine or Remove returns. It may be
// null when no callback is registered, which InvokeCallback allows for.
void Graphic::RegisterDirtyLayoutCallback(Events::TevloAction* action) { m_OnDirtyLayoutCallback = Combine(m_OnDirtyLayoutCallback, action); }
void Graphic::UnregisterDirtyLayoutCallback(Events::TevloAction* action) { m_OnDirtyLayoutCallback = Remove(m_OnDirtyLayoutCallback, action); }
void Graphic::RegisterDirtyVerticesCallback(Events::TevloAction* action) { m_OnDirtyVertsCallback = Combine(m_OnDirtyVertsCallback, action); }
void Graphic::UnregisterDirtyVerticesCallback(Events::TevloAction* action) { m_OnDirtyVertsCallback = Remove(m_OnDirtyVertsCallback, action); }
void Graphic::RegisterDirtyMaterialCallback(Events::TevloAction* action)
{
    m_OnDirtyMaterialCallback = Combine(m_OnDirtyMaterialCallback, action);
}
void Graphic::UnregisterDirtyMaterialCallback(Events::TevloAction* action)
{
    m_OnDirtyMaterialCallback = Remove(m_OnDirtyMaterialCallback, action);
}

// Keeps the first canvas the parent search lists, or null if there is none. It overwrites the old
// value, so a caller that still has to unregister from the old canvas must do so first or save it,
// as OnCanvasHierarchyChanged does.
void Graphic::CacheCanvas()
{
    ScriptListOf<Canvas*>* list = CanvasListPool::Get();
    ScriptNullCheck(get_gameObject())->GetComponentsInParent<Canvas>(false, list);
    m_Canvas = list->_size > 0 ? list->Items()->Data()[0] : nullptr;
    CanvasListPool::Release(list);
}

// Tells the components on the same object that listen for it. OnEnable and OnDisable call it last,
// when their own changes are already made.
void Graphic::SendGraphicEnabledDisabled()
{
    ScriptListOf<Component*>* listeners = ComponentsOf(this, ScriptClassSlot<IGraphicEnabledDisabled>::klass);
    for (int32_t i = 0; i < listeners->_size; ++i)
        Support::CallOverride<void>(At(listeners, i), GetUIInterfaceMethods().siblingGraphicEnabledDisabled);
    ComponentListPool::Release(listeners);
}

void Graphic::OnEnable()
{
    // The graphic may have been moved while it was disabled, so the canvas is looked up anew
    // before registering under it.
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    if (!Object::op_Implicit(s_WhiteTexture))
        s_WhiteTexture = Texture2D::get_whiteTexture();
    SetAllDirtyVirtual();
    SendGraphicEnabledDisabled();
}

void Graphic::OnDisable()
{
    // The cached canvas is the one the graphic was registered with, so it must not be refreshed
    // before this call.
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), this);
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsElement(this));
    // No rebuild will follow for a disabled graphic, so what the renderer still holds has to be
    // cleared here.
    if (CanvasRenderer* r = get_canvasRenderer(); Object::op_Implicit(r))
        r->Clear();
    // Called directly because SetLayoutDirty does nothing once IsActive is false, and the layout
    // still has to close the gap.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    SendGraphicEnabledDisabled();
}

void Graphic::OnRectTransformDimensionsChange()
{
    GameObject* go = get_gameObject();
    if (go == nullptr || !go->get_activeInHierarchy())
        return;
    Virtual<&Graphic::SetVerticesDirty>(this);
    // During a layout rebuild the new size is the layout's own result, and marking the layout
    // dirty again would request another pass from inside the current one.
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        Virtual<&Graphic::SetLayoutDirty>(this);
}

// Runs while the old parent is still in place, so the graphic leaves the old canvas's registry and
// the old layout is the one marked. OnTransformParentChanged does the other half after the move.
void Graphic::OnBeforeTransformParentChanged()
{
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), this);
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    // Has to come before registering, since get_canvas would otherwise return the canvas cached
    // under the old parent.
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    SetAllDirtyVirtual();
}

void Graphic::OnCanvasHierarchyChanged()
{
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    // Saved because CacheCanvas overwrites the field, and the graphic has to be removed from the
    // canvas it was registered with.
    Canvas* previous = m_Canvas;
    CacheCanvas();
    // The hierarchy can change without giving this graphic a different canvas, and its
    // registration then stays as it is.
    if (previous == m_Canvas)
        return;
    GraphicRegistry::UnregisterGraphicForCanvas(previous, this);
    GraphicRegistry::RegisterGraphicForCanvas(m_Canvas, this);
}

// Describes the class to the script runtime by name, so the strings have to match what scripts and
// saved data use. Only m_Material and m_Color carry the serialize record, and m_Material also
// answers to its former name m_Mat. CrossFadeColorRGB is registered as a second CrossFadeColor,
// told apart by its parameters.
void RegisterGraphicClass(ScriptImage* image)
{
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    // Protected virtual methods: the hooks a subclass may override but other classes cannot call.
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    constexpr uint32_t kRun = kScriptFieldPrivate;
    constexpr uint32_t kStored = kScriptFieldFamily;
    ScriptClassBuilder<Graphic>(image, "TevloEngine.UI", "Graphic", ScriptClassSlot<EventSystems::UIBehaviour>::klass,
        kScriptClassPublic | kScriptClassAbstract)
        .Interface(ScriptClassSlot<ICanvasElement>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<CanvasRenderer>))
        .Record(RequireComponentRecord(&ScriptClassOf<RectTransform>))
        .Record(DisallowMultipleComponentRecord())
        .Record(ExecuteInEditModeRecord())
        .StaticField("s_DefaultUI", &Graphic::s_DefaultUI, kScriptFieldFamily)
        .StaticField("s_WhiteTexture", &Graphic::s_WhiteTexture, kScriptFieldFamily)
        .StaticField("s_VboPool", &Graphic::s_VboPool, kScriptFieldFamily)
        .Field("m_Material", &Graphic::m_Material, kStored)
        .FieldRecord(FormerlySerializedAsRecord("m_Mat"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Color", &Graphic::m_Color, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_RectTransform", &Graphic::m_RectTransform, kRun)
        .Field("m_CanvasRender", &Graphic::m_CanvasRender, kRun)
        .Field("m_Canvas", &Graphic::m_Canvas, kRun)
        .Field("m_VertsDirty", &Graphic::m_VertsDirty, kRun)
        .Field("m_MaterialDirty", &Graphic::m_MaterialDirty, kRun)
        .Field("m_OnDirtyLayoutCallback", &Graphic::m_OnDirtyLayoutCallback, kScriptFieldFamily)
        .Field("m_OnDirtyVertsCallback", &Graphic::m_OnDirtyVertsCallback, kScriptFieldFamily)
        .Field("m_OnDirtyMaterialCallback", &Graphic::m_OnDirtyMaterialCallback, kScriptFieldFamily)
        .Field("m_ColorTweenRunner", &Graphic::m_ColorTweenRunner, kScriptFieldFamily)
        .Field("m_ModifierSerial", &Graphic::m_ModifierSerial, kRun)
        .Field("m_ModifiersKnown", &Graphic::m_ModifiersKnown, kRun)
        .Field("m_HasModifiers", &Graphic::m_HasModifiers, kRun)
        .Method<&Graphic::Construct>(".ctor", kScriptMethodFamily)
        .Method<&Graphic::Rebuild>("Rebuild", kVirtual)
        .Method<&Graphic::SetAllDirty>("SetAllDirty", kVirtual)
        .Method<&Graphic::SetLayoutDirty>("SetLayoutDirty", kVirtual)
        .Method<&Graphic::SetVerticesDirty>("SetVerticesDirty", kVirtual)
        .Method<&Graphic::SetMaterialDirty>("SetMaterialDirty", kVirtual)
        .Method<&Graphic::get_defaultMaterial>("get_defaultMaterial", kVirtual)
        .Method<&Graphic::get_material>("get_material", kVirtual)
        .Method<&Graphic::set_material>("set_material", kVirtual)
        .Method<&Graphic::get_materialForRendering>("get_materialForRendering", kVirtual)
        .Method<&Graphic::get_mainTexture>("get_mainTexture", kVirtual)
        .Method<&Graphic::UpdateGeometry>("UpdateGeometry", kHook)
        .Method<&Graphic::UpdateMaterial>("UpdateMaterial", kHook)
        .Method<&Graphic::OnFillVBO>("OnFillVBO", kHook)
        .Method<&Graphic::SetNativeSize>("SetNativeSize", kVirtual)
        .Method<&Graphic::Raycast>("Raycast", kVirtual)
        .Method<&Graphic::get_color>("get_color")
        .Method<&Graphic::set_color>("set_color")
        .Method<&Graphic::get_rectTransform>("get_rectTransform")
        .Method<&Graphic::get_canvas>("get_canvas")
        .Method<&Graphic::get_canvasRenderer>("get_canvasRenderer")
        .Method<&Graphic::get_depth>("get_depth")
        .Method<&Graphic::get_defaultGraphicMaterial>("get_defaultGraphicMaterial")
        .Method<&Graphic::GetPixelAdjustedRect>("GetPixelAdjustedRect")
        .Method<&Graphic::PixelAdjustPoint>("PixelAdjustPoint")
        .Method<&Graphic::CreateColorFromAlpha>("CreateColorFromAlpha", kScriptMethodPrivate)
        .Method<&Graphic::CrossFadeColor>("CrossFadeColor")
        .Method<&Graphic::CrossFadeColorRGB>("CrossFadeColor")
        .Method<&Graphic::CrossFadeAlpha>("CrossFadeAlpha")
        .Method<&Graphic::RegisterDirtyLayoutCallback>("RegisterDirtyLayoutCallback")
        .Method<&Graphic::UnregisterDirtyLayoutCallback>("UnregisterDirtyLayoutCallback")
        .Method<&Graphic::RegisterDirtyVerticesCallback>("RegisterDirtyVerticesCallback")
        .Method<&Graphic::UnregisterDirtyVerticesCallback>("UnregisterDirtyVerticesCallback")
        .Method<&Graphic::RegisterDirtyMaterialCallback>("RegisterDirtyMaterialCallback")
        .Method<&Graphic::UnregisterDirtyMaterialCallback>("UnregisterDirtyMaterialCallback")
        .Method<&Graphic::OnEnable>("OnEnable", kHook)
        .Method<&Graphic::OnDisable>("OnDisable", kHook)
        .Method<&Graphic::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kHook)
        .Method<&Graphic::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged", kHook)
        .Method<&Graphic::OnTransformParentChanged>("OnTransformParentChanged", kHook)
        .Method<&Graphic::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kHook)
        .Method<&Graphic::OnCanvasHierarchyChanged>("OnCanvasHierarchyChanged", kHook)
        .Method<&Graphic::CacheCanvas>("CacheCanvas", kScriptMethodPrivate)
        .Method<&Graphic::SendGraphicEnabledDisabled>("SendGraphicEnabledDisabled", kScriptMethodPrivate);
}
} // namespace TevloEngine::UI
