#pragma once
#include <cstring>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

// Registration of C++ script classes. Each assembly has one explicit function
// that lists its classes' fields and methods through member pointers; the
// templates below derive offsets, type codes and invoke thunks from them, so
// none of them is ever written by hand. Field order in the registration is
// the serialized order; ScriptClassCheckLayout verifies it against memory.
// Include this only in registration files.

// The class registered for a C++ type (value types, enums, primitives and
// managed structs alike).
template<class T>
struct ScriptClassSlot
{
    static inline ScriptClass* klass = nullptr;
};
// The method registered for a function, for frames of direct calls.
template<auto F>
struct ScriptMethodSlot
{
    static inline const ScriptMethod* method = nullptr;
};

template<class T>
constexpr bool kScriptIsManaged = std::is_base_of_v<ScriptObject, T>;

template<class T>
constexpr uint8_t ScriptValueTypeCode()
{
    static_assert(!std::is_same_v<T, char>, "plain char has no script type: use int8_t, uint8_t or char16_t");
    if constexpr (std::is_same_v<T, bool>) return kScriptTypeBoolean;
    else if constexpr (std::is_same_v<T, char16_t>) return kScriptTypeChar;
    else if constexpr (std::is_same_v<T, int8_t>) return kScriptTypeI1;
    else if constexpr (std::is_same_v<T, uint8_t>) return kScriptTypeU1;
    else if constexpr (std::is_same_v<T, int16_t>) return kScriptTypeI2;
    else if constexpr (std::is_same_v<T, uint16_t>) return kScriptTypeU2;
    else if constexpr (std::is_same_v<T, int32_t>) return kScriptTypeI4;
    else if constexpr (std::is_same_v<T, uint32_t>) return kScriptTypeU4;
    else if constexpr (std::is_same_v<T, int64_t>) return kScriptTypeI8;
    else if constexpr (std::is_same_v<T, uint64_t>) return kScriptTypeU8;
    else if constexpr (std::is_same_v<T, float>) return kScriptTypeR4;
    else if constexpr (std::is_same_v<T, double>) return kScriptTypeR8;
    else if constexpr (std::is_same_v<T, void*>) return kScriptTypeI;
    else
    {
        static_assert(std::is_enum_v<T> || (std::is_class_v<T> && !kScriptIsManaged<T>), "not a script value type");
        return kScriptTypeValueType;
    }
}

// Values: primitives, enums and value structs.
template<class T>
struct ScriptTypeOf
{
    static constexpr uint8_t kCode = ScriptValueTypeCode<T>();
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve() { return ScriptClassSlot<T>::klass; }
};
template<>
struct ScriptTypeOf<void>
{
    static constexpr uint8_t kCode = kScriptTypeVoid;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve() { return ScriptClassSlot<void>::klass; }
};
template<>
struct ScriptTypeOf<void*>
{
    static constexpr uint8_t kCode = kScriptTypeI;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve() { return ScriptClassSlot<void*>::klass; }
};
// Pointers: managed references, or a value passed by reference.
template<class T>
struct ScriptTypeOf<T*>
{
    static constexpr uint8_t kCode = []
    {
        if constexpr (std::is_same_v<T, ScriptString>) return uint8_t(kScriptTypeString);
        else if constexpr (std::is_same_v<T, ScriptObject>) return uint8_t(kScriptTypeObject);
        else if constexpr (kScriptIsManaged<T>) return uint8_t(kScriptTypeClass);
        else return ScriptTypeOf<T>::kCode;
    }();
    static constexpr bool kByRef = !kScriptIsManaged<T>;
    static ScriptClass* Resolve()
    {
        if constexpr (kScriptIsManaged<T>) return ScriptClassSlot<T>::klass;
        else return ScriptTypeOf<T>::Resolve();
    }
};
template<class E>
struct ScriptTypeOf<ScriptArrayOf<E>*>
{
    static constexpr uint8_t kCode = kScriptTypeSzArray;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve()
    {
        ScriptClass* e = ScriptTypeOf<E>::Resolve();
        return e ? ScriptClassGetArrayClass(e, 1) : nullptr;
    }
};
template<class E>
struct ScriptTypeOf<ScriptListOf<E>*>
{
    static constexpr uint8_t kCode = kScriptTypeGenericInst;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve()
    {
        ScriptClass* e = ScriptTypeOf<E>::Resolve();
        return e ? ScriptGetGenericListClass(e) : nullptr;
    }
};

