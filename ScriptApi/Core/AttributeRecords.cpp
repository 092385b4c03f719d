/*
 * Describes script attributes natively in two steps and answers the engine's questions about them.
 * A record function stores the constructor arguments as plain texts, numbers or class resolvers,
 * together with a build function that later fills the script object from them. The records are
 * attached to classes and fields, and the helper engine reads them back while walking a script's
 * parents. RegisterAttributeClasses has to run before records of the classes it registers are
 * made, because a record function returns null while its class slot is empty.
 */
#include "ScriptApi/Core/AttributeRecords.h"
#include "Platform/ScriptRuntime/ScriptCompilerAttributes.h"
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TevloEngine
{
namespace
{
const char* const kNs = "TevloEngine";

// The class chain from `klass` towards the root, below MonoBehaviour.
template<class F>
void ForChainBelowMonoBehaviour(ScriptClass* klass, F&& visit)
{
    // The walk excludes MonoBehaviour itself, so asking about MonoBehaviour visits nothing. A
    // class that does not derive from it is followed to the root, where the null parent ends the
    // loop. A visitor that returns false stops the walk early.
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    for (ScriptClass* c = klass; c != nullptr && c != monoBehaviour; c = c->parent)
        if (!visit(c))
            return;
}

// Asks about a single class; the callers do the walk over the parents themselves, which lets them
// tell which class carries the attribute.
bool HasOwnRecord(ScriptClass* klass, ScriptClass* attribute)
{
    return ScriptArrayLength(ScriptClassGetCustomAttributes(klass, attribute)) != 0;
}

ScriptTypeObject* TypeObjectOf(ScriptClass* klass)
{
    return static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(klass));
}

// Comparing the class pointer is enough because the script string class is sealed. Null is not a
// string here, so callers may cast after a true result.
bool IsString(const ScriptObject* o) { return o != nullptr && o->klass == ScriptGetCorlib().stringClass; }

bool SameText(const ScriptString* a, const ScriptString* b)
{
    // Equal lengths are established first, so the loop cannot run past the shorter text. The
    // comparison is by UTF-16 code unit, without regard to culture or normalization. Neither
    // argument may be null.
    const int32_t n = ScriptStringLength(a);
    if (n != ScriptStringLength(b))
        return false;
    const char16_t* x = ScriptStringChars(a);
    const char16_t* y = ScriptStringChars(b);
    for (int32_t i = 0; i < n; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}
} // namespace

// Gives null when no record is found, the three raw slots for a lone record on a direct child of
// MonoBehaviour, and otherwise a packed list. Say B derives from A and A from MonoBehaviour, B
// requires X, and A requires Y and Z. Asked about A the result is [Y, Z, null]; asked about B it
// is [X, Y, Z], the derived class first. Repeated types are kept.
ScriptArrayOf<ScriptTypeObject*>* AttributeHelperEngine::GetRequiredComponents(ScriptTypeObject* klass)
{
    if (klass == nullptr)
        return nullptr;
    ScriptClass* requireClass = ScriptClassSlot<RequireComponent>::klass;
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    // Type objects live as long as their classes, so the list holds classes.
    bool haveList = false;
    std::vector<ScriptClass*> list;
    ScriptArrayOf<ScriptTypeObject*>* single = nullptr;
    ForChainBelowMonoBehaviour(ScriptTypeObjectGetClass(klass), [&](ScriptClass* c)
    {
        ScriptArray* records = ScriptClassGetCustomAttributes(c, requireClass);
        const uintptr_t count = ScriptArrayLength(records);
        for (uintptr_t i = 0; i < count; ++i)
        {
            auto* record = static_cast<RequireComponent*>(
                ScriptCastChecked(reinterpret_cast<ScriptObject**>(ScriptArrayData(records))[i], requireClass));
            ScriptNullCheck(record);
            // The short form applies only if no class further down had a record, since their types
            // would otherwise be lost from the result.
            if (!haveList && count == 1 && c->parent == monoBehaviour)
            {
                // The one record of a direct MonoBehaviour: its three slots as
                // they are, nulls included.
                single = static_cast<ScriptArrayOf<ScriptTypeObject*>*>(ScriptArrayNew(corlib.typeClass, 3));
                ScriptArraySetReference(single, 0, record->m_Type0);
                ScriptArraySetReference(single, 1, record->m_Type1);
                ScriptArraySetReference(single, 2, record->m_Type2);
                // Ends the walk. The parent is MonoBehaviour, so no class remained to be visited.
                return false;
            }
            // Set before the slots are looked at, so records whose three types are all null still
            // give an empty array instead of null.
            haveList = true;
            for (ScriptTypeObject* t : {record->m_Type0, record->m_Type1, record->m_Type2})
                if (t != nullptr)
                    list.push_back(ScriptTypeObjectGetClass(t));
        }
        return true;
    });
    // The two forms exclude each other: the single array is made only while the list is unused,
    // and making it ends the walk.
    if (single != nullptr)
        return single;
    if (!haveList)
        return nullptr;
    // The packed array is exactly as long as the list, and turning the classes back into type
    // objects keeps their order.
    auto* result = static_cast<ScriptArrayOf<ScriptTypeObject*>*>(ScriptArrayNew(corlib.typeClass, intptr_t(list.size())));
    for (size_t i = 0; i < list.size(); ++i)
        ScriptArraySetReference(result, i, TypeObjectOf(list[i]));
    return result;
}

ScriptTypeObject* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(ScriptTypeObject* type)
{
    // The chain is collected from the derived class upwards and then popped from the end, so the
    // ancestor nearest MonoBehaviour is tested first. If C derives from B and B from A, and both A
    // and C are marked, the answer is A. That is the widest family of classes the restriction
    // covers. Null means no class in the chain is marked.
    std::vector<ScriptClass*> stack;
    ForChainBelowMonoBehaviour(ScriptTypeObjectGetClass(type), [&](ScriptClass* c)
    {
        stack.push_back(c);
        return true;
    });
    ScriptClass* disallow = ScriptClassSlot<DisallowMultipleComponent>::klass;
    while (!stack.empty())
    {
        ScriptClass* c = stack.back();
        stack.pop_back();
        if (HasOwnRecord(c, disallow))
            return TypeObjectOf(c);
    }
    return nullptr;
}

bool AttributeHelperEngine::CheckIsEditorScript(ScriptTypeObject* klass)
{
    bool found = false;
    ScriptClass* editMode = ScriptClassSlot<ExecuteInEditMode>::klass;
    ForChainBelowMonoBehaviour(ScriptTypeObjectGetClass(klass), [&](ScriptClass* c)
    {
        // Each visit overwrites the flag, so the walk must stop at the first match; going on would
        // let an unmarked parent reset it to false. A mark on a parent is enough for the derived
        // script.
        found = HasOwnRecord(c, editMode);
        return !found;
    });
    return found;
}

namespace Internal
{
bool DefaultValueAttribute::Equals(ScriptObject* obj)
{
    // A null result from the cast, as for an object of another class, makes the two unequal before
    // a field is read.
    auto* other = static_cast<DefaultValueAttribute*>(ScriptCastOrNull(obj, ScriptClassSlot<DefaultValueAttribute>::klass));
    if (other == nullptr)
        return false;
    // Settles the null case first, because the steps below read the class of this default value.
    if (DefaultValue == nullptr)
        return other->DefaultValue == nullptr;
    // Texts are compared natively, without a call into script code. A text never equals a value of
    // another class, even one that prints the same.
    if (IsString(DefaultValue))
        return IsString(other->DefaultValue) &&
               SameText(static_cast<ScriptString*>(DefaultValue), static_cast<ScriptString*>(other->DefaultValue));
    // Other kinds of value decide for themselves: the public Equals of the value's own class is
    // invoked with the other default as its one argument. That argument may be null.
    ScriptArray* arguments = ScriptArrayNew(ScriptGetCorlib().objectClass, 1);
    ScriptArraySetReference(arguments, 0, other->DefaultValue);
    ScriptObject* result = ScriptTypeInvokeMember(DefaultValue->klass, "Equals",
        kScriptBindingInvokeMethod | kScriptBindingPublic | kScriptBindingInstance, DefaultValue, arguments);
    // The answer comes back as a boxed boolean, read as one byte. No result counts as unequal.
    return result != nullptr && *static_cast<uint8_t*>(ScriptObjectUnbox(result)) != 0;
}

int32_t DefaultValueAttribute::GetHashCode()
{
    ScriptObject* target = DefaultValue != nullptr ? DefaultValue : this;
    if (IsString(target))
    {
        // The text's own hash, so equal defaults hash alike.
        uint32_t h = 5381;
        const ScriptString* s = static_cast<const ScriptString*>(target);
        // Works on UTF-16 units in unsigned arithmetic, so overflow wraps and is well defined. For
        // the text "a" the result is 5381 * 33 = 177573, which xor 97 gives 177604.
        for (int32_t i = 0; i < ScriptStringLength(s); ++i)
            h = (h * 33u) ^ uint32_t(ScriptStringChars(s)[i]);
        return int32_t(h);
    }
    ScriptObject* result = ScriptTypeInvokeMember(target == this ? ScriptGetCorlib().objectClass : target->klass,
        "GetHashCode", kScriptBindingInvokeMethod | kScriptBindingPublic | kScriptBindingInstance, target, nullptr);
    // The hash is a boxed 32-bit integer; without a result the code falls back to 0.
    return result != nullptr ? *static_cast<int32_t*>(ScriptObjectUnbox(result)) : 0;
}
} // namespace Internal
} // namespace TevloEngine

