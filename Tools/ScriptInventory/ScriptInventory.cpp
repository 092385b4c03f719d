/*
 * Checks tables of expected script classes, members, attribute records and property values against
 * what the script runtime reports, and turns differences into test failures. CheckInventoryTable
 * walks a table: Check resolves a row's class by name and compares the member, handing
 * attribute-style rows to CheckRecord, while CheckProperty writes a value through the real setter
 * and reads it back through the getter. These checks answer with a string: empty when the row
 * holds, otherwise the text of the difference. Class lookups all go through FindClass and nothing
 * is cached here between rows. The runtime must already be running, since nothing here starts it.
 */
#include "Tools/ScriptInventory/ScriptInventory.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
// Lookups take members of either kind and any visibility, so a row with the wrong kind finds its
// method and is told "static" or "not static" instead of "missing".
constexpr uint32_t kAnyMember = kScriptBindingInstance | kScriptBindingStatic | kScriptBindingPublic | kScriptBindingNonPublic;

// Splits a list of type names at its outer commas: "A`2[B,C], D" gives "A`2[B,C]" and "D". Spaces
// are dropped outside brackets and kept inside them. Empty text gives no parts, which is how a
// method without parameters ends up with zero types.
std::vector<std::string> SplitTopLevel(const std::string& text)
{
    // Commas inside brackets belong to a generic argument list.
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    for (char c : text)
    {
        // The depth changes before the comma test, so the comma of a two-dimensional array mark is
        // protected as well: "System.Int32[,],System.String" gives two parts, not three.
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (c == ',' && depth == 0)
        {
            parts.push_back(current);
            current.clear();
        }
        else if (c != ' ' || depth > 0)
            current += c;
    }
    // After at least one comma the last part is added even when empty, so a stray trailing comma
    // shows up as an extra, nameless type instead of vanishing.
    if (!current.empty() || !parts.empty())
        parts.push_back(current);
    return parts;
}

// A type name taken apart: the class is looked up without the reference mark, which is kept beside
// it. A null klass means the name was not found.
struct Resolved
{
    ScriptClass* klass = nullptr;
    bool byRef = false;
};

// A class by name as a stored type reference names it: ", Assembly" when
// given, else the table's assembly, then the core library and the engine's.
ScriptClass* FindClass(std::string name, const char* assembly)
{
    // Array marks come off the end one at a time, so "System.Int32[][]" is an array of
    // "System.Int32[]". This has to come before the generic case: "List`1[System.Int32][]" also
    // ends in a bracket and would be cut in the wrong place there. The size test keeps a bare "[]"
    // from recursing on an empty name.
    if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0)
    {
        ScriptClass* element = FindClass(name.substr(0, name.size() - 2), assembly);
        return element ? ScriptClassGetArrayClass(element, 1) : nullptr;
    }
    // The same for a two-dimensional array, which the runtime makes as one class of rank 2, not as
    // an array of arrays.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "[,]") == 0)
    {
        ScriptClass* element = FindClass(name.substr(0, name.size() - 3), assembly);
        return element ? ScriptClassGetArrayClass(element, 2) : nullptr;
    }
    // Only a name with a backtick before its first bracket is a generic instance. For
    // "Box`1[System.Int32]" the definition is "Box`1", and the text between the outer brackets is
    // split into the arguments, each resolved by this same function, so arguments may themselves
    // be generic or arrays.
    const size_t open = name.find('[');
    if (open != std::string::npos && name.back() == ']' && name.find('`') < open)
    {
        ScriptClass* definition = FindClass(name.substr(0, open), assembly);
        std::vector<ScriptClass*> arguments;
        for (const std::string& a : SplitTopLevel(name.substr(open + 1, name.size() - open - 2)))
            arguments.push_back(FindClass(a, assembly));
        // An argument that was not found must end the search here, because the array of class
        // pointers goes straight to the runtime.
        for (ScriptClass* a : arguments)
            if (a == nullptr)
                return nullptr;
        return definition ? ScriptClassMakeGenericInstance(definition, arguments.data(), int(arguments.size())) : nullptr;
    }
    // With array marks and generic arguments dealt with, a comma means the name brings its own
    // assembly, so it is looked up exactly as written and the table's assembly is not tried.
    if (name.find(',') != std::string::npos)
        return ScriptTypeFindByQualifiedName(name.c_str());
    if (ScriptClass* k = ScriptTypeFindByQualifiedName((name + ", " + assembly).c_str()))
        return k;
    return ScriptTypeFindByQualifiedName(name.c_str());
}

// The "&" has to come off before FindClass, which looks for array marks at the very end of the
// name: "System.Int32[]&" becomes a by-reference "System.Int32[]". The name is taken by value
// because it is shortened here.
Resolved ResolveType(std::string name, const char* assembly)
{
    Resolved r;
    if (!name.empty() && name.back() == '&')
    {
        r.byRef = true;
        name.pop_back();
    }
    r.klass = FindClass(name, assembly);
    return r;
}

std::string TypeName(const ScriptType& type) { return ScriptTypeGetName(type).c_str(); }

// The parameter types joined by commas without spaces, as in "System.Int32,System.String"; empty
// for no parameters. FindGenericInstance compares this text with the row's, so its form matters
// beyond the reports.
std::string Signature(const ScriptMethod* m)
{
    std::string s;
    for (size_t i = 0; i < m->parameters.size(); ++i)
        s += (i ? "," : "") + TypeName(m->parameters[i]);
    return s;
}

// Every method of the name the class declares or inherits, for the report.
std::string Overloads(const ScriptClass* klass, const std::string& name)
{
    // The walk goes from the class up through its parents, so an override and the method it
    // overrides are both listed. The result only feeds messages.
    std::string found;
    for (const ScriptClass* c = klass; c != nullptr; c = c->parent)
        for (const ScriptMethod* m : c->methods)
            if (m->name == name.c_str())
                found += " (" + Signature(m) + ")";
    return found;
}