// System.Action`1 over the script type of T.
template<class T>
struct ScriptActionOf : ScriptMulticastDelegate
{
};
template<class T>
struct ScriptTypeOf<ScriptActionOf<T>*>
{
    static constexpr uint8_t kCode = kScriptTypeGenericInst;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve()
    {
        ScriptClass* argument = ScriptTypeOf<T>::Resolve();
        return argument ? ScriptGetActionClass(argument) : nullptr;
    }
};

// The other generic collections and two-dimensional arrays.
template<ScriptClass* (*Instance)(ScriptClass*), class E>
struct ScriptGenericCollectionTypeOf
{
    static constexpr uint8_t kCode = kScriptTypeGenericInst;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve()
    {
        ScriptClass* e = ScriptTypeOf<E>::Resolve();
        return e ? Instance(e) : nullptr;
    }
};
template<class E>
struct ScriptTypeOf<ScriptHashSetOf<E>*> : ScriptGenericCollectionTypeOf<&ScriptGetGenericHashSetClass, E>
{
};
template<class E>
struct ScriptTypeOf<ScriptQueueOf<E>*> : ScriptGenericCollectionTypeOf<&ScriptGetGenericQueueClass, E>
{
};
template<class E>
struct ScriptTypeOf<ScriptStackOf<E>*> : ScriptGenericCollectionTypeOf<&ScriptGetGenericStackClass, E>
{
};
template<class E>
struct ScriptTypeOf<ScriptEnumerableOf<E>*> : ScriptGenericCollectionTypeOf<&ScriptGetGenericEnumerableClass, E>
{
};
template<class E>
struct ScriptTypeOf<ScriptEnumeratorOf<E>*> : ScriptGenericCollectionTypeOf<&ScriptGetGenericEnumeratorClass, E>
{
};
template<class K, class V>
struct ScriptTypeOf<ScriptDictionaryOf<K, V>*>
{
    static constexpr uint8_t kCode = kScriptTypeGenericInst;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve()
    {
        ScriptClass* k = ScriptTypeOf<K>::Resolve();
        ScriptClass* v = ScriptTypeOf<V>::Resolve();
        return k && v ? ScriptGetGenericDictionaryClass(k, v) : nullptr;
    }
};
template<class E>
struct ScriptTypeOf<ScriptArray2DOf<E>*>
{
    static constexpr uint8_t kCode = kScriptTypeArray;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve()
    {
        ScriptClass* e = ScriptTypeOf<E>::Resolve();
        return e ? ScriptClassGetArrayClass(e, 2) : nullptr;
    }
};

template<class T>
ScriptType ScriptMakeType()
{
    ScriptType t;
    t.code = ScriptTypeOf<T>::kCode;
    t.byRef = ScriptTypeOf<T>::kByRef;
    t.resolve = &ScriptTypeOf<T>::Resolve;
    return t;
}

// One assembly: makes its image, runs its registration function and resolves
// its types. False with the reason when a type names an unregistered class.
ScriptImage* ScriptRegisterAssembly(const char* fileName, void (*registerClasses)(ScriptImage* image), RtString* error);
// The layout check of every class of an image (each assembly's tests run it).
bool ScriptImageCheckLayouts(const ScriptImage* image, RtString* error);

// ---- Non-template registration primitives (ScriptMetadata.cpp)
ScriptClass* ScriptClassCreate(ScriptImage* image, const char* nameSpace, const char* name, ScriptClass* parent,
    uint32_t flags, uint8_t typeCode, int32_t instanceSize, bool valueType, int32_t valueSize, int32_t valueAlign);
ScriptField* ScriptClassAddField(ScriptClass* klass, const char* name, uint32_t flags, const ScriptType& type,
    int32_t offset, int32_t size, int32_t align, void* staticAddress);
ScriptMethod* ScriptClassAddMethod(ScriptClass* klass, const char* name, uint32_t flags, const ScriptType* parameters,
    int parameterCount, const ScriptType& returnType, ScriptInvokeThunk thunk);
void ScriptClassSetEnumBase(ScriptClass* klass, const ScriptType& baseType);
// A generic method definition (ScriptMetadata.h); `thunk` serves every
// instance and reads the instance's genericArguments.
ScriptMethod* ScriptClassAddGenericMethod(ScriptClass* klass, const char* name, uint32_t flags, int genericParameterCount,
    const ScriptType* parameters, int parameterCount, const ScriptType& returnType, ScriptInvokeThunk thunk,
    void (*closeSignature)(ScriptMethod* instance));
