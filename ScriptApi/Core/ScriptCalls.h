#pragma once
#include "Platform/ScriptRuntime/ScriptCallNames.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

// A script class's members are declared once, in a list per class beside the
// class (a macro taking the row macro X):
//
//   #define TEVLO_LINE_RENDERER_MEMBERS(X)
//       X(LineRenderer, Row, Public, void, SetWidth, (float start, float end), (start, end))
//       X(LineRenderer, StaticCall, Private, void, INTERNAL_CALL_SetWidth,
//           (LineRenderer* self, float start, float end), (self, start, end),
//           { SelfLine(self).SetWidth(start, end); })
//
//   class    the script class: a C++ struct named as the managed class, in
//            the managed class's namespace (TevloEngine, or below it as
//            TevloEngine::SocialPlatforms::GameCenter), where the list is
//            expanded
//   kind     Call: an instance internal call (the C entry takes `Class* self`
//            before the parameters); StaticCall: a static internal call;
//            NativeCall and NativeStaticCall: the same for a call only the
//            class's C++ code makes, of which the managed class shows no
//            method row; NamedCall: an instance internal call of another
//            managed name than its C++ member (a constructor, an overload
//            written apart), which follows in the body's place, before the
//            body;
//            Row and StaticRow: a member written by hand in the class, of
//            which the list gives only the method row (so the rows keep the
//            list's order); NamedRow and StaticNamedRow: the same for a C++
//            member registered under another managed name (an overload of
//            default arguments, a constructor), which follows in the body's
//            place; Record: an attribute record of the row before
//            it (the builder's MethodRecord arguments in the body's place;
//            the other columns stay empty)
//   access   Public, Private, Assembly, PublicVirtual or FamilyVirtual
//   ret, name, params  the managed member as C++: its result, its name and its
//            parameters with their names, in the script-side types (a C++
//            overload per managed overload; the method row picks it by type)
//   args     the parameter names in parentheses, for forwarding
//   body     the native body of an internal call, in braces; it sees `self`
//            and the parameters in the script-side types
//
// From each internal-call row are derived: the C entry
// `Class_CUSTOM_name` in the class's namespace (declared in the class's
// header, defined with its body in the binding file), its registered full
// name "TevloEngine.Class::name" (the namespaces from the C++ type), its slot
// with the managed signature "TevloEngine.Class::name(...)", the script member
// that forwards to the slot, and its method row. The binding file writes
//
//   TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_LINE_RENDERER_MEMBERS)
//   TEVLO_SCRIPT_CALL_GROUP(GetSkinnedLineBindings, TEVLO_SKINNED_MESH_RENDERER_MEMBERS, TEVLO_LINE_RENDERER_MEMBERS)
//
// and the class registration `builder TEVLO_LINE_RENDERER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);`.

struct ScriptAttributeRecord;
// AttributeRecords.cpp: the record of every internal-call member row.
ScriptAttributeRecord* WrapperlessIcallRecord();

#define TEVLO_SCRIPT_UNPAREN(...) __VA_ARGS__
#define TEVLO_SCRIPT_APPLY(m, ...) m(__VA_ARGS__)
#define TEVLO_SCRIPT_PREPEND_(first, ...) (first __VA_OPT__(, ) __VA_ARGS__)
// `(first, a, b)` from `first` and `(a, b)`; `(first)` from `()`.
#define TEVLO_SCRIPT_PREPEND(first, list) TEVLO_SCRIPT_APPLY(TEVLO_SCRIPT_PREPEND_, first, TEVLO_SCRIPT_UNPAREN list)

#define TEVLO_SCRIPT_ACCESS_Public kScriptMethodPublic
#define TEVLO_SCRIPT_ACCESS_Private kScriptMethodPrivate
// Members scripts of other assemblies do not see (the access value between
// private and family).
#define TEVLO_SCRIPT_ACCESS_Assembly 0x3u
#define TEVLO_SCRIPT_ACCESS_PublicVirtual (kScriptMethodPublic | kScriptMethodVirtual)
// A protected override (a finalizer).
#define TEVLO_SCRIPT_ACCESS_FamilyVirtual (kScriptMethodFamily | kScriptMethodVirtual)