// The method as a script's call finds it: by name and parameter types.
const ScriptMethod* FindMethod(const ScriptClass* klass, const std::string& name, const std::string& parameters,
    const char* assembly, std::string& problem)
{
    // On failure the answer is null and `problem` holds the reason; on success `problem` is left
    // as it was.
    std::vector<Resolved> types;
    bool anyByRef = false;
    // All the types are resolved before any method is looked at, so a misspelt parameter type is
    // reported by its own name and not as a missing overload.
    for (const std::string& p : SplitTopLevel(parameters))
    {
        types.push_back(ResolveType(p, assembly));
        if (types.back().klass == nullptr)
        {
            problem = "parameter type " + p + " not found";
            return nullptr;
        }
        anyByRef |= types.back().byRef;
    }
    if (!anyByRef)
    {
        std::vector<ScriptClass*> classes;
        for (const Resolved& r : types)
            classes.push_back(r.klass);
        // Finding nothing here is not yet the answer: control falls through to the overload report
        // at the end.
        if (const ScriptMethod* m = ScriptClassFindMethodByTypes(klass, name.c_str(), classes.data(), int(classes.size()), kAnyMember))
            return m;
    }
    else
    {
        // The typed lookup takes values only; a by-reference parameter is
        // matched on the same classes with the reference mark.
        for (const ScriptClass* c = klass; c != nullptr; c = c->parent)
            for (const ScriptMethod* m : c->methods)
            {
                // The parameter count is compared before the loop below indexes both lists by the
                // same number. Generic definitions are passed over, since FindGenericInstance
                // deals with those. The walk starts at the class itself, so the most derived match
                // wins.
                if (m->name != name.c_str() || m->genericDefinition || m->parameters.size() != types.size())
                    continue;
                bool same = true;
                // Class and reference mark must both agree: a row's "System.Int32&" does not match
                // a parameter that takes a plain System.Int32.
                for (size_t i = 0; i < types.size() && same; ++i)
                    same = m->parameters[i].klass == types[i].klass && m->parameters[i].byRef == types[i].byRef;
                if (same)
                    return m;
            }
    }
    // The overloads that do exist go into the message, for example "missing; there are
    // (System.Int32) (System.String)", so a wrong parameter list can be told from an absent
    // method.
    const std::string overloads = Overloads(klass, name);
    problem = "missing" + (overloads.empty() ? std::string() : "; there are" + overloads);
    return nullptr;
}

// "Name<A,B>": the instance of the generic method definition for those type
// arguments, whose closed parameters are the row's.
const ScriptMethod* FindGenericInstance(const ScriptClass* klass, const std::string& member, const std::string& parameters,
    const char* assembly, std::string& problem)
{
    // The member must hold a "<" and end in ">". In "Get<System.Int32>", 17 characters with the
    // "<" at 3, the arguments are the 17 - 3 - 2 = 12 characters between the two marks.
    const size_t open = member.find('<');
    const std::string name = member.substr(0, open);
    std::vector<ScriptClass*> arguments;
    for (const std::string& a : SplitTopLevel(member.substr(open + 1, member.size() - open - 2)))
    {
        arguments.push_back(FindClass(a, assembly));
        if (arguments.back() == nullptr)
        {
            problem = "type argument " + a + " not found";
            return nullptr;
        }
    }
    std::string found;
    for (const ScriptClass* c = klass; c != nullptr; c = c->parent)
        for (const ScriptMethod* d : c->methods)
        {
            // Definitions of one name can differ in their number of type parameters, so those that
            // do not fit the row's arguments are skipped before an instance is asked for.
            if (d->name != name.c_str() || !d->genericDefinition || d->genericParameterCount != int(arguments.size()))
                continue;
            const ScriptMethod* m = ScriptMethodMakeGeneric(d, arguments.data(), int(arguments.size()));
            if (m == nullptr)
                continue;
            // The closed parameters are compared as text, so the row must spell them as the
            // runtime prints them, without spaces after the commas. FindMethod is more lenient, as
            // it compares resolved classes.
            if (Signature(m) == parameters)
                return m;
            found += " (" + Signature(m) + ")";
        }
    // `found` lists the closed signatures that were tried, so the message shows what the
    // definitions become with these type arguments.
    problem = "missing" + (found.empty() ? std::string() : "; there are" + found);
    return nullptr;
}

// The nearest declaration wins: a field of the class hides one of the same name in a base. Flags
// are not looked at, so static, literal and non-public fields are found too, and callers check the
// kind themselves.
const ScriptField* FindField(const ScriptClass* klass, const std::string& name)
{
    for (const ScriptClass* c = klass; c != nullptr; c = c->parent)
        for (const ScriptField* f : c->fields)
            if (f->name == name.c_str())
                return f;
    return nullptr;
}

// A null `expected` means the row makes no claim about the type, so anything passes. An expected
// name that cannot be resolved counts as a mismatch, and the caller then reports the type the
// runtime has.
bool SameType(const ScriptType& type, const char* expected, const char* assembly)
{
    if (expected == nullptr)
        return true;
    // Void is told by its type code and not by a class lookup.
    if (std::strcmp(expected, "System.Void") == 0)
        return type.code == kScriptTypeVoid;
    const Resolved r = ResolveType(expected, assembly);
    return r.klass != nullptr && type.klass == r.klass && type.byRef == r.byRef;
}

// Declared ahead because Check hands rows to it, while its body uses helpers that are defined
// after Check.
std::string CheckRecord(const InventoryRow& row, ScriptClass* klass, const char* assembly);