// Type parameter `index` of a generic method definition.
ScriptType ScriptMakeGenericParameterType(int index);
// The array of rank 1 or 2 of type parameter `index` (T[], T[,]).
ScriptType ScriptMakeGenericParameterArrayType(int index, int rank);
// The instance of a generic class definition over one or two of the
// method's type parameters (List<T>, Dictionary<TKey,TValue>).
ScriptType ScriptMakeGenericParameterInstanceType(ScriptClass* definition, std::initializer_list<int> indices);

// ---- Argument and result conversion of the thunks
template<class A>
inline A ScriptArgFrom(void* p)
{
    if constexpr (std::is_pointer_v<A> && !std::is_same_v<A, void*>)
        return static_cast<A>(p); // a reference, or a by-reference value's address
    else if constexpr (std::is_same_v<std::remove_cv_t<A>, bool>)
    {
        // A Boolean argument is one byte that may hold any value; reading it
        // as a C++ bool would be undefined for anything but 0 and 1.
        unsigned char byte = 0;
        std::memcpy(&byte, ScriptNullCheck(p), 1);
        return byte != 0;
    }
    else
        return *static_cast<std::remove_cv_t<A>*>(ScriptNullCheck(p));
}

template<class R>
inline ScriptObject* ScriptBoxResult(R value)
{
    if constexpr (std::is_pointer_v<R> && !std::is_same_v<R, void*>)
    {
        static_assert(kScriptIsManaged<std::remove_pointer_t<R>>, "script methods return values or managed references");
        return value;
    }
    else
        return ScriptValueBox(ScriptTypeOf<R>::Resolve(), &value);
}

template<class C>
inline C* ScriptSelf(void* self)
{
    if constexpr (kScriptIsManaged<C>)
        return static_cast<C*>(static_cast<ScriptObject*>(self));
    else
        return reinterpret_cast<C*>(static_cast<char*>(self) + kObjectHeaderSize);
}

template<auto F>
struct ScriptMethodTraits;

// Instance methods as member functions.
template<class R, class C, class... A, R (C::*F)(A...)>
struct ScriptMethodTraits<F>
{
    static constexpr bool kStatic = false;
    using Return = R;
    static void Parameters(ScriptType* out) { int i = 0; ((out[i++] = ScriptMakeType<A>()), ...); }
    static constexpr int kCount = sizeof...(A);
    template<size_t... I>
    static ScriptObject* Call(void* self, void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
        {
            (ScriptSelf<C>(self)->*F)(ScriptArgFrom<A>(args[I])...);
            return nullptr;
        }
        else
            return ScriptBoxResult<R>((ScriptSelf<C>(self)->*F)(ScriptArgFrom<A>(args[I])...));
    }
    static ScriptObject* Invoke(const ScriptMethod* m, void* self, void** args)
    {
        ScriptStackFrame frame(m);
        return Call(self, args, std::index_sequence_for<A...>{});
    }
};

// Static methods as free functions.
template<class R, class... A, R (*F)(A...)>
struct ScriptMethodTraits<F>
{
    static constexpr bool kStatic = true;
    using Return = R;
    static void Parameters(ScriptType* out) { int i = 0; ((out[i++] = ScriptMakeType<A>()), ...); }
    static constexpr int kCount = sizeof...(A);
    template<size_t... I>
    static ScriptObject* Call(void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
        {
            F(ScriptArgFrom<A>(args[I])...);
            return nullptr;
        }
        else
            return ScriptBoxResult<R>(F(ScriptArgFrom<A>(args[I])...));
    }
    static ScriptObject* Invoke(const ScriptMethod* m, void*, void** args)
    {
        ScriptStackFrame frame(m);
        return Call(args, std::index_sequence_for<A...>{});
    }
};

// Instance methods written as free functions whose first parameter is `this`.
template<auto F>
struct ScriptSelfFunctionTraits;
template<class R, class C, class... A, R (*F)(C*, A...)>
struct ScriptSelfFunctionTraits<F>
{
    using Return = R;
    static void Parameters(ScriptType* out) { int i = 0; ((out[i++] = ScriptMakeType<A>()), ...); }
    static constexpr int kCount = sizeof...(A);
    template<size_t... I>
    static ScriptObject* Call(void* self, void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
        {
            F(ScriptSelf<C>(self), ScriptArgFrom<A>(args[I])...);
            return nullptr;
        }
        else
            return ScriptBoxResult<R>(F(ScriptSelf<C>(self), ScriptArgFrom<A>(args[I])...));
    }
    static ScriptObject* Invoke(const ScriptMethod* m, void* self, void** args)
    {
        ScriptStackFrame frame(m);
        return Call(self, args, std::index_sequence_for<A...>{});
    }
};