namespace TevloEngineInternal
{
// The spellings have to agree with the enumeration registered in RegisterAttributeClasses. A value
// outside the four yields an empty text, which Construct takes as the sign to use the number.
const char* TypeInferenceRuleName(TypeInferenceRules rule)
{
    switch (rule)
    {
    case TypeInferenceRules::TypeReferencedByFirstArgument: return "TypeReferencedByFirstArgument";
    case TypeInferenceRules::TypeReferencedBySecondArgument: return "TypeReferencedBySecondArgument";
    case TypeInferenceRules::ArrayOfTypeReferencedByFirstArgument: return "ArrayOfTypeReferencedByFirstArgument";
    case TypeInferenceRules::TypeOfFirstArgument: return "TypeOfFirstArgument";
    }
    return "";
}

void TypeInferenceRuleAttribute::Construct(TypeInferenceRules rule)
{
    // An enumeration value's name; a number outside it prints as the number.
    const char* name = TypeInferenceRuleName(rule);
    // The temporary from to_string lives until the end of the full expression, so its characters
    // stay valid while ScriptStringNew runs.
    _rule = ScriptStringNew(name[0] != 0 ? name : std::to_string(int32_t(rule)).c_str());
}
} // namespace TevloEngineInternal

namespace
{
using namespace TevloEngine;

// An absent text stays null in the attribute and is not turned into an empty string.
ScriptString* TextOrNull(const char* text) { return text != nullptr ? ScriptStringNew(text) : nullptr; }
// The resolver runs when the attribute object is built, not when the record is made. A record may
// therefore name a class that is registered later. A missing resolver and one that finds no class
// both give null.
ScriptTypeObject* TypeOrNull(ScriptClassResolver resolve)
{
    ScriptClass* klass = resolve != nullptr ? resolve() : nullptr;
    return klass != nullptr ? static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(klass)) : nullptr;
}

