/*
 * Calls a script method chosen by name at run time. The search walks from the given class up
 * through its parents, filters methods by the binding flags and scores how well the argument
 * objects fit each parameter list. The winner's arguments then become the pointer array that
 * invoke thunks expect, with converted values held in local storage for the call. Scoring and
 * conversion are coupled: what Widens accepts, StoreWidened must be able to store. Failures
 * surface as raised script exceptions, and no state is kept between calls.
 */
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
// Access is a number in the low three bits, not separate flags: family is 4 and public is 6, so a
// test of bit 4 alone would match both. Mask first, then compare whole values.
constexpr uint32_t kAccessMask = 0x7;
constexpr uint32_t kAccessPrivate = 0x1;
constexpr uint32_t kAccessPublic = 0x6;
constexpr int kMaxArguments = 16;

// Relies on the codes from Boolean (0x02) to R8 (0x0d) being contiguous; String at 0x0e falls just
// outside.
bool IsPrimitive(uint8_t code) { return code >= kScriptTypeBoolean && code <= kScriptTypeR8; }

// The widening conversions between primitives that reflective binding
// accepts, by (from, to) element-type codes.
bool Widens(uint8_t from, uint8_t to)
{
    // Equal codes are mostly absent because Fit has already matched identical classes. U2 to U2
    // appears only because Char shares that case, and the reverse, U2 to Char, is refused.
    switch (from)
    {
        case kScriptTypeU1:
            return to == kScriptTypeChar || to == kScriptTypeU2 || to == kScriptTypeI2 || to == kScriptTypeU4 || to == kScriptTypeI4 ||
                   to == kScriptTypeU8 || to == kScriptTypeI8 || to == kScriptTypeR4 || to == kScriptTypeR8;
        case kScriptTypeI1: return to == kScriptTypeI2 || to == kScriptTypeI4 || to == kScriptTypeI8 || to == kScriptTypeR4 || to == kScriptTypeR8;
        case kScriptTypeChar:
        case kScriptTypeU2:
            return to == kScriptTypeU2 || to == kScriptTypeU4 || to == kScriptTypeI4 || to == kScriptTypeU8 || to == kScriptTypeI8 ||
                   to == kScriptTypeR4 || to == kScriptTypeR8;
        case kScriptTypeI2: return to == kScriptTypeI4 || to == kScriptTypeI8 || to == kScriptTypeR4 || to == kScriptTypeR8;
        case kScriptTypeI4: return to == kScriptTypeI8 || to == kScriptTypeR4 || to == kScriptTypeR8;
        case kScriptTypeU4: return to == kScriptTypeU8 || to == kScriptTypeI8 || to == kScriptTypeR4 || to == kScriptTypeR8;
        case kScriptTypeI8:
        case kScriptTypeU8: return to == kScriptTypeR4 || to == kScriptTypeR8;
        case kScriptTypeR4: return to == kScriptTypeR8;
        default: return false;
    }
}

// Null, reference objects and boxed enums give kScriptTypeEnd, which Widens refuses as a source. A
// boxed enum therefore never converts to a number here.
uint8_t BoxedCode(const ScriptObject* o)
{
    return o != nullptr && o->klass->valueType && !o->klass->enumType ? o->klass->byValType.code : uint8_t(kScriptTypeEnd);
}

// 0 no fit, 1 a fit through a conversion, 2 an exact fit.
int Fit(const ScriptType& parameter, ScriptObject* argument)
{
    if (parameter.byRef)
        return 0;
    // Null counts as exact even for a value parameter, which later receives zeroed storage.
    if (argument == nullptr)
        return 2;
    if (parameter.code == kScriptTypeObject)
        return argument->klass == parameter.klass ? 2 : 1;
    ScriptClass* klass = parameter.klass;
    if (klass == nullptr)
        return 0;
    if (argument->klass == klass)
        return 2;
    if (klass->valueType)
        return IsPrimitive(parameter.code) && Widens(BoxedCode(argument), parameter.code) ? 1 : 0;
    return ScriptClassIsSubclassOf(argument->klass, klass) ? 1 : 0;
}

// The flags must name both a scope (static or instance) and an access group; with either missing,
// nothing is admitted. Family methods count as non-public, and a private method is visible only
// when the searched class itself declares it.
bool Admitted(const ScriptMethod* m, const ScriptClass* declaring, const ScriptClass* type, uint32_t flags)
{
    if (m->genericDefinition)
        return false;
    const bool isStatic = (m->flags & kScriptMethodStatic) != 0;
    if (isStatic ? (flags & kScriptBindingStatic) == 0 : (flags & kScriptBindingInstance) == 0)
        return false;
    const uint32_t access = m->flags & kAccessMask;
    if (access == kAccessPublic ? (flags & kScriptBindingPublic) == 0 : (flags & kScriptBindingNonPublic) == 0)
        return false;
    return declaring == type || access != kAccessPrivate;
}

