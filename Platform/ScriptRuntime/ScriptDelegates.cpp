/*
 * Builds, joins, splits and calls script delegates, and looks up methods and classes by name for
 * callers that keep such names as text. A delegate is a chain linked through `_prev` from the part
 * added last back to the first; the functions here flatten it into a list in calling order, work
 * on that, and copy parts where a new chain is needed. Existing parts are not relinked, so chains
 * can share their older parts. The lookups walk class metadata and images, and answer null when
 * nothing fits.
 */
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include <algorithm>
#include <string_view>
#include <utility>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"

namespace
{
// `_prev` is left for AppendCopies to set. A part is copied because the original may sit in other
// chains, which relinking it would change.
ScriptMulticastDelegate* Clone(const ScriptMulticastDelegate* part)
{
    auto* copy = static_cast<ScriptMulticastDelegate*>(ScriptObjectNew(part->klass));
    if (copy != nullptr)
    {
        copy->_target = part->_target;
        copy->_method = part->_method;
    }
    return copy;
}

// Copies of parts [from, to) chained onto `chain` in order; null when the
// collector has no memory for a copy.
ScriptMulticastDelegate* AppendCopies(ScriptMulticastDelegate* chain, ScriptMulticastDelegate* const* parts, int from, int to)
{
    for (int i = from; i < to; ++i)
    {
        ScriptMulticastDelegate* copy = Clone(parts[i]);
        if (copy == nullptr)
            return nullptr;
        copy->_prev = chain;
        chain = copy;
    }
    return chain;
}

// Parts of a chain, first combined first. Every part is kept, however long
// the chain: a bound here would silently drop listeners from calls and
// from what combining and removing build.
using PartList = RtVector<ScriptMulticastDelegate*>;
// The links run from newest to oldest, hence the reversal: for A + B + C, `d` is C, the walk gives
// C, B, A and the list ends as A, B, C. A null `d` gives an empty list.
int Parts(ScriptMulticastDelegate* d, PartList& out)
{
    out.clear();
    for (ScriptMulticastDelegate* p = d; p != nullptr; p = p->_prev)
        out.push_back(p);
    std::reverse(out.begin(), out.end());
    return int(out.size());
}
} // namespace

ScriptMulticastDelegate* ScriptDelegateNew(ScriptClass* delegateClass, ScriptObject* target, const ScriptMethod* method)
{
    // The class is checked before anything is allocated, because the new object is then written
    // through the ScriptMulticastDelegate layout.
    if (method == nullptr || !ScriptClassIsSubclassOf(delegateClass, ScriptGetCorlib().multicastDelegateClass))
        return nullptr;
    const bool isStatic = (method->flags & kScriptMethodStatic) != 0;
    if (!isStatic && target == nullptr)
        return nullptr;
    // The override is picked once, here, from the target's class; ScriptDelegateInvoke later calls
    // the stored method's thunk without another virtual lookup.
    if (!isStatic)
        method = ScriptObjectGetVirtualMethod(target, const_cast<ScriptMethod*>(method));
    auto* d = static_cast<ScriptMulticastDelegate*>(ScriptObjectNew(delegateClass));
    if (d != nullptr)
    {
        d->_target = isStatic ? nullptr : target;
        d->_method = const_cast<ScriptMethod*>(method);
    }
    return d;
}

ScriptMulticastDelegate* ScriptDelegateCombine(ScriptMulticastDelegate* a, ScriptMulticastDelegate* b)
{
    if (b == nullptr)
        return a;
    if (a == nullptr)
        return b;
    PartList parts;
    // Only the parts of `b` are copied; the result links back into the chain of `a` itself.
    const int n = Parts(b, parts);
    return AppendCopies(a, parts.data(), 0, n);
}

ScriptMulticastDelegate* ScriptDelegateRemove(ScriptMulticastDelegate* source, ScriptMulticastDelegate* value)
{
    if (source == nullptr || value == nullptr)
        return source;
    PartList parts, removed;
    const int n = Parts(source, parts);
    const int m = Parts(value, removed);
    // Targets compare by identity, so two equal but distinct objects count as different listeners.
    const auto same = [](const ScriptMulticastDelegate* x, const ScriptMulticastDelegate* y) {
        return x->klass == y->klass && x->_target == y->_target && x->_method == y->_method;
    };
    int at = -1;
    // Runs are tried from the end, so the last match wins. For source A B A B C and value A B, n
    // is 5 and m is 2: i = 3 fails, i = 2 matches, and the result is the old chain A B plus a copy
    // of C. With m greater than n the loop does not start and `source` is returned.
    for (int i = n - m; i >= 0 && at < 0; --i)
    {
        bool match = true;
        for (int j = 0; j < m && match; ++j)
            match = same(parts[i + j], removed[j]);
        if (match)
            at = i;
    }
    if (at < 0)
        return source;
    // The parts before the run keep their chain; those after it are copied
    // onto it, as the result must have source's class throughout.
    return AppendCopies(at > 0 ? parts[size_t(at - 1)] : nullptr, parts.data(), at + m, n);
}

