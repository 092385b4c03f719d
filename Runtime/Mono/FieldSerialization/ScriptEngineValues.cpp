/*
 * Moves a few engine value types between the serialized stream, native objects and the managed
 * wrappers scripts see. For each type a reader, a writer and a describer of the type tree list the
 * same fields in the same order, with the same sizes and alignment points; a change to one has to
 * be made in all three. The leaf helpers at the top are shared by those functions. The templates
 * at the end copy whole values into or out of the native object behind a wrapper, creating the
 * wrapper when its slot is empty.
 */
#include "Runtime/Mono/FieldSerialization/ScriptEngineValues.h"
#include <cstdio>
#include <cstring>
#include <type_traits>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// ReadAnimationCurve copies keys straight from the stream into memory, which works while a key is
// exactly four 4-byte floats without padding. An added field stops the build here.
static_assert(sizeof(Keyframe) == 16 && std::is_trivially_copyable_v<Keyframe>, "keys are read as one block");

// Member pointers let the reader, writer and remapper loop over the states. The array order is the
// stream order, and the name table below must follow it entry by entry.
GUIStyleState GUIStyle::*const kStyleStates[8] = {&GUIStyle::m_Normal, &GUIStyle::m_Hover, &GUIStyle::m_Active,
    &GUIStyle::m_Focused, &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover, &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused};
const char* const kStyleStateNames[8] = {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover",
    "m_OnActive", "m_OnFocused"};
// The order here also fixes the stream order and must agree with the names that follow.
RectOffset GUIStyle::*const kStyleOffsets[4] = {&GUIStyle::m_Border, &GUIStyle::m_Margin, &GUIStyle::m_Padding,
    &GUIStyle::m_Overflow};
const char* const kStyleOffsetNames[4] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};

constexpr uint32_t kVectorMetaFlags = 0x200000;

// Adds a node without children. No value is passed, so the size is set by hand, and this has to
// happen while the node is still the active one, before EndField.
void Leaf(TypeTreeTransfer& transfer, const char* name, const char* type, int32_t size, uint32_t metaFlags = 0)
{
    transfer.BeginField(name, type, nullptr, metaFlags);
    transfer.GetActiveNode()->m_ByteSize = size;
    transfer.EndField();
}

void DescribeReference(TypeTreeTransfer& transfer, const char* name, const char* type)
{
    transfer.BeginField(name, type, nullptr, 0);
    // A placeholder: describing records the layout of a reference, not an actual ID.
    int32_t instanceID = 0;
    transfer.TransferPPtrID(instanceID);
    transfer.EndField();
}

void DescribeFloatColor(TypeTreeTransfer& transfer, const char* name)
{
    transfer.BeginField(name, "ColorRGBA", nullptr, kVectorMetaFlags);
    for (const char* channel : {"r", "g", "b", "a"})
        Leaf(transfer, channel, "float", 4);
    transfer.EndField();
}

// Describes a count followed by single characters, the layout of ReadCoreString and
// WriteCoreString. Those two leave the alignment after the text to their caller.
void DescribeString(TypeTreeTransfer& transfer, const char* name)
{
    transfer.BeginField(name, "string", nullptr, 0);
    int32_t count = 0;
    transfer.BeginArrayField("Array", "Array", &count, 1);
    Leaf(transfer, "data", "char", 1);
    transfer.EndArrayField();
    transfer.Align();
    transfer.EndField();
}

void ReadReference(BinaryReadTransfer& transfer, int32_t& instanceID) { transfer.TransferPPtrID(instanceID); }
void WriteReference(BinaryWriteTransfer& transfer, int32_t instanceID) { transfer.TransferPPtrID(instanceID); }

