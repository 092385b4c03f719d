#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Color.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// One property of a block, as it crosses the threaded command stream: 16
// bytes, the values at `offset` in the block's float array.
struct ShaderPropertyBlockEntry
{
    int32_t nameID;
    uint8_t rows;
    uint8_t cols;
    uint8_t texDim; // 0 for anything but a texture
    uint8_t unused;
    int32_t arraySize;
    int32_t offset;
};
static_assert(sizeof(ShaderPropertyBlockEntry) == 16, "property block entries travel as 16 bytes");

// Per-draw property overrides: a flat list of entries over one float array.
// A block can also view arrays it does not own (replay from a command
// stream); the first change copies them into storage of its own.
class ShaderPropertyBlock
{
public:
    ShaderPropertyBlock() = default;
    // A read-only view; neither array is freed by the block.
    ShaderPropertyBlock(const ShaderPropertyBlockEntry* entries, size_t entryCount, const float* values, size_t valueCount);
    ShaderPropertyBlock(const ShaderPropertyBlock& other);
    ShaderPropertyBlock& operator=(const ShaderPropertyBlock& other);
    ~ShaderPropertyBlock();

    void Clear();

    void AddProperty(int32_t nameID, const float* values, int rows, int cols, int arraySize);
    void AddPropertyFloat(int32_t nameID, float value) { AddProperty(nameID, &value, 1, 1, 1); }
    void AddPropertyVector(int32_t nameID, const float value[4]) { AddProperty(nameID, value, 1, 4, 1); }
    void AddPropertyMatrix(int32_t nameID, const float value[16]) { AddProperty(nameID, value, 4, 4, 1); }
    // Red, green and blue go to linear space when the project renders in it.
    void AddPropertyColor(int32_t nameID, const ColorRGBAf& color);
    void AddPropertyTexture(int32_t nameID, int32_t dimension, TextureID texture);

    // Each finds the first entry of the name; an entry of another shape is
    // reported and left as it is.
    void ReplaceOrAddTexture(int32_t nameID, int32_t dimension, TextureID texture);
    void ReplaceOrAddVector(int32_t nameID, const float value[4]);
    void ReplaceOrAddComponent(int32_t nameID, float value, int cols, int component);
    void ReplaceOrAddFloat(int32_t nameID, float value) { ReplaceOrAddComponent(nameID, value, 1, 0); }
    void ReplaceOrAddColorComponent(int32_t nameID, float value, int cols, int component);

    // The values of the first entry with that name and shape, or null.
    const float* Find(int32_t nameID, int rows, int cols) const;
    const float* FindFloat(int32_t nameID) const { return Find(nameID, 1, 1); }
    const float* FindVector(int32_t nameID) const { return Find(nameID, 1, 4); }
    // The colour back in gamma space; false (out untouched) without one.
    bool GetColor(int32_t nameID, ColorRGBAf& out) const;

    bool IsEmpty() const { return m_EntryCount == 0; }
    size_t GetEntryCount() const { return m_EntryCount; }
    const ShaderPropertyBlockEntry* GetEntries() const { return m_Entries; }
    size_t GetValueCount() const { return m_ValueCount; }
    const float* GetValues() const { return m_Values; }

private:
    ShaderPropertyBlockEntry* FindEntry(int32_t nameID);
    void ReserveEntries(size_t count);
    void ReserveValues(size_t count);
    void Release();
    bool HoldsValues(const ShaderPropertyBlockEntry& entry, size_t count) const;
    static void ReportShapeMismatch();

    ShaderPropertyBlockEntry* m_Entries = nullptr;
    size_t m_EntryCount = 0;
    size_t m_EntryCapacity = 0;
    float* m_Values = nullptr;
    size_t m_ValueCount = 0;
    size_t m_ValueCapacity = 0;
    bool m_OwnsEntries = true;
    bool m_OwnsValues = true;
};