#define TEVLO_SCRIPT_ENTRY(cls, name) cls##_CUSTOM_##name
#define TEVLO_SCRIPT_SLOT(cls, name) s_##cls##_##name
#define TEVLO_SCRIPT_FULL_NAME(cls, name) ScriptCallName<cls, #name>::value
#define TEVLO_SCRIPT_SLOT_NAME(cls, name, ret, params) ScriptCallName<cls, #name, ret params>::value

// The C entry's parameter list.
#define TEVLO_SCRIPT_ENTRY_PARAMS_Call(cls, params) TEVLO_SCRIPT_PREPEND(cls* self, params)
#define TEVLO_SCRIPT_ENTRY_PARAMS_StaticCall(cls, params) params
#define TEVLO_SCRIPT_ENTRY_PARAMS_NativeCall(cls, params) TEVLO_SCRIPT_ENTRY_PARAMS_Call(cls, params)
#define TEVLO_SCRIPT_ENTRY_PARAMS_NamedCall(cls, params) TEVLO_SCRIPT_ENTRY_PARAMS_Call(cls, params)
#define TEVLO_SCRIPT_ENTRY_PARAMS_NativeStaticCall(cls, params) params

// ---- In the class's header

// Inside the struct: the members that forward to internal calls.
#define TEVLO_SCRIPT_MEMBER_DECLARATION(cls, kind, access, ret, name, params, args, ...) TEVLO_SCRIPT_MEMBER_DECLARATION_##kind(ret, name, params)
#define TEVLO_SCRIPT_MEMBER_DECLARATION_Call(ret, name, params) ret name params;
#define TEVLO_SCRIPT_MEMBER_DECLARATION_StaticCall(ret, name, params) static ret name params;
#define TEVLO_SCRIPT_MEMBER_DECLARATION_NativeCall(ret, name, params) TEVLO_SCRIPT_MEMBER_DECLARATION_Call(ret, name, params)
#define TEVLO_SCRIPT_MEMBER_DECLARATION_NativeStaticCall(ret, name, params) TEVLO_SCRIPT_MEMBER_DECLARATION_StaticCall(ret, name, params)
#define TEVLO_SCRIPT_MEMBER_DECLARATION_NamedCall(ret, name, params) TEVLO_SCRIPT_MEMBER_DECLARATION_Call(ret, name, params)
#define TEVLO_SCRIPT_MEMBER_DECLARATION_Row(ret, name, params)
#define TEVLO_SCRIPT_MEMBER_DECLARATION_NamedRow(ret, name, params)
#define TEVLO_SCRIPT_MEMBER_DECLARATION_StaticNamedRow(ret, name, params)
#define TEVLO_SCRIPT_MEMBER_DECLARATION_StaticRow(ret, name, params)
#define TEVLO_SCRIPT_MEMBER_DECLARATION_Record(ret, name, params)

// After the struct: the C entries.
#define TEVLO_SCRIPT_ENTRY_DECLARATION(cls, kind, access, ret, name, params, args, ...) TEVLO_SCRIPT_ENTRY_DECLARATION_##kind(cls, ret, name, params)
#define TEVLO_SCRIPT_ENTRY_DECLARATION_Call(cls, ret, name, params) ret TEVLO_SCRIPT_ENTRY(cls, name) TEVLO_SCRIPT_ENTRY_PARAMS_Call(cls, params);
#define TEVLO_SCRIPT_ENTRY_DECLARATION_StaticCall(cls, ret, name, params) ret TEVLO_SCRIPT_ENTRY(cls, name) params;
#define TEVLO_SCRIPT_ENTRY_DECLARATION_NativeCall(cls, ret, name, params) TEVLO_SCRIPT_ENTRY_DECLARATION_Call(cls, ret, name, params)
#define TEVLO_SCRIPT_ENTRY_DECLARATION_NativeStaticCall(cls, ret, name, params) TEVLO_SCRIPT_ENTRY_DECLARATION_StaticCall(cls, ret, name, params)
#define TEVLO_SCRIPT_ENTRY_DECLARATION_NamedCall(cls, ret, name, params) TEVLO_SCRIPT_ENTRY_DECLARATION_Call(cls, ret, name, params)
#define TEVLO_SCRIPT_ENTRY_DECLARATION_Row(cls, ret, name, params)
#define TEVLO_SCRIPT_ENTRY_DECLARATION_NamedRow(cls, ret, name, params)
#define TEVLO_SCRIPT_ENTRY_DECLARATION_StaticNamedRow(cls, ret, name, params)
#define TEVLO_SCRIPT_ENTRY_DECLARATION_StaticRow(cls, ret, name, params)
#define TEVLO_SCRIPT_ENTRY_DECLARATION_Record(cls, ret, name, params)