// A direct call from script code to a registered method: pushes its frame so
// that stack traces name it, then calls it as plain C++.
template<auto F, class... A>
inline decltype(auto) ScriptCall(A&&... args)
{
    ScriptStackFrame frame(ScriptMethodSlot<F>::method);
    return std::invoke(F, static_cast<A&&>(args)...);
}

template<class T, class F>
inline int32_t ScriptMemberOffset(F T::*member)
{
    alignas(T) static unsigned char storage[sizeof(T)];
    T* p = reinterpret_cast<T*>(storage);
    return int32_t(reinterpret_cast<unsigned char*>(&(p->*member)) - storage);
}

template<class T>
class ScriptClassBuilder
{
public:
    ScriptClassBuilder(ScriptImage* image, const char* nameSpace, const char* name, ScriptClass* parent,
        uint32_t flags = kScriptClassPublic)
    {
        if constexpr (kScriptIsManaged<T>)
            m_Class = ScriptClassCreate(image, nameSpace, name, parent, flags, kScriptTypeClass, int32_t(sizeof(T)), false, 0,
                int32_t(alignof(T)));
        else
            m_Class = ScriptClassCreate(image, nameSpace, name, parent, flags | kScriptClassSealed, ScriptValueTypeCode<T>(),
                int32_t(kObjectHeaderSize + sizeof(T)), true, int32_t(sizeof(T)), int32_t(alignof(T)));
        ScriptClassSlot<T>::klass = m_Class;
    }
    // Adds members to a class made elsewhere, so that one class's members
    // can be kept in the files of their own feature.
    explicit ScriptClassBuilder(ScriptClass* existing) : m_Class(existing) {}

    template<class F, class U = T>
    ScriptClassBuilder& Field(const char* name, F U::*member, uint32_t flags = kScriptFieldPublic)
    {
        int32_t offset = ScriptMemberOffset(member) + (kScriptIsManaged<T> ? 0 : int32_t(kObjectHeaderSize));
        ScriptClassAddField(m_Class, name, flags, ScriptMakeType<F>(), offset, int32_t(sizeof(F)), int32_t(alignof(F)), nullptr);
        return *this;
    }

    // A field kept inside a member record of the C++ class (a state record
    // shared with free functions), seen by scripts as the class's own.
    template<class F, class R, class U = T>
    ScriptClassBuilder& Field(const char* name, R U::*record, F R::*member, uint32_t flags = kScriptFieldPublic)
    {
        int32_t offset = ScriptMemberOffset(record) + ScriptMemberOffset(member) + (kScriptIsManaged<T> ? 0 : int32_t(kObjectHeaderSize));
        ScriptClassAddField(m_Class, name, flags, ScriptMakeType<F>(), offset, int32_t(sizeof(F)), int32_t(alignof(F)), nullptr);
        return *this;
    }

    template<class F>
    ScriptClassBuilder& StaticField(const char* name, F* address, uint32_t flags = kScriptFieldPublic)
    {
        ScriptClassAddField(m_Class, name, flags | kScriptFieldStatic, ScriptMakeType<F>(), 0, int32_t(sizeof(F)),
            int32_t(alignof(F)), address);
        return *this;
    }

    // A member function (instance) or a free function (static).
    template<auto F>
    ScriptClassBuilder& Method(const char* name, uint32_t flags = kScriptMethodPublic)
    {
        using Traits = ScriptMethodTraits<F>;
        ScriptType params[Traits::kCount > 0 ? Traits::kCount : 1];
        Traits::Parameters(params);
        if (Traits::kStatic)
            flags |= kScriptMethodStatic;
        ScriptMethodSlot<F>::method = ScriptClassAddMethod(m_Class, name, flags, params, Traits::kCount,
            ScriptMakeType<typename Traits::Return>(), &Traits::Invoke);
        return *this;
    }

    // An instance method written as a free function taking `this` first.
    template<auto F>
    ScriptClassBuilder& SelfMethod(const char* name, uint32_t flags = kScriptMethodPublic)
    {
        using Traits = ScriptSelfFunctionTraits<F>;
        ScriptType params[Traits::kCount > 0 ? Traits::kCount : 1];
        Traits::Parameters(params);
        ScriptMethodSlot<F>::method = ScriptClassAddMethod(m_Class, name, flags & ~uint32_t(kScriptMethodStatic), params,
            Traits::kCount, ScriptMakeType<typename Traits::Return>(), &Traits::Invoke);
        return *this;
    }