// Null until the class of A is registered; the callers test for that before filling in arguments.
// Attributes without arguments leave the build function null.
template<class A>
ScriptAttributeRecord* NewRecord(void (*build)(ScriptObject*, const ScriptAttributeRecord&) = nullptr)
{
    ScriptClass* klass = ScriptClassSlot<A>::klass;
    return klass != nullptr ? ScriptAttributeRecordNew(klass, build) : nullptr;
}

// The casts in the build functions are unchecked. They hold because each record function pairs
// NewRecord of a class with the build function for that same class, and that pairing must be kept
// when one is added.
void BuildRequireComponent(ScriptObject* o, const ScriptAttributeRecord& r)
{
    auto* a = static_cast<RequireComponent*>(o);
    a->m_Type0 = TypeOrNull(r.types[0]);
    a->m_Type1 = TypeOrNull(r.types[1]);
    a->m_Type2 = TypeOrNull(r.types[2]);
}
void BuildAddComponentMenu(ScriptObject* o, const ScriptAttributeRecord& r)
{
    // The order travels as a double, which represents every 32-bit integer exactly, so the cast
    // back loses nothing.
    static_cast<AddComponentMenu*>(o)->ConstructWithOrder(TextOrNull(r.texts[0]), int32_t(r.numbers[0]));
}
void BuildFormerlySerializedAs(ScriptObject* o, const ScriptAttributeRecord& r)
{
    static_cast<Serialization::FormerlySerializedAsAttribute*>(o)->m_oldName = TextOrNull(r.texts[0]);
}
void BuildTooltip(ScriptObject* o, const ScriptAttributeRecord& r) { static_cast<TooltipAttribute*>(o)->tooltip = TextOrNull(r.texts[0]); }
void BuildObsolete(ScriptObject* o, const ScriptAttributeRecord& r)
{
    static_cast<ScriptObsoleteAttribute*>(o)->_message = TextOrNull(r.texts[0]);
    // The flag was stored as 1.0 or 0.0 by ObsoleteRecord, so a comparison with zero restores it.
    static_cast<ScriptObsoleteAttribute*>(o)->_error = r.numbers[0] != 0.0;
}
void BuildSpace(ScriptObject* o, const ScriptAttributeRecord& r) { static_cast<SpaceAttribute*>(o)->height = float(r.numbers[0]); }
void BuildRange(ScriptObject* o, const ScriptAttributeRecord& r)
{
    // The limits were widened from float to double in RangeRecord, and narrowing them again gives
    // the same floats.
    static_cast<RangeAttribute*>(o)->Construct(float(r.numbers[0]), float(r.numbers[1]));
}
void BuildTextArea(ScriptObject* o, const ScriptAttributeRecord& r)
{
    static_cast<TextAreaAttribute*>(o)->Construct(int32_t(r.numbers[0]), int32_t(r.numbers[1]));
}
void BuildDefaultValue(ScriptObject* o, const ScriptAttributeRecord& r)
{
    static_cast<Internal::DefaultValueAttribute*>(o)->DefaultValue = TextOrNull(r.texts[0]);
}
void BuildTypeInferenceRule(ScriptObject* o, const ScriptAttributeRecord& r)
{
    // The number becomes an enumeration value again, and Construct turns it into the text that the
    // attribute holds.
    static_cast<TevloEngineInternal::TypeInferenceRuleAttribute*>(o)->Construct(TevloEngineInternal::TypeInferenceRules(int32_t(r.numbers[0])));
}

