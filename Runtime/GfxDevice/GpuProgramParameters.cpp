/*
 * Collects the parameters a program reads and turns them into a flat block of values. While
 * parameters are added, their byte sizes are summed so that the caller can allocate the buffer;
 * the lists are then sorted by name, and each write resolves the values against a value source in
 * list order. When a display list is being recorded, values that may change before playback also
 * leave a patch with their offset in the block. Per-object built-ins take another path: they are
 * recognised by name and recorded by location only, outside the block. The sizes added up front
 * and the bytes written later must be changed together.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/TextureBinding.h"

namespace
{
const char* const kPerDrawVectorName = "tevlo_Scale";

// Ordinary property ids; the built-in tags set the top two bits.
bool IsOrdinaryPropertyID(int32_t nameID) { return nameID == -1 || (nameID >= 0 && nameID < 0x40000000); }
}

int GetBuiltinPerDrawMatrixIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    // The position in the built-in name table is the result, and it serves directly as the index
    // into the built-in entries.
    for (int i = 0; i < kShaderInstanceMatCount; ++i)
        if (std::strcmp(name, GetBuiltinPerDrawMatrixParamName(i)) == 0)
            return i;
    return -1;
}

int GetBuiltinPerDrawVectorIndex(const char* name)
{
    return name != nullptr && std::strcmp(name, kPerDrawVectorName) == 0 ? kShaderInstanceVecScale : -1;
}

GpuProgramParameters::GpuProgramParameters() = default;

// A negative index means the global list and one past the end gives null. The pointer goes stale
// when a constant buffer is added, as the vector may move its elements.
GpuProgramParameters::ValueParameterArray* GpuProgramParameters::GetList(int32_t cbIndex)
{
    if (cbIndex < 0)
        return &m_ValueParams;
    if (size_t(cbIndex) >= m_ConstantBuffers.size())
        return nullptr;
    return &m_ConstantBuffers[size_t(cbIndex)].valueParams;
}

void GpuProgramParameters::NoteName(int32_t nameID, int32_t size, PropertyNamesSet* outNames)
{
    // Id -1 passes as ordinary, while ids with either of the top two bits set are left out of the
    // set.
    if (outNames == nullptr || !IsOrdinaryPropertyID(nameID))
        return;
    // A name counts once, with the size it was first seen with. Two 16-byte parameters of the same
    // name add 16 here but 32 to m_ValuesSize, because the block holds both.
    if (outNames->names.insert(nameID).second)
        outNames->valueSize += size;
}

// True means the parameter is a per-object built-in and is fully handled: the callers then return
// without adding list entry, bytes or name.
bool GpuProgramParameters::BindPerDrawParam(const char* name, bool matrix, int32_t index, int32_t rows, int32_t cols, int32_t cbIndex)
{
    const int entry = matrix ? GetBuiltinPerDrawMatrixIndex(name) : GetBuiltinPerDrawVectorIndex(name);
    if (entry < 0)
        return false;
    // Matrices and vectors share this one table. Binding the same built-in again overwrites the
    // earlier location.
    BuiltinParamIndex& bound = m_BuiltinParams.entries[entry];
    bound.gpuIndex = index;
    bound.rows = int16_t(rows);
    bound.cols = int16_t(cols);
    // Stores the buffer's name id, not its position in the list; -1 stands for no constant buffer.
    bound.cbID = cbIndex >= 0 && size_t(cbIndex) < m_ConstantBuffers.size() ? m_ConstantBuffers[size_t(cbIndex)].name : -1;
    return true;
}

int32_t GpuProgramParameters::AddConstantBuffer(int32_t nameID, int32_t size, int32_t bindIndex)
{
    ConstantBuffer cb;
    cb.name = nameID;
    cb.size = size;
    cb.bindIndex = bindIndex;
    m_ConstantBuffers.push_back(std::move(cb));
    // Buffers are only ever appended, so this position stays valid as the cbIndex of later
    // parameters.
    return int32_t(m_ConstantBuffers.size() - 1);
}

bool GpuProgramParameters::AddVectorParam(
    int32_t index, int32_t type, int32_t dim, const char* name, int32_t nameID, int32_t cbIndex, PropertyNamesSet* outNames)
{
    // Checked before anything is stored, so the narrowing to uint8_t below cannot lose bits.
    if (dim < 1 || dim > 4)
    {
        ErrorString("Shader parameter has an invalid vector size");
        return false;
    }
    if (BindPerDrawParam(name, false, index, 1, dim, cbIndex))
        return true;
    ValueParameterArray* list = GetList(cbIndex);
    if (list == nullptr)
    {
        ErrorString("Shader parameter names a constant buffer that does not exist");
        return false;
    }
    ValueParameter param;
    param.name = nameID;
    param.index = index;
    param.arraySize = 1;
    param.type = type;
    param.rowCount = 1;
    param.colCount = uint8_t(dim);
    list->push_back(param);
    // A full 16 bytes whatever dim is, because PrepareValues writes four floats even for a scalar.
    m_ValuesSize += 16;
    // Makes the next MakeReady sort again and rebuild the name lookup.
    m_Status = kStatusChanged;
    NoteName(nameID, 16, outNames);
    return true;
}

bool GpuProgramParameters::AddMatrixParam(int32_t index, int32_t type, const char* name, int32_t nameID, int32_t rows,
    int32_t cols, int32_t cbIndex, PropertyNamesSet* outNames, int32_t arraySize)
{
    // The upper limit on arraySize also keeps the size sums within 32 bits: 4 * 65535 * 4 floats
    // make 4194244 bytes with the count word.
    if (rows < 1 || rows > 4 || cols < 1 || cols > 4 || arraySize < 1 || arraySize > 0xFFFF)
    {
        ErrorString("Shader parameter has an invalid matrix size");
        return false;
    }
    if (BindPerDrawParam(name, true, index, rows, cols, cbIndex))
        return true;
    ValueParameterArray* list = GetList(cbIndex);
    if (list == nullptr)
    {
        ErrorString("Shader parameter names a constant buffer that does not exist");
        return false;
    }
    ValueParameter param;
    param.name = nameID;
    param.index = index;
    param.arraySize = arraySize;
    param.type = type;
    param.rowCount = uint8_t(rows);
    param.colCount = uint8_t(cols);
    list->push_back(param);
    // A count word and the floats, at least a whole 4x4 matrix.
    const int32_t floats = std::max(rows * arraySize * cols, 16);
    // A single 3x3 matrix has 9 floats, is raised to 16 and takes 4 + 64 = 68 bytes; ten 4x4
    // matrices take 4 + 640 = 644. The matrix branch of PrepareValues repeats this formula for its
    // capacity.
    const int32_t bytes = 4 + floats * 4;
    m_ValuesSize += bytes;
    m_Status = kStatusChanged;
    NoteName(nameID, bytes, outNames);
    return true;
}

void GpuProgramParameters::AddTextureParam(int32_t index, int32_t samplerIndex, int32_t nameID, TextureDimension dim, PropertyNamesSet* outNames)
{
    m_TextureParams.push_back(TextureParameter{nameID, index, samplerIndex, dim});
    // PrepareValues advances by sizeof(Prismcode::TextureBinding) for each texture, so that size
    // must not outgrow the 80 bytes reserved here.
    m_ValuesSize += 80;
    m_Status = kStatusChanged;
    NoteName(nameID, 80, outNames);
}

void GpuProgramParameters::AddBufferParam(int32_t index, int32_t nameID, PropertyNamesSet* outNames)
{
    m_BufferParams.push_back(BufferParameter{nameID, index});
    // Room for the one 32-bit integer that PrepareValues copies for the parameter.
    m_ValuesSize += 4;
    NoteName(nameID, 4, outNames);
}

// Sorts the lists in place, which moves parameters: pointers from an earlier FindValueParam may
// then refer to a different one. It returns at once when nothing has changed since the last call.
void GpuProgramParameters::MakeReady()
{
    if (m_Status != kStatusChanged)
        return;
    // Old entries hold positions from before the sort, so the lookup is rebuilt from scratch.
    m_NamedParams.clear();
    auto byName = [](const ValueParameter& a, const ValueParameter& b) { return a.name < b.name; };
    auto addList = [this, &byName](ValueParameterArray& list, int16_t cbIndex) {
        // Has to come before the loop, which records positions in the sorted list. It also sets
        // the order in which PrepareValues writes the values.
        std::stable_sort(list.begin(), list.end(), byName);
        for (size_t i = 0; i < list.size(); ++i)
            m_NamedParams.push_back(NameLookup{list[i].name, cbIndex, uint16_t(i)});
    };
    addList(m_ValueParams, -1);
    for (size_t cb = 0; cb < m_ConstantBuffers.size(); ++cb)
        addList(m_ConstantBuffers[cb].valueParams, int16_t(cb));
    // Stability matters for a name found in several lists: the global list was added first and
    // stays first. With name 7 in the global list and in buffer 0, the entry with cbIndex -1
    // leads.
    std::stable_sort(m_NamedParams.begin(), m_NamedParams.end(), [](const NameLookup& a, const NameLookup& b) { return a.name < b.name; });
    m_Status = kStatusReady;
}

// Searches the lookup built by MakeReady, so parameters added since then are not found by name.
// For a duplicate name the first entry wins, which puts the global list ahead of the constant
// buffers.
const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindValueParam(int32_t nameID, int32_t* outCBIndex) const
{
    const auto it = std::lower_bound(m_NamedParams.begin(), m_NamedParams.end(), nameID,
        [](const NameLookup& entry, int32_t id) { return entry.name < id; });
    if (it == m_NamedParams.end() || it->name != nameID)
        return nullptr;
    // Left untouched when the name is not found, so callers should test the returned pointer
    // first.
    if (outCBIndex != nullptr)
        *outCBIndex = it->cbIndex;
    const ValueParameterArray& list = it->cbIndex < 0 ? m_ValueParams : m_ConstantBuffers[size_t(it->cbIndex)].valueParams;
    return &list[it->entryIndex];
}

// A plain scan in the order of adding; name and dimension must both match, so one name may appear
// with several dimensions.
const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(int32_t nameID, TextureDimension dim) const
{
    for (const TextureParameter& param : m_TextureParams)
        if (param.name == nameID && param.dim == dim)
            return &param;
    return nullptr;
}

namespace
{
// Values from the sheet itself are recorded as they stand. A default needs a patch as well,
// because the property may have been set by the time the list is played.
bool NeedsPatch(PropertySource kind)
{
    return kind == kPropertySourceGlobal || kind == kPropertySourceBuiltin || kind == kPropertySourceDefault;
}

// Patches keep offsets instead of addresses, so they hold wherever the recorded bytes end up. dest
// must lie in the block that begins at bufferStart.
int32_t OffsetOf(const void* dest, const UInt8* bufferStart)
{
    return int32_t(static_cast<const UInt8*>(dest) - bufferStart);
}
}

void DisplayListPatches::Clear()
{
    floatPatches.clear();
    vectorPatches.clear();
    matrixPatches.clear();
    intPatches.clear();
    texEnvPatches.clear();
}

bool DisplayListPatches::IsEmpty() const
{
    return floatPatches.empty() && vectorPatches.empty() && matrixPatches.empty() && intPatches.empty() && texEnvPatches.empty();
}

void ResolveFloatRef(DisplayListPatches* patches, const GfxFloatRef& ref, float* dest, const UInt8* bufferStart, const ShaderValueSource& sheet)
{
    // A literal cannot change, so it is written without a patch.
    if (ref.nameID == -1)
    {
        *dest = ref.value;
        return;
    }
    const void* source = nullptr;
    PropertySource kind = kPropertySourceSheet;
    *dest = sheet.FindFloat(ref.nameID, source, kind);
    // A default has no place to read from later; its null source tells playback to look in the
    // global sheet.
    if (patches != nullptr && NeedsPatch(kind))
        patches->floatPatches.push_back(
            ValuePatch{ref.nameID, kind == kPropertySourceDefault ? nullptr : source, OffsetOf(dest, bufferStart)});
}

void ResolveVectorRef(DisplayListPatches* patches, const GfxVectorRef& ref, float* dest, const UInt8* bufferStart, const ShaderValueSource& sheet)
{
    if (ref.nameID == -1)
    {
        // Each component may be a literal or a property of its own, so each makes its own float
        // patch. With dest at offset 32, a global third component is patched at offset 40.
        for (int i = 0; i < 4; ++i)
            ResolveFloatRef(patches, ref.components[i], dest + i, bufferStart, sheet);
        return;
    }
    const void* source = nullptr;
    PropertySource kind = kPropertySourceSheet;
    sheet.FindVector(ref.nameID, dest, source, kind);
    if (patches != nullptr && NeedsPatch(kind))
        patches->vectorPatches.push_back(
            ValuePatch{ref.nameID, kind == kPropertySourceDefault ? nullptr : source, OffsetOf(dest, bufferStart)});
}

bool ResolveTexEnvRef(DisplayListPatches* patches, int32_t textureID, int32_t matrixID, TextureDimension dim, UInt8* dest,
    const UInt8* bufferStart, const ShaderValueSource& sheet)
{
    Prismcode::TextureBinding binding;
    const Prismcode::TexEnv* texEnv = nullptr;
    PropertySource textureKind = kPropertySourceSheet;
    // Starts as "no matrix", so a lookup that leaves it alone asks for no matrix refresh.
    PropertySource matrixKind = kPropertySourceNoName;
    sheet.FindTextureBinding(textureID, matrixID, dim, binding, texEnv, textureKind, matrixKind);
    // The binding is written before the default check, so dest is filled even when the result is
    // false.
    std::memcpy(dest, &binding, sizeof(binding));
    if (textureKind == kPropertySourceDefault)
        return false;
    // A global texture with a built-in matrix gives 1 | 2 = 3, and a sheet texture with a global
    // matrix gives 2. With both from the sheet the flags stay 0 and no patch is made.
    int32_t flags = 0;
    if (textureKind == kPropertySourceGlobal || textureKind == kPropertySourceBuiltin)
        flags |= 1;
    if (matrixKind != kPropertySourceNoName && NeedsPatch(matrixKind))
        flags |= 2;
    if (flags != 0 && patches != nullptr)
        patches->texEnvPatches.push_back(TexEnvPatch{textureID, matrixID, texEnv, int32_t(dim), OffsetOf(dest, bufferStart), flags});
    return true;
}

UInt8* GpuProgramParameters::PrepareValues(
    const ShaderValueSource& sheet, UInt8* buffer, const UInt8* bufferStart, DisplayListPatches* patches, bool* outRecordFailed)
{
    // Sorting must be finished before the lists are walked, as it changes the order of the values.
    MakeReady();
    // Without a start, patch offsets count from this call's first byte. Callers that append to a
    // larger block pass the start of that block.
    if (bufferStart == nullptr)
        bufferStart = buffer;
    // Advances the captured buffer pointer itself, so each list continues where the one before it
    // ended.
    auto writeList = [&](const ValueParameterArray& list) {
        for (const ValueParameter& param : list)
        {
            const void* source = nullptr;
            PropertySource kind = kPropertySourceSheet;
            // Anything with several rows or array elements takes the matrix layout: a count word,
            // then the floats.
            if (param.rowCount != 1 || param.arraySize > 1)
            {
                // Sizes were checked when the parameter was added, so the
                // capacity matches what GetValuesSize reserved.
                const int32_t capacity = std::max(int32_t(param.rowCount) * param.arraySize * int32_t(param.colCount), 16);
                float* values = reinterpret_cast<float*>(buffer + sizeof(int32_t));
                // The lookup may write fewer floats than fit; those it leaves out then read as
                // zero instead of old buffer contents.
                std::memset(values, 0, size_t(capacity) * sizeof(float));
                int32_t count = sheet.FindMatrix(param.name, values, capacity, source, kind);
                // Keeps the stored count within the reserved floats, whatever the lookup answers.
                count = std::clamp(count, 0, capacity);
                std::memcpy(buffer, &count, sizeof(count));
                // The offset is that of the floats, 4 bytes past the count word, so a matrix at
                // offset 32 is patched at 36.
                if (patches != nullptr && NeedsPatch(kind))
                    patches->matrixPatches.push_back(
                        ValuePatch{param.name, kind == kPropertySourceDefault ? nullptr : source, OffsetOf(buffer + 4, bufferStart)});
                // Skips the full capacity even when fewer floats were found, so the layout does
                // not depend on the values.
                buffer += sizeof(int32_t) + size_t(capacity) * sizeof(float);
            }
            else if (param.colCount == 1)
            {
                // A scalar is padded with three zeros to fill the 16 bytes AddVectorParam
                // reserved.
                const float value[4] = {sheet.FindFloat(param.name, source, kind), 0.0f, 0.0f, 0.0f};
                std::memcpy(buffer, value, sizeof(value));
                if (patches != nullptr && NeedsPatch(kind))
                    patches->floatPatches.push_back(
                        ValuePatch{param.name, kind == kPropertySourceDefault ? nullptr : source, OffsetOf(buffer, bufferStart)});
                buffer += sizeof(value);
            }
            else
            {
                // All four floats are written even for two or three columns; the zeros cover a
                // lookup that sets nothing.
                float value[4] = {0, 0, 0, 0};
                sheet.FindVector(param.name, value, source, kind);
                std::memcpy(buffer, value, sizeof(value));
                if (patches != nullptr && NeedsPatch(kind))
                    patches->vectorPatches.push_back(
                        ValuePatch{param.name, kind == kPropertySourceDefault ? nullptr : source, OffsetOf(buffer, bufferStart)});
                buffer += sizeof(value);
            }
        }
    };
    // The order is part of the layout: global values, constant buffers in order of adding,
    // textures, then integers. Code that reads the block must walk it the same way.
    writeList(m_ValueParams);
    for (const ConstantBuffer& cb : m_ConstantBuffers)
        writeList(cb.valueParams);

    for (const TextureParameter& param : m_TextureParams)
    {
        if (patches != nullptr)
        {
            // The flag is only ever raised, so the caller must clear it beforehand. The loop goes
            // on after a failure and still fills the whole block.
            if (!ResolveTexEnvRef(patches, param.name, -1, TextureDimension(param.dim), buffer, bufferStart, sheet) && outRecordFailed)
                *outRecordFailed = true;
        }
        else
        {
            // With no recording there is nothing to refresh later, so a default texture is an
            // ordinary result and the answer is ignored.
            ResolveTexEnvRef(nullptr, param.name, -1, TextureDimension(param.dim), buffer, bufferStart, sheet);
        }
        buffer += sizeof(Prismcode::TextureBinding);
    }
    for (const BufferParameter& param : m_BufferParams)
    {
        const void* source = nullptr;
        PropertySource kind = kPropertySourceSheet;
        const int32_t value = sheet.FindInt(param.name, source, kind);
        std::memcpy(buffer, &value, sizeof(value));
        if (patches != nullptr && NeedsPatch(kind))
            patches->intPatches.push_back(
                ValuePatch{param.name, kind == kPropertySourceDefault ? nullptr : source, OffsetOf(buffer, bufferStart)});
        buffer += sizeof(value);
    }
    // The end pointer lets the caller append further data directly behind these values.
    return buffer;
}