// The kinds that Check passes on to CheckRecord, also used for the record count in the summary. A
// new kind handled in CheckRecord must be added here too, or Check ends in "unknown row kind" for
// it.
bool IsRecord(InventoryKind kind)
{
    return kind == InventoryKind::kImplements || kind == InventoryKind::kSerialized || kind == InventoryKind::kFormerName ||
        kind == InventoryKind::kDefaultValue || kind == InventoryKind::kClassAttribute || kind == InventoryKind::kFieldDefault ||
        kind == InventoryKind::kMemberAttribute || kind == InventoryKind::kRequiredComponents ||
        kind == InventoryKind::kDisallowsMultiple;
}

// What is wrong with the row, or "" when the runtime has it as written.
std::string Check(const InventoryRow& row, const char* assembly)
{
    // Settled before the class lookup, so such a row depends only on the registration and not on a
    // class the runtime can find.
    if (row.kind == InventoryKind::kInternalCall)
    {
        // Resolved as the member's slot resolves it: the full name, or the
        // name the binding registered it under (the text before "(").
        const std::string name = std::string(row.klass) + "::" + row.member;
        return ScriptLookupInternalCall(name.c_str()) != nullptr ? "" : "internal call not registered";
    }
    ScriptClass* klass = FindClass(row.klass, assembly);
    if (klass == nullptr)
        return "class not found";
    if (IsRecord(row.kind))
        return CheckRecord(row, klass, assembly);
    switch (row.kind)
    {
    case InventoryKind::kBase:
    {
        ScriptClass* base = FindClass(row.type, assembly);
        if (base == nullptr)
            return std::string("base class ") + row.type + " not found";
        // Only the direct parent counts. A row that names a grandparent fails, and the message
        // gives the parent the class really has.
        return klass->parent == base ? "" : "base is " + (klass->parent ? TypeName(klass->parent->byValType) : std::string("none"));
    }
    // Enumerations are value types to the runtime as well, so they are excluded here and have a
    // kind of their own. The next case does the same with interfaces among the reference types.
    case InventoryKind::kValueType: return klass->valueType && !klass->enumType ? "" : "not a value type";
    case InventoryKind::kReferenceType: return !klass->valueType && !ScriptClassIsInterface(klass) ? "" : "not a reference type";
    case InventoryKind::kInterface: return ScriptClassIsInterface(klass) ? "" : "not an interface";
    case InventoryKind::kEnum: return klass->enumType ? "" : "not an enumeration";
    case InventoryKind::kEnumValue:
    {
        const ScriptField* f = FindField(klass, row.member);
        if (f == nullptr)
            return "missing";
        // Only a literal field with storage is a named value; this keeps out the instance field in
        // which an enumeration holds its number.
        if (!klass->enumType || (f->flags & kScriptFieldLiteral) == 0 || f->staticAddress == nullptr)
            return "not a named value of an enumeration";
        // The width is checked before four bytes are read from the field's storage, since a
        // narrower enumeration has fewer bytes there.
        if (klass->valueSize != int32_t(sizeof(int32_t)))
            return "not a 32-bit enumeration";
        const int32_t value = *static_cast<const int32_t*>(f->staticAddress);
        // The row holds the value as decimal text and the comparison is of text: "3" and "-1"
        // match those values, while "03" does not match 3.
        return std::to_string(value) == row.type ? "" : "value is " + std::to_string(value);
    }
    case InventoryKind::kField:
    case InventoryKind::kStaticField:
    {
        const ScriptField* f = FindField(klass, row.member);
        if (f == nullptr)
            return "missing";
        // The lookup ignores the kind, so a field that exists with the wrong one is reported as
        // "static" or "not static", naming what the runtime has.
        const bool isStatic = (f->flags & kScriptFieldStatic) != 0;
        if (isStatic != (row.kind == InventoryKind::kStaticField))
            return isStatic ? "static" : "not static";
        return SameType(f->type, row.type, assembly) ? "" : "field type is " + TypeName(f->type);
    }
    case InventoryKind::kMethod:
    case InventoryKind::kStaticMethod:
    {
        std::string problem;
        const std::string member = row.member;
        // A "<" in the member's name selects the generic search. Both searches fill `problem` when
        // they return null, and that text becomes the row's answer.
        const ScriptMethod* m = member.find('<') != std::string::npos
            ? FindGenericInstance(klass, member, row.parameters, assembly, problem)
            : FindMethod(klass, member, row.parameters, assembly, problem);
        if (m == nullptr)
            return problem;
        const bool isStatic = (m->flags & kScriptMethodStatic) != 0;
        if (isStatic != (row.kind == InventoryKind::kStaticMethod))
            return isStatic ? "static" : "not static";
        // A constructor is never inherited: a base class's does not make one.
        if ((member == ".ctor" || member == ".cctor") && m->klass != klass)
            return std::string("only ") + m->klass->fullName.c_str() + " declares it";
        // A class that can be made must implement what its base leaves abstract.
        if ((m->flags & kScriptMethodAbstract) != 0 && !ScriptClassIsAbstract(klass) && !ScriptClassIsInterface(klass))
            return std::string("abstract in ") + m->klass->fullName.c_str() + ", not implemented";
        // An abstract method (an interface's) is called through its
        // implementation's thunk.
        if (m->thunk == nullptr && (m->flags & kScriptMethodAbstract) == 0)
            return "no invoke thunk";
        // The return type comes last, once the method is known to be of the right kind and
        // callable. A row without a type accepts any return type.
        return SameType(m->returnType, row.type, assembly) ? "" : "returns " + TypeName(m->returnType);
    }
    default: break;
    }
    return "unknown row kind";
}