// The constructor of an attribute without arguments: the base's only.
void ConstructNothing(ScriptObject*) {}

// Registers an attribute class that has no fields, with a constructor that does nothing. A null
// parent means the core library's attribute class, not a class without a parent.
template<class A>
ScriptClass* Plain(ScriptImage* image, const char* nameSpace, const char* name, ScriptClass* parent = nullptr,
    uint32_t flags = kScriptClassPublic | kScriptClassSealed)
{
    return ScriptClassBuilder<A>(image, nameSpace, name, parent != nullptr ? parent : ScriptGetCorlib().attributeClass, flags)
        .template SelfMethod<&ConstructNothing>(".ctor");
}
} // namespace

// Keeps the resolvers, not the classes. A null resolver leaves its slot null in the attribute, and
// GetRequiredComponents skips such slots when it packs a list.
ScriptAttributeRecord* RequireComponentRecord(ScriptClassResolver type0, ScriptClassResolver type1, ScriptClassResolver type2)
{
    ScriptAttributeRecord* r = NewRecord<RequireComponent>(&BuildRequireComponent);
    if (r != nullptr)
    {
        r->types[0] = type0;
        r->types[1] = type1;
        r->types[2] = type2;
    }
    return r;
}
ScriptAttributeRecord* DisallowMultipleComponentRecord() { return NewRecord<DisallowMultipleComponent>(); }
ScriptAttributeRecord* ExecuteInEditModeRecord() { return NewRecord<ExecuteInEditMode>(); }
ScriptAttributeRecord* AddComponentMenuRecord(const char* menuName, int32_t order)
{
    ScriptAttributeRecord* r = NewRecord<AddComponentMenu>(&BuildAddComponentMenu);
    if (r != nullptr)
    {
        // The record keeps the pointer it is given, so the text must outlive the record, as a
        // string literal does. The same holds for the other records with texts.
        r->texts[0] = menuName;
        r->numbers[0] = order;
    }
    return r;
}
ScriptAttributeRecord* SerializeFieldRecord() { return NewRecord<SerializeField>(); }
ScriptAttributeRecord* HideInInspectorRecord() { return NewRecord<HideInInspector>(); }
ScriptAttributeRecord* SerializePrivateVariablesRecord() { return NewRecord<SerializePrivateVariables>(); }
ScriptAttributeRecord* FormerlySerializedAsRecord(const char* oldName)
{
    ScriptAttributeRecord* r = NewRecord<Serialization::FormerlySerializedAsAttribute>(&BuildFormerlySerializedAs);
    if (r != nullptr)
        r->texts[0] = oldName;
    return r;
}
ScriptAttributeRecord* TooltipRecord(const char* tooltip)
{
    ScriptAttributeRecord* r = NewRecord<TooltipAttribute>(&BuildTooltip);
    if (r != nullptr)
        r->texts[0] = tooltip;
    return r;
}
ScriptAttributeRecord* ObsoleteRecord(const char* message, bool error)
{
    ScriptAttributeRecord* r = NewRecord<ScriptObsoleteAttribute>(&BuildObsolete);
    if (r != nullptr)
    {
        // A null message is allowed and reaches the attribute as null.
        r->texts[0] = message;
        r->numbers[0] = error ? 1.0 : 0.0;
    }
    return r;
}
ScriptAttributeRecord* SpaceRecord(float height)
{
    ScriptAttributeRecord* r = NewRecord<SpaceAttribute>(&BuildSpace);
    if (r != nullptr)
        r->numbers[0] = height;
    return r;
}
ScriptAttributeRecord* RangeRecord(float min, float max)
{
    ScriptAttributeRecord* r = NewRecord<RangeAttribute>(&BuildRange);
    if (r != nullptr)
    {
        r->numbers[0] = min;
        r->numbers[1] = max;
    }
    return r;
}
ScriptAttributeRecord* TextAreaRecord(int32_t minLines, int32_t maxLines)
{
    ScriptAttributeRecord* r = NewRecord<TextAreaAttribute>(&BuildTextArea);
    if (r != nullptr)
    {
        r->numbers[0] = minLines;
        r->numbers[1] = maxLines;
    }
    return r;
}
ScriptAttributeRecord* SelectionBaseRecord() { return NewRecord<SelectionBaseAttribute>(); }
ScriptAttributeRecord* DefaultValueRecord(const char* text)
{
    ScriptAttributeRecord* r = NewRecord<Internal::DefaultValueAttribute>(&BuildDefaultValue);
    if (r != nullptr)
        r->texts[0] = text;
    return r;
}
ScriptAttributeRecord* ExcludeFromDocsRecord() { return NewRecord<Internal::ExcludeFromDocsAttribute>(); }
ScriptAttributeRecord* TypeInferenceRuleRecord(TevloEngineInternal::TypeInferenceRules rule)
{
    ScriptAttributeRecord* r = NewRecord<TevloEngineInternal::TypeInferenceRuleAttribute>(&BuildTypeInferenceRule);
    // The rule is stored by number; its name is worked out when the attribute is built.
    if (r != nullptr)
        r->numbers[0] = double(int32_t(rule));
    return r;
}
ScriptAttributeRecord* WritableRecord() { return NewRecord<WritableAttribute>(); }
ScriptAttributeRecord* WrapperlessIcallRecord() { return NewRecord<WrapperlessIcall>(); }
ScriptAttributeRecord* NotRenamedRecord() { return NewRecord<NotRenamedAttribute>(); }
namespace
{
// For attribute classes that the script runtime hands out through getters instead of a class slot.
// A null class gives a null record, as NewRecord does.
ScriptAttributeRecord* NewRecordOf(ScriptClass* klass) { return klass != nullptr ? ScriptAttributeRecordNew(klass, nullptr) : nullptr; }
} // namespace
ScriptAttributeRecord* CompilerGeneratedRecord() { return NewRecordOf(ScriptGetCompilerGeneratedAttributeClass()); }
ScriptAttributeRecord* ParamArrayRecord() { return NewRecordOf(ScriptGetParamArrayAttributeClass()); }
ScriptAttributeRecord* SecurityCriticalRecord() { return NewRecordOf(ScriptGetSecurityCriticalAttributeClass()); }
ScriptAttributeRecord* SecuritySafeCriticalRecord() { return NewRecordOf(ScriptGetSecuritySafeCriticalAttributeClass()); }

