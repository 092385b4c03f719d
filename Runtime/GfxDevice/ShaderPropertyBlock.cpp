#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"

namespace
{
constexpr MemoryLabel kBlockLabel = kMemShader;

float TextureIDBits(TextureID texture)
{
    static_assert(sizeof(TextureID) == sizeof(float), "a texture id travels in one float");
    float value;
    std::memcpy(&value, &texture, sizeof(value));
    return value;
}

}

bool GetShaderPropertyBlockView(const ShaderPropertyBlock& block, GfxPropertyBlockView& out)
{
    out.descriptions = reinterpret_cast<const UInt8*>(block.GetEntries());
    out.descriptionBytes = block.GetEntryCount() * sizeof(ShaderPropertyBlockEntry);
    out.values = block.GetValues();
    out.valueCount = block.GetValueCount();
    return true;
}

ShaderPropertyBlock::ShaderPropertyBlock(const ShaderPropertyBlockEntry* entries, size_t entryCount, const float* values, size_t valueCount)
    : m_Entries(const_cast<ShaderPropertyBlockEntry*>(entries)),
      m_EntryCount(entries != nullptr ? entryCount : 0),
      m_EntryCapacity(m_EntryCount),
      m_Values(const_cast<float*>(values)),
      m_ValueCount(values != nullptr ? valueCount : 0),
      m_ValueCapacity(m_ValueCount),
      m_OwnsEntries(false),
      m_OwnsValues(false)
{
}

ShaderPropertyBlock::ShaderPropertyBlock(const ShaderPropertyBlock& other) { *this = other; }

ShaderPropertyBlock& ShaderPropertyBlock::operator=(const ShaderPropertyBlock& other)
{
    if (this == &other)
        return *this;
    Clear();
    ReserveEntries(other.m_EntryCount);
    ReserveValues(other.m_ValueCount);
    if (other.m_EntryCount != 0)
        std::memcpy(m_Entries, other.m_Entries, other.m_EntryCount * sizeof(ShaderPropertyBlockEntry));
    if (other.m_ValueCount != 0)
        std::memcpy(m_Values, other.m_Values, other.m_ValueCount * sizeof(float));
    m_EntryCount = other.m_EntryCount;
    m_ValueCount = other.m_ValueCount;
    return *this;
}

ShaderPropertyBlock::~ShaderPropertyBlock() { Release(); }

void ShaderPropertyBlock::Release()
{
    if (m_OwnsEntries && m_Entries != nullptr)
        TEVLO_FREE(kBlockLabel, m_Entries);
    if (m_OwnsValues && m_Values != nullptr)
        TEVLO_FREE(kBlockLabel, m_Values);
    m_Entries = nullptr;
    m_Values = nullptr;
    m_EntryCount = m_EntryCapacity = m_ValueCount = m_ValueCapacity = 0;
    m_OwnsEntries = m_OwnsValues = true;
}

void ShaderPropertyBlock::Clear()
{
    // Borrowed arrays are let go; owned ones keep their capacity.
    if (!m_OwnsEntries || !m_OwnsValues)
        Release();
    m_EntryCount = 0;
    m_ValueCount = 0;
}

void ShaderPropertyBlock::ReserveEntries(size_t count)
{
    if (m_OwnsEntries && count <= m_EntryCapacity)
        return;
    const size_t capacity = std::max(count, m_EntryCapacity);
    auto* storage = static_cast<ShaderPropertyBlockEntry*>(TEVLO_MALLOC(kBlockLabel, std::max<size_t>(capacity, 1) * sizeof(ShaderPropertyBlockEntry)));
    if (m_EntryCount != 0)
        std::memcpy(storage, m_Entries, m_EntryCount * sizeof(ShaderPropertyBlockEntry));
    if (m_OwnsEntries && m_Entries != nullptr)
        TEVLO_FREE(kBlockLabel, m_Entries);
    m_Entries = storage;
    m_EntryCapacity = capacity;
    m_OwnsEntries = true;
}

void ShaderPropertyBlock::ReserveValues(size_t count)
{
    if (m_OwnsValues && count <= m_ValueCapacity)
        return;
    const size_t capacity = std::max(count, m_ValueCapacity);
    auto* storage = static_cast<float*>(TEVLO_MALLOC(kBlockLabel, std::max<size_t>(capacity, 1) * sizeof(float)));
    if (m_ValueCount != 0)
        std::memcpy(storage, m_Values, m_ValueCount * sizeof(float));
    if (m_OwnsValues && m_Values != nullptr)
        TEVLO_FREE(kBlockLabel, m_Values);
    m_Values = storage;
    m_ValueCapacity = capacity;
    m_OwnsValues = true;
}

void ShaderPropertyBlock::AddProperty(int32_t nameID, const float* values, int rows, int cols, int arraySize)
{
    if (rows <= 0 || cols <= 0 || arraySize <= 0 || rows > 255 || cols > 255)
    {
        ErrorString("A material property needs at least one row, one column and one element.");
        return;
    }
    const size_t count = size_t(rows) * size_t(cols) * size_t(arraySize);
    if (m_EntryCount == m_EntryCapacity || !m_OwnsEntries)
        ReserveEntries(m_EntryCapacity == 0 ? 1 : m_EntryCapacity * 2);
    ReserveValues(m_ValueCount + count);

    ShaderPropertyBlockEntry& entry = m_Entries[m_EntryCount++];
    entry.nameID = nameID;
    entry.rows = uint8_t(rows);
    entry.cols = uint8_t(cols);
    entry.texDim = 0;
    entry.unused = 0;
    entry.arraySize = arraySize;
    entry.offset = int32_t(m_ValueCount);
    if (values != nullptr)
        std::memcpy(m_Values + m_ValueCount, values, count * sizeof(float));
    else
        std::fill(m_Values + m_ValueCount, m_Values + m_ValueCount + count, 0.0f);
    m_ValueCount += count;
}

