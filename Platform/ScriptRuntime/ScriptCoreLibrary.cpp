// The core class library: the few System classes that the runtime and the
// engine rely on, written in C++ and registered like every other assembly.
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptCompilerAttributes.h"
#include "Platform/ScriptRuntime/ScriptAsyncCalls.h"
#include "Platform/ScriptRuntime/ScriptStringCompare.h"
#include "Platform/ScriptRuntime/ScriptStringEdits.h"
#include "Platform/ScriptRuntime/ScriptCharCategories.h"
#include "Platform/ScriptRuntime/ScriptFuncDelegate.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptEncoding.h"
#include "Platform/ScriptRuntime/ScriptHashtable.h"
#include "Platform/ScriptRuntime/ScriptListSort.h"
#include "Platform/ScriptRuntime/ScriptReflectionObjects.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
// The record of core classes that the rest of this code shares. ScriptRegisterCoreLibrary fills it
// from the root class down, the list methods read int32Class and booleanClass from it to box their
// answers, and ScriptGetCorlib hands it out by reference. Its objectClass member doubles as the
// mark that registration has begun, so it must stay null until then.
ScriptCorlibClasses g_Corlib;

// ---- System.Action`1 and System.DateTime

ScriptClass* g_ActionDefinition = nullptr;
// The open definitions of the generic delegates stay null until registration. The
// ScriptGet...Class functions below turn them into closed instances, and each definition carries a
// populate function that gives such an instance its Invoke.
ScriptClass* g_ComparisonDefinition = nullptr;
ScriptClass* g_PredicateDefinition = nullptr;
ScriptClass* g_FuncDefinition = nullptr;

// Action<T>.Invoke(T): the argument goes on as it came.
ScriptObject* ActionInvoke(const ScriptMethod* m, void* self, void** args)
{
    // The frame is a named local so that it lasts until the function returns; an unnamed temporary
    // would be gone at the semicolon, before the delegate runs. The list functions below open
    // theirs in the same way.
    ScriptStackFrame frame(m);
    // `self` comes in untyped, so it is cast to the common object base first and from there down
    // to the delegate class. `args` is handed over untouched, which works because the delegate
    // expects the same layout that this function received.
    ScriptDelegateInvoke(ScriptNullCheck(static_cast<ScriptMulticastDelegate*>(static_cast<ScriptObject*>(self))), args);
    // Action has no result, so whatever the delegate answered is dropped here, unlike in
    // ComparisonInvoke.
    return nullptr;
}

// System.Delegate.Combine and Remove: the class library's operations that
// events use for their add and remove accessors. Both operands must be of
// one delegate class.
ScriptMulticastDelegate* AsMulticast(ScriptDelegate* d) { return static_cast<ScriptMulticastDelegate*>(d); }
// Guards Combine and Remove. The class pointers must be identical, so a delegate of a derived or
// merely similar class is refused with ArgumentException.
void CheckSameDelegateClass(const ScriptDelegate* a, const ScriptDelegate* b)
{
    // A null operand passes, since an event without handlers is a null delegate: adding the first
    // handler calls Combine(null, handler), and there is no second class to compare.
    if (a != nullptr && b != nullptr && a->klass != b->klass)
        ScriptRaiseCorlib("System", "ArgumentException", "Delegates must be of the same type.");
}
ScriptDelegate* DelegateCombine(ScriptDelegate* a, ScriptDelegate* b)
{
    // The check has to come before the cast and the combining, which take both operands as the
    // same kind of delegate.
    CheckSameDelegateClass(a, b);
    return ScriptDelegateCombine(AsMulticast(a), AsMulticast(b));
}
ScriptDelegate* DelegateRemove(ScriptDelegate* source, ScriptDelegate* value)
{
    // Same rule as in DelegateCombine: two different classes raise an exception here instead of
    // counting as "not found".
    CheckSameDelegateClass(source, value);
    return ScriptDelegateRemove(AsMulticast(source), AsMulticast(value));
}

// Gives one closed Action its Invoke method. It is attached to the definition as genericPopulate
// and differs from the other populate functions in parameter count, result type and thunk.
void PopulateAction(ScriptClass* instance)
{
    // Reads the instance's first generic argument, so the arguments must be in place before this
    // function runs. For Action<Int32> the signature becomes Invoke(Int32) returning void.
    ScriptType argument = instance->genericArguments[0]->byValType;
    ScriptClassAddMethod(instance, "Invoke", kScriptMethodPublic | kScriptMethodVirtual, &argument, 1, ScriptMakeType<void>(),
        &ActionInvoke);
}

// Comparison<T>.Invoke(T, T) and Predicate<T>.Invoke(T): the parts' last answer.
ScriptObject* ComparisonInvoke(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // The answer is passed on as the object the delegate returned, without looking at its type.
    // That is why this one function can serve Comparison, Predicate and Func alike, whether the
    // result is an int, a bool or a class of the caller's choice.
    return ScriptDelegateInvoke(ScriptNullCheck(static_cast<ScriptMulticastDelegate*>(static_cast<ScriptObject*>(self))), args);
}

// Builds Invoke(T, T) returning Int32, with the one generic argument used for both parameters.
void PopulateComparison(ScriptClass* instance)
{
    ScriptType argument = instance->genericArguments[0]->byValType;
    ScriptType both[] = {argument, argument};
    ScriptType result = ScriptMakeType<int32_t>();
    // The class is set by hand so that the signature names the registered Int32. Int32 must
    // therefore be registered before the first Comparison instance is made.
    result.klass = g_Corlib.int32Class;
    ScriptClassAddMethod(instance, "Invoke", kScriptMethodPublic | kScriptMethodVirtual, both, 2, result, &ComparisonInvoke);
}

// Predicate<T>.Invoke(T): the parts' last answer.
void PopulatePredicate(ScriptClass* instance)
{
    // The signature has one T and a Boolean result; for Predicate<String> it is Invoke(String)
    // returning Boolean.
    ScriptType argument = instance->genericArguments[0]->byValType;
    ScriptType result = ScriptMakeType<bool>();
    result.klass = g_Corlib.booleanClass;
    ScriptClassAddMethod(instance, "Invoke", kScriptMethodPublic | kScriptMethodVirtual, &argument, 1, result, &ComparisonInvoke);
}

// Func<T, TResult>.Invoke(T): the parts' last answer.
void PopulateFunc(ScriptClass* instance)
{
    // Argument 0 is the parameter and argument 1 the result, the same order in which
    // ScriptGetFuncClass passes them. Func<Int32, String> gets Invoke(Int32) returning String;
    // swapping the indexes on one side alone would reverse the signature.
    ScriptType argument = instance->genericArguments[0]->byValType;
    ScriptType result = instance->genericArguments[1]->byValType;
    ScriptClassAddMethod(instance, "Invoke", kScriptMethodPublic | kScriptMethodVirtual, &argument, 1, result, &ComparisonInvoke);
}

// get_Now divides nanoseconds by 100 to get ticks, so a tick is 100 ns and a day has
// 864,000,000,000 of them. That is beyond 32 bits, so day arithmetic has to stay in int64_t.
constexpr int64_t kTicksPerDay = ScriptDateTime::kTicksPerSecond * 86400;

// Days since 0001-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // January and February count as the last months of the year before, which puts the leap day at
    // the very end of the counting year. The month formula below then needs no leap year case. For
    // 0001-01-01, y becomes 0.
    y -= m <= 2 ? 1 : 0;
    // Integer division truncates toward zero, so negative years are shifted by 399 first to round
    // down. Year -1 gives -400 / 400 = -1, where a plain division would give era 0 and a negative
    // year of era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the year counted from March 1, starting at 0. With March as month 0, (153 * month +
    // 2) / 5 gives the days before the month: 0, 31, 61, 92 and so on. January is month 10 and
    // gives 1532 / 5 = 306, so January 1 is day 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // Adds a leap day for each fourth year and takes it back for each hundredth. The
    // four-hundredth year needs no term, because the era starts anew there and its length already
    // includes that day.
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 0001-01-01 the sum is 0 + 306 - 306 = 0; for
    // 2000-03-01 the era is 5 and the day of era 0, which gives 730485 - 306 = 730179.
    return era * 146097 + doe - 306; // 0000-03-01 based, moved to 0001-01-01
}

// A calendar date split into its parts, with months from 1 to 12 and days from 1, as CivilFromDays
// returns it.
struct CivilDate
{
    int32_t year, month, day;
};