// The row as a line of the report, in a form close to source code, such as
// "Ns.Box::Get(System.Int32) static" or "Ns.Mode.Fast = 2". Each case reads just the fields its
// kind of row fills in.
std::string Key(const InventoryRow& row)
{
    std::string key = row.klass;
    switch (row.kind)
    {
    case InventoryKind::kMethod: return key + "::" + row.member + "(" + row.parameters + ")";
    case InventoryKind::kStaticMethod: return key + "::" + row.member + "(" + row.parameters + ") static";
    case InventoryKind::kField: return key + "." + row.member;
    case InventoryKind::kStaticField: return key + "." + row.member + " static";
    case InventoryKind::kBase: return key + " : " + row.type;
    case InventoryKind::kValueType: return key + " is a value type";
    case InventoryKind::kReferenceType: return key + " is a reference type";
    case InventoryKind::kInterface: return key + " is an interface";
    case InventoryKind::kEnum: return key + " is an enumeration";
    case InventoryKind::kEnumValue: return key + "." + row.member + " = " + row.type;
    case InventoryKind::kInternalCall: return key + "::" + row.member + " internal call";
    case InventoryKind::kImplements: return key + " implements " + row.type;
    case InventoryKind::kSerialized: return key + "." + row.member + " [SerializeField]";
    case InventoryKind::kFormerName: return key + "." + row.member + " [FormerlySerializedAs(\"" + row.value + "\")]";
    case InventoryKind::kDefaultValue:
        return key + "::" + row.member + "(" + row.parameters + ") parameter " + std::to_string(row.index) + " [DefaultValue(\"" +
            (row.value ? row.value : "(null)") + "\")]";
    case InventoryKind::kClassAttribute:
        // An empty member means the row asks only for the attribute's presence, so just the
        // attribute's name is printed; otherwise the record's field and its value follow.
        return key + " [" + row.type + (*row.member ? std::string(" ") + row.member + " \"" + row.value + "\"" : "") + "]";
    case InventoryKind::kFieldDefault: return key + "." + row.member + " = " + row.value + " in a new object";
    case InventoryKind::kMemberAttribute:
        // Null parameters mark a field, written with a dot. Empty but non-null parameters are a
        // method without parameters, written "::Name()". A negative index stands for the member
        // itself, so no parameter is named.
        return key + (row.parameters ? "::" + std::string(row.member) + "(" + row.parameters + ")" : "." + std::string(row.member)) +
            (row.index >= 0 ? " parameter " + std::to_string(row.index) : std::string()) +
            " [" + row.type + (*row.recordField ? std::string(" ") + row.recordField + " \"" + row.value + "\"" : "") + "]";
    case InventoryKind::kRequiredComponents: return key + " requires [" + row.value + "]";
    case InventoryKind::kDisallowsMultiple: return key + " is single through [" + row.value + "]";
    }
    return key;
}

// ---- Property rows

std::string ExceptionText(ScriptObject* exception)
{
    return std::string(ScriptObjectGetClass(exception)->fullName.c_str()) + ": " + ScriptExceptionGetMessage(exception).c_str();
}

// A call through the method's thunk, as the runtime makes it for a script.
ScriptObject* Call(const ScriptMethod* m, void* self, void** args, std::string& problem)
{
    // `problem` is set only when the method raises and is never cleared, so callers pass it in
    // empty and test it afterwards. The returned object alone cannot tell, because a void method
    // or a null result also gives null.
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(m, self, args, &exception);
    if (exception != nullptr)
        problem = std::string(m->name.c_str()) + " raised " + ExceptionText(exception);
    return result;
}

// A new object of the class: a component on a new game object, or the
// parameterless constructor's object.
ScriptObject* MakeHost(ScriptClass* klass, std::string& problem)
{
    ScriptClass* component = FindClass("TevloEngine.Component", "TevloEngine");
    ScriptClass* gameObjectClass = FindClass("TevloEngine.GameObject", "TevloEngine");
    ScriptClass* stringClass = FindClass("System.String", "mscorlib");
    ScriptClass* typeClass = FindClass("System.Type", "mscorlib");
    // A component is made the way a script makes one, by AddComponent on a game object, so that it
    // belongs to an object when its accessors run. Other classes go on to the simpler ways below.
    if (component != nullptr && ScriptClassIsSubclassOf(klass, component))
    {
        const ScriptMethod* ctor = ScriptClassFindMethodByTypes(gameObjectClass, ".ctor", &stringClass, 1, kAnyMember);
        const ScriptMethod* add = ScriptClassFindMethodByTypes(gameObjectClass, "AddComponent", &typeClass, 1, kAnyMember);
        if (ctor == nullptr || add == nullptr)
        {
            problem = "GameObject(String) or AddComponent(Type) not found";
            return nullptr;
        }
        // Allocating and constructing are separate steps: the object exists after this line, but
        // the constructor has to be invoked on it before AddComponent can be called.
        ScriptObject* go = ScriptObjectNew(gameObjectClass);
        void* ctorArgs[] = {ScriptStringNew("inventory")};
        Call(ctor, go, ctorArgs, problem);
        if (!problem.empty())
            return nullptr;
        void* addArgs[] = {ScriptClassGetTypeObject(klass)};
        ScriptObject* added = Call(add, go, addArgs, problem);
        // A null answer without an exception needs a text of its own. Callers return `problem`
        // when they get no object, and an empty one would read as a row that holds.
        if (problem.empty() && added == nullptr)
            problem = "AddComponent gave none";
        return added;
    }
    if (klass->valueType)
    {
        // A value type starts as zeroed bytes put in a box, with no constructor run. The buffer
        // has at least one byte, so there is storage to point at even if the reported size is 0.
        std::vector<char> zero(size_t(std::max(klass->valueSize, 1)), 0);
        return ScriptValueBox(klass, zero.data());
    }
    ScriptObject* object = ScriptObjectNew(klass);
    ScriptObject* exception = nullptr;
    // The call's own result says whether there is a parameterless constructor; an exception raised
    // by that constructor comes back separately, so the two failures get different messages.
    if (!ScriptObjectRunDefaultConstructor(object, &exception))
        problem = "no parameterless constructor";
    else if (exception != nullptr)
        problem = "the constructor raised " + ExceptionText(exception);
    return problem.empty() ? object : nullptr;
}