void ShaderPropertyBlock::AddPropertyColor(int32_t nameID, const ColorRGBAf& color)
{
    const ColorRGBAf c = IsActiveColorSpaceLinear() ? GammaToLinearSpace(color) : color;
    AddProperty(nameID, c.GetPtr(), 1, 4, 1);
}

void ShaderPropertyBlock::AddPropertyTexture(int32_t nameID, int32_t dimension, TextureID texture)
{
    const float value = TextureIDBits(texture);
    AddProperty(nameID, &value, 1, 1, 1);
    m_Entries[m_EntryCount - 1].texDim = uint8_t(dimension);
}

ShaderPropertyBlockEntry* ShaderPropertyBlock::FindEntry(int32_t nameID)
{
    for (size_t i = 0; i < m_EntryCount; ++i)
        if (m_Entries[i].nameID == nameID)
            return &m_Entries[i];
    return nullptr;
}

bool ShaderPropertyBlock::HoldsValues(const ShaderPropertyBlockEntry& entry, size_t count) const
{
    // Entries viewed from a command stream may name values past its floats.
    return entry.offset >= 0 && size_t(entry.offset) + count <= m_ValueCount;
}

void ShaderPropertyBlock::ReportShapeMismatch()
{
    ErrorString("The material property is different from already stored property.");
}

void ShaderPropertyBlock::ReplaceOrAddTexture(int32_t nameID, int32_t dimension, TextureID texture)
{
    ShaderPropertyBlockEntry* entry = FindEntry(nameID);
    if (entry == nullptr)
    {
        AddPropertyTexture(nameID, dimension, texture);
        return;
    }
    if (entry->rows != 1 || entry->cols != 1 || entry->arraySize != 1)
    {
        ReportShapeMismatch();
        return;
    }
    if (!HoldsValues(*entry, 1))
        return;
    const size_t index = size_t(entry - m_Entries);
    ReserveEntries(m_EntryCount);
    ReserveValues(m_ValueCount);
    m_Entries[index].texDim = uint8_t(dimension);
    m_Values[m_Entries[index].offset] = TextureIDBits(texture);
}

void ShaderPropertyBlock::ReplaceOrAddVector(int32_t nameID, const float value[4])
{
    ShaderPropertyBlockEntry* entry = FindEntry(nameID);
    if (entry == nullptr)
    {
        AddPropertyVector(nameID, value);
        return;
    }
    if (entry->rows != 1 || entry->cols != 4 || entry->arraySize != 1)
    {
        ReportShapeMismatch();
        return;
    }
    if (!HoldsValues(*entry, 4))
        return;
    const int32_t offset = entry->offset;
    ReserveValues(m_ValueCount);
    std::memcpy(m_Values + offset, value, sizeof(float) * 4);
}

void ShaderPropertyBlock::ReplaceOrAddComponent(int32_t nameID, float value, int cols, int component)
{
    if (cols <= 0 || cols > 255 || component < 0 || component >= cols)
    {
        ErrorString("A material property component lies outside the property.");
        return;
    }
    ShaderPropertyBlockEntry* entry = FindEntry(nameID);
    if (entry == nullptr)
    {
        AddProperty(nameID, nullptr, 1, cols, 1);
        m_Values[m_Entries[m_EntryCount - 1].offset + component] = value;
        return;
    }
    if (entry->rows != 1 || entry->cols != cols || entry->arraySize != 1)
    {
        ReportShapeMismatch();
        return;
    }
    if (!HoldsValues(*entry, size_t(cols)))
        return;
    const int32_t offset = entry->offset;
    ReserveValues(m_ValueCount);
    m_Values[offset + component] = value;
}

void ShaderPropertyBlock::ReplaceOrAddColorComponent(int32_t nameID, float value, int cols, int component)
{
    ReplaceOrAddComponent(nameID, IsActiveColorSpaceLinear() ? GammaToLinearSpace(value) : value, cols, component);
}

const float* ShaderPropertyBlock::Find(int32_t nameID, int rows, int cols) const
{
    for (size_t i = 0; i < m_EntryCount; ++i)
    {
        const ShaderPropertyBlockEntry& e = m_Entries[i];
        if (e.nameID == nameID && e.cols == cols && e.rows == rows)
        {
            if (!HoldsValues(e, size_t(rows) * size_t(cols)))
                return nullptr;
            return m_Values + e.offset;
        }
    }
    return nullptr;
}

bool ShaderPropertyBlock::GetColor(int32_t nameID, ColorRGBAf& out) const
{
    const float* v = FindVector(nameID);
    if (v == nullptr)
        return false;
    const ColorRGBAf c(v[0], v[1], v[2], v[3]);
    out = IsActiveColorSpaceLinear() ? LinearToGammaSpace(c) : c;
    return true;
}

