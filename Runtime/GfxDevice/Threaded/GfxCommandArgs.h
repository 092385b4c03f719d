#pragma once
#include <array>
#include <tuple>
#include <type_traits>
#include <utility>
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/Threaded/GfxClientRecords.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

// How each parameter type of a device operation travels through the stream,
// chosen by type: the client's forwarders and encoders and the worker's
// replay are all generated from the operation list with these.
//
//   Write     the writer's encoding of the argument
//   Stored    what the reader decodes it into (a copy, never a pointer into
//             the stream, so read space may be released before the call)
//   Read      the reader's decoding; client records become real objects
//   Pass      the stored value as the parameter the device takes
//   Direct    the argument as the real device takes it on the calling thread

// Float arrays are declared with their length in the operation list but
// reach templates as pointers: their lengths, by operation order and
// parameter index. A pointer parameter of an encoded operation that is not
// listed fails to compile.
template<int Order, size_t Index>
struct GfxFloatArrayExtent
{
    static constexpr size_t value = 0;
};
#define GFX_FLOAT_EXTENT(order, index, n) \
    template<> \
    struct GfxFloatArrayExtent<order, index> \
    { \
        static constexpr size_t value = n; \
    };
GFX_FLOAT_EXTENT(6, 1, 4)   // Clear colour
GFX_FLOAT_EXTENT(23, 0, 16) // SetWorldMatrix
GFX_FLOAT_EXTENT(24, 0, 16) // SetViewMatrix
GFX_FLOAT_EXTENT(25, 0, 16) // SetProjectionMatrix
GFX_FLOAT_EXTENT(35, 0, 4)  // SetMaterial
GFX_FLOAT_EXTENT(35, 1, 4)
GFX_FLOAT_EXTENT(35, 2, 4)
GFX_FLOAT_EXTENT(35, 3, 4)
GFX_FLOAT_EXTENT(37, 0, 4)  // SetColor
GFX_FLOAT_EXTENT(49, 4, 16) // SetTextureTransform
GFX_FLOAT_EXTENT(60, 0, 4)  // SetAmbient
#undef GFX_FLOAT_EXTENT

template<class T>
inline constexpr bool kGfxIsClientHandle = std::is_same_v<T, const DeviceBlendState*> || std::is_same_v<T, const DeviceDepthState*> ||
    std::is_same_v<T, const DeviceStencilState*> || std::is_same_v<T, const DeviceRasterState*> || std::is_same_v<T, RenderSurfaceHandle> ||
    std::is_same_v<T, GPUSkinningInfo*>;

template<class P, size_t Extent, bool Sync>
struct GfxArg
{
    using Plain = std::remove_cv_t<std::remove_reference_t<P>>;

    static constexpr bool kFloatArray = std::is_same_v<P, const float*> || std::is_same_v<P, float*>;
    static constexpr bool kReference = std::is_reference_v<P>;
    static_assert(!kFloatArray || Extent > 0 || Sync, "a float array parameter of an encoded operation needs its length");

    // References of synchronous commands travel by address: the writer is
    // blocked until the reader has answered, so the object stays valid.
    static constexpr bool kByAddress = Sync && (kReference || kFloatArray);

    using Stored = std::conditional_t<kByAddress, Plain*,
        std::conditional_t<kFloatArray, std::array<float, (Extent > 0 ? Extent : 1)>,
            std::conditional_t<std::is_same_v<Plain, bool>, UInt32, Plain>>>;

    static void Write(StreamBuffer& s, P value)
    {
        if constexpr (kByAddress)
        {
            if constexpr (kFloatArray)
                gfxstream::Write<Plain*>(s, const_cast<Plain*>(value));
            else
                gfxstream::Write<Plain*>(s, const_cast<Plain*>(&value));
        }
        else if constexpr (kFloatArray)
            gfxstream::WriteBytes(s, value, Extent * sizeof(float), alignof(float));
        else if constexpr (std::is_same_v<Plain, bool>)
            gfxstream::Write<UInt32>(s, value ? 1u : 0u);
        else
        {
            static_assert(std::is_trivially_copyable_v<Plain>, "an encoded parameter must be copyable as bytes");
            gfxstream::Write<Plain>(s, value);
        }
    }

    static Stored Read(StreamBuffer& s)
    {
        if constexpr (kFloatArray && !kByAddress)
        {
            Stored out{};
            if (const void* p = gfxstream::ReadBytes(s, Extent * sizeof(float), alignof(float)))
                memcpy(out.data(), p, Extent * sizeof(float));
            return out;
        }
        else
        {
            Stored v = gfxstream::Read<Stored>(s);
            if constexpr (kGfxIsClientHandle<Plain>)
                v = ToReal(v);
            return v;
        }
    }

    static decltype(auto) Pass(Stored& v)
    {
        if constexpr (kByAddress)
        {
            if constexpr (kFloatArray)
                return static_cast<P>(v);
            else
                return static_cast<P>(*v);
        }
        else if constexpr (kFloatArray)
            return static_cast<P>(v.data());
        else if constexpr (std::is_same_v<Plain, bool>)
            return v != 0;
        else if constexpr (std::is_lvalue_reference_v<P>)
            return static_cast<P>(v);
        else
            return static_cast<P>(v);
    }

    static P Direct(P value)
    {
        if constexpr (kGfxIsClientHandle<Plain> && !kReference)
            return ToReal(value);
        else
            return static_cast<P>(value);
    }
};

template<class P>
inline P GfxDirect(P value)
{
    if constexpr (kGfxIsClientHandle<P>)
        return ToReal(value);
    else
        return static_cast<P>(value);
}

namespace gfxargs
{
template<int Order, bool Sync, class... P, size_t... I>
void Encode(StreamBuffer& s, std::index_sequence<I...>, P... args)
{
    (GfxArg<P, GfxFloatArrayExtent<Order, I>::value, Sync>::Write(s, args), ...);
}

template<int Order, bool Sync, class... P>
struct Decoded
{
    template<size_t... I>
    static auto Make(StreamBuffer& s, std::index_sequence<I...>)
    {
        // Braced initialisation reads the fields in order.
        return std::tuple<typename GfxArg<P, GfxFloatArrayExtent<Order, I>::value, Sync>::Stored...>{
            GfxArg<P, GfxFloatArrayExtent<Order, I>::value, Sync>::Read(s)...};
    }
    template<class Device, class R, class Tuple, size_t... I>
    static R Call(Device& d, R (Device::*m)(P...), Tuple& t, std::index_sequence<I...>)
    {
        return (d.*m)(GfxArg<P, GfxFloatArrayExtent<Order, I>::value, Sync>::Pass(std::get<I>(t))...);
    }
};
} // namespace gfxargs
