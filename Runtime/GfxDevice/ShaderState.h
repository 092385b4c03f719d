#pragma once
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Prismcode
{
class PropertySheet;

// A render-state number as written in shader text: a literal, or (id not -1)
// the material property of that id, read when the state is applied.
struct StateValue
{
    float val = 0.0f;
    int32_t id = -1;

    StateValue() = default;
    StateValue(float v, int32_t i = -1) : val(v), id(i) {}
};

// Four components, or (id not -1) one whole vector property.
struct StateColor
{
    StateValue components[4];
    int32_t id = -1;

    StateColor() = default;
    StateColor(float r, float g, float b, float a) : components{StateValue(r), StateValue(g), StateValue(b), StateValue(a)} {}
};

// The property's float for a value that names one (id not -1), found
// through the sheet (then the global sheet, then the device's built-ins).
float ReadStateProperty(const StateValue& value, const PropertySheet* sheet);
// The value for a sheet: the literal, or the property's float. Most state is
// literal, so that test is inline.
inline float ReadStateValue(const StateValue& value, const PropertySheet* sheet)
{
    return value.id == -1 ? value.val : ReadStateProperty(value, sheet);
}
void ReadStateColor(const StateColor& color, const PropertySheet* sheet, float out[4]);
}

// One fixed-function texture stage of a pass, 56 bytes; the device's texture
// combiners are made from an array of them.
struct TextureCombinerDesc
{
    int32_t textureName = -1;
    int32_t matrixName = -1;
    UInt32 combColor = 0x01010000u;
    UInt32 combAlpha = 0x01050004u;
    Prismcode::StateColor color{};
    UInt8 hasConstantColor = 0;
};
static_assert(sizeof(TextureCombinerDesc) == 56);
