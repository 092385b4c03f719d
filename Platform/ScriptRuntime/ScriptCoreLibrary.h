#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptMetadata.h"

struct ScriptList;

// The classes of the core library ("mscorlib.dll") that the runtime itself
// needs; filled once by ScriptRuntimeInitialize.
struct ScriptCorlibClasses
{
    ScriptClass* objectClass;
    ScriptClass* valueTypeClass;
    ScriptClass* enumClass;
    ScriptClass* voidClass;
    ScriptClass* booleanClass;
    ScriptClass* charClass;
    ScriptClass* sbyteClass;
    ScriptClass* byteClass;
    ScriptClass* int16Class;
    ScriptClass* uint16Class;
    ScriptClass* int32Class;
    ScriptClass* uint32Class;
    ScriptClass* int64Class;
    ScriptClass* uint64Class;
    ScriptClass* singleClass;
    ScriptClass* doubleClass;
    ScriptClass* intPtrClass;
    ScriptClass* uintPtrClass;
    ScriptClass* stringClass;
    ScriptClass* arrayClass;
    ScriptClass* typeClass;
    ScriptClass* attributeClass;
    ScriptClass* exceptionClass;
    ScriptClass* systemExceptionClass;
    ScriptClass* nullReferenceExceptionClass;
    ScriptClass* argumentExceptionClass;
    ScriptClass* invalidCastExceptionClass;
    ScriptClass* indexOutOfRangeExceptionClass;
    ScriptClass* missingMethodExceptionClass;
    ScriptClass* securityExceptionClass;
    ScriptClass* enumeratorInterface;
    ScriptClass* disposableInterface;
    ScriptClass* delegateClass;
    ScriptClass* multicastDelegateClass;
    ScriptClass* listDefinitionClass;
    // System.Reflection, System.Diagnostics and System.Runtime.Serialization
    // (ScriptReflectionObjects.h).
    ScriptClass* methodBaseClass;
    ScriptClass* methodInfoClass;
    ScriptClass* parameterInfoClass;
    ScriptClass* stackFrameClass;
    ScriptClass* stackTraceClass;
    ScriptClass* serializationInfoClass;
    ScriptClass* streamingContextClass;
};
const ScriptCorlibClasses& ScriptGetCorlib();

// System.ObsoleteAttribute: a member's warning, or error, that it is not to
// be used.
struct ScriptObsoleteAttribute : ScriptObject
{
    ScriptString* _message;
    bool _error;
};

// System.AttributeTargets: the members an attribute class may be put on.
enum class ScriptAttributeTargets : int32_t
{
    Assembly = 1,
    Class = 4,
    Struct = 8,
    Constructor = 32,
    Method = 64,
    Property = 128,
    Field = 256,
    Interface = 1024,
    Parameter = 2048,
    GenericParameter = 16384,
};
// System.AttributeUsageAttribute: an attribute class's own record of where
// it may go, whether one member may carry several and whether derived
// classes inherit it (single and inherited unless it says otherwise).
struct ScriptAttributeUsageAttribute : ScriptObject
{
    ScriptAttributeTargets m_AttributeTarget;
    bool m_AllowMultiple;
    bool m_Inherited;
};
// System.FlagsAttribute: the enumeration's values combine as bits.
struct ScriptFlagsAttribute : ScriptObject
{
};
// System.Reflection.DefaultMemberAttribute: the member a class's users reach
// without naming it ("Item", an indexer).
struct ScriptDefaultMemberAttribute : ScriptObject
{
    ScriptString* m_MemberName;
};

// System.DateTime: 100-nanosecond ticks since 0001-01-01 00:00:00 in the low
// 62 bits, the kind (0 unspecified, 1 UTC, 2 local) in the top two.
struct ScriptDateTime
{
    uint64_t _dateData;

    static constexpr int64_t kTicksPerSecond = 10000000;
    // Ticks from 0001-01-01 to 1970-01-01.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;
    static constexpr int64_t kMaxTicks = 3155378975999999999;

    // Ticks outside 0..kMaxTicks are clamped to the nearest end.
    static ScriptDateTime FromTicks(int64_t ticks, int kind);
    // 1970-01-01 00:00:00 plus whole seconds, of the unspecified kind.
    static ScriptDateTime FromUnixSeconds(int64_t seconds);
    // This machine's wall clock in its time zone.
    static ScriptDateTime get_Now();
    int64_t get_Ticks() { return int64_t(_dateData & 0x3fffffffffffffffull); }
    int32_t get_Kind() { return int32_t(_dateData >> 62); }
    int32_t get_Year();
    int32_t get_Month();
    int32_t get_Day();
    int32_t get_Hour();
    int32_t get_Minute();
    int32_t get_Second();
    ScriptDateTime AddSeconds(double seconds);
    // "MM/dd/yyyy HH:mm:ss", the runtime's culture-free default text.
    ScriptString* ToString();
    RtString ToText();
};

// System.Decimal: a 96-bit integer (its low, middle and high 32 bits) scaled
// down by a power of ten; the flags word holds the scale (0 to 28) in bits 16
// to 23 and the sign in bit 31, every other bit 0. Scripts make, keep and
// pass decimals; the runtime does no decimal arithmetic.
struct ScriptDecimal
{
    uint32_t lo;
    uint32_t mid;
    uint32_t hi;
    uint32_t flags;

    static constexpr uint8_t kMaxScale = 28;
    // new decimal(lo, mid, hi, isNegative, scale), as compiled decimal
    // literals make them; a scale above 28 raises ArgumentOutOfRangeException.
    void Construct(int32_t low, int32_t middle, int32_t high, bool isNegative, uint8_t scale);
};

// Builds the core library image; part of ScriptRuntimeInitialize.
void ScriptRegisterCoreLibrary();
// Methods of List`1 for a new instance class (the element type fixed).
void ScriptAddGenericListMethods(ScriptClass* listClass);
// List`1's Add and Clear for engine callers, without finding the methods:
// `element` is the reference itself, or points at the value for lists of
// values. Add raises ArgumentException when the list cannot grow.
void ScriptListAdd(ScriptList* list, const void* element);
void ScriptListClear(ScriptList* list);