// Exact inverse of DaysFromCivil, undoing its steps from the era down to the day. Day 0 gives z =
// 306, year of era 0, day of year 306, month index 10 and day 1, which reads as 0001-01-01. A
// change to one function needs the matching change in the other.
CivilDate CivilFromDays(int64_t days)
{
    const int64_t z = days + 306;
    // The shift by 146096 rounds negative day numbers down, as the 399 does for years above.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out of the day count before dividing by 365. The last term matters on
    // the final day of an era: for 146096 the sum is 146096 - 100 + 4 - 1 = 145999, which gives
    // year 399. Without it, 146000 / 365 would give 400, a year outside the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula. The result runs from 0 for March to 11 for February.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based index back into a calendar month: 0 to 9 become 3 to 12, while 10 and
    // 11 become 1 and 2.
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    // January and February were counted with the year before, so they get their year back here.
    return {int32_t(yoe + era * 400 + (m <= 2 ? 1 : 0)), int32_t(m), int32_t(d)};
}

// Whole days since tick 0. DaysFromCivil(1, 1, 1) is 0, so the addition changes nothing; it ties
// tick 0 to the day on which the calendar functions start.
CivilDate DateOf(ScriptDateTime t) { return CivilFromDays(t.get_Ticks() / kTicksPerDay + DaysFromCivil(1, 1, 1)); }
// Whole seconds since midnight, 0 to 86399. The fraction of a second is cut off, not rounded, so a
// time just before midnight does not slip into the next day.
int64_t SecondOfDay(ScriptDateTime t) { return (t.get_Ticks() % kTicksPerDay) / ScriptDateTime::kTicksPerSecond; }

// These structs add no fields. They give each exception class a C++ type of its own for
// RegisterException, and their inheritance repeats the parents passed there, so a new exception
// needs both its struct and its registration under the same parent.
struct ScriptSystemException : ScriptExceptionObject {};
struct ScriptNullReferenceException : ScriptSystemException {};
struct ScriptArgumentException : ScriptSystemException {};
struct ScriptArgumentOutOfRangeException : ScriptArgumentException {};
struct ScriptInvalidCastException : ScriptSystemException {};
struct ScriptIndexOutOfRangeException : ScriptSystemException {};
struct ScriptMissingMethodException : ScriptSystemException {};
struct ScriptSecurityException : ScriptSystemException {};
struct ScriptOutOfMemoryException : ScriptSystemException {};
struct ScriptInvalidOperationException : ScriptSystemException {};
struct ScriptNotSupportedException : ScriptSystemException {};
struct ScriptNotImplementedException : ScriptSystemException {};
struct ScriptKeyNotFoundException : ScriptSystemException {};
struct ScriptArgumentNullException : ScriptArgumentException {};
struct ScriptOverflowException : ScriptSystemException {};
struct ScriptIOException : ScriptSystemException {};
struct ScriptEndOfStreamException : ScriptIOException {};
struct ScriptFormatException : ScriptSystemException {};
struct ScriptCryptographicException : ScriptSystemException {};
struct ScriptFileNotFoundException : ScriptIOException {};

// System.Object
void ObjectCtor(ScriptObject*) {}
// Uses the class of the object itself, so an instance of a derived class without its own ToString
// reports the derived class's full name.
ScriptString* ObjectToString(ScriptObject* self) { return ScriptStringNew(self->klass->fullName.c_str()); }
bool ObjectEquals(ScriptObject* self, ScriptObject* other) { return self == other; }
// The hash comes from the address, which fits ObjectEquals: one object, one hash. A class that
// overrides Equals to compare contents must override this too, or equal objects would hash
// differently.
int32_t ObjectGetHashCode(ScriptObject* self)
{
    uintptr_t p = reinterpret_cast<uintptr_t>(self);
    // The first shift drops the three lowest address bits, which are the same for all objects
    // aligned to 8 bytes; the second folds in the bits above the first 32 kept. Address
    // 0x800000010 gives 2 ^ 1 = 3.
    return int32_t(uint32_t(p >> 3) ^ uint32_t(p >> 35));
}
void ObjectFinalize(ScriptObject*) {}

int32_t StringGetLength(ScriptString* self) { return self->length; }

// Gets from a Type object to the runtime's class record. A Type object without a record yields
// null, which the three getters below turn into an empty string.
ScriptClass* ClassOfType(ScriptTypeObject* self) { return static_cast<ScriptClass*>(ScriptNullCheck(self)->_impl); }
ScriptString* TypeGetName(ScriptTypeObject* self)
{
    const ScriptClass* k = ClassOfType(self);
    return ScriptStringNew(k != nullptr ? k->name.c_str() : "");
}
ScriptString* TypeGetNamespace(ScriptTypeObject* self)
{
    const ScriptClass* k = ClassOfType(self);
    return ScriptStringNew(k != nullptr ? k->nameSpace.c_str() : "");
}
ScriptString* TypeGetFullName(ScriptTypeObject* self)
{
    const ScriptClass* k = ClassOfType(self);
    // The name is built from the class's type by ScriptTypeGetName, whereas ObjectToString reads
    // the stored fullName. A change to how names are written has to consider both.
    return ScriptStringNew(k != nullptr ? ScriptTypeGetName(k->byValType).c_str() : "");
}
int32_t ArrayGetLength(ScriptArray* self) { return int32_t(self->length); }

