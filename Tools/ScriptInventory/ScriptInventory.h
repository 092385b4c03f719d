#pragma once
#include <cstddef>

// The script surface as a game finds it: tables of classes and members,
// each row resolved through the running script runtime the way a script's
// call or a persistent call stored in data is resolved (the class by its
// assembly-qualified name, the member by name and parameter types), and
// property rows written through the setter and read back through the getter
// that lookup finds, called through the runtime's thunks.
//
// Adding a table is one file: put `<Area>Members.cpp` into Tests/ with
//
//     const InventoryRow kAreaRows[] = {Method(...), Field(...), ...};
//     const PropertyRow kAreaProperties[] = {...};
//     TEVLO_INVENTORY_TABLE(Area, "Assembly", kAreaRows, kAreaProperties)
//
// (TEVLO_INVENTORY_MEMBERS(Area, "Assembly", kAreaRows) for a table without
// property rows). The test sources are compiled in batches, so each table
// names its arrays after its area. The assembly is the image a persistent call would name
// ("TevloEngine", "TevloUserInterface", ...); a class of another assembly takes
// its full name with ", Assembly" appended. The test binary's environment
// (Tests/InventoryEnvironment.cpp) registers every assembly and module the
// tables reach.
//
// Type names are full names: "System.Single", "TevloEngine.Vector3[]",
// "System.Int32&", "System.Collections.Generic.List`1[TevloEngine.Transform]";
// a nested class is "Outer/Inner".

enum class InventoryKind
{
    kMethod,       // member, parameters, type: result ("System.Void" or null for none)
    kStaticMethod, // the same, static
    kField,        // member, type
    kStaticField,  // member, type
    kBase,         // type: the base class's full name
    kValueType,    // the class is a value type (a struct)
    kReferenceType,
    kInterface,
    kEnum,         // the class is an enumeration
    kEnumValue,    // member: the value's name; type: its number as text
    // member: the internal call's full name as its managed caller resolves
    // it, "Class::name(parameter types)"; klass: the class it serves.
    kInternalCall,
    // The records scripts and the engine read through reflection:
    kImplements,   // type: the interface the class implements (its own or a base's)
    kSerialized,   // member: a field that carries TevloEngine.SerializeField
    kFormerName,   // member: the field; value: one of its FormerlySerializedAs names
    // member, parameters: the method; index: the parameter; value: the text
    // of its DefaultValue record
    kDefaultValue,
    // type: the attribute class the class itself carries; member, when set:
    // a text field of that record, value: its text
    kClassAttribute,
    // member: a field; value: what it holds in a new object (a static field,
    // a constant among them: what it holds), in the text of property rows
    // ("null" for a null reference, "new" for any object)
    kFieldDefault,
    // type: the attribute class a field (parameters null), a method or, with
    // index 0 and up, one of its parameters carries; recordField, when set: a
    // field of that record, value: its text
    kMemberAttribute,
    // What the engine's component rules answer for the class, asked through
    // TevloEngine.AttributeHelperEngine as component addition asks:
    // value: the required component classes, separated by ";", in any
    // order ("" for none);
    kRequiredComponents,
    // value: the class that forbids a second instance ("" for none).
    kDisallowsMultiple,
};

struct InventoryRow
{
    InventoryKind kind;
    const char* klass;
    const char* member;
    const char* parameters;
    const char* type;
    // Set for a row whose member is not built yet: the test lists it as
    // absent without failing, and fails once it is there.
    bool later;
    const char* value = nullptr;
    int index = -1;
    const char* recordField = "";
};

