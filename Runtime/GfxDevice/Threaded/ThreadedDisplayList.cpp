/*
 * Replays a recorded block of device commands, refreshing the property values inside it at each
 * play from the global shader values. Patch lists name each value and its byte offset in the
 * recording. When the client is serializing, Play sends the list pointer followed by the fresh
 * values, and ReadPatchValues stores them into the bytes at the receiving end; otherwise
 * ApplyPatchValues writes them straight in and the worker plays the list at once. Values travel
 * without tags, so writer and reader must walk the patches in the same order. Play ends by
 * bringing the client's cached fog and active shaders in line with the list.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

namespace
{
// Sizes in bytes as the values travel. All are multiples of 4, so with the 4-byte alignment used
// for them no padding comes between two values.
constexpr size_t kFloatSize = 4;
constexpr size_t kVectorSize = 16;
constexpr size_t kMatrixSize = 64;
constexpr size_t kTextureSize = 16;
// The matrix part of a binding is refreshed apart from the leading 16-byte texture part, so it
// needs its own offset.
constexpr size_t kBindingMatrixOffset = offsetof(Prismcode::TextureBinding, matrix);

const ShaderValueSource& Global() { return GetGlobalSheetValues(); }

void CurrentFloat(const ValuePatch& p, void* out)
{
    const void* source = nullptr;
    PropertySource kind;
    const float v = Global().FindFloat(p.nameID, source, kind);
    memcpy(out, &v, kFloatSize);
}
void CurrentVector(const ValuePatch& p, void* out)
{
    const void* source = nullptr;
    PropertySource kind;
    // Starts at zero, so a lookup that writes nothing yields a zero vector rather than stack
    // contents.
    float v[4] = {0, 0, 0, 0};
    Global().FindVector(p.nameID, v, source, kind);
    memcpy(out, v, kVectorSize);
}
void CurrentMatrix(const ValuePatch& p, void* out)
{
    const void* source = nullptr;
    PropertySource kind;
    float m[16];
    // Anything short of a full 16 floats is replaced as a whole by the identity, so a partly
    // filled matrix never reaches the recording.
    if (Global().FindMatrix(p.nameID, m, 16, source, kind) < 16)
    {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        memcpy(m, kIdentity, sizeof(m));
    }
    memcpy(out, m, kMatrixSize);
}
void CurrentInt(const ValuePatch& p, void* out)
{
    const void* source = nullptr;
    PropertySource kind;
    const int32_t v = Global().FindInt(p.nameID, source, kind);
    memcpy(out, &v, 4);
}
// Looks up texture and matrix together. The callers then take only the parts the patch asks for:
// flag value 1 is the texture part, 2 the matrix, 3 both.
void CurrentBinding(const TexEnvPatch& p, Prismcode::TextureBinding& out)
{
    const Prismcode::TexEnv* texEnv = nullptr;
    PropertySource textureKind, matrixKind;
    Global().FindTextureBinding(p.textureID, p.matrixID, TextureDimension(p.dim), out, texEnv, textureKind, matrixKind);
}

// The texture part of a refreshed binding, keeping the recorded record's
// own identity-matrix bit (the matrix part decides it).
void StoreTexturePart(UInt8* record, const void* texturePart)
{
    Prismcode::TextureBinding fresh;
    memcpy(&fresh, texturePart, kTextureSize);
    Prismcode::TextureBinding old;
    memcpy(&old, record, kTextureSize);
    // If the fresh flags have the identity bit set and the recorded ones do not, the bit is
    // cleared here while the other fresh flags are kept.
    fresh.flags = (fresh.flags & ~UInt32(Prismcode::TextureBinding::kIdentityMatrixFlag)) |
        (old.flags & Prismcode::TextureBinding::kIdentityMatrixFlag);
    memcpy(record, &fresh, kTextureSize);
}

// Fixes the order floats, vectors, matrices for sending, receiving and applying. Texture bindings
// and then ints are handled by each caller after it, and that order must match as well.
template<class F>
void ForEachValue(const DisplayListPatches& patches, F&& visit)
{
    for (const ValuePatch& p : patches.floatPatches)
        visit(p.offset, kFloatSize, [&p](void* out) { CurrentFloat(p, out); });
    for (const ValuePatch& p : patches.vectorPatches)
        visit(p.offset, kVectorSize, [&p](void* out) { CurrentVector(p, out); });
    for (const ValuePatch& p : patches.matrixPatches)
        visit(p.offset, kMatrixSize, [&p](void* out) { CurrentMatrix(p, out); });
}
} // namespace

// One float, one matrix and one binding with flags 3 give 4 + 64 + 16 + 64 = 148 bytes. A new kind
// of patch has to be counted here as well as written and read.
size_t PatchedBlock::GetPatchValuesSize() const
{
    size_t size = patches.floatPatches.size() * kFloatSize + patches.vectorPatches.size() * kVectorSize +
        patches.matrixPatches.size() * kMatrixSize + patches.intPatches.size() * 4;
    for (const TexEnvPatch& p : patches.texEnvPatches)
        size += ((p.flags & 1) ? kTextureSize : 0) + ((p.flags & 2) ? kMatrixSize : 0);
    return size;
}

// Leaves the recorded bytes untouched and uses only the patch lists, so the values go to the
// stream without changing a block that may be in use by an earlier play.
void PatchedBlock::WritePatchValues(StreamBuffer& stream) const
{
    ForEachValue(patches, [&](int32_t, size_t size, auto current) {
        if (void* out = stream.GetWriteDataPointer(uint32_t(size), 4))
            current(out);
    });
    for (const TexEnvPatch& p : patches.texEnvPatches)
    {
        Prismcode::TextureBinding binding;
        CurrentBinding(p, binding);
        if (p.flags & 1)
            gfxstream::WriteBytes(stream, &binding, kTextureSize, 4);
        if (p.flags & 2)
            gfxstream::WriteBytes(stream, binding.matrix, kMatrixSize, 4);
    }
    for (const ValuePatch& p : patches.intPatches)
        if (void* out = stream.GetWriteDataPointer(4, 4))
            CurrentInt(p, out);
}

// Must consume what WritePatchValues produced, value by value. The patch lists of this block tell
// it how many values follow.
bool PatchedBlock::ReadPatchValues(StreamBuffer& stream)
{
    bool ok = true;
    auto store = [&](int32_t offset, size_t size) {
        // The value is read before the offset is checked, so a bad offset still moves the stream
        // on to the next value.
        const void* in = gfxstream::ReadBytes(stream, size, 4);
        if (in == nullptr || offset < 0 || size_t(offset) + size > bytes.size())
        {
            ok = false;
            return;
        }
        memcpy(bytes.data() + offset, in, size);
    };
    ForEachValue(patches, [&](int32_t offset, size_t size, auto) { store(offset, size); });
    for (const TexEnvPatch& p : patches.texEnvPatches)
    {
        // Checks room for the whole binding once, which covers both the texture part and the
        // matrix part below.
        if (p.offset < 0 || size_t(p.offset) + sizeof(Prismcode::TextureBinding) > bytes.size())
            return false;
        if (p.flags & 1)
        {
            const void* in = gfxstream::ReadBytes(stream, kTextureSize, 4);
            if (in == nullptr)
                return false;
            StoreTexturePart(bytes.data() + p.offset, in);
        }
        if (p.flags & 2)
            store(p.offset + int32_t(kBindingMatrixOffset), kMatrixSize);
    }
    for (const ValuePatch& p : patches.intPatches)
        store(p.offset, 4);
    return ok;
}

// The direct counterpart of a write followed by a read: current values go into the bytes without a
// stream. A patch that does not fit in the block is skipped, not reported.
void PatchedBlock::ApplyPatchValues()
{
    auto inside = [&](int32_t offset, size_t size) { return offset >= 0 && size_t(offset) + size <= bytes.size(); };
    ForEachValue(patches, [&](int32_t offset, size_t size, auto current) {
        if (inside(offset, size))
            current(bytes.data() + offset);
    });
    for (const TexEnvPatch& p : patches.texEnvPatches)
    {
        if (!inside(p.offset, sizeof(Prismcode::TextureBinding)))
            continue;
        Prismcode::TextureBinding binding;
        CurrentBinding(p, binding);
        if (p.flags & 1)
            StoreTexturePart(bytes.data() + p.offset, &binding);
        if (p.flags & 2)
            memcpy(bytes.data() + p.offset + kBindingMatrixOffset, binding.matrix, kMatrixSize);
    }
    for (const ValuePatch& p : patches.intPatches)
        if (inside(p.offset, 4))
            CurrentInt(p, bytes.data() + p.offset);
}

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* bytes, size_t size, const DisplayListContext& context)
    : m_Client(client)
    , m_ShadersSet(context.shadersSet)
    , m_FogPosition(context.fogParamsOffset)
{
    const UInt8* begin = static_cast<const UInt8*>(bytes);
    m_Recorded.bytes.assign(begin, begin + size);
    m_Recorded.patches = context.patches;
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_ActiveShaders[i] = context.activeShaders[i];
    // A fog position of zero or more is a byte offset into the recording. It is accepted only when
    // a complete GfxFogParams fits there; otherwise it becomes -1, which Play treats as no fog
    // change.
    if (m_FogPosition >= 0 && size_t(m_FogPosition) + sizeof(GfxFogParams) <= size)
    {
        // Only the last fog parameters of the recording, with the patches
        // that lie inside them, so that a play can refresh the client's copy.
        const int32_t begin32 = m_FogPosition;
        const int32_t end32 = begin32 + int32_t(sizeof(GfxFogParams));
        m_Fog.bytes.assign(begin + begin32, begin + end32);
        // Offsets are rebased to the fog copy: with fog at 100, a patch at 112 becomes 12. Only
        // the start of a value is tested here; one that runs past the end is left out later by the
        // size check in ApplyPatchValues.
        auto copyInside = [&](const GfxDynamicArray<ValuePatch>& from, GfxDynamicArray<ValuePatch>& to) {
            for (const ValuePatch& p : from)
                if (p.offset >= begin32 && p.offset < end32)
                    to.push_back(ValuePatch{p.nameID, p.source, p.offset - begin32});
        };
        copyInside(m_Recorded.patches.floatPatches, m_Fog.patches.floatPatches);
        copyInside(m_Recorded.patches.vectorPatches, m_Fog.patches.vectorPatches);
        copyInside(m_Recorded.patches.matrixPatches, m_Fog.patches.matrixPatches);
        copyInside(m_Recorded.patches.intPatches, m_Fog.patches.intPatches);
        // The copy holds nothing but the fog parameters, so they now start at its first byte.
        m_FogPosition = 0;
    }
    else if (m_FogPosition >= 0)
        m_FogPosition = -1;
}

void ThreadedDisplayList::Play()
{
    if (m_Client.IsSerializing())
    {
        // A list played into another recording would be released at every
        // play of the outer list but referenced only once: the outer
        // recording fails instead (it still takes effect once).
        if (m_Client.GetRecordDepth() > 0)
            m_Client.MarkRecordFailed();
        // The reference is taken before the pointer enters the stream, so the list stays alive
        // until the worker has played it even if the caller lets go of it.
        AddRef();
        StreamBuffer& stream = m_Client.GetCurrentStream();
        gfxstream::WriteCommand(stream, kGfxCmdCallDisplayList);
        gfxstream::Write<ThreadedDisplayList*>(stream, this);
        // The values follow the pointer because the reader needs the list's own patches to know
        // what to read.
        m_Recorded.WritePatchValues(stream);
        stream.PublishWrites();
    }
    else
    {
        m_Recorded.ApplyPatchValues();
        m_Client.GetWorker().PlayDisplayListNow(*this);
    }
    // The fog copy is refreshed on this side in both cases. Being separate from the recorded
    // bytes, it can change while the worker still reads those.
    if (!m_Fog.bytes.empty())
        m_Fog.ApplyPatchValues();
    // A position of -2 means the list leaves fog disabled, -1 that the cached fog stays as it is.
    if (m_FogPosition == -2)
        m_Client.SetCachedFogMode(kFogDisabled);
    else if (m_FogPosition >= 0)
    {
        GfxFogParams fog;
        memcpy(&fog, m_Fog.bytes.data() + m_FogPosition, sizeof(fog));
        m_Client.SetCachedFogParams(fog);
    }
    // The client did not see the recorded shader changes one by one, so it takes over the state
    // the recording ended with.
    if (m_ShadersSet)
        m_Client.SetActiveShaders(m_ActiveShaders);
}