// numbers[1] holds the settings: 1 several allowed, 2 not inherited.
void BuildAttributeUsage(ScriptObject* o, const ScriptAttributeRecord& r)
{
    auto* usage = static_cast<ScriptAttributeUsageAttribute*>(o);
    // Reverses the packing in AttributeUsageRecord. Bit 2 is tested the other way round, since it
    // marks the absence of inheritance.
    const int32_t settings = int32_t(r.numbers[1]);
    usage->m_AttributeTarget = ScriptAttributeTargets(int32_t(r.numbers[0]));
    usage->m_AllowMultiple = (settings & 1) != 0;
    usage->m_Inherited = (settings & 2) == 0;
}
ScriptAttributeRecord* AttributeUsageRecord(int32_t targets, bool allowMultiple, bool inherited)
{
    ScriptAttributeRecord* r = NewRecord<ScriptAttributeUsageAttribute>(&BuildAttributeUsage);
    if (r != nullptr)
    {
        r->numbers[0] = double(targets);
        // Packs both settings into one number. Single and inherited gives 0, several and inherited
        // gives 1, single and not inherited gives 2, several and not inherited gives 3.
        r->numbers[1] = double((allowMultiple ? 1 : 0) | (inherited ? 0 : 2));
    }
    return r;
}
ScriptAttributeRecord* FlagsRecord() { return NewRecord<ScriptFlagsAttribute>(); }
void BuildDefaultMember(ScriptObject* o, const ScriptAttributeRecord& r)
{
    static_cast<ScriptDefaultMemberAttribute*>(o)->m_MemberName = TextOrNull(r.texts[0]);
}
ScriptAttributeRecord* DefaultMemberRecord(const char* memberName)
{
    ScriptAttributeRecord* r = NewRecord<ScriptDefaultMemberAttribute>(&BuildDefaultMember);
    if (r != nullptr)
        r->texts[0] = memberName;
    return r;
}