// Four floats in the order r, g, b, a, 16 bytes in all. Gradient keys use a packed 4-byte colour
// instead and do not pass through here.
void ReadColor(BinaryReadTransfer& transfer, ColorRGBAf& color)
{
    CachedReader& reader = transfer.GetCachedReader();
    reader.Read(color.r);
    reader.Read(color.g);
    reader.Read(color.b);
    reader.Read(color.a);
}
void WriteColor(BinaryWriteTransfer& transfer, const ColorRGBAf& color)
{
    CachedWriter& writer = transfer.GetCachedWriter();
    writer.Write(color.r);
    writer.Write(color.g);
    writer.Write(color.b);
    writer.Write(color.a);
}

// Fills an empty slot in place, so the owner of the slot keeps the new wrapper. The result is
// still null if the class is missing or the object could not be created.
ScriptingObjectPtr EnsureWrapper(ScriptingClassPtr klass, ScriptingObjectPtr& slot)
{
    if (slot == nullptr)
        slot = NewScriptObjectWithConstructor(klass);
    return slot;
}

// The native pointer is the first thing after the managed object header, so wrapper classes must
// keep it as their first field. The result is borrowed, and is null for a null wrapper or one
// without a native value.
template<class T>
T* WrappedValue(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    T* value = nullptr;
    std::memcpy(&value, reinterpret_cast<char*>(wrapper) + kObjectHeaderSize, sizeof(value));
    return value;
}
} // namespace

// Allocation alone does not run the constructor, so it is called explicitly. A null class or a
// failed allocation gives null.
ScriptingObjectPtr NewScriptObjectWithConstructor(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = klass ? ScriptingObjectNew(klass) : nullptr;
    if (object)
        ScriptingObjectCallDefaultConstructor(object);
    return object;
}

void ReadCoreString(BinaryReadTransfer& transfer, std::string& out)
{
    int32_t count = 0;
    transfer.GetCachedReader().Read(count);
    // Old text is dropped first, so an empty or rejected string leaves the output empty rather
    // than unchanged.
    out.clear();
    // The count comes from the stream and is checked before it sizes the buffer.
    if (count == 0 || !transfer.CheckCount(count, 1))
        return;
    out.resize(size_t(count));
    transfer.ReadDirect(out.data(), size_t(count));
}

// Writes the length and the bytes without a terminator: "abc" takes 4 + 3 = 7 bytes. The caller
// aligns afterwards.
void WriteCoreString(BinaryWriteTransfer& transfer, const std::string& text)
{
    CachedWriter& writer = transfer.GetCachedWriter();
    writer.Write(int32_t(text.size()));
    writer.Write(text.data(), text.size());
}

// The order is left, right, top, bottom, four 4-byte integers. DescribeRectOffset lists the same
// order.
void ReadRectOffset(RectOffset& value, BinaryReadTransfer& transfer)
{
    CachedReader& reader = transfer.GetCachedReader();
    reader.Read(value.m_Left);
    reader.Read(value.m_Right);
    reader.Read(value.m_Top);
    reader.Read(value.m_Bottom);
}

void WriteRectOffset(const RectOffset& value, BinaryWriteTransfer& transfer)
{
    CachedWriter& writer = transfer.GetCachedWriter();
    writer.Write(value.m_Left);
    writer.Write(value.m_Right);
    writer.Write(value.m_Top);
    writer.Write(value.m_Bottom);
}

void DescribeRectOffset(TypeTreeTransfer& transfer)
{
    for (const char* name : {"m_Left", "m_Right", "m_Top", "m_Bottom"})
        Leaf(transfer, name, "int", 4);
}