    // A generic method definition (ScriptClassAddGenericMethod): the types
    // may name its type parameters (ScriptMakeGenericParameterType).
    ScriptClassBuilder& GenericMethod(const char* name, uint32_t flags, int genericParameterCount,
        std::initializer_list<ScriptType> parameters, const ScriptType& returnType, ScriptInvokeThunk thunk,
        void (*closeSignature)(ScriptMethod* instance) = nullptr)
    {
        ScriptClassAddGenericMethod(m_Class, name, flags, genericParameterCount, parameters.begin(), int(parameters.size()),
            returnType, thunk, closeSignature);
        return *this;
    }

    // A method without a body (interfaces, abstract methods).
    template<class R, class... A>
    ScriptClassBuilder& AbstractMethod(const char* name, uint32_t flags = kScriptMethodPublic)
    {
        ScriptType params[sizeof...(A) > 0 ? sizeof...(A) : 1] = {ScriptMakeType<A>()...};
        ScriptClassAddMethod(m_Class, name, flags | kScriptMethodVirtual | kScriptMethodAbstract, params, int(sizeof...(A)),
            ScriptMakeType<R>(), nullptr);
        return *this;
    }

    ScriptClassBuilder& Interface(ScriptClass* interfaceClass)
    {
        m_Class->interfaces.push_back(interfaceClass);
        return *this;
    }
    ScriptClassBuilder& Attribute(ScriptClass* attributeClass)
    {
        m_Class->attributes.push_back(attributeClass);
        return *this;
    }
    // Attribute of the field registered last.
    ScriptClassBuilder& FieldAttribute(ScriptClass* attributeClass)
    {
        if (!m_Class->fields.empty())
            m_Class->fields.back()->attributes.push_back(attributeClass);
        return *this;
    }

    // Attribute of the method registered last.
    ScriptClassBuilder& MethodAttribute(ScriptClass* attributeClass)
    {
        if (!m_Class->methods.empty())
            m_Class->methods.back()->attributes.push_back(attributeClass);
        return *this;
    }

    // Attribute records with arguments (ScriptMetadata.h): on the class, on
    // the field or method registered last, or on one of that method's
    // parameters. Each also counts as an attribute of its class for the
    // plain attribute tests above.
    ScriptClassBuilder& Record(ScriptAttributeRecord* record)
    {
        if (record != nullptr)
        {
            m_Class->records.push_back(record);
            m_Class->attributes.push_back(record->attributeClass);
        }
        return *this;
    }
    ScriptClassBuilder& FieldRecord(ScriptAttributeRecord* record)
    {
        if (record != nullptr && !m_Class->fields.empty())
        {
            m_Class->fields.back()->records.push_back(record);
            m_Class->fields.back()->attributes.push_back(record->attributeClass);
        }
        return *this;
    }
    ScriptClassBuilder& MethodRecord(ScriptAttributeRecord* record, int parameter = -1)
    {
        if (record != nullptr && !m_Class->methods.empty())
        {
            record->parameter = parameter < 0 ? -1 : parameter;
            m_Class->methods.back()->records.push_back(record);
            if (record->parameter < 0)
                m_Class->methods.back()->attributes.push_back(record->attributeClass);
        }
        return *this;
    }

    ScriptClass* Get() const { return m_Class; }
    operator ScriptClass*() const { return m_Class; }

private:
    ScriptClass* m_Class;
};

// A named value of an enumeration: a constant (static literal) field of the
// enumeration's own type, whose storage lives as long as the runtime.
ScriptField* ScriptClassAddEnumValue(ScriptClass* enumClass, const char* name, const void* value);

// An enumeration with its underlying integer type and its named values.
template<class E>
ScriptClass* ScriptRegisterEnum(ScriptImage* image, const char* nameSpace, const char* name,
    std::initializer_list<std::pair<const char*, E>> values = {})
{
    static_assert(std::is_enum_v<E>);
    using U = std::underlying_type_t<E>;
    ScriptClass* k = ScriptClassCreate(image, nameSpace, name, nullptr, kScriptClassPublic | kScriptClassSealed,
        kScriptTypeValueType, int32_t(kObjectHeaderSize + sizeof(E)), true, int32_t(sizeof(E)), int32_t(alignof(E)));
    ScriptClassSetEnumBase(k, ScriptMakeType<U>());
    ScriptClassSlot<E>::klass = k;
    for (const auto& [valueName, value] : values)
        ScriptClassAddEnumValue(k, valueName, &value);
    return k;
}
