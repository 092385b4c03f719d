#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

struct ScriptAttributeRecord;
struct ScriptImage;

// The attribute classes of "TevloEngine.dll", the records that carry them
// and the helper through which the engine asks about them. Scripts declare
// records where they declare fields and methods:
//
//   ScriptClassBuilder<Mover>(image, "", "Mover", monoBehaviour)
//       .Record(RequireComponentRecord(&ScriptClassOf<TevloEngine::Rigidbody>))
//       .Record(DisallowMultipleComponentRecord())
//       .Field("m_Speed", &Mover::m_Speed, kScriptFieldPrivate)
//       .FieldRecord(SerializeFieldRecord())
//       .FieldRecord(FormerlySerializedAsRecord("speed"));
namespace TevloEngine
{
struct PropertyAttribute : ScriptObject
{
};
struct TooltipAttribute : PropertyAttribute
{
    ScriptString* tooltip;
    void Construct(ScriptString* value) { tooltip = value; }
};
struct SpaceAttribute : PropertyAttribute
{
    float height;
    void Construct(float value) { height = value; }
};
struct RangeAttribute : PropertyAttribute
{
    float min;
    float max;
    void Construct(float minimum, float maximum)
    {
        min = minimum;
        max = maximum;
    }
};
struct TextAreaAttribute : PropertyAttribute
{
    int32_t minLines;
    int32_t maxLines;
    void Construct(int32_t minimum, int32_t maximum)
    {
        minLines = minimum;
        maxLines = maximum;
    }
};
struct SelectionBaseAttribute : ScriptObject
{
};
struct RequireComponent : ScriptObject
{
    ScriptTypeObject* m_Type0;
    ScriptTypeObject* m_Type1;
    ScriptTypeObject* m_Type2;
    void Construct(ScriptTypeObject* requiredComponent) { m_Type0 = requiredComponent; }
};
struct DisallowMultipleComponent : ScriptObject
{
};
struct AddComponentMenu : ScriptObject
{
    ScriptString* m_AddComponentMenu;
    int32_t m_Ordering;
    void Construct(ScriptString* menuName)
    {
        m_AddComponentMenu = menuName;
        m_Ordering = 0;
    }
    void ConstructWithOrder(ScriptString* menuName, int32_t order)
    {
        m_AddComponentMenu = menuName;
        m_Ordering = order;
    }
};
struct ExecuteInEditMode : ScriptObject
{
};
struct HideInInspector : ScriptObject
{
};
struct SerializeField : ScriptObject
{
};
struct SerializePrivateVariables : ScriptObject
{
};
struct WrapperlessIcall : ScriptObject
{
};
struct WritableAttribute : ScriptObject
{
};
struct NotConvertedAttribute : ScriptObject
{
};
struct NotRenamedAttribute : ScriptObject
{
};
struct AssemblyIsEditorAssembly : ScriptObject
{
};

// The interface through which a script object hears about its own
// serialization; its methods have no body here.
struct ISerializationCallbackReceiver : ScriptObject
{
};

namespace Serialization
{
struct FormerlySerializedAsAttribute : ScriptObject
{
    ScriptString* m_oldName;
    void Construct(ScriptString* oldName) { m_oldName = oldName; }
    ScriptString* get_oldName() { return m_oldName; }
};
} // namespace Serialization

namespace Internal
{
struct DefaultValueAttribute : ScriptObject
{
    ScriptObject* DefaultValue;
    void Construct(ScriptString* value) { DefaultValue = value; }
    ScriptObject* get_Value() { return DefaultValue; }
    bool Equals(ScriptObject* obj);
    int32_t GetHashCode();
};
struct ExcludeFromDocsAttribute : ScriptObject
{
};
} // namespace Internal

// The engine's questions about the records of a script class, asked with
// the class's runtime type. Each walks from the class towards the root and
// stops below MonoBehaviour.
struct AttributeHelperEngine : ScriptObject
{
    static ScriptArrayOf<ScriptTypeObject*>* GetRequiredComponents(ScriptTypeObject* klass);
    static ScriptTypeObject* GetParentTypeDisallowingMultipleInclusion(ScriptTypeObject* type);
    static bool CheckIsEditorScript(ScriptTypeObject* klass);
};
} // namespace TevloEngine

