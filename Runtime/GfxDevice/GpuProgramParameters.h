#pragma once
#include <cstdint>
#include <set>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Prismcode
{
class TexEnv;
struct TextureBinding;
}

template<class T>
using GfxDynamicArray = std::vector<T, StlAllocatorWithLabel<T, kMemDynamicArray>>;

// The property names one program set reads and the bytes their values take.
struct PropertyNamesSet
{
    std::set<int32_t, std::less<int32_t>, StlAllocatorWithLabel<int32_t, kMemShader>> names;
    int32_t valueSize = 0;
};

// Where a property value was found.
enum PropertySource
{
    kPropertySourceSheet = 0,   // the sheet itself
    kPropertySourceGlobal = 1,  // the global sheet
    kPropertySourceBuiltin = 2, // the device's built-in values
    kPropertySourceNoName = 3,
    kPropertySourceDefault = 4, // nothing set: a default
};

// The values a program's parameters are resolved against; the shader
// runtime's property sheet implements it. Each lookup says where the value
// came from and points at it there (null for a default).
class ShaderValueSource
{
public:
    virtual ~ShaderValueSource() = default;
    virtual float FindFloat(int32_t nameID, const void*& outSource, PropertySource& outKind) const = 0;
    virtual void FindVector(int32_t nameID, float out[4], const void*& outSource, PropertySource& outKind) const = 0;
    // Writes up to capacity floats and answers how many it wrote.
    virtual int32_t FindMatrix(int32_t nameID, float* out, int32_t capacity, const void*& outSource, PropertySource& outKind) const = 0;
    virtual int32_t FindInt(int32_t nameID, const void*& outSource, PropertySource& outKind) const = 0;
    // Fills the binding of a texture property (matrix override id or -1) and
    // says where the texture and where its matrix came from (matrix kind
    // kPropertySourceNoName when the environment has no matrix property).
    virtual void FindTextureBinding(int32_t nameID, int32_t matrixID, TextureDimension dim, Prismcode::TextureBinding& out,
        const Prismcode::TexEnv*& outTexEnv, PropertySource& outTextureKind, PropertySource& outMatrixKind) const = 0;
};

// Values a display list must refresh each time it is played: the property,
// where its value lives (null: look it up in the global sheet) and where the
// value sits in the recorded bytes.
struct ValuePatch
{
    int32_t nameID;
    const void* source;
    int32_t offset;
};
struct TexEnvPatch
{
    int32_t textureID;
    int32_t matrixID; // -1 when none
    const Prismcode::TexEnv* texEnv;
    int32_t dim;
    int32_t offset;
    int32_t flags; // bit 0 refresh the texture, bit 1 refresh the matrix
};
struct DisplayListPatches
{
    GfxDynamicArray<ValuePatch> floatPatches;
    GfxDynamicArray<ValuePatch> vectorPatches;
    GfxDynamicArray<ValuePatch> matrixPatches;
    GfxDynamicArray<ValuePatch> intPatches;
    GfxDynamicArray<TexEnvPatch> texEnvPatches;
    void Clear();
    bool IsEmpty() const;
};

// A value of a render state: a literal, or a property (id -1: the literal).
struct GfxFloatRef
{
    float value;
    int32_t nameID;
};
struct GfxVectorRef
{
    GfxFloatRef components[4];
    int32_t nameID; // -1: the components one by one
};

void ResolveFloatRef(DisplayListPatches* patches, const GfxFloatRef& ref, float* dest, const UInt8* bufferStart, const ShaderValueSource& sheet);
void ResolveVectorRef(DisplayListPatches* patches, const GfxVectorRef& ref, float* dest, const UInt8* bufferStart, const ShaderValueSource& sheet);
// False when the texture is a default, which a display list cannot refresh.
bool ResolveTexEnvRef(DisplayListPatches* patches, int32_t textureID, int32_t matrixID, TextureDimension dim, UInt8* dest,
    const UInt8* bufferStart, const ShaderValueSource& sheet);