// ---- In the binding file (namespace TevloEngine)

// The C entries with their bodies.
#define TEVLO_SCRIPT_ENTRY_DEFINITION(cls, kind, access, ret, name, params, args, ...)                                             \
    TEVLO_SCRIPT_ENTRY_DEFINITION_##kind(cls, ret, name, params, __VA_ARGS__)
#define TEVLO_SCRIPT_ENTRY_DEFINITION_Call(cls, ret, name, params, ...)                                                           \
    ret TEVLO_SCRIPT_ENTRY(cls, name) TEVLO_SCRIPT_ENTRY_PARAMS_Call(cls, params) __VA_ARGS__
#define TEVLO_SCRIPT_ENTRY_DEFINITION_StaticCall(cls, ret, name, params, ...) ret TEVLO_SCRIPT_ENTRY(cls, name) params __VA_ARGS__
#define TEVLO_SCRIPT_ENTRY_DEFINITION_NativeCall(cls, ret, name, params, ...)                                                     \
    TEVLO_SCRIPT_ENTRY_DEFINITION_Call(cls, ret, name, params, __VA_ARGS__)
#define TEVLO_SCRIPT_ENTRY_DEFINITION_NativeStaticCall(cls, ret, name, params, ...)                                               \
    TEVLO_SCRIPT_ENTRY_DEFINITION_StaticCall(cls, ret, name, params, __VA_ARGS__)
// The managed name comes before the body.
#define TEVLO_SCRIPT_ENTRY_DEFINITION_NamedCall(cls, ret, name, params, managed, ...)                                             \
    TEVLO_SCRIPT_ENTRY_DEFINITION_Call(cls, ret, name, params, __VA_ARGS__)
#define TEVLO_SCRIPT_ENTRY_DEFINITION_Row(cls, ret, name, params, ...)
#define TEVLO_SCRIPT_ENTRY_DEFINITION_NamedRow(cls, ret, name, params, ...)
#define TEVLO_SCRIPT_ENTRY_DEFINITION_StaticNamedRow(cls, ret, name, params, ...)
#define TEVLO_SCRIPT_ENTRY_DEFINITION_StaticRow(cls, ret, name, params, ...)
#define TEVLO_SCRIPT_ENTRY_DEFINITION_Record(cls, ret, name, params, ...)

// The slots and the members that forward to them.
#define TEVLO_SCRIPT_FORWARDER_DEFINITION(cls, kind, access, ret, name, params, args, ...)                                         \
    TEVLO_SCRIPT_FORWARDER_DEFINITION_##kind(cls, ret, name, params, args, __VA_ARGS__)
#define TEVLO_SCRIPT_FORWARDER_DEFINITION_Call(cls, ret, name, params, args, ...)                                                  \
    ScriptInternalCallSlotT<decltype(TEVLO_SCRIPT_ENTRY(cls, name))> TEVLO_SCRIPT_SLOT(cls, name){                                    \
        TEVLO_SCRIPT_SLOT_NAME(cls, name, ret, params)};                                                                            \
    ret cls::name params { return TEVLO_SCRIPT_SLOT(cls, name) TEVLO_SCRIPT_PREPEND(this, args); }
#define TEVLO_SCRIPT_FORWARDER_DEFINITION_StaticCall(cls, ret, name, params, args, ...)                                            \
    ScriptInternalCallSlotT<decltype(TEVLO_SCRIPT_ENTRY(cls, name))> TEVLO_SCRIPT_SLOT(cls, name){                                    \
        TEVLO_SCRIPT_SLOT_NAME(cls, name, ret, params)};                                                                            \
    ret cls::name params { return TEVLO_SCRIPT_SLOT(cls, name) args; }