namespace TevloEngineInternal
{
enum class TypeInferenceRules : int32_t
{
    TypeReferencedByFirstArgument = 0,
    TypeReferencedBySecondArgument = 1,
    ArrayOfTypeReferencedByFirstArgument = 2,
    TypeOfFirstArgument = 3,
};
struct TypeInferenceRuleAttribute : ScriptObject
{
    ScriptString* _rule;
    void Construct(TypeInferenceRules rule);
    void ConstructWithText(ScriptString* rule) { _rule = rule; }
    ScriptString* ToString() { return _rule; }
};
// The rule's name: "TypeReferencedByFirstArgument" and so on; "" outside
// the enumeration.
const char* TypeInferenceRuleName(TypeInferenceRules rule);
} // namespace TevloEngineInternal

// Registers the attribute classes, the helper and the serialization
// interface; runs first in the assembly's registration, so the other
// classes can carry records.
void RegisterAttributeClasses(ScriptImage* image);

// The class registered for a C++ script type, for type arguments of records
// (resolved when the record's object is first built).
template<class T>
struct ScriptClassSlot;
template<class T>
ScriptClass* ScriptClassOf()
{
    return ScriptClassSlot<T>::klass;
}
using ScriptClassResolver = ScriptClass* (*)();

// Records of the attribute classes above (null before they are registered).
ScriptAttributeRecord* RequireComponentRecord(ScriptClassResolver type0, ScriptClassResolver type1 = nullptr,
    ScriptClassResolver type2 = nullptr);
ScriptAttributeRecord* DisallowMultipleComponentRecord();
ScriptAttributeRecord* ExecuteInEditModeRecord();
ScriptAttributeRecord* AddComponentMenuRecord(const char* menuName, int32_t order = 0);
ScriptAttributeRecord* SerializeFieldRecord();
ScriptAttributeRecord* HideInInspectorRecord();
ScriptAttributeRecord* SerializePrivateVariablesRecord();
ScriptAttributeRecord* FormerlySerializedAsRecord(const char* oldName);
ScriptAttributeRecord* TooltipRecord(const char* tooltip);
// System.ObsoleteAttribute(message, error).
ScriptAttributeRecord* ObsoleteRecord(const char* message, bool error = false);
ScriptAttributeRecord* SpaceRecord(float height);
ScriptAttributeRecord* RangeRecord(float min, float max);
ScriptAttributeRecord* TextAreaRecord(int32_t minLines, int32_t maxLines);
ScriptAttributeRecord* SelectionBaseRecord();
// A parameter's default as source text ("null", "0.0F"); null stands for a
// null default.
ScriptAttributeRecord* DefaultValueRecord(const char* text);
ScriptAttributeRecord* ExcludeFromDocsRecord();
ScriptAttributeRecord* TypeInferenceRuleRecord(TevloEngineInternal::TypeInferenceRules rule);
ScriptAttributeRecord* WritableRecord();
ScriptAttributeRecord* WrapperlessIcallRecord();
ScriptAttributeRecord* NotRenamedRecord();
// The core library's compiler-written records: a generated member (an
// automatic property's backing field and accessors), the variable-length
// argument list of a method's last array parameter, and the security
// model's critical and safe-critical code.
ScriptAttributeRecord* CompilerGeneratedRecord();
ScriptAttributeRecord* ParamArrayRecord();
ScriptAttributeRecord* SecurityCriticalRecord();
ScriptAttributeRecord* SecuritySafeCriticalRecord();
// The class library's records: an attribute class's usage (targets as
// System.AttributeTargets bits), an enumeration of bit flags, and the member
// a class's users reach without naming it.
ScriptAttributeRecord* AttributeUsageRecord(int32_t targets, bool allowMultiple = false, bool inherited = true);
ScriptAttributeRecord* FlagsRecord();
ScriptAttributeRecord* DefaultMemberRecord(const char* memberName);
// Puts a record on a field the class has already registered, such as a named
// value of an enumeration, or on a class registered without a builder.
void AddFieldRecord(ScriptClass* klass, const char* field, ScriptAttributeRecord* record);
void AddClassRecord(ScriptClass* klass, ScriptAttributeRecord* record);