// The value's bytes in the class's storage; false when the text does not fit.
bool Encode(ScriptClass* klass, const std::string& text, std::vector<char>& bytes, ScriptObject*& reference)
{
    // Exactly one output is meaningful after success: `reference` for a string, `bytes` for
    // everything else. It is reset first so the caller can tell which by testing for null. A
    // string is taken literally, so the text "null" becomes a four-letter string.
    reference = nullptr;
    const std::string name = klass->fullName.c_str();
    if (name == "System.String")
    {
        reference = ScriptStringNew(text.c_str());
        return true;
    }
    bytes.assign(size_t(std::max(klass->valueSize, 1)), 0);
    if (name == "System.Boolean")
    {
        bytes[0] = text == "true";
        return text == "true" || text == "false";
    }
    if (name == "System.Single")
    {
        const float f = std::strtof(text.c_str(), nullptr);
        std::memcpy(bytes.data(), &f, sizeof(f));
        return bytes.size() == sizeof(f);
    }
    if (name == "System.Int32" || klass->enumType)
    {
        int32_t v = 0;
        // An enumeration's value may be given by name or by number. The text "2" names no field,
        // so it is parsed as a decimal number, while a known name takes its value from the
        // literal's storage.
        const ScriptField* named = klass->enumType ? FindField(klass, text) : nullptr;
        if (named != nullptr && named->staticAddress != nullptr)
            std::memcpy(&v, named->staticAddress, sizeof(v));
        else
        {
            char* end = nullptr;
            v = int32_t(std::strtol(text.c_str(), &end, 10));
            // When no digits were read the end pointer has not moved, which tells a mistyped name
            // from a real 0.
            if (end == text.c_str())
                return false;
        }
        // An enumeration can be narrower than four bytes, so the copy is bounded by the buffer.
        // The size test on the next line then refuses such a type.
        std::memcpy(bytes.data(), &v, std::min(sizeof(v), bytes.size()));
        return bytes.size() == sizeof(v);
    }
    if (klass->valueType)
    {
        // A struct of floats, one number each.
        std::vector<std::string> parts;
        std::stringstream in(text);
        for (std::string part; std::getline(in, part, ',');)
            parts.push_back(part);
        // The numbers must fill the struct exactly: "1,2,3" is 3 * 4 = 12 bytes and fits a struct
        // of three floats, but not one of four.
        if (parts.size() * sizeof(float) != bytes.size())
            return false;
        for (size_t i = 0; i < parts.size(); ++i)
        {
            const float f = std::strtof(parts[i].c_str(), nullptr);
            std::memcpy(bytes.data() + i * sizeof(float), &f, sizeof(f));
        }
        return true;
    }
    // Reference classes other than System.String end here, so a property or field of such a class
    // cannot be given a value by text.
    return false;
}