// Integer targets read `whole`, while U8 and R4 sources fill only `real`. That works because
// Widens sends those two to floating-point targets alone; a new integer target for them would
// store 0.
void StoreWidened(uint8_t from, const void* source, uint8_t to, void* destination)
{
    // Every source fits exactly in a double or a 64-bit integer.
    double real = 0;
    int64_t whole = 0;
    bool isReal = false;
    switch (from)
    {
        case kScriptTypeU1: whole = *static_cast<const uint8_t*>(source); break;
        case kScriptTypeI1: whole = *static_cast<const int8_t*>(source); break;
        case kScriptTypeChar:
        case kScriptTypeU2: whole = *static_cast<const uint16_t*>(source); break;
        case kScriptTypeI2: whole = *static_cast<const int16_t*>(source); break;
        case kScriptTypeI4: whole = *static_cast<const int32_t*>(source); break;
        case kScriptTypeU4: whole = *static_cast<const uint32_t*>(source); break;
        case kScriptTypeI8: whole = *static_cast<const int64_t*>(source); break;
        case kScriptTypeU8: real = double(*static_cast<const uint64_t*>(source)); isReal = true; break;
        case kScriptTypeR4: real = *static_cast<const float*>(source); isReal = true; break;
        default: break;
    }
    if (!isReal)
        real = double(whole);
    switch (to)
    {
        case kScriptTypeChar:
        case kScriptTypeU2: *static_cast<uint16_t*>(destination) = uint16_t(whole); break;
        case kScriptTypeI2: *static_cast<int16_t*>(destination) = int16_t(whole); break;
        case kScriptTypeI4: *static_cast<int32_t*>(destination) = int32_t(whole); break;
        case kScriptTypeU4: *static_cast<uint32_t*>(destination) = uint32_t(whole); break;
        case kScriptTypeI8: *static_cast<int64_t*>(destination) = whole; break;
        case kScriptTypeU8: *static_cast<uint64_t*>(destination) = uint64_t(whole); break;
        case kScriptTypeR4: *static_cast<float*>(destination) = float(real); break;
        case kScriptTypeR8: *static_cast<double*>(destination) = real; break;
        default: break;
    }
}
} // namespace

ScriptObject* ScriptTypeInvokeMember(ScriptClass* type, const char* name, uint32_t flags, ScriptObject* target, ScriptArray* arguments)
{
    if (type == nullptr || name == nullptr)
        ScriptRaiseNullReference("");
    const uintptr_t count = ScriptArrayLength(arguments);
    // The limit matches the fixed local arrays below, which are indexed by argument position.
    if (count > uintptr_t(kMaxArguments))
        ScriptRaiseCorlib("System", "ArgumentException", "Too many arguments for a reflective call.");
    ScriptObject** values = count != 0 ? reinterpret_cast<ScriptObject**>(ScriptArrayData(arguments)) : nullptr;

    const ScriptMethod* best = nullptr;
    int bestScore = 0;
    // A conversion match does not stop the walk, so an exact overload in a parent beats a
    // converting one in the derived class.
    for (const ScriptClass* k = type; k != nullptr && bestScore < 2; k = k->parent)
        for (const ScriptMethod* m : k->methods)
        {
            if (m->name != name || m->parameters.size() != count || !Admitted(m, k, type, flags))
                continue;
            // A method scores as its worst argument: fits of 2 and 1 give 1, and a single 0 rules
            // it out. Without arguments the score stays 2.
            int score = 2;
            for (uintptr_t i = 0; i < count && score != 0; ++i)
            {
                const int fit = Fit(m->parameters[i], values[i]);
                score = fit < score ? fit : score;
            }
            // The strict comparison keeps the first of equal candidates, so the more derived class
            // wins, then registration order.
            if (score > bestScore)
            {
                best = m;
                bestScore = score;
                if (score == 2)
                    break;
            }
        }
    if (best == nullptr)
    {
        RtString message = RtString("Method '") + type->fullName + "." + name + "' not found.";
        ScriptRaiseCorlib("System", "MissingMethodException", message.c_str());
    }

    // Values pass by address; converted and defaulted ones need storage.
    alignas(16) unsigned char storage[kMaxArguments][16];
    void* args[kMaxArguments] = {};
    for (uintptr_t i = 0; i < count; ++i)
    {
        const ScriptType& parameter = best->parameters[i];
        ScriptObject* value = values[i];
        // References pass as the object itself. A boxed value of the exact class passes as the
        // address inside its box, without a copy.
        const bool byValue = parameter.klass != nullptr && parameter.klass->valueType && parameter.code != kScriptTypeObject;
        if (!byValue)
            args[i] = value;
        else if (value != nullptr && value->klass == parameter.klass)
            args[i] = ScriptObjectUnbox(value);
        else
        {
            // Reached for null or for a primitive that needs widening: a boxed I4 of 7 for an R8
            // parameter is stored here as 7.0. Null leaves the zeroed bytes as the default value,
            // provided the type fits in the 16-byte slot.
            void* slot = storage[i];
            std::memset(slot, 0, sizeof(storage[i]));
            if (value != nullptr)
                StoreWidened(BoxedCode(value), ScriptObjectUnbox(value), parameter.code, slot);
            else if (parameter.klass->valueSize > int32_t(sizeof(storage[i])))
                ScriptRaiseCorlib("System", "ArgumentException", "A null cannot stand for this value parameter.");
            args[i] = slot;
        }
    }
    // An exception from the invoked method is collected here first, then raised again to the
    // caller.
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(best, (best->flags & kScriptMethodStatic) != 0 ? nullptr : target, args, &exception);
    if (exception != nullptr)
        ScriptRaise(exception);
    return result;
}