#define TEVLO_SCRIPT_FORWARDER_DEFINITION_NativeCall(cls, ret, name, params, args, ...)                                            \
    TEVLO_SCRIPT_FORWARDER_DEFINITION_Call(cls, ret, name, params, args)
#define TEVLO_SCRIPT_FORWARDER_DEFINITION_NativeStaticCall(cls, ret, name, params, args, ...)                                      \
    TEVLO_SCRIPT_FORWARDER_DEFINITION_StaticCall(cls, ret, name, params, args)
// The slot asks with the managed name; the C entry and the slot's variable
// keep the C++ member's.
#define TEVLO_SCRIPT_FORWARDER_DEFINITION_NamedCall(cls, ret, name, params, args, managed, ...)                                   \
    ScriptInternalCallSlotT<decltype(TEVLO_SCRIPT_ENTRY(cls, name))> TEVLO_SCRIPT_SLOT(cls, name){                                    \
        TEVLO_SCRIPT_SLOT_NAME(cls, managed, ret, params)};                                                                         \
    ret cls::name params { return TEVLO_SCRIPT_SLOT(cls, name) TEVLO_SCRIPT_PREPEND(this, args); }
#define TEVLO_SCRIPT_FORWARDER_DEFINITION_Row(cls, ret, name, params, args, ...)
#define TEVLO_SCRIPT_FORWARDER_DEFINITION_NamedRow(cls, ret, name, params, args, ...)
#define TEVLO_SCRIPT_FORWARDER_DEFINITION_StaticNamedRow(cls, ret, name, params, args, ...)
#define TEVLO_SCRIPT_FORWARDER_DEFINITION_StaticRow(cls, ret, name, params, args, ...)
#define TEVLO_SCRIPT_FORWARDER_DEFINITION_Record(cls, ret, name, params, args, ...)

// Both, in one binding file.
#define TEVLO_SCRIPT_DEFINITION(cls, kind, access, ret, name, params, args, ...)                                                   \
    TEVLO_SCRIPT_ENTRY_DEFINITION(cls, kind, access, ret, name, params, args, __VA_ARGS__)                                          \
    TEVLO_SCRIPT_FORWARDER_DEFINITION(cls, kind, access, ret, name, params, args, __VA_ARGS__)
#define TEVLO_SCRIPT_CALL_DEFINITIONS(list) list(TEVLO_SCRIPT_DEFINITION)

// A class whose internal calls reach the host shell, a library above the
// script API: the class's own file defines the slots and the forwarding
// members (the script API links without the shell), the shell's binding file
// the C entries and the group, over the slots the class's header declares:
//
//   after the struct   TEVLO_DISPLAY_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
//                      TEVLO_DISPLAY_MEMBERS(TEVLO_SCRIPT_SLOT_DECLARATION)
//   the class's file   TEVLO_SCRIPT_CALL_FORWARDERS(TEVLO_DISPLAY_MEMBERS)
//   the shell's file   TEVLO_SCRIPT_CALL_ENTRIES(TEVLO_DISPLAY_MEMBERS)
//                      TEVLO_SCRIPT_CALL_GROUP(GetDisplayBindings, TEVLO_DISPLAY_MEMBERS)
#define TEVLO_SCRIPT_SLOT_DECLARATION(cls, kind, access, ret, name, params, args, ...)                                             \
    TEVLO_SCRIPT_SLOT_DECLARATION_##kind(cls, name)
#define TEVLO_SCRIPT_SLOT_DECLARATION_Call(cls, name)                                                                              \
    extern ScriptInternalCallSlotT<decltype(TEVLO_SCRIPT_ENTRY(cls, name))> TEVLO_SCRIPT_SLOT(cls, name);