// The getter is found first and its return type then picks the setter's overload, so both
// accessors must use exactly the same type. A read-only property fails for want of a setter.
std::string CheckProperty(const PropertyRow& row, const char* assembly)
{
    ScriptClass* klass = FindClass(row.klass, assembly);
    if (klass == nullptr)
        return "class not found";
    const std::string name = row.property;
    const ScriptMethod* getter = ScriptClassFindMethodByTypes(klass, ("get_" + name).c_str(), nullptr, 0, kAnyMember);
    if (getter == nullptr)
        return "no getter get_" + name + "()";
    ScriptClass* type = getter->returnType.klass;
    const ScriptMethod* setter = ScriptClassFindMethodByTypes(klass, ("set_" + name).c_str(), &type, 1, kAnyMember);
    if (setter == nullptr)
        return "no setter set_" + name + "(" + TypeName(getter->returnType) + ")";
    std::string problem;
    ScriptObject* self = nullptr;
    // Static accessors need no object, so `self` stays null and no host is made.
    if ((getter->flags & kScriptMethodStatic) == 0)
    {
        self = MakeHost(klass, problem);
        if (self == nullptr)
            return problem;
    }
    // A value type's accessors take the unboxed value as `this`.
    void* target = self != nullptr && klass->valueType ? ScriptObjectUnbox(self) : self;
    // What goes in and what must come out are encoded separately, because a setter may change its
    // input. A setter that limits to 1 would have the value "5" and the expected text "1"; without
    // an expected text the same value must come back.
    std::vector<char> bytes, expected;
    ScriptObject* reference = nullptr;
    ScriptObject* expectedReference = nullptr;
    if (!Encode(type, row.value, bytes, reference))
        return "value " + std::string(row.value) + " does not fit " + TypeName(getter->returnType);
    if (!Encode(type, row.expected ? row.expected : row.value, expected, expectedReference))
        return "expected value does not fit " + TypeName(getter->returnType);
    // An invoke argument is the object itself for a reference type and a pointer to the value's
    // bytes for a value type.
    void* args[] = {reference != nullptr ? static_cast<void*>(reference) : static_cast<void*>(bytes.data())};
    Call(setter, target, args, problem);
    if (!problem.empty())
        return problem;
    ScriptObject* read = Call(getter, target, nullptr, problem);
    if (!problem.empty())
        return problem;
    // Strings are compared as text. Encode refuses every other reference class, so whatever
    // reaches this branch is a string property and the cast below fits. A null string reads as
    // "null".
    if (reference != nullptr || !type->valueType)
    {
        const std::string got = read ? ScriptStringToUtf8(reinterpret_cast<ScriptString*>(read)).c_str() : "null";
        const std::string want = row.expected ? row.expected : row.value;
        return got == want ? "" : "read back " + got;
    }
    if (read == nullptr)
        return "the getter gave none";
    // Values are compared byte by byte with no tolerance, so a getter that gives -0 fails against
    // an expected "0" even though the two floats are equal.
    if (std::memcmp(ScriptObjectUnbox(read), expected.data(), expected.size()) != 0)
    {
        // The value is printed in the form rows are written in, such as "true" or "1,2,3", so it
        // can be set beside the row directly.
        std::ostringstream got;
        const char* p = static_cast<const char*>(ScriptObjectUnbox(read));
        if (type->fullName == "System.Boolean")
            got << (*p ? "true" : "false");
        else if (type->fullName == "System.Int32" || type->enumType)
            got << *reinterpret_cast<const int32_t*>(p);
        else
            for (size_t i = 0; i + sizeof(float) <= expected.size(); i += sizeof(float))
                got << (i ? "," : "") << *reinterpret_cast<const float*>(p + i);
        return "read back " + got.str();
    }
    return "";
}
// The text of a string field of a record object; "(none)" without the
// field, "(null)" for a null string.
std::string RecordText(ScriptObject* record, const char* name)
{
    const ScriptField* f = FindField(ScriptObjectGetClass(record), name);
    if (f == nullptr || f->type.klass == nullptr)
        return "(none)";
    // The field is read straight from memory, at its offset from the start of the object; no
    // accessor of the attribute class runs.
    const char* at = reinterpret_cast<const char*>(record) + f->offset;
    if (f->type.klass->fullName == "System.Boolean")
        return *at ? "true" : "false";
    if (f->type.klass->fullName == "System.Int32" || (f->type.klass->enumType && f->type.klass->valueSize == 4))
        return std::to_string(*reinterpret_cast<const int32_t*>(at));
    // Other structs have no text form here, so the answer names their class in brackets, which at
    // least shows up usefully in a report.
    if (f->type.klass->valueType)
        return "(a " + std::string(f->type.klass->fullName.c_str()) + ")";
    ScriptObject* value = *reinterpret_cast<ScriptObject* const*>(at);
    if (value == nullptr)
        return "(null)";
    // A field that holds a type object gives that class's full name, so a row can state a type as
    // plain text. A null answer means the value is some other object.
    if (ScriptClass* named = ScriptTypeObjectGetClass(value))
        return named->fullName.c_str();
    // This check comes before the cast below, which is valid only for strings.
    if (ScriptObjectGetClass(value)->fullName != "System.String")
        return std::string("(a ") + ScriptObjectGetClass(value)->fullName.c_str() + ")";
    return ScriptStringToUtf8(reinterpret_cast<ScriptString*>(value)).c_str();
}

// Copies the element pointers out of a runtime array so that callers can use ordinary loops. The
// array must hold references, because its data is read as object pointers.
std::vector<ScriptObject*> Records(ScriptArray* array)
{
    std::vector<ScriptObject*> out;
    for (uintptr_t i = 0; i < ScriptArrayLength(array); ++i)
        out.push_back(reinterpret_cast<ScriptObject**>(ScriptArrayData(array))[i]);
    return out;
}

// One field of all the records, quoted and separated by commas, as in "\"a\", \"b\"", for messages
// that show what was there instead.
std::string Texts(const std::vector<ScriptObject*>& records, const char* field)
{
    std::string s;
    for (ScriptObject* r : records)
        s += (s.empty() ? "" : ", ") + ("\"" + RecordText(r, field) + "\"");
    return s;
}