constexpr InventoryRow Method(const char* klass, const char* name, const char* parameters, const char* result = nullptr)
{
    return {InventoryKind::kMethod, klass, name, parameters, result, false};
}
constexpr InventoryRow Static(const char* klass, const char* name, const char* parameters, const char* result = nullptr)
{
    return {InventoryKind::kStaticMethod, klass, name, parameters, result, false};
}
// A property's getter and setter, instance or static.
constexpr InventoryRow Get(const char* klass, const char* property, const char* type)
{
    return {InventoryKind::kMethod, klass, property, "", type, false};
}
constexpr InventoryRow Field(const char* klass, const char* name, const char* type)
{
    return {InventoryKind::kField, klass, name, "", type, false};
}
constexpr InventoryRow StaticField(const char* klass, const char* name, const char* type)
{
    return {InventoryKind::kStaticField, klass, name, "", type, false};
}
constexpr InventoryRow Base(const char* klass, const char* base) { return {InventoryKind::kBase, klass, "", "", base, false}; }
constexpr InventoryRow ValueType(const char* klass) { return {InventoryKind::kValueType, klass, "", "", nullptr, false}; }
constexpr InventoryRow ReferenceType(const char* klass) { return {InventoryKind::kReferenceType, klass, "", "", nullptr, false}; }
constexpr InventoryRow Interface(const char* klass) { return {InventoryKind::kInterface, klass, "", "", nullptr, false}; }
constexpr InventoryRow Enum(const char* klass) { return {InventoryKind::kEnum, klass, "", "", nullptr, false}; }
constexpr InventoryRow EnumValue(const char* klass, const char* name, const char* value)
{
    return {InventoryKind::kEnumValue, klass, name, "", value, false};
}
// An internal call a class's member reaches by its full name, e.g.
// InternalCall("TevloEngine.GUI", "INTERNAL_get_color(TevloEngine.Color&)").
constexpr InventoryRow InternalCall(const char* klass, const char* call)
{
    return {InventoryKind::kInternalCall, klass, call, "", nullptr, false};
}
constexpr InventoryRow Implements(const char* klass, const char* interface)
{
    return {InventoryKind::kImplements, klass, "", "", interface, false};
}
constexpr InventoryRow Serialized(const char* klass, const char* field)
{
    return {InventoryKind::kSerialized, klass, field, "", nullptr, false};
}
constexpr InventoryRow FormerName(const char* klass, const char* field, const char* oldName)
{
    return {InventoryKind::kFormerName, klass, field, "", nullptr, false, oldName};
}
// DefaultValue("TevloEngine.Transform", "Translate", "TevloEngine.Vector3,TevloEngine.Space", 1, "Space.Self"):
// the text is the record's, source notation as written ("null", "0.0F", "").
constexpr InventoryRow DefaultValue(const char* klass, const char* method, const char* parameters, int parameter,
    const char* text)
{
    return {InventoryKind::kDefaultValue, klass, method, parameters, nullptr, false, text, parameter};
}
// ClassAttribute("TevloEngine.Terrain", "TevloEngine.ExecuteInEditMode"), or with
// one of the record's text fields: (..., "TevloEngine.AddComponentMenu", "m_AddComponentMenu", "").
constexpr InventoryRow ClassAttribute(const char* klass, const char* attribute, const char* field = "",
    const char* text = nullptr)
{
    return {InventoryKind::kClassAttribute, klass, field, "", attribute, false, text};
}
// FieldAttribute("TevloEngine.TextureFormat", "PVRTC_2BPP_RGB", "System.ObsoleteAttribute", "_message", "Use PVRTC_RGB2")
constexpr InventoryRow FieldAttribute(const char* klass, const char* field, const char* attribute, const char* recordField = "",
    const char* text = nullptr)
{
    return {InventoryKind::kMemberAttribute, klass, field, nullptr, attribute, false, text, -1, recordField};
}
// The same on a method's parameter (0 and up).
constexpr InventoryRow ParameterAttribute(const char* klass, const char* method, const char* parameters, int parameter,
    const char* attribute)
{
    return {InventoryKind::kMemberAttribute, klass, method, parameters, attribute, false, nullptr, parameter, ""};
}
// The same on a method; a property's record is on its accessors.
constexpr InventoryRow MethodAttribute(const char* klass, const char* method, const char* parameters, const char* attribute,
    const char* recordField = "", const char* text = nullptr)
{
    return {InventoryKind::kMemberAttribute, klass, method, parameters, attribute, false, text, -1, recordField};
}
constexpr InventoryRow RequiredComponents(const char* klass, const char* components)
{
    return {InventoryKind::kRequiredComponents, klass, "", "", nullptr, false, components};
}
constexpr InventoryRow DisallowsMultiple(const char* klass, const char* owner)
{
    return {InventoryKind::kDisallowsMultiple, klass, "", "", nullptr, false, owner};
}
constexpr InventoryRow FieldDefault(const char* klass, const char* field, const char* value)
{
    return {InventoryKind::kFieldDefault, klass, field, "", nullptr, false, value};
}
constexpr InventoryRow Later(InventoryRow row)
{
    row.later = true;
    return row;
}

// A property family's behaviour: `value` goes in through "set_<property>"
// and "get_<property>" must give back `expected` (or `value` when null).
// Values are text in the setter's parameter type: "2.5", "7", "true", an
// enumeration value's name or number, "1,2" for a struct of floats (Vector2,
// Color, Rect ...), and any text for System.String. The object is a new
// component on a new game object for a component class, otherwise the
// class's parameterless constructor's; a static property needs none.
struct PropertyRow
{
    const char* klass;
    const char* property;
    const char* value;
    const char* expected;
};

struct InventoryTable
{
    const char* area;
    const char* assembly;
    const InventoryRow* rows;
    size_t rowCount;
    const PropertyRow* properties;
    size_t propertyCount;
};

// Resolves every row and property of the table; the test fails with one
// list naming each row that is missing or whose types differ, and prints
// the members counted per class.
void CheckInventoryTable(const InventoryTable& table);

#define TEVLO_INVENTORY_TABLE(area, assembly, rows, properties)                                                       \
    TEST(ScriptInventory, area)                                                                                       \
    {                                                                                                                 \
        CheckInventoryTable({#area, assembly, rows, sizeof(rows) / sizeof(rows[0]), properties,                       \
            sizeof(properties) / sizeof(properties[0])});                                                             \
    }
#define TEVLO_INVENTORY_MEMBERS(area, assembly, rows)                                                                 \
    TEST(ScriptInventory, area) { CheckInventoryTable({#area, assembly, rows, sizeof(rows) / sizeof(rows[0]), nullptr, 0}); }