#define TEVLO_SCRIPT_SLOT_DECLARATION_StaticCall(cls, name) TEVLO_SCRIPT_SLOT_DECLARATION_Call(cls, name)
#define TEVLO_SCRIPT_SLOT_DECLARATION_NativeCall(cls, name) TEVLO_SCRIPT_SLOT_DECLARATION_Call(cls, name)
#define TEVLO_SCRIPT_SLOT_DECLARATION_NativeStaticCall(cls, name) TEVLO_SCRIPT_SLOT_DECLARATION_Call(cls, name)
#define TEVLO_SCRIPT_SLOT_DECLARATION_NamedCall(cls, name) TEVLO_SCRIPT_SLOT_DECLARATION_Call(cls, name)
#define TEVLO_SCRIPT_SLOT_DECLARATION_Row(cls, name)
#define TEVLO_SCRIPT_SLOT_DECLARATION_NamedRow(cls, name)
#define TEVLO_SCRIPT_SLOT_DECLARATION_StaticNamedRow(cls, name)
#define TEVLO_SCRIPT_SLOT_DECLARATION_StaticRow(cls, name)
#define TEVLO_SCRIPT_SLOT_DECLARATION_Record(cls, name)
#define TEVLO_SCRIPT_CALL_FORWARDERS(list) list(TEVLO_SCRIPT_FORWARDER_DEFINITION)
#define TEVLO_SCRIPT_CALL_ENTRIES(list) list(TEVLO_SCRIPT_ENTRY_DEFINITION)

// The registration rows and the slot list, in the lists' order.
#define TEVLO_SCRIPT_BIND(cls, kind, access, ret, name, params, args, ...) TEVLO_SCRIPT_BIND_##kind(cls, name, __VA_ARGS__)
#define TEVLO_SCRIPT_BIND_Call(cls, name, ...) BindInternalCall(TEVLO_SCRIPT_FULL_NAME(cls, name), &TEVLO_SCRIPT_ENTRY(cls, name)),
#define TEVLO_SCRIPT_BIND_StaticCall(cls, name, ...) TEVLO_SCRIPT_BIND_Call(cls, name)
#define TEVLO_SCRIPT_BIND_NativeCall(cls, name, ...) TEVLO_SCRIPT_BIND_Call(cls, name)
#define TEVLO_SCRIPT_BIND_NativeStaticCall(cls, name, ...) TEVLO_SCRIPT_BIND_Call(cls, name)
#define TEVLO_SCRIPT_BIND_NamedCall(cls, name, managed, ...) BindInternalCall(TEVLO_SCRIPT_FULL_NAME(cls, managed), &TEVLO_SCRIPT_ENTRY(cls, name)),
#define TEVLO_SCRIPT_BIND_Row(cls, name, ...)
#define TEVLO_SCRIPT_BIND_NamedRow(cls, name, ...)
#define TEVLO_SCRIPT_BIND_StaticNamedRow(cls, name, ...)
#define TEVLO_SCRIPT_BIND_StaticRow(cls, name, ...)
#define TEVLO_SCRIPT_BIND_Record(cls, name, ...)
#define TEVLO_SCRIPT_SLOT_REFERENCE(cls, kind, access, ret, name, params, args, ...) TEVLO_SCRIPT_SLOT_REFERENCE_##kind(cls, name)
#define TEVLO_SCRIPT_SLOT_REFERENCE_Call(cls, name) &TEVLO_SCRIPT_SLOT(cls, name),
#define TEVLO_SCRIPT_SLOT_REFERENCE_StaticCall(cls, name) TEVLO_SCRIPT_SLOT_REFERENCE_Call(cls, name)
#define TEVLO_SCRIPT_SLOT_REFERENCE_NativeCall(cls, name) TEVLO_SCRIPT_SLOT_REFERENCE_Call(cls, name)
#define TEVLO_SCRIPT_SLOT_REFERENCE_NativeStaticCall(cls, name) TEVLO_SCRIPT_SLOT_REFERENCE_Call(cls, name)
#define TEVLO_SCRIPT_SLOT_REFERENCE_NamedCall(cls, name) TEVLO_SCRIPT_SLOT_REFERENCE_Call(cls, name)
#define TEVLO_SCRIPT_SLOT_REFERENCE_Row(cls, name)
#define TEVLO_SCRIPT_SLOT_REFERENCE_NamedRow(cls, name)
#define TEVLO_SCRIPT_SLOT_REFERENCE_StaticNamedRow(cls, name)
#define TEVLO_SCRIPT_SLOT_REFERENCE_StaticRow(cls, name)
#define TEVLO_SCRIPT_SLOT_REFERENCE_Record(cls, name)
// Whether the managed class has a method row for the call.
#define TEVLO_SCRIPT_HAS_ROW(cls, kind, access, ret, name, params, args, ...) TEVLO_SCRIPT_HAS_ROW_##kind
#define TEVLO_SCRIPT_HAS_ROW_Call true,
#define TEVLO_SCRIPT_HAS_ROW_StaticCall true,
#define TEVLO_SCRIPT_HAS_ROW_NativeCall false,
#define TEVLO_SCRIPT_HAS_ROW_NativeStaticCall false,
#define TEVLO_SCRIPT_HAS_ROW_NamedCall true,
#define TEVLO_SCRIPT_HAS_ROW_Row
#define TEVLO_SCRIPT_HAS_ROW_NamedRow
#define TEVLO_SCRIPT_HAS_ROW_StaticNamedRow
#define TEVLO_SCRIPT_HAS_ROW_StaticRow
#define TEVLO_SCRIPT_HAS_ROW_Record

