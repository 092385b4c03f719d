/*
 * Walks vectors, a quaternion, a rectangle and a colour one float at a time through whatever
 * transfer class is passed in. Each Transfer body is written once for all directions: it takes the
 * value by non-const reference, so the transfer decides whether the floats are read, written or
 * only described. The order of the calls is the order of the floats in the stream, and the names
 * label the nodes of the description, so both are part of the stored format.
 */
#pragma once
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Core/Vector4.h"
#include "Runtime/Transfer/SerializeTraits.h"
#include <type_traits>

// The name alone is enough here, because comparing types in Rectf's Transfer does not need the
// class to be complete.
class TypeTreeTransfer;

// Math values are structures of floats: one node per component in the
// description, the floats one after the other in the stream.
template<>
struct SerializeTraits<Vector3f>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template<>
struct SerializeTraits<Quaternionf>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "Quaternionf"; }
    template<class TransferFunction>
    static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        // The stream order is the same as for Vector4f, so only the type string tells the two
        // apart in a description.
        transfer.Transfer(data.w, "w");
    }
};

template<>
struct SerializeTraits<Vector4f>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "Vector4f"; }
    template<class TransferFunction>
    static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template<>
struct SerializeTraits<Vector2f>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template<>
struct SerializeTraits<Rectf>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "Rectf"; }
    template<class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        // The branch is discarded at compile time for every other transfer type, so those need no
        // SetVersion of their own.
        if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
            transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

template<>
struct SerializeTraits<ColorRGBAf>
{
    static constexpr bool kIsBasicType = false;
    // PackedColorTransfer reports this type name too, but with a single "rgba" child. A reader
    // that has to tell the two layouts apart must look at the children, not at the name.
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.r, "r");
        transfer.Transfer(data.g, "g");
        transfer.Transfer(data.b, "b");
        transfer.Transfer(data.a, "a");
    }
};
