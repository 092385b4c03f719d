#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

// The managed spelling of a C++ script type, worked out at compile time, so
// that an internal call's name and its slot's signature come from the class
// and the member without anyone typing them: "TevloEngine.LineRenderer::INTERNAL_CALL_SetWidth(TevloEngine.LineRenderer,
// System.Single,System.Single)". Script classes, value structs and enums are
// named after their C++ type with "." for "::" (the script API names its C++
// types as the managed ones); a pointer to a value is a reference ("&"), a
// pointer to a managed class is the class. A struct that stands for a class
// of the core library (the enumerator interface) gives its managed name as
// `static constexpr char kManagedName[]`.

// A string literal as a template argument.
template<size_t N>
struct ScriptFixedString
{
    char text[N]{};
    constexpr ScriptFixedString(const char (&literal)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = literal[i];
    }
    constexpr std::string_view View() const { return {text, N - 1}; }
};

// Measures (out == nullptr) or writes a name.
struct ScriptNameWriter
{
    char* out = nullptr;
    size_t size = 0;
    constexpr void Put(std::string_view s)
    {
        for (char c : s)
        {
            if (out != nullptr)
                out[size] = c;
            ++size;
        }
    }
};

template<class T>
constexpr std::string_view ScriptCppTypeName()
{
    const std::string_view p = __PRETTY_FUNCTION__;
    const size_t start = p.find("T = ") + 4;
    return p.substr(start, p.find_first_of(";]", start) - start);
}

// A managed class nested in another, "TevloEngine.GUI/WindowFunction", is a
// C++ struct beside its declaring class that names it:
// `using ScriptDeclaringClass = GUI;`.
template<class T, class = void>
struct ScriptDeclaringClassOf
{
    using type = void;
};
template<class T>
struct ScriptDeclaringClassOf<T, std::void_t<typename T::ScriptDeclaringClass>>
{
    using type = typename T::ScriptDeclaringClass;
};

template<class T>
constexpr void ScriptWriteClassName(ScriptNameWriter& w)
{
    const std::string_view cpp = ScriptCppTypeName<T>();
    using Declaring = typename ScriptDeclaringClassOf<T>::type;
    if constexpr (!std::is_void_v<Declaring>)
    {
        ScriptWriteClassName<Declaring>(w);
        w.Put("/");
        const size_t last = cpp.rfind("::");
        w.Put(last == std::string_view::npos ? cpp : cpp.substr(last + 2));
        return;
    }
    for (size_t i = 0; i < cpp.size(); ++i)
    {
        if (cpp[i] == ':' && i + 1 < cpp.size() && cpp[i + 1] == ':')
        {
            w.Put(".");
            ++i;
        }
        else
            w.Put(cpp.substr(i, 1));
    }
}

template<class T>
struct ScriptArrayElementOf
{
    using type = void;
};
template<class E>
struct ScriptArrayElementOf<ScriptArrayOf<E>>
{
    using type = E;
};

template<class T>
constexpr void ScriptWriteManagedName(ScriptNameWriter& w)
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, void>) w.Put("System.Void");
    else if constexpr (std::is_same_v<U, bool>) w.Put("System.Boolean");
    else if constexpr (std::is_same_v<U, char16_t>) w.Put("System.Char");
    else if constexpr (std::is_same_v<U, int8_t>) w.Put("System.SByte");
    else if constexpr (std::is_same_v<U, uint8_t>) w.Put("System.Byte");
    else if constexpr (std::is_same_v<U, int16_t>) w.Put("System.Int16");
    else if constexpr (std::is_same_v<U, uint16_t>) w.Put("System.UInt16");
    else if constexpr (std::is_same_v<U, int32_t>) w.Put("System.Int32");
    else if constexpr (std::is_same_v<U, uint32_t>) w.Put("System.UInt32");
    else if constexpr (std::is_same_v<U, int64_t>) w.Put("System.Int64");
    else if constexpr (std::is_same_v<U, uint64_t>) w.Put("System.UInt64");
    else if constexpr (std::is_same_v<U, float>) w.Put("System.Single");
    else if constexpr (std::is_same_v<U, double>) w.Put("System.Double");
    else if constexpr (std::is_same_v<U, void*>) w.Put("System.IntPtr");
    else if constexpr (std::is_pointer_v<U>)
    {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_same_v<P, ScriptString>) w.Put("System.String");
        else if constexpr (std::is_same_v<P, ScriptObject>) w.Put("System.Object");
        else if constexpr (std::is_same_v<P, ScriptTypeObject>) w.Put("System.Type");
        else if constexpr (std::is_same_v<P, ScriptExceptionObject>) w.Put("System.Exception");
        else if constexpr (!std::is_void_v<typename ScriptArrayElementOf<P>::type>)
        {
            ScriptWriteManagedName<typename ScriptArrayElementOf<P>::type>(w);
            w.Put("[]");
        }
        else if constexpr (requires { P::kManagedName; })
            w.Put(P::kManagedName); // a core-library type the script API holds as a struct of its own
        else if constexpr (std::is_base_of_v<ScriptObject, P>) ScriptWriteClassName<P>(w);
        else
        {
            ScriptWriteManagedName<P>(w);
            w.Put("&");
        }
    }
    else
    {
        static_assert(std::is_enum_v<U> || std::is_class_v<U>, "no managed name for this type");
        ScriptWriteClassName<U>(w);
    }
}

template<class Fn>
struct ScriptParametersOf;
template<class R, class... A>
struct ScriptParametersOf<R(A...)>
{
    static constexpr void Write(ScriptNameWriter& w)
    {
        w.Put("(");
        bool first = true;
        (
            [&]
            {
                if (!first)
                    w.Put(",");
                first = false;
                ScriptWriteManagedName<A>(w);
            }(),
            ...);
        (void)first; // unread when the call takes no parameters
        w.Put(")");
    }
};

// An internal call's registered name, "TevloEngine.SocialPlatforms.GameCenter.
// GameCenterPlatform::Internal_Authenticate", from the script class's C++ type
// (its namespaces are the managed ones) and the member's name; with `Fn`, the
// function type of the managed member, followed by its parameter list, as its
// slot names it.
template<class Class, ScriptFixedString Member, class Fn = void>
struct ScriptCallName
{
    static constexpr void Write(ScriptNameWriter& w)
    {
        ScriptWriteClassName<Class>(w);
        w.Put("::");
        w.Put(Member.View());
        if constexpr (!std::is_void_v<Fn>)
            ScriptParametersOf<Fn>::Write(w);
    }
    static constexpr size_t kSize = []
    {
        ScriptNameWriter w;
        Write(w);
        return w.size;
    }();
    static constexpr std::array<char, kSize + 1> kText = []
    {
        std::array<char, kSize + 1> text{};
        ScriptNameWriter w{text.data()};
        Write(w);
        return text;
    }();
    static constexpr const char* value = kText.data();
};
