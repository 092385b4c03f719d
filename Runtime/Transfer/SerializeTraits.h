#pragma once
#include <cstdint>
#include <string>
#include <vector>

// How a field type is visited by the transfers. A structure names its type
// with a static GetTypeString() and visits its members in Transfer(transfer);
// plain values, strings and vectors are handled by the transfers themselves.
template<class T>
struct SerializeTraits
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return T::GetTypeString(); }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

#define TEVLO_BASIC_SERIALIZE_TRAITS(Type, name)                                                         \
    template<>                                                                                          \
    struct SerializeTraits<Type>                                                                        \
    {                                                                                                   \
        static constexpr bool kIsBasicType = true;                                                      \
        static const char* GetTypeString() { return name; }                                             \
        template<class TransferFunction>                                                                \
        static void Transfer(Type& data, TransferFunction& transfer) { transfer.TransferBasicData(data); } \
    };

TEVLO_BASIC_SERIALIZE_TRAITS(bool, "bool")
TEVLO_BASIC_SERIALIZE_TRAITS(char, "char")
TEVLO_BASIC_SERIALIZE_TRAITS(int8_t, "SInt8")
TEVLO_BASIC_SERIALIZE_TRAITS(uint8_t, "UInt8")
TEVLO_BASIC_SERIALIZE_TRAITS(int16_t, "SInt16")
TEVLO_BASIC_SERIALIZE_TRAITS(uint16_t, "UInt16")
TEVLO_BASIC_SERIALIZE_TRAITS(int32_t, "int")
TEVLO_BASIC_SERIALIZE_TRAITS(uint32_t, "unsigned int")
TEVLO_BASIC_SERIALIZE_TRAITS(int64_t, "SInt64")
TEVLO_BASIC_SERIALIZE_TRAITS(uint64_t, "UInt64")
TEVLO_BASIC_SERIALIZE_TRAITS(float, "float")
TEVLO_BASIC_SERIALIZE_TRAITS(double, "double")
#undef TEVLO_BASIC_SERIALIZE_TRAITS

// Strings: a byte count, the characters, then alignment to 4 bytes.
template<class Allocator>
struct SerializeTraits<std::basic_string<char, std::char_traits<char>, Allocator>>
{
    using StringType = std::basic_string<char, std::char_traits<char>, Allocator>;
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "string"; }
    template<class TransferFunction>
    static void Transfer(StringType& data, TransferFunction& transfer) { transfer.TransferString(data); }
};

// Vectors: an element count, then every element.
template<class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator>>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    static void Transfer(std::vector<T, Allocator>& data, TransferFunction& transfer) { transfer.TransferVector(data); }
};

// Fewest bytes one element takes in a stream; the readers bound announced
// element counts by the bytes left with it.
template<class T>
constexpr size_t MinimumSerializedElementSize()
{
    if constexpr (SerializeTraits<T>::kIsBasicType)
        return sizeof(T);
    else
        return 1;
}