// A record row, read through the runtime's reflection of the class's, the
// field's or the parameter's own attribute records.
std::string CheckRecord(const InventoryRow& row, ScriptClass* klass, const char* assembly)
{
    switch (row.kind)
    {
    case InventoryKind::kImplements:
    {
        ScriptClass* interface = FindClass(row.type, assembly);
        if (interface == nullptr)
            return std::string("interface ") + row.type + " not found";
        // Checked first because the subclass test below is also used for ordinary base classes, so
        // a row naming a base would otherwise pass as an interface.
        if (!ScriptClassIsInterface(interface))
            return std::string(row.type) + " is not an interface";
        return ScriptClassIsSubclassOf(klass, interface) ? "" : "does not implement it";
    }
    case InventoryKind::kSerialized:
    case InventoryKind::kFormerName:
    {
        const ScriptField* f = FindField(klass, row.member);
        if (f == nullptr)
            return "field missing";
        // A serialized field needs just one record of its attribute to exist, whereas a former
        // name has to equal the text in one of the records. A field may carry several old names,
        // each with its own row.
        const bool serialized = row.kind == InventoryKind::kSerialized;
        const char* attribute = serialized ? "TevloEngine.SerializeField" : "TevloEngine.Serialization.FormerlySerializedAsAttribute";
        ScriptClass* filter = FindClass(attribute, "TevloEngine");
        if (filter == nullptr)
            return std::string(attribute) + " not found";
        const std::vector<ScriptObject*> records = Records(ScriptFieldGetCustomAttributes(f, filter));
        if (serialized)
            return records.empty() ? "no SerializeField record" : "";
        for (ScriptObject* r : records)
            if (RecordText(r, "m_oldName") == row.value)
                return "";
        return records.empty() ? "no former names" : "former names are " + Texts(records, "m_oldName");
    }
    case InventoryKind::kDefaultValue:
    {
        std::string problem;
        const ScriptMethod* m = FindMethod(klass, row.member, row.parameters, assembly, problem);
        if (m == nullptr)
            return "method " + problem;
        // The index counts parameters from 0 and is checked before it goes to the runtime: for a
        // method with two parameters only 0 and 1 are accepted.
        if (row.index < 0 || size_t(row.index) >= m->parameters.size())
            return "no parameter " + std::to_string(row.index);
        ScriptClass* filter = FindClass("TevloEngine.Internal.DefaultValueAttribute", "TevloEngine");
        if (filter == nullptr)
            return "TevloEngine.Internal.DefaultValueAttribute not found";
        const std::vector<ScriptObject*> records = Records(ScriptMethodGetCustomAttributes(m, filter, row.index));
        if (records.empty())
            return "no DefaultValue record";
        // A null value in the row is turned into the same "(null)" that RecordText gives for a
        // null string, so a default of null can be expected. Only the first record is compared,
        // though the message lists them all.
        const std::string want = row.value ? row.value : "(null)";
        return RecordText(records[0], "DefaultValue") == want ? "" : "default is " + Texts(records, "DefaultValue");
    }
    case InventoryKind::kClassAttribute:
    {
        ScriptClass* filter = FindClass(row.type, assembly);
        if (filter == nullptr)
            return std::string("attribute class ") + row.type + " not found";
        const std::vector<ScriptObject*> records = Records(ScriptClassGetCustomAttributes(klass, filter));
        if (records.empty())
            return "no such record";
        // An empty member asks only whether the attribute is there. Otherwise one record with the
        // wanted value is enough, even when others differ.
        if (*row.member == 0)
            return "";
        for (ScriptObject* r : records)
            if (RecordText(r, row.member) == (row.value ? row.value : "(null)"))
                return "";
        return std::string(row.member) + " is " + Texts(records, row.member);
    }
    case InventoryKind::kMemberAttribute:
    {
        ScriptClass* filter = FindClass(row.type, assembly);
        if (filter == nullptr)
            return std::string("attribute class ") + row.type + " not found";
        std::vector<ScriptObject*> records;
        // Null and empty differ here: null parameters mean the row is about a field, while ""
        // means a method that takes none.
        if (row.parameters == nullptr)
        {
            const ScriptField* f = FindField(klass, row.member);
            if (f == nullptr)
                return "field missing";
            records = Records(ScriptFieldGetCustomAttributes(f, filter));
        }
        else
        {
            std::string problem;
            const ScriptMethod* m = FindMethod(klass, row.member, row.parameters, assembly, problem);
            if (m == nullptr)
                return "method " + problem;
            // Only a non-negative index picks a parameter and is checked against their count. Any
            // negative one means the attributes of the method itself and is passed on as -1.
            if (row.index >= 0 && size_t(row.index) >= m->parameters.size())
                return "no parameter " + std::to_string(row.index);
            records = Records(ScriptMethodGetCustomAttributes(m, filter, row.index < 0 ? -1 : row.index));
        }
        if (records.empty())
            return "no such record";
        if (*row.recordField == 0)
            return "";
        for (ScriptObject* r : records)
            if (RecordText(r, row.recordField) == (row.value ? row.value : "(null)"))
                return "";
        return std::string(row.recordField) + " is " + Texts(records, row.recordField);
    }
    case InventoryKind::kRequiredComponents:
    case InventoryKind::kDisallowsMultiple:
    {
        // These two kinds do not read attribute records here. They call the engine's own static
        // script helper with the class's type object and compare its answer, so the helper's logic
        // is checked along with the attributes.
        ScriptClass* helper = FindClass("TevloEngine.AttributeHelperEngine", "TevloEngine");
        ScriptClass* typeClass = FindClass("System.Type", "mscorlib");
        const bool required = row.kind == InventoryKind::kRequiredComponents;
        const char* name = required ? "GetRequiredComponents" : "GetParentTypeDisallowingMultipleInclusion";
        const ScriptMethod* m = helper ? ScriptClassFindMethodByTypes(helper, name, &typeClass, 1, kAnyMember) : nullptr;
        if (m == nullptr)
            return std::string("AttributeHelperEngine.") + name + "(System.Type) not found";
        std::string problem;
        void* args[] = {ScriptClassGetTypeObject(klass)};
        ScriptObject* result = Call(m, nullptr, args, problem);
        if (!problem.empty())
            return problem;
        if (!required)
        {
            ScriptClass* owner = result ? ScriptTypeObjectGetClass(result) : nullptr;
            ScriptClass* want = *row.value ? FindClass(row.value, assembly) : nullptr;
            // A wanted class that was not found is reported by itself; left as null it would match
            // a null answer. An empty value in the row does expect null, meaning that no class in
            // question forbids a second component.
            if (*row.value && want == nullptr)
                return std::string("class ") + row.value + " not found";
            return owner == want ? "" : std::string("answer is ") + (owner ? owner->fullName.c_str() : "null");
        }
        std::vector<std::string> got, want;
        for (ScriptObject* t : Records(reinterpret_cast<ScriptArray*>(result)))
            if (t != nullptr)
                got.push_back(ScriptTypeObjectGetClass(t)->fullName.c_str());
        std::vector<std::string> names;
        // The names are separated by semicolons because a type name can contain commas. Blank
        // entries are skipped, so an empty value expects no required components.
        std::stringstream list(row.value);
        for (std::string name; std::getline(list, name, ';');)
            if (!name.empty())
                names.push_back(name);
        for (const std::string& w : names)
        {
            ScriptClass* k = FindClass(w, assembly);
            if (k == nullptr)
                return "class " + w + " not found";
            // The wanted names are replaced by the full names of the classes they resolve to, so a
            // row may name an assembly and still equal the helper's answer.
            want.push_back(k->fullName.c_str());
        }
        // The text is built before sorting and removing duplicates, so the message shows the
        // answer in the helper's own order.
        std::string gotText;
        for (const std::string& g : got)
            gotText += (gotText.empty() ? "" : ",") + g;
        // A class and its base may both ask for one component.
        for (std::vector<std::string>* v : {&got, &want})
        {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
        return got == want ? "" : "answer is [" + gotText + "]";
    }
    case InventoryKind::kFieldDefault:
    {
        const ScriptField* f = FindField(klass, row.member);
        if (f == nullptr)
            return "field missing";
        // A static (a constant among them) holds its value without an object.
        const bool isStatic = (f->flags & kScriptFieldStatic) != 0;
        if (isStatic && f->staticAddress == nullptr)
            return "static without storage";
        std::string problem;
        // The object comes from MakeHost, so what is read below is what a class's constructor, or
        // a component's creation, left in the field.
        ScriptObject* self = isStatic ? nullptr : MakeHost(klass, problem);
        if (!isStatic && self == nullptr)
            return problem;
        const char* at = isStatic ? static_cast<const char*>(f->staticAddress) : reinterpret_cast<const char*>(self) + f->offset;
        const std::string want = row.value;
        ScriptClass* type = f->type.klass;
        if (type == nullptr || !type->valueType)
        {
            ScriptObject* value = *reinterpret_cast<ScriptObject* const*>(at);
            // For a reference field "null" and "new" ask only whether an object is there; what it
            // holds is not looked at. Any other text is compared with the field's contents.
            if (want == "null" || want == "new")
                return (value == nullptr) == (want == "null") ? "" : value ? "holds an object" : "holds null";
            // RecordText reads from an object, which a static field does not have, so a non-null
            // static is described just as "an object".
            const std::string got = value == nullptr ? "null" : isStatic ? "an object" : RecordText(self, row.member);
            return got == want ? "" : "holds " + got;
        }
        std::vector<char> bytes;
        ScriptObject* reference = nullptr;
        if (!Encode(type, want, bytes, reference))
            return "value " + want + " does not fit " + TypeName(f->type);
        // The expected text is encoded and compared with the field's bytes, as exactly as in
        // CheckProperty. Strings never get here, so the value is always in `bytes`.
        if (std::memcmp(at, bytes.data(), bytes.size()) == 0)
            return "";
        std::ostringstream got;
        if (type->fullName == "System.Boolean")
            got << (*at ? "true" : "false");
        else if (type->fullName == "System.Int32" || type->enumType)
            got << *reinterpret_cast<const int32_t*>(at);
        else
            for (size_t i = 0; i + sizeof(float) <= bytes.size(); i += sizeof(float))
                got << (i ? "," : "") << *reinterpret_cast<const float*>(at + i);
        return "holds " + got.str();
    }
    default: break;
    }
    return "unknown row kind";
}
} // namespace