// System.Exception
void ExceptionCtor(ScriptExceptionObject*) {}
// A null message is stored as it is; ExceptionGetMessage supplies the default text later.
void ExceptionCtorMessage(ScriptExceptionObject* self, ScriptString* message) { self->_message = message; }
void ExceptionCtorInner(ScriptExceptionObject* self, ScriptString* message, ScriptExceptionObject* innerException)
{
    self->_message = message;
    self->_innerException = innerException;
}
// What a serialized exception held is not read back: nothing writes one here.
void ExceptionCtorSerialized(ScriptExceptionObject* self, ScriptSerializationInfoObject* info, ScriptStreamingContext)
{
    // Only the null check has an effect. With any other `info` the fields stay as they were, so an
    // exception built this way reports the default message.
    if (info == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: info");
    (void)self;
}
ScriptString* ExceptionGetMessage(ScriptExceptionObject* self)
{
    // Tests whether there is a message object, not whether it has text: an empty message given on
    // purpose is returned as empty.
    if (self->_message)
        return self->_message;
    // Built anew on each call and not stored, so `_message` stays null. An IOException made
    // without a message reads "Exception of type 'System.IO.IOException' was thrown."
    RtString text = "Exception of type '" + self->klass->fullName + "' was thrown.";
    return ScriptStringNew(text.c_str());
}
ScriptString* ExceptionGetStackTrace(ScriptExceptionObject* self) { return self->_stackTraceString; }
// Joins class name, message and stack trace, for example "System.ArgumentException: bad value",
// with the trace starting on a new line when there is one. The inner exception is left out.
ScriptString* ExceptionToString(ScriptExceptionObject* self)
{
    RtString text = self->klass->fullName;
    // Calls the C++ function directly, so a script class that overrides get_Message does not
    // change this text. A missing message has already become the default sentence here; the empty
    // case below arises from a message that is empty itself.
    RtString message = ScriptStringToUtf8(ExceptionGetMessage(self));
    if (!message.empty())
        text += ": " + message;
    if (self->_stackTraceString)
        text += "\n" + ScriptStringToUtf8(self->_stackTraceString);
    return ScriptStringNew(text.c_str());
}

void AttributeCtor(ScriptObject*) {}

template<class T>
ScriptClass* RegisterException(ScriptImage* image, const char* nameSpace, const char* name, ScriptClass* parent)
{
    // Registers T under its script name with two constructors, one empty and one taking a message.
    // Message, StackTrace and ToString come from System.Exception through `parent`, which must be
    // registered already.
    return ScriptClassBuilder<T>(image, nameSpace, name, parent, kScriptClassPublic | kScriptClassSerializable)
        .template SelfMethod<&ExceptionCtor>(".ctor")
        .template SelfMethod<&ExceptionCtorMessage>(".ctor");
}

template<class T>
ScriptClass* RegisterPrimitive(ScriptImage* image, const char* name)
{
    // Parent is ValueType, so that class has to exist before the first primitive is registered.
    ScriptClass* k = ScriptClassBuilder<T>(image, "System", name, g_Corlib.valueTypeClass,
        kScriptClassPublic | kScriptClassSerializable);
    // The value lies directly behind the object header, where it sits in a boxed object. For Int32
    // that is 4 bytes with alignment 4 at offset kObjectHeaderSize.
    ScriptClassAddField(k, "m_value", kScriptFieldPrivate, ScriptMakeType<T>(), int32_t(kObjectHeaderSize), int32_t(sizeof(T)),
        int32_t(alignof(T)), nullptr);
    return k;
}

void ObsoleteCtor(ScriptObsoleteAttribute*) {}
void ObsoleteCtorMessage(ScriptObsoleteAttribute* self, ScriptString* message) { ScriptNullCheck(self)->_message = message; }
void ObsoleteCtorMessageError(ScriptObsoleteAttribute* self, ScriptString* message, bool error)
{
    // The check on the first access covers the second one as well.
    ScriptNullCheck(self)->_message = message;
    self->_error = error;
}
ScriptString* ObsoleteGetMessage(ScriptObsoleteAttribute* self) { return ScriptNullCheck(self)->_message; }
bool ObsoleteGetIsError(ScriptObsoleteAttribute* self) { return ScriptNullCheck(self)->_error; }

void UsageCtor(ScriptAttributeUsageAttribute* self, ScriptAttributeTargets validOn)
{
    // The constructor takes the targets alone and sets the other two properties to their defaults:
    // not repeatable, but inherited. A use that names AllowMultiple or Inherited changes them
    // afterwards through the setters.
    ScriptNullCheck(self)->m_AttributeTarget = validOn;
    self->m_AllowMultiple = false;
    self->m_Inherited = true;
}
ScriptAttributeTargets UsageGetValidOn(ScriptAttributeUsageAttribute* self) { return ScriptNullCheck(self)->m_AttributeTarget; }
bool UsageGetAllowMultiple(ScriptAttributeUsageAttribute* self) { return ScriptNullCheck(self)->m_AllowMultiple; }
void UsageSetAllowMultiple(ScriptAttributeUsageAttribute* self, bool value) { ScriptNullCheck(self)->m_AllowMultiple = value; }
bool UsageGetInherited(ScriptAttributeUsageAttribute* self) { return ScriptNullCheck(self)->m_Inherited; }
void UsageSetInherited(ScriptAttributeUsageAttribute* self, bool value) { ScriptNullCheck(self)->m_Inherited = value; }
void FlagsCtor(ScriptFlagsAttribute*) {}
void RuntimeCompatibilityCtor(ScriptRuntimeCompatibilityAttribute*) {}
bool RuntimeCompatibilityGetWrap(ScriptRuntimeCompatibilityAttribute* self) { return ScriptNullCheck(self)->wrapNonExceptionThrows; }
void RuntimeCompatibilitySetWrap(ScriptRuntimeCompatibilityAttribute* self, bool value) { ScriptNullCheck(self)->wrapNonExceptionThrows = value; }
// Fills the attribute object from its record. numbers[0] must be the slot that
// ScriptRuntimeCompatibilityRecord writes, where true is stored as 1.0 and false as 0.0.
void BuildRuntimeCompatibility(ScriptObject* o, const ScriptAttributeRecord& r)
{
    static_cast<ScriptRuntimeCompatibilityAttribute*>(o)->wrapNonExceptionThrows = r.numbers[0] != 0.0;
}
void DefaultMemberCtor(ScriptDefaultMemberAttribute* self, ScriptString* memberName) { ScriptNullCheck(self)->m_MemberName = memberName; }
ScriptString* DefaultMemberGetMemberName(ScriptDefaultMemberAttribute* self) { return ScriptNullCheck(self)->m_MemberName; }

// Makes a reference class from a name and an instance size, without a ScriptClassBuilder type
// behind it. `size` includes the object header, so a class without fields passes kObjectHeaderSize
// and a delegate passes its whole struct.
ScriptClass* PlainClass(ScriptImage* image, const char* nameSpace, const char* name, ScriptClass* parent, uint32_t flags,
    int32_t size)
{
    return ScriptClassCreate(image, nameSpace, name, parent, flags, kScriptTypeClass, size, false, 0, int32_t(alignof(void*)));
}

// Kept outside g_Corlib and handed out by the getters at the end. Registration sets them, so they
// are null before it.
ScriptClass* g_CompilerGeneratedAttribute = nullptr;
ScriptClass* g_ParamArrayAttribute = nullptr;
ScriptClass* g_SecurityCriticalAttribute = nullptr;
ScriptClass* g_SecuritySafeCriticalAttribute = nullptr;
ScriptClass* g_RuntimeCompatibilityAttribute = nullptr;

// An attribute class without fields whose only constructor takes nothing.
ScriptClass* MarkerAttribute(ScriptImage* image, const char* nameSpace, const char* name)
{
    ScriptClass* k = PlainClass(image, nameSpace, name, g_Corlib.attributeClass, kScriptClassPublic | kScriptClassSealed,
        int32_t(kObjectHeaderSize));
    // AttributeCtor takes the object alone, while a method entry is called with method, self and
    // arguments; ScriptSelfFunctionTraits supplies the adapter between the two.
    ScriptClassAddMethod(k, ".ctor", kScriptMethodPublic, nullptr, 0, ScriptMakeType<void>(), &ScriptSelfFunctionTraits<&AttributeCtor>::Invoke);
    return k;
}

// Declares a method without a body: the function pointer is null and an implementing class has to
// supply the code. It takes no parameter list, so it suits methods without arguments, such as
// MoveNext and Dispose.
void AbstractMethod(ScriptClass* k, const char* name, const ScriptType& ret)
{
    ScriptClassAddMethod(k, name, kScriptMethodPublic | kScriptMethodVirtual | kScriptMethodAbstract, nullptr, 0, ret, nullptr);
}

// ---- List`1, for any element class. Element values travel as in every
// thunk: references as themselves, values through a pointer.
ScriptClass* ListElement(const ScriptMethod* m) { return m->klass->genericArguments[0]; }

// A new list starts with an empty items array, never none.
ScriptObject* ListCtor(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    auto* list = static_cast<ScriptList*>(self);
    // An array that is already there is kept, so running the constructor again does not lose the
    // elements.
    if (list->_items == nullptr)
        list->_items = ScriptArrayNew(ListElement(m), 0);
    return nullptr;
}

ScriptObject* ListGetCount(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    // The count is copied into a new Int32 object, because results leave these functions as
    // objects.
    return ScriptValueBox(g_Corlib.int32Class, &static_cast<ScriptList*>(self)->_size);
}

ScriptObject* ListAdd(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // args[0] has the form ScriptListAdd expects: the object itself for a reference, a pointer to
    // the bytes for a value.
    ScriptListAdd(static_cast<ScriptList*>(self), args[0]);
    return nullptr;
}

ScriptObject* ListGetItem(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* list = static_cast<ScriptList*>(self);
    // An index is a value, so it arrives as a pointer to an int32_t and is read from there.
    int32_t index = *static_cast<int32_t*>(ScriptNullCheck(args[0]));
    // The limit is the count, not the array's length: slots between the two exist but hold no
    // element.
    if (index < 0 || index >= list->_size)
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Index was out of range. Must be non-negative and less than the size of the collection.");
    ScriptClass* e = ListElement(m);
    char* slot = ScriptArrayData(list->_items) + size_t(index) * size_t(ScriptClassGetArrayElementSize(e));
    // A value element is boxed into a new object, so changing the result does not change the list.
    // A reference element is returned itself, and may be null.
    return e->valueType ? ScriptValueBox(e, slot) : *reinterpret_cast<ScriptObject**>(slot);
}

// The entries after `index` move down one place; the freed last slot is
// cleared so the collector no longer sees what it held.
ScriptObject* ListRemoveAt(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* list = static_cast<ScriptList*>(self);
    int32_t index = *static_cast<int32_t*>(ScriptNullCheck(args[0]));
    if (index < 0 || index >= list->_size)
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Index was out of range. Must be non-negative and less than the size of the collection.");
    const size_t size = size_t(ScriptClassGetArrayElementSize(ListElement(m)));
    char* data = ScriptArrayData(list->_items);
    // Number of elements behind the removed one. With five elements and index 1 it is 3: slots 2
    // to 4 move to slots 1 to 3, the count becomes 4 and slot 4 is cleared. Removing the last
    // element gives 0 and moves nothing.
    const size_t after = size_t(list->_size - index - 1);
    if (after > 0)
        memmove(data + size_t(index) * size, data + size_t(index + 1) * size, after * size);
    // Must come before the clearing, which uses the new count as the index of the freed slot.
    --list->_size;
    memset(data + size_t(list->_size) * size, 0, size);
    ++list->_version;
    return nullptr;
}

// Marked as not returning, and callers depend on that: the code after the call assumes a valid
// index.
[[noreturn]] void RaiseIndexOutOfRange()
{
    ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Index was out of range. Must be non-negative and less than the size of the collection.");
}

// Address of a slot, with no bounds check, so callers test the index first. With 8-byte elements,
// index 3 is 24 bytes into the data. The pointer must not be kept across an Add, which may put
// another array in place.
char* ListSlot(ScriptList* list, const ScriptMethod* m, int32_t index)
{
    return ScriptArrayData(list->_items) + size_t(index) * size_t(ScriptClassGetArrayElementSize(ListElement(m)));
}

// Reference arguments are the objects themselves; values come through a pointer.
const void* ElementArgument(const ScriptMethod* m, void*& arg)
{
    // Both branches return the address of something laid out as in the array. For references that
    // is the address of `arg`, which is why the parameter is taken by reference: for a by-value
    // copy, the returned pointer would outlive what it points to.
    return ListElement(m)->valueType ? ScriptNullCheck(arg) : static_cast<const void*>(&arg);
}

// Writes one argument into a slot, the counterpart of ElementArgument: value bytes are copied, a
// reference is stored as a pointer and may be null.
void StoreElement(const ScriptMethod* m, char* slot, void* arg)
{
    ScriptClass* e = ListElement(m);
    if (e->valueType)
        memcpy(slot, ScriptNullCheck(arg), size_t(ScriptClassGetArrayElementSize(e)));
    else
        *reinterpret_cast<void**>(slot) = arg;
}

// Searches from the front and returns the first match, or -1. Of several equal elements the one
// with the lowest index wins, which decides what IndexOf reports and what Remove takes out.
int32_t ListFind(ScriptList* list, const ScriptMethod* m, void*& arg)
{
    ScriptClass* e = ListElement(m);
    // Runs before the loop, so the null check on a value argument applies to an empty list too.
    const void* wanted = ElementArgument(m, arg);
    for (int32_t i = 0; i < list->_size; ++i)
        if (ScriptElementsEqual(e, ListSlot(list, m, i), wanted))
            return i;
    return -1;
}

ScriptObject* ListSetItem(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* list = static_cast<ScriptList*>(self);
    int32_t index = *static_cast<int32_t*>(ScriptNullCheck(args[0]));
    // An index equal to the count is refused: set_Item replaces an element and does not append.
    if (index < 0 || index >= list->_size)
        RaiseIndexOutOfRange();
    StoreElement(m, ListSlot(list, m, index), args[1]);
    ++list->_version;
    return nullptr;
}

// Insert(index, item): 0 <= index <= Count; the entries from `index` on
// move up one place.
ScriptObject* ListInsert(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* list = static_cast<ScriptList*>(self);
    int32_t index = *static_cast<int32_t*>(ScriptNullCheck(args[0]));
    // Here the count itself is allowed and means insertion at the end.
    if (index < 0 || index > list->_size)
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Index must be within the bounds of the List.\nParameter name: index");
    // Add grows the array and appends; the tail then moves up over it.
    void* tail[] = {args[1]};
    // Handles growth, the count and the version in one place. The new element now stands at the
    // end; if that is where it belongs, the work is done.
    ListAdd(m, self, tail);
    const size_t size = size_t(ScriptClassGetArrayElementSize(ListElement(m)));
    // Has to be read after ListAdd, which may have moved the elements to a larger array.
    char* data = ScriptArrayData(list->_items);
    // Elements to shift, not counting the one just added. Inserting x at 1 into a, b, c gives a,
    // b, c, x after the Add and a count of 4, so `after` is 4 - 1 - 1 = 2.
    const size_t after = size_t(list->_size - 1 - index);
    if (after > 0)
    {
        // The regions overlap, hence memmove and not memcpy. In the example b and c move up over
        // the added copy, leaving a, b, b, c, and the store below makes that a, x, b, c.
        memmove(data + size_t(index + 1) * size, data + size_t(index) * size, after * size);
        StoreElement(m, data + size_t(index) * size, args[1]);
    }
    return nullptr;
}

ScriptObject* ListIndexOf(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // Passes the array entry itself, not a copy, because for reference elements ListFind compares
    // against the address of this entry.
    int32_t index = ListFind(static_cast<ScriptList*>(self), m, args[0]);
    return ScriptValueBox(g_Corlib.int32Class, &index);
}

ScriptObject* ListContains(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    bool found = ListFind(static_cast<ScriptList*>(self), m, args[0]) >= 0;
    return ScriptValueBox(g_Corlib.booleanClass, &found);
}

ScriptObject* ListRemove(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    int32_t index = ListFind(static_cast<ScriptList*>(self), m, args[0]);
    // Worked out before the removal, and returned as false when nothing matched; the list and its
    // version are then unchanged.
    bool removed = index >= 0;
    if (removed)
    {
        // ListRemoveAt reads its index through a pointer, as from a script call, so the local's
        // address takes the place of the argument.
        void* at[] = {&index};
        ListRemoveAt(m, self, at);
    }
    return ScriptValueBox(g_Corlib.booleanClass, &removed);
}

// Sort(Comparison<T>): the script comparison through ScriptListSort.
struct ComparisonCall
{
    // Context for one sort, kept on the stack of ListSortComparison while the sort runs.
    ScriptMulticastDelegate* comparison;
    // Worked out once per sort; it decides how a slot address becomes an argument of the delegate.
    bool valueElements;
};
// Bridges the two calling forms: the sort hands over slot addresses, the delegate expects
// arguments as in a script call. A slot address already is the right argument for a value, but for
// a reference the object has to be read out of the slot first.
int32_t CompareThroughDelegate(const void* a, const void* b, void* context)
{
    auto* call = static_cast<ComparisonCall*>(context);
    void* args[2];
    if (call->valueElements)
    {
        args[0] = const_cast<void*>(a);
        args[1] = const_cast<void*>(b);
    }
    else
    {
        args[0] = *static_cast<void* const*>(a);
        args[1] = *static_cast<void* const*>(b);
    }
    ScriptObject* answer = ScriptDelegateInvoke(call->comparison, args);
    // The delegate's int comes back boxed. A missing answer counts as 0, meaning the two elements
    // rank as equal.
    return answer != nullptr ? *static_cast<int32_t*>(ScriptObjectUnbox(answer)) : 0;
}

ScriptObject* ListSortComparison(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* comparison = static_cast<ScriptMulticastDelegate*>(args[0]);
    // Checked before sorting starts, so a null comparison is refused even for a list too short to
    // need one.
    if (comparison == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: comparison");
    ComparisonCall call{comparison, ListElement(m)->valueType};
    ScriptListSort(static_cast<ScriptList*>(self), &CompareThroughDelegate, &call);
    return nullptr;
}

ScriptObject* ListClear(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    ScriptListClear(static_cast<ScriptList*>(self));
    return nullptr;
}
} // namespace

namespace
{
// The element class of a list object (of List`1 itself or a class below it).
ScriptClass* ListElementOf(const ScriptList* list)
{
    const ScriptClass* k = list->klass;
    // A script class such as `Names : List<String>` has no generic arguments of its own, so the
    // walk goes up to the first ancestor that does. The list must have such an ancestor, because
    // argument 0 is read without a further test.
    while (k->genericArguments.empty() && k->parent != nullptr)
        k = k->parent;
    return k->genericArguments[0];
}
} // namespace

// Appends one element and makes room when needed. Both native callers and the script's Add and
// Insert come through here, so the growth rule is set in one place. `element` is the object itself
// for references and a pointer to the bytes for values.
void ScriptListAdd(ScriptList* list, const void* element)
{
    ScriptNullCheck(list);
    ScriptClass* e = ListElementOf(list);
    const size_t size = size_t(ScriptClassGetArrayElementSize(e));
    const uintptr_t capacity = ScriptArrayLength(list->_items);
    // True when the array is full. The capacity goes 0, 4, 8, 16 and so on; doubling keeps the
    // copying small on average over many Adds.
    if (uintptr_t(list->_size) >= capacity)
    {
        const uintptr_t grown = capacity < 4 ? 4 : capacity * 2;
        ScriptArray* items = ScriptArrayNew(e, intptr_t(grown));
        // Raised before the list has been touched, so a failed growth leaves its elements, count
        // and array as they were.
        if (items == nullptr)
            ScriptRaiseCorlib("System", "ArgumentException", "the list cannot grow any further");
        // Copies the used slots alone. A list whose constructor has not run has no old array to
        // copy from.
        if (list->_items)
            memcpy(ScriptArrayData(items), ScriptArrayData(list->_items), size_t(list->_size) * size);
        // Swapped in after the copy, so the list does not refer to a half-filled array.
        list->_items = items;
    }
    // Computed from `_items` after a possible swap; an address taken earlier would point into the
    // old array.
    char* slot = ScriptArrayData(list->_items) + size_t(list->_size) * size;
    if (e->valueType)
        memcpy(slot, ScriptNullCheck(const_cast<void*>(element)), size);
    else
        *reinterpret_cast<const void**>(slot) = element;
    // The count goes up after the element is stored, so a null check that fails above leaves the
    // count unchanged.
    ++list->_size;
    ++list->_version;
}

void ScriptListClear(ScriptList* list)
{
    ScriptNullCheck(list);
    // Zeroes the used slots so that the collector lets go of the objects they held. The byte count
    // depends on `_size`, so this must come before the count is reset. The array stays, and later
    // Adds reuse its capacity.
    if (list->_items)
        memset(ScriptArrayData(list->_items), 0, size_t(list->_size) * size_t(ScriptClassGetArrayElementSize(ListElementOf(list))));
    list->_size = 0;
    ++list->_version;
}

// Closes the definition over one element class. The parameter's own address serves as an argument
// list of length one. A null class gives null, which ScriptAddGenericListMethods uses to leave
// Sort out.
ScriptClass* ScriptGetComparisonClass(ScriptClass* elementClass)
{
    return elementClass != nullptr ? ScriptClassMakeGenericInstance(g_ComparisonDefinition, &elementClass, 1) : nullptr;
}

ScriptClass* ScriptGetPredicateClass(ScriptClass* elementClass)
{
    return elementClass != nullptr ? ScriptClassMakeGenericInstance(g_PredicateDefinition, &elementClass, 1) : nullptr;
}

ScriptClass* ScriptGetFuncClass(ScriptClass* argumentClass, ScriptClass* resultClass)
{
    // Parameter first, result second, as PopulateFunc reads them.
    ScriptClass* arguments[] = {argumentClass, resultClass};
    return argumentClass != nullptr && resultClass != nullptr ? ScriptClassMakeGenericInstance(g_FuncDefinition, arguments, 2) : nullptr;
}

ScriptClass* ScriptGetActionClass(ScriptClass* argumentClass)
{
    return argumentClass != nullptr ? ScriptClassMakeGenericInstance(g_ActionDefinition, &argumentClass, 1) : nullptr;
}

// Packs ticks and kind into one 64-bit word: the kind takes the top two bits, the ticks the rest.
// Ticks out of range are clamped without an error; AddSeconds does its own check first because it
// has to raise one.
ScriptDateTime ScriptDateTime::FromTicks(int64_t ticks, int kind)
{
    // A negative number has its top bits set, so without this step it would also overwrite the
    // kind.
    if (ticks < 0)
        ticks = 0;
    if (ticks > kMaxTicks)
        ticks = kMaxTicks;
    // Kind 2 sets the highest bit, 0x8000000000000000, and kind 0 adds nothing. Because of these
    // bits, date arithmetic has to use get_Ticks and not the raw word.
    return ScriptDateTime{uint64_t(ticks) | (uint64_t(kind & 3) << 62)};
}

ScriptDateTime ScriptDateTime::FromUnixSeconds(int64_t seconds)
{
    // The limits are worked out in seconds and applied before the multiplication below. An extreme
    // input would overflow int64_t there if the range were checked only afterwards.
    const int64_t limit = (kMaxTicks - kUnixEpochTicks) / kTicksPerSecond;
    const int64_t floor = -kUnixEpochTicks / kTicksPerSecond;
    seconds = seconds > limit ? limit : (seconds < floor ? floor : seconds);
    return FromTicks(kUnixEpochTicks + seconds * kTicksPerSecond, 0);
}

ScriptDateTime ScriptDateTime::get_Now()
{
    timespec now{};
    // The clock gives UTC as seconds and nanoseconds. Both parts come from a single reading, so
    // they belong to the same moment.
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    // Seconds east of UTC at this moment, daylight saving included: 3600 for one hour ahead.
    // Adding them to the UTC seconds makes the calendar functions yield local time.
    const int64_t offset = int64_t(local.tm_gmtoff);
    ScriptDateTime t = FromUnixSeconds(int64_t(now.tv_sec) + offset);
    // FromUnixSeconds works in whole seconds and gives kind 0, so the value is packed again with
    // the rest of the second and kind 2. 123456789 ns add 1234567 ticks; the last 89 ns are
    // dropped.
    return FromTicks(t.get_Ticks() + int64_t(now.tv_nsec / 100), 2);
}

int32_t ScriptDateTime::get_Year() { return DateOf(*this).year; }
int32_t ScriptDateTime::get_Month() { return DateOf(*this).month; }
int32_t ScriptDateTime::get_Day() { return DateOf(*this).day; }
// Hour, minute and second come from the second of the day. 45296 gives 45296 / 3600 = 12, 45296 /
// 60 % 60 = 34 and 45296 % 60 = 56, so 12:34:56.
int32_t ScriptDateTime::get_Hour() { return int32_t(SecondOfDay(*this) / 3600); }
int32_t ScriptDateTime::get_Minute() { return int32_t(SecondOfDay(*this) / 60 % 60); }
int32_t ScriptDateTime::get_Second() { return int32_t(SecondOfDay(*this) % 60); }

ScriptDateTime ScriptDateTime::AddSeconds(double seconds)
{
    const double ticks = double(get_Ticks()) + seconds * double(kTicksPerSecond);
    // Written as a negated range test so that NaN is refused too: every comparison with NaN is
    // false, and a plain "below or above" test would let it through. The test must also precede
    // the conversion to int64_t, which is undefined for values that do not fit.
    if (!(ticks >= 0.0 && ticks <= double(kMaxTicks)))
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "The added or subtracted value results in an un-representable DateTime.");
    // Keeps the kind, so a local time stays local. A fraction of a tick is cut off.
    return FromTicks(int64_t(ticks), get_Kind());
}

