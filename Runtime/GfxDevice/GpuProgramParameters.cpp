#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"

namespace
{
const char* const kPerDrawMatrixNames[kShaderInstanceMatCount] = {"glstate_matrix_mvp", "glstate_matrix_modelview0",
    "_Object2World", "_World2Object", "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0", "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3",
    "glstate_matrix_texture4", "glstate_matrix_texture5", "glstate_matrix_texture6", "glstate_matrix_texture7",
    "_glesNormalMatrix"};
const char* const kPerDrawVectorName = "tevlo_Scale";

// Ordinary property ids; the built-in tags set the top two bits.
bool IsOrdinaryPropertyID(int32_t nameID) { return nameID == -1 || (nameID >= 0 && nameID < 0x40000000); }
}

int GetBuiltinPerDrawMatrixIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < kShaderInstanceMatCount; ++i)
        if (std::strcmp(name, kPerDrawMatrixNames[i]) == 0)
            return i;
    return -1;
}

int GetBuiltinPerDrawVectorIndex(const char* name)
{
    return name != nullptr && std::strcmp(name, kPerDrawVectorName) == 0 ? kShaderInstanceVecScale : -1;
}

GpuProgramParameters::GpuProgramParameters() = default;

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
    if (outNames == nullptr || !IsOrdinaryPropertyID(nameID))
        return;
    if (outNames->names.insert(nameID).second)
        outNames->valueSize += size;
}

bool GpuProgramParameters::BindPerDrawParam(const char* name, bool matrix, int32_t index, int32_t rows, int32_t cols, int32_t cbIndex)
{
    const int entry = matrix ? GetBuiltinPerDrawMatrixIndex(name) : GetBuiltinPerDrawVectorIndex(name);
    if (entry < 0)
        return false;
    BuiltinParamIndex& bound = m_BuiltinParams.entries[entry];
    bound.gpuIndex = index;
    bound.rows = int16_t(rows);
    bound.cols = int16_t(cols);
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
    return int32_t(m_ConstantBuffers.size() - 1);
}

bool GpuProgramParameters::AddVectorParam(
    int32_t index, int32_t type, int32_t dim, const char* name, int32_t nameID, int32_t cbIndex, PropertyNamesSet* outNames)
{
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
    m_ValuesSize += 16;
    m_Status = kStatusChanged;
    NoteName(nameID, 16, outNames);
    return true;
}

bool GpuProgramParameters::AddMatrixParam(int32_t index, int32_t type, const char* name, int32_t nameID, int32_t rows,
    int32_t cols, int32_t cbIndex, PropertyNamesSet* outNames, int32_t arraySize)
{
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
    const int32_t bytes = 4 + floats * 4;
    m_ValuesSize += bytes;
    m_Status = kStatusChanged;
    NoteName(nameID, bytes, outNames);
    return true;
}

void GpuProgramParameters::AddTextureParam(int32_t index, int32_t samplerIndex, int32_t nameID, TextureDimension dim, PropertyNamesSet* outNames)
{
    m_TextureParams.push_back(TextureParameter{nameID, index, samplerIndex, dim});
    m_ValuesSize += 80;
    m_Status = kStatusChanged;
    NoteName(nameID, 80, outNames);
}

void GpuProgramParameters::AddBufferParam(int32_t index, int32_t nameID, PropertyNamesSet* outNames)
{
    m_BufferParams.push_back(BufferParameter{nameID, index});
    m_ValuesSize += 4;
    NoteName(nameID, 4, outNames);
}

void GpuProgramParameters::MakeReady()
{
    if (m_Status != kStatusChanged)
        return;
    m_NamedParams.clear();
    auto byName = [](const ValueParameter& a, const ValueParameter& b) { return a.name < b.name; };
    auto addList = [this, &byName](ValueParameterArray& list, int16_t cbIndex) {
        std::stable_sort(list.begin(), list.end(), byName);
        for (size_t i = 0; i < list.size(); ++i)
            m_NamedParams.push_back(NameLookup{list[i].name, cbIndex, uint16_t(i)});
    };
    addList(m_ValueParams, -1);
    for (size_t cb = 0; cb < m_ConstantBuffers.size(); ++cb)
        addList(m_ConstantBuffers[cb].valueParams, int16_t(cb));
    std::stable_sort(m_NamedParams.begin(), m_NamedParams.end(), [](const NameLookup& a, const NameLookup& b) { return a.name < b.name; });
    m_Status = kStatusReady;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindValueParam(int32_t nameID, int32_t* outCBIndex) const
{
    const auto it = std::lower_bound(m_NamedParams.begin(), m_NamedParams.end(), nameID,
        [](const NameLookup& entry, int32_t id) { return entry.name < id; });
    if (it == m_NamedParams.end() || it->name != nameID)
        return nullptr;
    if (outCBIndex != nullptr)
        *outCBIndex = it->cbIndex;
    const ValueParameterArray& list = it->cbIndex < 0 ? m_ValueParams : m_ConstantBuffers[size_t(it->cbIndex)].valueParams;
    return &list[it->entryIndex];
}

const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(int32_t nameID, TextureDimension dim) const
{
    for (const TextureParameter& param : m_TextureParams)
        if (param.name == nameID && param.dim == dim)
            return &param;
    return nullptr;
}
