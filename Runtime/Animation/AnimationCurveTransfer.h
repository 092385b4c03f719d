#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// Quaternion values of keys carry this flag in their description.
constexpr uint32_t kQuaternionKeyMetaFlag = 0x200000;

static_assert(sizeof(KeyframeTpl<float>) == 4 * sizeof(float), "a float key is four packed floats");
static_assert(sizeof(KeyframeTpl<Vector3f>) == 10 * sizeof(float), "a vector key is ten packed floats");
static_assert(sizeof(KeyframeTpl<Quaternionf>) == 13 * sizeof(float), "a rotation key is thirteen packed floats");

// One key as serialized: "Keyframe" with time, value, inSlope and outSlope.
template<class T>
struct SerializeTraits<KeyframeTpl<T>>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "Keyframe"; }
    template<class TransferFunction>
    static void Transfer(KeyframeTpl<T>& key, TransferFunction& transfer)
    {
        const uint32_t flags = std::is_same_v<T, Quaternionf> ? kQuaternionKeyMetaFlag : 0;
        transfer.Transfer(key.time, "time");
        transfer.Transfer(key.value, "value", flags);
        transfer.Transfer(key.inSlope, "inSlope", flags);
        transfer.Transfer(key.outSlope, "outSlope", flags);
    }
};

// A keyframe curve: "AnimationCurve" version 2 with m_Curve, m_PreInfinity
// and m_PostInfinity. Keys are read as one block once their count is known
// to fit the bytes left; a negative or oversized count leaves the curve
// without keys and the reader in its out-of-bounds state, which the clip
// takes as a broken file. Reading always ends by invalidating the caches.
template<class T>
struct SerializeTraits<AnimationCurveTpl<T>>
{
    using Curve = AnimationCurveTpl<T>;
    using Key = KeyframeTpl<T>;
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "AnimationCurve"; }

    template<class TransferFunction>
    static void Transfer(Curve& curve, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
            transfer.SetVersion(2);
        TransferKeys(curve, transfer);
        int32_t pre = curve.GetPreInfinity();
        int32_t post = curve.GetPostInfinity();
        transfer.Transfer(pre, "m_PreInfinity", 1);
        transfer.Transfer(post, "m_PostInfinity", 1);
        if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        {
            curve.SetPreInfinity(pre);
            curve.SetPostInfinity(post);
            curve.InvalidateCache();
        }
    }

    static void TransferKeys(Curve&, ReferenceRemapTransfer&) {}

    static void TransferKeys(Curve& curve, TypeTreeTransfer& transfer)
    {
        transfer.BeginField("m_Curve", "vector", &curve.GetKeys(), 1);
        int32_t count = 0;
        transfer.BeginArrayField("Array", "Array", &count, 0);
        Key sample;
        transfer.Transfer(sample, "data");
        transfer.EndArrayField();
        transfer.EndField();
    }

    static void TransferKeys(Curve& curve, BinaryWriteTransfer& transfer)
    {
        int32_t count = int32_t(curve.GetKeys().size());
        transfer.Transfer(count, "size");
        if (count > 0)
            transfer.GetCachedWriter().Write(curve.GetKeys().data(), size_t(count) * sizeof(Key));
    }

    static void TransferKeys(Curve& curve, BinaryReadTransfer& transfer)
    {
        typename Curve::KeyframeContainer& keys = curve.GetKeys();
        CachedReader& reader = transfer.GetCachedReader();
        int32_t count = 0;
        reader.Read(count);
        keys.clear();
        if (reader.IsInResourceImageMode())
        {
            // The keys lie in the resource image; they are copied out, so
            // the curve never holds memory it does not own.
            int32_t offset = 0;
            reader.Read(offset);
            const uint8_t* bytes = nullptr;
            if (count > 0 && offset >= 0)
                bytes = reader.GetResourceImageData(size_t(offset), size_t(count) * sizeof(Key));
            reader.ClearActiveResourceImage();
            if (bytes != nullptr)
            {
                keys.resize(size_t(count));
                std::memcpy(keys.data(), bytes, size_t(count) * sizeof(Key));
            }
            else if (count != 0)
            {
                // Keys the image does not hold mark the read as cut short,
                // so the clip refuses itself instead of playing zeros.
                reader.CheckBytesLeft(SIZE_MAX / 2);
            }
            return;
        }
        // A count beyond the bytes left is refused before anything is
        // allocated for it.
        if (!transfer.CheckCount(count, sizeof(Key)))
            return;
        keys.resize(size_t(count));
        if (count > 0)
            transfer.ReadDirect(keys.data(), size_t(count) * sizeof(Key));
    }
};