RtString ScriptDateTime::ToText()
{
    const CivilDate date = DateOf(*this);
    // The text has 19 characters for a four-digit year, such as "03/01/2000 12:34:56", so the
    // buffer has room to spare. The order is month, day, year, and fractions of a second are not
    // shown.
    char text[32];
    snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", date.month, date.day, date.year, get_Hour(), get_Minute(),
        get_Second());
    return RtString(text);
}

ScriptString* ScriptDateTime::ToString() { return ScriptStringNew(ToText().c_str()); }

void ScriptDecimal::Construct(int32_t low, int32_t middle, int32_t high, bool isNegative, uint8_t scale)
{
    // Checked before any field is written, so a refused scale leaves the value unchanged.
    if (scale > kMaxScale)
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "A decimal's scale is 0 to 28.\nParameter name: scale");
    // The three parts form one 96-bit unsigned number. The casts keep the bits, so -1 becomes
    // 0xFFFFFFFF; the sign is held in `flags` alone.
    lo = uint32_t(low);
    mid = uint32_t(middle);
    hi = uint32_t(high);
    // The scale goes into bits 16 to 23 and the sign into bit 31. For -1.25 the number is 125 with
    // scale 2, and `flags` is 0x80020000.
    flags = (uint32_t(scale) << 16) | (isNegative ? 0x80000000u : 0u);
}