// Reads straight through with no names or tags to resynchronise on, so one field out of place
// shifts everything after it. Alignment follows the name and each pair of booleans.
void ReadGUIStyle(GUIStyle& style, BinaryReadTransfer& transfer)
{
    CachedReader& reader = transfer.GetCachedReader();
    ReadCoreString(transfer, style.m_Name);
    transfer.Align();
    // Each state is a texture reference followed by a float colour.
    for (auto state : kStyleStates)
    {
        ReadReference(transfer, (style.*state).m_Background);
        ReadColor(transfer, (style.*state).m_TextColor);
    }
    for (auto offset : kStyleOffsets)
        ReadRectOffset(style.*offset, transfer);
    ReadReference(transfer, style.m_Font);
    reader.Read(style.m_FontSize);
    reader.Read(style.m_FontStyle);
    reader.Read(style.m_Alignment);
    reader.ReadBool(style.m_WordWrap);
    reader.ReadBool(style.m_RichText);
    // The two booleans above take one byte each; this skips the padding before the next integer.
    transfer.Align();
    reader.Read(style.m_TextClipping);
    reader.Read(style.m_ImagePosition);
    reader.Read(style.m_ContentOffset.x);
    reader.Read(style.m_ContentOffset.y);
    reader.Read(style.m_FixedWidth);
    reader.Read(style.m_FixedHeight);
    reader.ReadBool(style.m_StretchWidth);
    reader.ReadBool(style.m_StretchHeight);
    transfer.Align();
}

// Mirrors ReadGUIStyle step by step, including the three alignment points.
void WriteGUIStyle(const GUIStyle& style, BinaryWriteTransfer& transfer)
{
    CachedWriter& writer = transfer.GetCachedWriter();
    WriteCoreString(transfer, style.m_Name);
    transfer.Align();
    for (auto state : kStyleStates)
    {
        WriteReference(transfer, (style.*state).m_Background);
        WriteColor(transfer, (style.*state).m_TextColor);
    }
    for (auto offset : kStyleOffsets)
        WriteRectOffset(style.*offset, transfer);
    WriteReference(transfer, style.m_Font);
    writer.Write(style.m_FontSize);
    writer.Write(style.m_FontStyle);
    writer.Write(style.m_Alignment);
    writer.WriteBool(style.m_WordWrap);
    writer.WriteBool(style.m_RichText);
    transfer.Align();
    writer.Write(style.m_TextClipping);
    writer.Write(style.m_ImagePosition);
    writer.Write(style.m_ContentOffset.x);
    writer.Write(style.m_ContentOffset.y);
    writer.Write(style.m_FixedWidth);
    writer.Write(style.m_FixedHeight);
    writer.WriteBool(style.m_StretchWidth);
    writer.WriteBool(style.m_StretchHeight);
    transfer.Align();
}

// Builds the tree for the layout that ReadGUIStyle expects. Sizes are stated by hand, so changing
// a member's type means changing its leaf here too.
void DescribeGUIStyle(TypeTreeTransfer& transfer)
{
    DescribeString(transfer, "m_Name");
    transfer.Align();
    for (const char* name : kStyleStateNames)
    {
        transfer.BeginField(name, "GUIStyleState", nullptr, 0);
        DescribeReference(transfer, "m_Background", "PPtr<Texture2D>");
        DescribeFloatColor(transfer, "m_TextColor");
        transfer.EndField();
    }
    for (const char* name : kStyleOffsetNames)
    {
        transfer.BeginField(name, "RectOffset", nullptr, 0);
        DescribeRectOffset(transfer);
        transfer.EndField();
    }
    DescribeReference(transfer, "m_Font", "PPtr<Font>");
    Leaf(transfer, "m_FontSize", "int", 4);
    Leaf(transfer, "m_FontStyle", "int", 4);
    Leaf(transfer, "m_Alignment", "int", 4);
    Leaf(transfer, "m_WordWrap", "bool", 1);
    Leaf(transfer, "m_RichText", "bool", 1);
    transfer.Align();
    Leaf(transfer, "m_TextClipping", "int", 4);
    Leaf(transfer, "m_ImagePosition", "int", 4);
    transfer.BeginField("m_ContentOffset", "Vector2f", nullptr, kVectorMetaFlags);
    Leaf(transfer, "x", "float", 4);
    Leaf(transfer, "y", "float", 4);
    transfer.EndField();
    Leaf(transfer, "m_FixedWidth", "float", 4);
    Leaf(transfer, "m_FixedHeight", "float", 4);
    Leaf(transfer, "m_StretchWidth", "bool", 1);
    Leaf(transfer, "m_StretchHeight", "bool", 1);
    transfer.Align();
}