// A null class or record is ignored, so callers can pass on the result of a record function
// without testing it. Repeated records are appended, not merged.
void AddClassRecord(ScriptClass* klass, ScriptAttributeRecord* record)
{
    if (klass == nullptr || record == nullptr)
        return;
    // The two lists run in parallel: an entry in attributes is the class of the record at the same
    // index. Both must grow together.
    klass->records.push_back(record);
    klass->attributes.push_back(record->attributeClass);
}

void AddFieldRecord(ScriptClass* klass, const char* field, ScriptAttributeRecord* record)
{
    // The field is found by name, and a name the class does not have drops the record without a
    // message. A renamed field therefore needs its calls here changed as well.
    ScriptField* f = klass != nullptr ? ScriptClassGetFieldFromName(klass, field) : nullptr;
    if (f == nullptr || record == nullptr)
        return;
    f->records.push_back(record);
    f->attributes.push_back(record->attributeClass);
}

void RegisterAttributeClasses(ScriptImage* image)
{
    using namespace TevloEngineInternal;
    const uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    // Registered first because the tooltip, space, range and text area attributes take it as their
    // parent. It is abstract and unsealed, unlike the default of Plain.
    ScriptClass* property = Plain<PropertyAttribute>(image, kNs, "PropertyAttribute", nullptr, kScriptClassPublic | kScriptClassAbstract);
    ScriptClassBuilder<TooltipAttribute>(image, kNs, "TooltipAttribute", property)
        .Field("tooltip", &TooltipAttribute::tooltip, kScriptFieldPublic | kScriptFieldInitOnly)
        .Method<&TooltipAttribute::Construct>(".ctor");
    ScriptClassBuilder<SpaceAttribute>(image, kNs, "SpaceAttribute", property)
        .Field("height", &SpaceAttribute::height, kScriptFieldPublic | kScriptFieldInitOnly)
        .Method<&SpaceAttribute::Construct>(".ctor");
    ScriptClassBuilder<RangeAttribute>(image, kNs, "RangeAttribute", property)
        .Field("min", &RangeAttribute::min, kScriptFieldPublic | kScriptFieldInitOnly)
        .Field("max", &RangeAttribute::max, kScriptFieldPublic | kScriptFieldInitOnly)
        .Method<&RangeAttribute::Construct>(".ctor");
    ScriptClassBuilder<TextAreaAttribute>(image, kNs, "TextAreaAttribute", property)
        .Field("minLines", &TextAreaAttribute::minLines, kScriptFieldPublic | kScriptFieldInitOnly)
        .Field("maxLines", &TextAreaAttribute::maxLines, kScriptFieldPublic | kScriptFieldInitOnly)
        .Method<&TextAreaAttribute::Construct>(".ctor");
    Plain<SelectionBaseAttribute>(image, kNs, "SelectionBaseAttribute");
    ScriptClassBuilder<RequireComponent>(image, kNs, "RequireComponent", ScriptGetCorlib().attributeClass, kScriptClassPublic | kScriptClassSealed)
        .Field("m_Type0", &RequireComponent::m_Type0)
        .Field("m_Type1", &RequireComponent::m_Type1)
        .Field("m_Type2", &RequireComponent::m_Type2)
        .Method<&RequireComponent::Construct>(".ctor");
    Plain<DisallowMultipleComponent>(image, kNs, "DisallowMultipleComponent");
    // Both constructors are registered under the one name ".ctor" and differ in their parameters.
    // BuildAddComponentMenu calls the ordered form directly.
    ScriptClassBuilder<AddComponentMenu>(image, kNs, "AddComponentMenu", ScriptGetCorlib().attributeClass, kScriptClassPublic | kScriptClassSealed)
        .Field("m_AddComponentMenu", &AddComponentMenu::m_AddComponentMenu, kScriptFieldPrivate)
        .Field("m_Ordering", &AddComponentMenu::m_Ordering, kScriptFieldPrivate)
        .Method<&AddComponentMenu::Construct>(".ctor")
        .Method<&AddComponentMenu::ConstructWithOrder>(".ctor");
    Plain<ExecuteInEditMode>(image, kNs, "ExecuteInEditMode");
    Plain<HideInInspector>(image, kNs, "HideInInspector");
    Plain<SerializeField>(image, kNs, "SerializeField");
    // The obsolete record is made while this chain runs, so the class of ScriptObsoleteAttribute
    // must have its slot filled before this point, or the record is null.
    ScriptClassBuilder<SerializePrivateVariables>(image, kNs, "SerializePrivateVariables", ScriptGetCorlib().attributeClass,
        kScriptClassPublic | kScriptClassSealed)
        .Record(ObsoleteRecord("Use SerializeField on the private variables that you want to be serialized instead"))
        .SelfMethod<&ConstructNothing>(".ctor");
    ScriptClassBuilder<Serialization::FormerlySerializedAsAttribute>(image, "TevloEngine.Serialization", "FormerlySerializedAsAttribute",
        ScriptGetCorlib().attributeClass, kScriptClassPublic | kScriptClassSealed)
        .Field("m_oldName", &Serialization::FormerlySerializedAsAttribute::m_oldName, kScriptFieldPrivate)
        .Method<&Serialization::FormerlySerializedAsAttribute::Construct>(".ctor")
        .Method<&Serialization::FormerlySerializedAsAttribute::get_oldName>("get_oldName");
    ScriptClassBuilder<Internal::DefaultValueAttribute>(image, "TevloEngine.Internal", "DefaultValueAttribute", ScriptGetCorlib().attributeClass)
        .Field("DefaultValue", &Internal::DefaultValueAttribute::DefaultValue, kScriptFieldPrivate)
        .Method<&Internal::DefaultValueAttribute::Construct>(".ctor")
        .Method<&Internal::DefaultValueAttribute::get_Value>("get_Value")
        .Method<&Internal::DefaultValueAttribute::Equals>("Equals", kVirtual)
        .Method<&Internal::DefaultValueAttribute::GetHashCode>("GetHashCode", kVirtual);
    Plain<Internal::ExcludeFromDocsAttribute>(image, "TevloEngine.Internal", "ExcludeFromDocsAttribute");
    // Registered ahead of the attribute whose constructor takes this enumeration. A new value
    // needs a row here and a case in TypeInferenceRuleName.
    ScriptRegisterEnum<TypeInferenceRules>(image, "TevloEngineInternal", "TypeInferenceRules",
        {{"TypeReferencedByFirstArgument", TypeInferenceRules::TypeReferencedByFirstArgument},
            {"TypeReferencedBySecondArgument", TypeInferenceRules::TypeReferencedBySecondArgument},
            {"ArrayOfTypeReferencedByFirstArgument", TypeInferenceRules::ArrayOfTypeReferencedByFirstArgument},
            {"TypeOfFirstArgument", TypeInferenceRules::TypeOfFirstArgument}});
    ScriptClassBuilder<TypeInferenceRuleAttribute>(image, "TevloEngineInternal", "TypeInferenceRuleAttribute", ScriptGetCorlib().attributeClass)
        .Field("_rule", &TypeInferenceRuleAttribute::_rule, kScriptFieldPrivate | kScriptFieldInitOnly)
        .Method<&TypeInferenceRuleAttribute::Construct>(".ctor")
        .Method<&TypeInferenceRuleAttribute::ConstructWithText>(".ctor")
        .Method<&TypeInferenceRuleAttribute::ToString>("ToString", kVirtual);
    Plain<WrapperlessIcall>(image, kNs, "WrapperlessIcall");
    Plain<WritableAttribute>(image, kNs, "WritableAttribute");
    // Must come before NotRenamedAttribute, which carries a record of this class; with the slot
    // still empty, NewRecord would return null.
    Plain<NotConvertedAttribute>(image, kNs, "NotConvertedAttribute");
    ScriptClassBuilder<NotRenamedAttribute>(image, kNs, "NotRenamedAttribute", ScriptGetCorlib().attributeClass,
        kScriptClassPublic | kScriptClassSealed)
        .SelfMethod<&ConstructNothing>(".ctor")
        .Record(NewRecord<NotConvertedAttribute>());
    Plain<AssemblyIsEditorAssembly>(image, kNs, "AssemblyIsEditorAssembly");

    // The attribute classes' own usage records.
    constexpr int32_t kFields = 256, kClasses = 4, kMethods = 64, kParameters = 2048 | 16384;
    // Filled after the registrations above because the rows read the registered classes. The
    // columns are the targets, whether several are allowed on one element, and whether derived
    // elements inherit the attribute. Target values are bits and combine with or: kParameters is
    // 2048 | 16384 = 18432.
    const struct
    {
        ScriptClass* klass;
        int32_t targets;
        bool allowMultiple;
        bool inherited;
    } usages[] = {
        {property, kFields, false, true},
        {ScriptClassOf<TooltipAttribute>(), kFields, false, true},
        {ScriptClassOf<SpaceAttribute>(), kFields, true, true},
        {ScriptClassOf<RangeAttribute>(), kFields, false, true},
        {ScriptClassOf<TextAreaAttribute>(), kFields, false, true},
        {ScriptClassOf<SelectionBaseAttribute>(), kClasses, false, true},
        {ScriptClassOf<RequireComponent>(), kClasses, true, true},
        {ScriptClassOf<DisallowMultipleComponent>(), kClasses, false, false},
        {ScriptClassOf<Serialization::FormerlySerializedAsAttribute>(), kFields, true, false},
        {ScriptClassOf<Internal::DefaultValueAttribute>(), kParameters, false, true},
        {ScriptClassOf<Internal::ExcludeFromDocsAttribute>(), kMethods, false, true},
        {ScriptClassOf<TypeInferenceRuleAttribute>(), kMethods, false, true},
        {ScriptClassOf<WritableAttribute>(), 2048, false, true},
        {ScriptClassOf<NotConvertedAttribute>(), 4 | 128, false, true},
        {ScriptClassOf<NotRenamedAttribute>(), 4 | 8 | 32 | 64 | 128 | 256 | 1024, false, true},
        {ScriptClassOf<AssemblyIsEditorAssembly>(), 1, false, true},
    };
    // The RequireComponent row, for example, becomes a record with numbers[0] = 4 and numbers[1] =
    // 1: several allowed, inherited.
    for (const auto& u : usages)
        AddClassRecord(u.klass, AttributeUsageRecord(u.targets, u.allowMultiple, u.inherited));

    // An interface has no parent class, hence the null here, and its two methods are declared
    // without bodies for the implementing scripts to supply.
    ScriptClassBuilder<ISerializationCallbackReceiver>(image, kNs, "ISerializationCallbackReceiver", nullptr,
        kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract)
        .AbstractMethod<void>("OnBeforeSerialize")
        .AbstractMethod<void>("OnAfterDeserialize");
    // Sealed together with abstract is how the script metadata expresses a static class. The
    // methods are private to scripts.
    ScriptClassBuilder<AttributeHelperEngine>(image, kNs, "AttributeHelperEngine", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassSealed | kScriptClassAbstract)
        .Method<&AttributeHelperEngine::GetRequiredComponents>("GetRequiredComponents", kScriptMethodPrivate)
        .Method<&AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion>("GetParentTypeDisallowingMultipleInclusion",
            kScriptMethodPrivate)
        .Method<&AttributeHelperEngine::CheckIsEditorScript>("CheckIsEditorScript", kScriptMethodPrivate);
}