// What one program reads, at which index, in which constant buffer; built
// while the program is created, then made ready (sorted by name) before the
// first draw.
class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        int32_t name = -1;     // property name id
        int32_t index = -1;    // the program's location
        int32_t arraySize = 1;
        int32_t type = 0;      // data type, passed through from the program
        uint8_t rowCount = 1;
        uint8_t colCount = 1;
    };
    struct NameLookup
    {
        int32_t name;
        int16_t cbIndex; // -1 for the global list
        uint16_t entryIndex;
    };
    struct TextureParameter
    {
        int32_t name;
        int32_t index;
        int32_t samplerIndex;
        int32_t dim;
    };
    struct BufferParameter
    {
        int32_t name;
        int32_t index;
    };
    using ValueParameterArray = GfxDynamicArray<ValueParameter>;
    struct ConstantBuffer
    {
        int32_t name = -1;
        ValueParameterArray valueParams;
        int32_t size = 0;
        int32_t bindIndex = -1;
    };
    enum Status
    {
        kStatusNew = 0,
        kStatusChanged = 1,
        kStatusReady = 2,
    };

    GpuProgramParameters();

    // Adds a parameter. Rows, columns and array sizes come from shader text:
    // values outside 1-4 (rows, columns) or below 1 (array size) are refused
    // with an error and false, so that no value write can outgrow its buffer.
    // name is the parameter's text (per-object built-ins are recognised by
    // it), nameID its property name id.
    bool AddVectorParam(int32_t index, int32_t type, int32_t dim, const char* name, int32_t nameID, int32_t cbIndex,
        PropertyNamesSet* outNames);
    bool AddMatrixParam(int32_t index, int32_t type, const char* name, int32_t nameID, int32_t rows, int32_t cols, int32_t cbIndex,
        PropertyNamesSet* outNames, int32_t arraySize = 1);
    void AddTextureParam(int32_t index, int32_t samplerIndex, int32_t nameID, TextureDimension dim, PropertyNamesSet* outNames);
    void AddBufferParam(int32_t index, int32_t nameID, PropertyNamesSet* outNames);
    // A constant buffer the following parameters may name by its position.
    int32_t AddConstantBuffer(int32_t nameID, int32_t size, int32_t bindIndex);

    void MakeReady();
    // Writes every parameter's value into the buffer in list order and
    // returns the end of what was written; the buffer holds GetValuesSize()
    // bytes. With patch lists, values that may change before a display list
    // is played get patches; a default texture sets outRecordFailed.
    UInt8* PrepareValues(const ShaderValueSource& sheet, UInt8* buffer, const UInt8* bufferStart = nullptr,
        DisplayListPatches* patches = nullptr, bool* outRecordFailed = nullptr);
    const ValueParameter* FindValueParam(int32_t nameID, int32_t* outCBIndex) const;
    const TextureParameter* FindTextureParam(int32_t nameID, TextureDimension dim) const;

    const ValueParameterArray& GetValueParams() const { return m_ValueParams; }
    const GfxDynamicArray<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const GfxDynamicArray<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const GfxDynamicArray<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const GfxDynamicArray<NameLookup>& GetNameLookup() const { return m_NamedParams; }
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    int32_t GetValuesSize() const { return m_ValuesSize; }
    Status GetStatus() const { return m_Status; }
    bool IsReady() const { return m_Status == kStatusReady; }

private:
    ValueParameterArray* GetList(int32_t cbIndex);
    void NoteName(int32_t nameID, int32_t size, PropertyNamesSet* outNames);
    bool BindPerDrawParam(const char* name, bool matrix, int32_t index, int32_t rows, int32_t cols, int32_t cbIndex);

    ValueParameterArray m_ValueParams;
    GfxDynamicArray<NameLookup> m_NamedParams;
    GfxDynamicArray<TextureParameter> m_TextureParams;
    GfxDynamicArray<BufferParameter> m_BufferParams;
    GfxDynamicArray<ConstantBuffer> m_ConstantBuffers;
    BuiltinShaderParamIndices m_BuiltinParams;
    int32_t m_ValuesSize = 0;
    Status m_Status = kStatusNew;
};

// The names and lookup of the built-in parameters.
int GetBuiltinPerDrawMatrixIndex(const char* name);  // -1 when not a per-object matrix
int GetBuiltinPerDrawVectorIndex(const char* name);  // -1 when not a per-object vector