// Checks every row before raising a failure, so one run reports all the differences of a table. A
// row marked `later` is judged the other way round: failing is expected and merely listed, while
// passing is an error that asks for the mark to be dropped.
void CheckInventoryTable(const InventoryTable& table)
{
    std::ostringstream missing, absent, built;
    std::map<std::string, int> perClass;
    int absentCount = 0;
    int records = 0;
    for (size_t i = 0; i < table.rowCount; ++i)
    {
        const InventoryRow& row = table.rows[i];
        records += IsRecord(row.kind);
        // Only rows that stand for a member count towards the totals; class kinds and records do
        // not. The count is taken before the check, so members not built yet are included.
        if (row.kind == InventoryKind::kMethod || row.kind == InventoryKind::kStaticMethod || row.kind == InventoryKind::kField ||
            row.kind == InventoryKind::kStaticField || row.kind == InventoryKind::kEnumValue ||
            row.kind == InventoryKind::kInternalCall)
            ++perClass[row.klass];
        const std::string problem = Check(row, table.assembly);
        if (row.later)
        {
            if (problem.empty())
                built << "  " << Key(row) << "\n";
            else
            {
                absent << "  " << Key(row) << ": " << problem << "\n";
                ++absentCount;
            }
        }
        else if (!problem.empty())
            missing << "  " << Key(row) << (row.type ? std::string(" -> ") + row.type : "") << ": " << problem << "\n";
    }
    // Property rows have no `later` mark, so any problem with one is a failure. They are not part
    // of the member totals.
    for (size_t i = 0; i < table.propertyCount; ++i)
    {
        const PropertyRow& p = table.properties[i];
        const std::string problem = CheckProperty(p, table.assembly);
        if (!problem.empty())
            missing << "  property " << p.klass << "." << p.property << " = " << p.value << ": " << problem << "\n";
    }
    std::ostringstream counts;
    int total = 0;
    // The map is ordered by class name, so the summary lists the classes in the same order
    // whatever the order of the rows.
    for (const auto& [klass, count] : perClass)
    {
        counts << "  " << klass << ": " << count << "\n";
        total += count;
    }
    // The summary is printed whether or not the table passes, and rows that are not built yet
    // appear only in this output, without failing the test.
    std::cout << table.area << ": " << total << " members in " << perClass.size() << " classes, " << records << " records, "
              << absentCount << " not built yet\n"
              << counts.str();
    if (absentCount > 0)
        std::cout << "not built yet:\n" << absent.str();
    // ADD_FAILURE does not end the function, so the missing rows and the outdated marks are both
    // reported when a table has both.
    if (!missing.str().empty())
        ADD_FAILURE() << table.area << ": rows not found through the runtime:\n" << missing.str();
    if (!built.str().empty())
        ADD_FAILURE() << table.area << ": rows marked Later that are there now (drop the mark):\n" << built.str();
}