const ScriptCorlibClasses& ScriptGetCorlib() { return g_Corlib; }

// Gives one closed List`1 its methods. The generic arguments of `k` must be set and the core
// primitives registered, since both go into the signatures. The names are what scripts look up,
// and each signature must match how its function reads `args`.
void ScriptAddGenericListMethods(ScriptClass* k)
{
    ScriptType none = ScriptMakeType<void>();
    ScriptType element = k->genericArguments[0]->byValType;
    ScriptType index = ScriptMakeType<int32_t>();
    // This Int32 type serves both as the index parameter and as the result of get_Count and
    // IndexOf.
    index.klass = g_Corlib.int32Class;
    none.klass = g_Corlib.voidClass;
    ScriptClassAddMethod(k, ".ctor", kScriptMethodPublic, nullptr, 0, none, ListCtor);
    ScriptClassAddMethod(k, "get_Count", kScriptMethodPublic, nullptr, 0, index, ListGetCount);
    ScriptClassAddMethod(k, "Add", kScriptMethodPublic, &element, 1, none, ListAdd);
    ScriptClassAddMethod(k, "get_Item", kScriptMethodPublic, &index, 1, element, ListGetItem);
    ScriptClassAddMethod(k, "RemoveAt", kScriptMethodPublic, &index, 1, none, ListRemoveAt);
    ScriptClassAddMethod(k, "Clear", kScriptMethodPublic, nullptr, 0, none, ListClear);
    ScriptType boolean = ScriptMakeType<bool>();
    boolean.klass = g_Corlib.booleanClass;
    // Shared by set_Item and Insert, both of which read the index from args[0] and the element
    // from args[1].
    ScriptType indexAndElement[] = {index, element};
    ScriptClassAddMethod(k, "set_Item", kScriptMethodPublic, indexAndElement, 2, none, ListSetItem);
    ScriptClassAddMethod(k, "Insert", kScriptMethodPublic, indexAndElement, 2, none, ListInsert);
    ScriptClassAddMethod(k, "IndexOf", kScriptMethodPublic, &element, 1, index, ListIndexOf);
    ScriptClassAddMethod(k, "Contains", kScriptMethodPublic, &element, 1, boolean, ListContains);
    ScriptClassAddMethod(k, "Remove", kScriptMethodPublic, &element, 1, boolean, ListRemove);
    // Sort needs the matching Comparison class, so Comparison`1 has to be registered before lists
    // get their methods. If that class cannot be had, the list simply goes without Sort.
    if (ScriptClass* comparison = ScriptGetComparisonClass(k->genericArguments[0]))
    {
        ScriptType byComparison = comparison->byValType;
        ScriptClassAddMethod(k, "Sort", kScriptMethodPublic, &byComparison, 1, none, ListSortComparison);
    }
}