#define TEVLO_SCRIPT_EACH_1(m, a) a(m)
#define TEVLO_SCRIPT_EACH_2(m, a, b) a(m) b(m)
#define TEVLO_SCRIPT_EACH_3(m, a, b, c) a(m) b(m) c(m)
#define TEVLO_SCRIPT_EACH_4(m, a, b, c, d) a(m) b(m) c(m) d(m)
#define TEVLO_SCRIPT_EACH_5(m, a, b, c, d, e) a(m) b(m) c(m) d(m) e(m)
#define TEVLO_SCRIPT_EACH_6(m, a, b, c, d, e, f) a(m) b(m) c(m) d(m) e(m) f(m)
#define TEVLO_SCRIPT_EACH_7(m, a, b, c, d, e, f, g) TEVLO_SCRIPT_EACH_6(m, a, b, c, d, e, f) g(m)
#define TEVLO_SCRIPT_EACH_8(m, a, b, c, d, e, f, g, h) TEVLO_SCRIPT_EACH_7(m, a, b, c, d, e, f, g) h(m)
#define TEVLO_SCRIPT_EACH_9(m, a, b, c, d, e, f, g, h, i) TEVLO_SCRIPT_EACH_8(m, a, b, c, d, e, f, g, h) i(m)
#define TEVLO_SCRIPT_EACH_10(m, a, b, c, d, e, f, g, h, i, j) TEVLO_SCRIPT_EACH_9(m, a, b, c, d, e, f, g, h, i) j(m)
#define TEVLO_SCRIPT_EACH_11(m, a, b, c, d, e, f, g, h, i, j, k) TEVLO_SCRIPT_EACH_10(m, a, b, c, d, e, f, g, h, i, j) k(m)
#define TEVLO_SCRIPT_EACH_12(m, a, b, c, d, e, f, g, h, i, j, k, l) TEVLO_SCRIPT_EACH_11(m, a, b, c, d, e, f, g, h, i, j, k) l(m)
#define TEVLO_SCRIPT_EACH_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, n, ...) n
#define TEVLO_SCRIPT_EACH(m, ...)                                                                                                  \
    TEVLO_SCRIPT_EACH_PICK(__VA_ARGS__, TEVLO_SCRIPT_EACH_12, TEVLO_SCRIPT_EACH_11, TEVLO_SCRIPT_EACH_10, TEVLO_SCRIPT_EACH_9,       \
        TEVLO_SCRIPT_EACH_8, TEVLO_SCRIPT_EACH_7, TEVLO_SCRIPT_EACH_6, TEVLO_SCRIPT_EACH_5, TEVLO_SCRIPT_EACH_4, TEVLO_SCRIPT_EACH_3, \
        TEVLO_SCRIPT_EACH_2, TEVLO_SCRIPT_EACH_1)                                                                                 \
    (m, __VA_ARGS__)