// Visits the nine object references of a style, eight backgrounds and the font, so their IDs can
// be rewritten in place. A new reference member has to be added here as well as to the stream
// functions.
void RemapGUIStyle(GUIStyle& style, ReferenceRemapTransfer& transfer)
{
    for (auto state : kStyleStates)
        transfer.TransferPPtrID((style.*state).m_Background);
    transfer.TransferPPtrID(style.m_Font);
}

void ReadAnimationCurve(AnimationCurve& curve, BinaryReadTransfer& transfer)
{
    CachedReader& reader = transfer.GetCachedReader();
    int32_t count = 0;
    reader.Read(count);
    AnimationCurve::KeyframeContainer& keys = curve.GetKeys();
    // A rejected count is treated as an empty curve, and reading continues with the two infinity
    // modes.
    if (!transfer.CheckCount(count, sizeof(Keyframe)))
        count = 0;
    // Also runs for zero, which removes the keys the curve held before.
    keys.resize(size_t(count));
    // Copies the keys as one block: three keys are 3 * 16 = 48 bytes. The member order of Keyframe
    // must therefore equal the order WriteAnimationCurve uses.
    if (count > 0)
        transfer.ReadDirect(keys.data(), size_t(count) * sizeof(Keyframe));
    int32_t preInfinity = 0;
    int32_t postInfinity = 0;
    reader.Read(preInfinity);
    reader.Read(postInfinity);
    curve.SetPreInfinity(preInfinity);
    curve.SetPostInfinity(postInfinity);
    // Anything cached from the previous keys no longer applies once they have been replaced.
    curve.InvalidateCache();
}

// Writes field by field what the reader takes back as a block. A curve with three keys gives 4 +
// 48 + 8 = 60 bytes: the count, the keys and the two infinity modes.
void WriteAnimationCurve(const AnimationCurve& curve, BinaryWriteTransfer& transfer)
{
    CachedWriter& writer = transfer.GetCachedWriter();
    const AnimationCurve::KeyframeContainer& keys = curve.GetKeys();
    writer.Write(int32_t(keys.size()));
    for (const Keyframe& key : keys)
    {
        writer.Write(key.time);
        writer.Write(key.value);
        writer.Write(key.inSlope);
        writer.Write(key.outSlope);
    }
    writer.Write(int32_t(curve.GetPreInfinity()));
    writer.Write(int32_t(curve.GetPostInfinity()));
}

// The keys sit in an array node inside the curve node, with one "data" child describing a single
// key. The count is a local zero, since the layout does not depend on how many keys there are.
void DescribeAnimationCurve(TypeTreeTransfer& transfer)
{
    transfer.SetVersion(2);
    transfer.BeginField("m_Curve", "vector", nullptr, 1);
    int32_t count = 0;
    transfer.BeginArrayField("Array", "Array", &count, 0);
    transfer.BeginField("data", "Keyframe", nullptr, 0);
    for (const char* name : {"time", "value", "inSlope", "outSlope"})
        Leaf(transfer, name, "float", 4);
    transfer.EndField();
    transfer.EndArrayField();
    transfer.EndField();
    Leaf(transfer, "m_PreInfinity", "int", 4, 1);
    Leaf(transfer, "m_PostInfinity", "int", 4, 1);
}

// Reads the full key and time arrays whatever the counts say; the counts, one byte each, come
// last. All colours precede the colour times, and those precede the alpha times.
void ReadGradient(Gradient& gradient, BinaryReadTransfer& transfer)
{
    CachedReader& reader = transfer.GetCachedReader();
    for (ColorRGBA32& key : gradient.m_Keys)
        reader.Read(key);
    for (uint16_t& time : gradient.m_ColorTimes)
        reader.Read(time);
    for (uint16_t& time : gradient.m_AlphaTimes)
        reader.Read(time);
    reader.Read(gradient.m_NumColorKeys);
    reader.Read(gradient.m_NumAlphaKeys);
    transfer.Align();
    // The counts were taken from the stream as they stood, so they are validated before anyone
    // uses them to index the fixed arrays.
    gradient.ValidateKeyCounts();
}