// Builds the core library image from the root class down. The order matters throughout: a parent
// has to exist before its children, and a definition before its instances. ScriptImageFinish
// closes the image at the end, so everything that belongs to it is added before that call.
void ScriptRegisterCoreLibrary()
{
    // A second call does nothing. objectClass is the first member set below, so a call made while
    // registration is still running also returns here.
    if (g_Corlib.objectClass)
        return;
    ScriptImage* img = ScriptImageCreate("mscorlib.dll");
    const uint32_t pub = kScriptClassPublic | kScriptClassSerializable;
    const uint32_t virt = kScriptMethodPublic | kScriptMethodVirtual;

    // The root of the class tree, hence the null parent. Its virtual methods are the ones later
    // classes such as Exception and DateTime replace by registering the same name.
    g_Corlib.objectClass = ScriptClassBuilder<ScriptObject>(img, "System", "Object", nullptr, pub)
                               .SelfMethod<&ObjectCtor>(".ctor")
                               .SelfMethod<&ObjectToString>("ToString", virt)
                               .SelfMethod<&ObjectEquals>("Equals", virt)
                               .SelfMethod<&ObjectGetHashCode>("GetHashCode", virt)
                               .SelfMethod<&ObjectFinalize>("Finalize", kScriptMethodFamily | kScriptMethodVirtual);
    g_Corlib.objectClass->byValType.code = kScriptTypeObject;
    // ValueType and Enum are themselves reference classes without a payload; what makes a class a
    // value type is how it is created, not this parent alone.
    g_Corlib.valueTypeClass = PlainClass(img, "System", "ValueType", g_Corlib.objectClass, pub | kScriptClassAbstract,
        int32_t(kObjectHeaderSize));
    g_Corlib.enumClass = PlainClass(img, "System", "Enum", g_Corlib.valueTypeClass, pub | kScriptClassAbstract,
        int32_t(kObjectHeaderSize));

    // Void has no payload: its instance size is the bare header, its value size 0 and its
    // alignment 1.
    g_Corlib.voidClass = ScriptClassCreate(img, "System", "Void", g_Corlib.valueTypeClass, kScriptClassPublic | kScriptClassSealed,
        kScriptTypeVoid, int32_t(kObjectHeaderSize), true, 0, 1);
    // Void is created without a class builder, so its C++ slot has to be filled by hand.
    ScriptClassSlot<void>::klass = g_Corlib.voidClass;
    g_Corlib.booleanClass = RegisterPrimitive<bool>(img, "Boolean");
    g_Corlib.charClass = RegisterPrimitive<char16_t>(img, "Char");
    ScriptRegisterCharMethods(g_Corlib.charClass);
    g_Corlib.sbyteClass = RegisterPrimitive<int8_t>(img, "SByte");
    g_Corlib.byteClass = RegisterPrimitive<uint8_t>(img, "Byte");
    g_Corlib.int16Class = RegisterPrimitive<int16_t>(img, "Int16");
    g_Corlib.uint16Class = RegisterPrimitive<uint16_t>(img, "UInt16");
    g_Corlib.int32Class = RegisterPrimitive<int32_t>(img, "Int32");
    g_Corlib.uint32Class = RegisterPrimitive<uint32_t>(img, "UInt32");
    g_Corlib.int64Class = RegisterPrimitive<int64_t>(img, "Int64");
    g_Corlib.uint64Class = RegisterPrimitive<uint64_t>(img, "UInt64");
    g_Corlib.singleClass = RegisterPrimitive<float>(img, "Single");
    g_Corlib.doubleClass = RegisterPrimitive<double>(img, "Double");
    g_Corlib.intPtrClass = RegisterPrimitive<void*>(img, "IntPtr");
    // UIntPtr shares its C++ type with UInt64, so it has no C++ slot.
    g_Corlib.uintPtrClass = ScriptClassCreate(img, "System", "UIntPtr", g_Corlib.valueTypeClass, pub | kScriptClassSealed,
        kScriptTypeU, int32_t(kObjectHeaderSize + sizeof(uintptr_t)), true, int32_t(sizeof(uintptr_t)), int32_t(alignof(uintptr_t)));
    // The field takes its type from the class just made. Asking for the type of uintptr_t would
    // name UInt64, because the two share a C++ type.
    ScriptType uintPtrValue = g_Corlib.uintPtrClass->byValType;
    ScriptClassAddField(g_Corlib.uintPtrClass, "m_value", kScriptFieldPrivate, uintPtrValue, int32_t(kObjectHeaderSize),
        int32_t(sizeof(uintptr_t)), int32_t(alignof(uintptr_t)), nullptr);

    g_Corlib.stringClass = ScriptClassBuilder<ScriptString>(img, "System", "String", g_Corlib.objectClass, pub | kScriptClassSealed)
                               .Field("m_stringLength", &ScriptString::length, kScriptFieldPrivate)
                               .SelfMethod<&StringGetLength>("get_Length")
                               .Method<&ScriptStringCompare>("Compare");
    // Added by offset because the characters follow the length inside the object. The field
    // describes the first one, and the others come directly after it.
    ScriptClassAddField(g_Corlib.stringClass, "m_firstChar", kScriptFieldPrivate, ScriptMakeType<char16_t>(),
        int32_t(kStringCharsOffset), int32_t(sizeof(char16_t)), int32_t(alignof(char16_t)), nullptr);
    g_Corlib.stringClass->byValType.code = kScriptTypeString;
    ScriptRegisterStringEditMethods(g_Corlib.stringClass);

    g_Corlib.arrayClass = ScriptClassBuilder<ScriptArray>(img, "System", "Array", g_Corlib.objectClass, pub | kScriptClassAbstract)
                              .Field("bounds", &ScriptArray::bounds, kScriptFieldPrivate)
                              .SelfMethod<&ArrayGetLength>("get_Length");
    // The offset is worked out by hand as the header plus one pointer, which is the place behind
    // `bounds`. A change to the layout of ScriptArray must be repeated here.
    ScriptClassAddField(g_Corlib.arrayClass, "max_length", kScriptFieldPrivate, ScriptMakeType<void*>(),
        int32_t(kObjectHeaderSize + sizeof(void*)), int32_t(sizeof(uintptr_t)), int32_t(alignof(uintptr_t)), nullptr);

    g_Corlib.typeClass = ScriptClassBuilder<ScriptTypeObject>(img, "System", "Type", g_Corlib.objectClass, pub)
                             .Field("_impl", &ScriptTypeObject::_impl, kScriptFieldPrivate)
                             .SelfMethod<&TypeGetName>("get_Name", virt)
                             .SelfMethod<&TypeGetNamespace>("get_Namespace", virt)
                             .SelfMethod<&TypeGetFullName>("get_FullName", virt);
    g_Corlib.attributeClass = PlainClass(img, "System", "Attribute", g_Corlib.objectClass, pub | kScriptClassAbstract,
        int32_t(kObjectHeaderSize));
    ScriptType none = ScriptMakeType<void>();
    // Not public: a plain Attribute is abstract, and the constructor is there for derived classes.
    ScriptClassAddMethod(g_Corlib.attributeClass, ".ctor", kScriptMethodFamily, nullptr, 0, none,
        &ScriptSelfFunctionTraits<&AttributeCtor>::Invoke);
    // The three constructors share one name and are told apart by their parameters: none, a
    // message, or a message and the error flag.
    ScriptClassBuilder<ScriptObsoleteAttribute>(img, "System", "ObsoleteAttribute", g_Corlib.attributeClass, pub | kScriptClassSealed)
        .Field("_message", &ScriptObsoleteAttribute::_message, kScriptFieldPrivate)
        .Field("_error", &ScriptObsoleteAttribute::_error, kScriptFieldPrivate)
        .SelfMethod<&ObsoleteCtor>(".ctor")
        .SelfMethod<&ObsoleteCtorMessage>(".ctor")
        .SelfMethod<&ObsoleteCtorMessageError>(".ctor")
        .SelfMethod<&ObsoleteGetMessage>("get_Message")
        .SelfMethod<&ObsoleteGetIsError>("get_IsError");
    using Targets = ScriptAttributeTargets;
    // Comes before AttributeUsageAttribute, whose field, constructor and getter use this enum.
    ScriptRegisterEnum<Targets>(img, "System", "AttributeTargets",
        {{"Assembly", Targets::Assembly}, {"Class", Targets::Class}, {"Struct", Targets::Struct}, {"Constructor", Targets::Constructor},
            {"Method", Targets::Method}, {"Property", Targets::Property}, {"Field", Targets::Field}, {"Interface", Targets::Interface},
            {"Parameter", Targets::Parameter}, {"GenericParameter", Targets::GenericParameter}});
    ScriptClassBuilder<ScriptAttributeUsageAttribute>(img, "System", "AttributeUsageAttribute", g_Corlib.attributeClass, pub | kScriptClassSealed)
        .Field("m_AttributeTarget", &ScriptAttributeUsageAttribute::m_AttributeTarget, kScriptFieldPrivate)
        .Field("m_AllowMultiple", &ScriptAttributeUsageAttribute::m_AllowMultiple, kScriptFieldPrivate)
        .Field("m_Inherited", &ScriptAttributeUsageAttribute::m_Inherited, kScriptFieldPrivate)
        .SelfMethod<&UsageCtor>(".ctor")
        .SelfMethod<&UsageGetValidOn>("get_ValidOn")
        .SelfMethod<&UsageGetAllowMultiple>("get_AllowMultiple")
        .SelfMethod<&UsageSetAllowMultiple>("set_AllowMultiple")
        .SelfMethod<&UsageGetInherited>("get_Inherited")
        .SelfMethod<&UsageSetInherited>("set_Inherited");
    ScriptClassBuilder<ScriptFlagsAttribute>(img, "System", "FlagsAttribute", g_Corlib.attributeClass, pub)
        .SelfMethod<&FlagsCtor>(".ctor");
    ScriptClassBuilder<ScriptDefaultMemberAttribute>(img, "System.Reflection", "DefaultMemberAttribute", g_Corlib.attributeClass,
        pub | kScriptClassSealed)
        .Field("m_MemberName", &ScriptDefaultMemberAttribute::m_MemberName, kScriptFieldPrivate)
        .SelfMethod<&DefaultMemberCtor>(".ctor")
        .SelfMethod<&DefaultMemberGetMemberName>("get_MemberName");
    g_CompilerGeneratedAttribute = MarkerAttribute(img, "System.Runtime.CompilerServices", "CompilerGeneratedAttribute");
    g_ParamArrayAttribute = MarkerAttribute(img, "System", "ParamArrayAttribute");
    g_SecurityCriticalAttribute = MarkerAttribute(img, "System.Security", "SecurityCriticalAttribute");
    g_SecuritySafeCriticalAttribute = MarkerAttribute(img, "System.Security", "SecuritySafeCriticalAttribute");
    g_RuntimeCompatibilityAttribute =
        ScriptClassBuilder<ScriptRuntimeCompatibilityAttribute>(img, "System.Runtime.CompilerServices", "RuntimeCompatibilityAttribute",
            g_Corlib.attributeClass, pub | kScriptClassSealed)
            .Field("wrap_non_exception_throws", &ScriptRuntimeCompatibilityAttribute::wrapNonExceptionThrows, kScriptFieldPrivate)
            .SelfMethod<&RuntimeCompatibilityCtor>(".ctor")
            .SelfMethod<&RuntimeCompatibilityGetWrap>("get_WrapNonExceptionThrows")
            .SelfMethod<&RuntimeCompatibilitySetWrap>("set_WrapNonExceptionThrows");

    // The fields are registered with their member pointers, so their offsets follow the C++
    // struct. The constructor taking serialized data is the one that is not public.
    g_Corlib.exceptionClass = ScriptClassBuilder<ScriptExceptionObject>(img, "System", "Exception", g_Corlib.objectClass, pub)
                                  .Field("_message", &ScriptExceptionObject::_message, kScriptFieldPrivate)
                                  .Field("_innerException", &ScriptExceptionObject::_innerException, kScriptFieldPrivate)
                                  .Field("_stackTraceString", &ScriptExceptionObject::_stackTraceString, kScriptFieldPrivate)
                                  .Field("_HResult", &ScriptExceptionObject::_HResult, kScriptFieldPrivate)
                                  .SelfMethod<&ExceptionCtor>(".ctor")
                                  .SelfMethod<&ExceptionCtorMessage>(".ctor")
                                  .SelfMethod<&ExceptionCtorInner>(".ctor")
                                  .SelfMethod<&ExceptionCtorSerialized>(".ctor", kScriptMethodFamily)
                                  .SelfMethod<&ExceptionGetMessage>("get_Message", virt)
                                  .SelfMethod<&ExceptionGetStackTrace>("get_StackTrace", virt)
                                  .SelfMethod<&ExceptionToString>("ToString", virt);
    g_Corlib.systemExceptionClass = RegisterException<ScriptSystemException>(img, "System", "SystemException", g_Corlib.exceptionClass);
    ScriptClass* sys = g_Corlib.systemExceptionClass;
    g_Corlib.nullReferenceExceptionClass = RegisterException<ScriptNullReferenceException>(img, "System", "NullReferenceException", sys);
    g_Corlib.argumentExceptionClass = RegisterException<ScriptArgumentException>(img, "System", "ArgumentException", sys);
    // Not kept in g_Corlib: code that raises it gives namespace and name to ScriptRaiseCorlib. The
    // spelling here must therefore match those calls, and the same holds for the other exceptions
    // registered without being stored.
    RegisterException<ScriptArgumentOutOfRangeException>(img, "System", "ArgumentOutOfRangeException", g_Corlib.argumentExceptionClass);
    g_Corlib.invalidCastExceptionClass = RegisterException<ScriptInvalidCastException>(img, "System", "InvalidCastException", sys);
    g_Corlib.indexOutOfRangeExceptionClass =
        RegisterException<ScriptIndexOutOfRangeException>(img, "System", "IndexOutOfRangeException", sys);
    g_Corlib.missingMethodExceptionClass = RegisterException<ScriptMissingMethodException>(img, "System", "MissingMethodException", sys);
    RegisterException<ScriptOutOfMemoryException>(img, "System", "OutOfMemoryException", sys);
    RegisterException<ScriptInvalidOperationException>(img, "System", "InvalidOperationException", sys);
    RegisterException<ScriptNotSupportedException>(img, "System", "NotSupportedException", sys);
    RegisterException<ScriptNotImplementedException>(img, "System", "NotImplementedException", sys);
    RegisterException<ScriptKeyNotFoundException>(img, "System.Collections.Generic", "KeyNotFoundException", sys);
    RegisterException<ScriptArgumentNullException>(img, "System", "ArgumentNullException", g_Corlib.argumentExceptionClass);
    RegisterException<ScriptOverflowException>(img, "System", "OverflowException", sys);
    RegisterException<ScriptFormatException>(img, "System", "FormatException", sys);
    RegisterException<ScriptCryptographicException>(img, "System.Security.Cryptography", "CryptographicException", sys);
    // Held in a local because the two exceptions below derive from it and not from
    // SystemException.
    ScriptClass* io = RegisterException<ScriptIOException>(img, "System.IO", "IOException", sys);
    RegisterException<ScriptEndOfStreamException>(img, "System.IO", "EndOfStreamException", io);
    RegisterException<ScriptFileNotFoundException>(img, "System.IO", "FileNotFoundException", io);
    g_Corlib.securityExceptionClass = RegisterException<ScriptSecurityException>(img, "System.Security", "SecurityException", sys);

    // Interfaces have no parent class, not even Object, and their methods are abstract. A class
    // that implements one supplies the bodies.
    g_Corlib.enumeratorInterface = PlainClass(img, "System.Collections", "IEnumerator", nullptr,
        kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract, int32_t(kObjectHeaderSize));
    AbstractMethod(g_Corlib.enumeratorInterface, "MoveNext", ScriptMakeType<bool>());
    AbstractMethod(g_Corlib.enumeratorInterface, "get_Current", ScriptMakeType<ScriptObject*>());
    AbstractMethod(g_Corlib.enumeratorInterface, "Reset", none);
    g_Corlib.disposableInterface = PlainClass(img, "System", "IDisposable", nullptr,
        kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract, int32_t(kObjectHeaderSize));
    AbstractMethod(g_Corlib.disposableInterface, "Dispose", none);

    // Combine and Remove are bound with Method and not SelfMethod, so both delegates are ordinary
    // arguments and either may be null, with no instance needed.
    g_Corlib.delegateClass = ScriptClassBuilder<ScriptDelegate>(img, "System", "Delegate", g_Corlib.objectClass, pub | kScriptClassAbstract)
                                 .Field("_target", &ScriptDelegate::_target, kScriptFieldPrivate)
                                 .Field("_method", &ScriptDelegate::_method, kScriptFieldPrivate)
                                 .Method<&DelegateCombine>("Combine")
                                 .Method<&DelegateRemove>("Remove");
    g_Corlib.multicastDelegateClass =
        ScriptClassBuilder<ScriptMulticastDelegate>(img, "System", "MulticastDelegate", g_Corlib.delegateClass, pub | kScriptClassAbstract)
            .Field("_prev", &ScriptMulticastDelegate::_prev, kScriptFieldPrivate);

    // The size is that of the multicast struct because a closed delegate adds no fields of its
    // own. The next three definitions are made in the same way.
    g_ActionDefinition = PlainClass(img, "System", "Action`1", g_Corlib.multicastDelegateClass, kScriptClassPublic | kScriptClassSealed,
        int32_t(sizeof(ScriptMulticastDelegate)));
    // The flag and the populate function have to be set before the first instance is requested; an
    // instance made earlier would have no Invoke.
    g_ActionDefinition->genericDefinition = true;
    g_ActionDefinition->genericPopulate = &PopulateAction;
    g_ComparisonDefinition = PlainClass(img, "System", "Comparison`1", g_Corlib.multicastDelegateClass,
        kScriptClassPublic | kScriptClassSealed, int32_t(sizeof(ScriptMulticastDelegate)));
    g_ComparisonDefinition->genericDefinition = true;
    g_ComparisonDefinition->genericPopulate = &PopulateComparison;
    g_PredicateDefinition = PlainClass(img, "System", "Predicate`1", g_Corlib.multicastDelegateClass,
        kScriptClassPublic | kScriptClassSealed, int32_t(sizeof(ScriptMulticastDelegate)));
    g_PredicateDefinition->genericDefinition = true;
    g_PredicateDefinition->genericPopulate = &PopulatePredicate;
    g_FuncDefinition = PlainClass(img, "System", "Func`2", g_Corlib.multicastDelegateClass, kScriptClassPublic | kScriptClassSealed,
        int32_t(sizeof(ScriptMulticastDelegate)));
    g_FuncDefinition->genericDefinition = true;
    g_FuncDefinition->genericPopulate = &PopulateFunc;
    // The getters are C++ member functions that work on the packed word in `_dateData`. The kind
    // is registered as a private method, so scripts outside the class do not reach it, and
    // ToString replaces the one from Object.
    ScriptClassBuilder<ScriptDateTime>(img, "System", "DateTime", g_Corlib.valueTypeClass, pub)
        .Field("_dateData", &ScriptDateTime::_dateData, kScriptFieldPrivate)
        .Method<&ScriptDateTime::get_Now>("get_Now")
        .Method<&ScriptDateTime::get_Ticks>("get_Ticks")
        .Method<&ScriptDateTime::get_Kind>("get_KindValue", kScriptMethodPrivate)
        .Method<&ScriptDateTime::get_Year>("get_Year")
        .Method<&ScriptDateTime::get_Month>("get_Month")
        .Method<&ScriptDateTime::get_Day>("get_Day")
        .Method<&ScriptDateTime::get_Hour>("get_Hour")
        .Method<&ScriptDateTime::get_Minute>("get_Minute")
        .Method<&ScriptDateTime::get_Second>("get_Second")
        .Method<&ScriptDateTime::AddSeconds>("AddSeconds")
        .Method<&ScriptDateTime::ToString>("ToString", virt);
    ScriptClassBuilder<ScriptDecimal>(img, "System", "Decimal", g_Corlib.valueTypeClass, pub | kScriptClassSealed)
        .Field("lo", &ScriptDecimal::lo, kScriptFieldPrivate)
        .Field("mid", &ScriptDecimal::mid, kScriptFieldPrivate)
        .Field("hi", &ScriptDecimal::hi, kScriptFieldPrivate)
        .Field("flags", &ScriptDecimal::flags, kScriptFieldPrivate)
        .Method<&ScriptDecimal::Construct>(".ctor");

    // Unlike the delegates, the list definition gets no populate function here;
    // ScriptAddGenericListMethods is what adds the methods to an instance.
    g_Corlib.listDefinitionClass = PlainClass(img, "System.Collections.Generic", "List`1", g_Corlib.objectClass, pub,
        int32_t(sizeof(ScriptList)));
    g_Corlib.listDefinitionClass->genericDefinition = true;
    // These helpers add the classes defined elsewhere. They run late because they build on the
    // primitives, Object and the interfaces above, and before ScriptImageFinish because the image
    // is still open.
    ScriptRegisterCollectionDefinitions(g_Corlib.objectClass);
    ScriptRegisterHashtableClass(img);
    ScriptRegisterEncodingClass(img);
    ScriptRegisterReflectionClasses(img);
    ScriptRegisterAsyncCallClasses(img);

    RtString error;
    // Everything else depends on these classes, so a failure ends the process with the reason on
    // stderr instead of leaving a half-built library in use.
    if (!ScriptImageFinish(img, &error))
    {
        fprintf(stderr, "core library registration failed: %s", error.c_str());
        abort();
    }
}