// The group function of a binding file over one or more class lists: its
// registration rows and its slots come from the same rows.
#define TEVLO_SCRIPT_CALL_GROUP(function, ...)                                                                                     \
    namespace                                                                                                                      \
    {                                                                                                                              \
    const InternalCallEntry k##function##Entries[] = {TEVLO_SCRIPT_EACH(TEVLO_SCRIPT_BIND, __VA_ARGS__)};                          \
    ScriptInternalCallSlot* const k##function##Slots[] = {TEVLO_SCRIPT_EACH(TEVLO_SCRIPT_SLOT_REFERENCE, __VA_ARGS__)};             \
    const bool k##function##Rows[] = {TEVLO_SCRIPT_EACH(TEVLO_SCRIPT_HAS_ROW, __VA_ARGS__)};                                          \
    }                                                                                                                              \
    InternalCallGroup function()                                                                                                   \
    {                                                                                                                              \
        constexpr int count = int(sizeof(k##function##Entries) / sizeof(k##function##Entries[0]));                                  \
        static_assert(count == int(sizeof(k##function##Slots) / sizeof(k##function##Slots[0])));                                    \
        static_assert(count == int(sizeof(k##function##Rows) / sizeof(k##function##Rows[0])));                                      \
        return {k##function##Entries, count, k##function##Slots, count, k##function##Rows};                                       \
    }

// ---- In the class registration: `.Method<...>(name, access)` per row.
#define TEVLO_SCRIPT_METHOD_ROW(cls, kind, access, ret, name, params, args, ...)                                                   \
    TEVLO_SCRIPT_METHOD_ROW_##kind(cls, access, ret, name, params, __VA_ARGS__)
// A member implemented as an internal call carries the WrapperlessIcall
// record, as reflection shows it; hand-written members do not.
#define TEVLO_SCRIPT_METHOD_ROW_Row(cls, access, ret, name, params, ...)                                                           \
    .Method<static_cast<ret(cls::*) params>(&cls::name)>(#name, TEVLO_SCRIPT_ACCESS_##access)
#define TEVLO_SCRIPT_METHOD_ROW_Call(cls, access, ret, name, params, ...)                                                          \
    TEVLO_SCRIPT_METHOD_ROW_Row(cls, access, ret, name, params).MethodRecord(WrapperlessIcallRecord())
#define TEVLO_SCRIPT_METHOD_ROW_NativeCall(cls, access, ret, name, params, ...)
#define TEVLO_SCRIPT_METHOD_ROW_NativeStaticCall(cls, access, ret, name, params, ...)
#define TEVLO_SCRIPT_METHOD_ROW_StaticRow(cls, access, ret, name, params, ...)                                                     \
    .Method<static_cast<ret(*) params>(&cls::name)>(#name, TEVLO_SCRIPT_ACCESS_##access)
#define TEVLO_SCRIPT_METHOD_ROW_StaticCall(cls, access, ret, name, params, ...)                                                    \
    TEVLO_SCRIPT_METHOD_ROW_StaticRow(cls, access, ret, name, params).MethodRecord(WrapperlessIcallRecord())
#define TEVLO_SCRIPT_METHOD_ROW_NamedRow(cls, access, ret, name, params, managed)                                                  \
    .Method<static_cast<ret(cls::*) params>(&cls::name)>(#managed, TEVLO_SCRIPT_ACCESS_##access)
#define TEVLO_SCRIPT_METHOD_ROW_StaticNamedRow(cls, access, ret, name, params, managed)                                            \
    .Method<static_cast<ret(*) params>(&cls::name)>(#managed, TEVLO_SCRIPT_ACCESS_##access)
#define TEVLO_SCRIPT_METHOD_ROW_NamedCall(cls, access, ret, name, params, managed, ...)                                            \
    TEVLO_SCRIPT_METHOD_ROW_NamedRow(cls, access, ret, name, params, managed).MethodRecord(WrapperlessIcallRecord())
#define TEVLO_SCRIPT_METHOD_ROW_Record(cls, access, ret, name, params, ...) .MethodRecord(__VA_ARGS__)

// A value property's getter over its out-parameter internal call:
// `Color get_color() { return ScriptOutValue(this, &Light::INTERNAL_get_color); }`.
template<class Self, class T>
T ScriptOutValue(Self* self, void (Self::*get)(T*))
{
    T value{};
    (self->*get)(&value);
    return value;
}

// A value a script passes by reference, as the engine's type of the same
// layout (Vector3 as Vector3f, Color as ColorRGBAf, Bounds as AABB).
template<class Native, class Script>
Native& ScriptValueAs(Script* value)
{
    static_assert(sizeof(Native) == sizeof(Script) && alignof(Native) == alignof(Script), "the two types share a layout");
    return *reinterpret_cast<Native*>(value);
}