ScriptObject* ScriptDelegateInvoke(ScriptMulticastDelegate* d, void** args)
{
    if (d == nullptr)
        return nullptr;
    // The list is complete before the first call, and combining or removing makes other chains, so
    // a listener that does either does not alter this run.
    PartList parts;
    const int n = Parts(d, parts);
    ScriptObject* result = nullptr;
    void* none = nullptr;
    for (int i = 0; i < n; ++i)
    {
        const auto* m = static_cast<const ScriptMethod*>(parts[i]->_method);
        if (m == nullptr || m->thunk == nullptr)
            ScriptRaiseCorlib("System", "MissingMethodException", "delegate without a method");
        // Parts are checked one at a time just before their call, so the parts ahead of a bad one
        // have already run when this raises.
        if (!(m->flags & kScriptMethodStatic) && parts[i]->_target == nullptr)
            ScriptRaiseNullReference("");
        result = m->thunk(m, parts[i]->_target, args ? args : &none);
    }
    return result;
}

namespace
{
// The access level is one number in the low three bits, so it is masked out and compared whole
// instead of being tested bit by bit.
constexpr uint32_t kMethodAccessMask = 0x7;
} // namespace

bool ScriptClassIsPrimitive(const ScriptClass* klass)
{
    if (klass == nullptr || !klass->valueType || klass->enumType)
        return false;
    // Relies on the type codes from Boolean to R8 being contiguous; the two pointer-sized integers
    // are tested separately.
    const uint8_t code = klass->byValType.code;
    return (code >= kScriptTypeBoolean && code <= kScriptTypeR8) || code == kScriptTypeI || code == kScriptTypeU;
}

ScriptMethod* ScriptClassFindMethodByTypes(const ScriptClass* klass, const char* name, ScriptClass* const* types, int count,
    uint32_t bindingFlags)
{
    if (klass == nullptr || name == nullptr || count < 0)
        return nullptr;
    ScriptClassEnsureFinished(const_cast<ScriptClass*>(klass));
    // The search goes from the class up to its bases, so a matching declaration in a derived class
    // hides the one it inherits.
    for (const ScriptClass* c = klass; c != nullptr; c = c->parent)
    {
        for (ScriptMethod* m : c->methods)
        {
            if (m->name != name || m->genericDefinition || int(m->parameters.size()) != count)
                continue;
            const bool isStatic = (m->flags & kScriptMethodStatic) != 0;
            // One flag of each pair is needed: instance or static here, public or non-public
            // below. With only the instance flag set, nothing is found.
            if (isStatic ? !(bindingFlags & kScriptBindingStatic) : !(bindingFlags & kScriptBindingInstance))
                continue;
            const uint32_t access = m->flags & kMethodAccessMask;
            const bool isPublic = access == kScriptMethodPublic;
            if (isPublic ? !(bindingFlags & kScriptBindingPublic) : !(bindingFlags & kScriptBindingNonPublic))
                continue;
            // Private members of a base class belong to that class alone.
            if (c != klass && access == kScriptMethodPrivate)
                continue;
            bool same = true;
            // Classes must be identical, with no conversions or base classes considered, and a
            // by-reference parameter rules the method out.
            for (int i = 0; i < count && same; ++i)
                same = !m->parameters[size_t(i)].byRef && m->parameters[size_t(i)].klass == types[i];
            if (same)
                return m;
        }
    }
    return nullptr;
}

namespace
{
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

ScriptClass* FindIn(const ScriptImage* image, std::string_view fullName)
{
    if (image == nullptr)
        return nullptr;
    // Splits at the last dot: "System.Text.Encoding" becomes "System.Text" and "Encoding". A name
    // without a dot is looked up in the empty namespace.
    const size_t dot = fullName.rfind('.');
    const RtString nameSpace(dot == std::string_view::npos ? std::string_view() : fullName.substr(0, dot));
    const RtString name(dot == std::string_view::npos ? fullName : fullName.substr(dot + 1));
    return ScriptClassFromName(image, nameSpace.c_str(), name.c_str());
}
} // namespace

ScriptClass* ScriptTypeFindByQualifiedName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::string_view text(name);
    const size_t comma = text.find(',');
    // Without a comma, `substr` takes the whole text. "A.B, Core, X=1" gives the class "A.B" and,
    // below, the assembly "Core".
    const std::string_view fullName = Trim(text.substr(0, comma));
    if (fullName.empty())
        return nullptr;
    if (comma != std::string_view::npos)
    {
        std::string_view assembly = text.substr(comma + 1);
        assembly = Trim(assembly.substr(0, assembly.find(',')));
        if (assembly.empty())
            return nullptr;
        // A named assembly is the only one asked; if it has no such class, there is no fall back
        // to the two default images.
        return FindIn(ScriptImageFind(RtString(assembly).c_str()), fullName);
    }
    if (ScriptClass* k = FindIn(ScriptGetCorlibImage(), fullName))
        return k;
    return FindIn(ScriptImageFind("TevloEngine"), fullName);
}

RtString ScriptClassGetAssemblyQualifiedName(const ScriptClass* klass)
{
    if (klass == nullptr)
        return RtString();
    // The ", " is written even for a class without an image, which leaves the assembly part empty.
    return klass->fullName + ", " + (klass->image ? ScriptImageGetName(klass->image) : "");
}