// Unused slots are written too, which keeps the size of a gradient constant: 4 + 2 + 2 = 8 bytes
// per slot, then the two counts and padding.
void WriteGradient(const Gradient& gradient, BinaryWriteTransfer& transfer)
{
    CachedWriter& writer = transfer.GetCachedWriter();
    for (const ColorRGBA32& key : gradient.m_Keys)
        writer.Write(key);
    for (uint16_t time : gradient.m_ColorTimes)
        writer.Write(time);
    for (uint16_t time : gradient.m_AlphaTimes)
        writer.Write(time);
    writer.Write(gradient.m_NumColorKeys);
    writer.Write(gradient.m_NumAlphaKeys);
    transfer.Align();
}

// The slots are separate numbered fields, not an array node, because their number is fixed and no
// count precedes them. The names run key0, key1 and so on.
void DescribeGradient(TypeTreeTransfer& transfer)
{
    char name[16];
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        std::snprintf(name, sizeof(name), "key%d", i);
        transfer.BeginField(name, "ColorRGBA", nullptr, 0);
        Leaf(transfer, "rgba", "unsigned int", 4);
        transfer.EndField();
    }
    // The outer loop goes over the prefixes, so every ctime field comes before the first atime
    // field, as in the stream.
    for (const char* prefix : {"ctime", "atime"})
    {
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            std::snprintf(name, sizeof(name), "%s%d", prefix, i);
            Leaf(transfer, name, "UInt16", 2);
        }
    }
    Leaf(transfer, "m_NumColorKeys", "UInt8", 1);
    Leaf(transfer, "m_NumAlphaKeys", "UInt8", 1);
    transfer.Align();
}

// Copies the native value out. An empty slot is given a new wrapper on the way, so reading can
// change the managed field; if there is still no native value, the output is a default-constructed
// one.
template<class T>
void GetWrappedEngineValue(ScriptingClassPtr klass, ScriptingObjectPtr& slot, T& out)
{
    if (const T* value = WrappedValue<T>(EnsureWrapper(klass, slot)))
        out = *value;
    else
        out = T();
}

// Assigns into the existing native object instead of replacing the wrapper, so scripts that hold
// that wrapper see the new value. Without a native object the value is not stored.
template<class T>
void SetWrappedEngineValue(ScriptingClassPtr klass, const T& value, ScriptingObjectPtr& slot)
{
    if (T* target = WrappedValue<T>(EnsureWrapper(klass, slot)))
        *target = value;
}

// The template bodies are defined in this source file, so other files can link only against the
// types instantiated here. A further wrapped type needs a line in both groups.
template void GetWrappedEngineValue<AnimationCurve>(ScriptingClassPtr, ScriptingObjectPtr&, AnimationCurve&);
template void GetWrappedEngineValue<Gradient>(ScriptingClassPtr, ScriptingObjectPtr&, Gradient&);
template void GetWrappedEngineValue<RectOffset>(ScriptingClassPtr, ScriptingObjectPtr&, RectOffset&);
template void GetWrappedEngineValue<GUIStyle>(ScriptingClassPtr, ScriptingObjectPtr&, GUIStyle&);
template void SetWrappedEngineValue<AnimationCurve>(ScriptingClassPtr, const AnimationCurve&, ScriptingObjectPtr&);
template void SetWrappedEngineValue<Gradient>(ScriptingClassPtr, const Gradient&, ScriptingObjectPtr&);
template void SetWrappedEngineValue<RectOffset>(ScriptingClassPtr, const RectOffset&, ScriptingObjectPtr&);
template void SetWrappedEngineValue<GUIStyle>(ScriptingClassPtr, const GUIStyle&, ScriptingObjectPtr&);