ScriptClass* ScriptGetCompilerGeneratedAttributeClass() { return g_CompilerGeneratedAttribute; }
ScriptClass* ScriptGetParamArrayAttributeClass() { return g_ParamArrayAttribute; }
ScriptClass* ScriptGetSecurityCriticalAttributeClass() { return g_SecurityCriticalAttribute; }
ScriptClass* ScriptGetSecuritySafeCriticalAttributeClass() { return g_SecuritySafeCriticalAttribute; }
ScriptClass* ScriptGetRuntimeCompatibilityAttributeClass() { return g_RuntimeCompatibilityAttribute; }

ScriptAttributeRecord* ScriptRuntimeCompatibilityRecord(bool wrapNonExceptionThrows)
{
    // Without the attribute class there is nothing to record, so a call before registration gives
    // null.
    if (g_RuntimeCompatibilityAttribute == nullptr)
        return nullptr;
    ScriptAttributeRecord* r = ScriptAttributeRecordNew(g_RuntimeCompatibilityAttribute, &BuildRuntimeCompatibility);
    // A record holds numbers as doubles, so the flag goes in as 1.0 or 0.0.
    // BuildRuntimeCompatibility reads it back with `!= 0.0` when the attribute object is made.
    if (r != nullptr)
        r->numbers[0] = wrapNonExceptionThrows ? 1.0 : 0.0;
    return r;
}
