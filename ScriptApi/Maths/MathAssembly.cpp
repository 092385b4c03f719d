// The maths value types, their companions and the text formatter in
// "TevloEngine.dll", fields in declaration (and memory) order.
#include "ScriptApi/Maths/MathAssembly.h"
#include <limits>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Core/NativeValueWrappers.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/TevloString.h"

namespace TevloEngine
{
namespace
{
// Every builder and enum registration in this file passes this namespace, so scripts find all of
// these types under one prefix.
const char* const kNs = "TevloEngine";
// Passed on the rows for Equals, GetHashCode and the parameterless ToString, the three methods a
// script type overrides from object. Without the virtual flag a call through an object reference
// would not reach the native version. The ToStringFormat rows leave it out because that overload
// overrides nothing.
constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
// Holds the public flag and nothing more. A field registered with it gets its value from the
// variable whose address is passed to StaticField, not from a literal in the metadata.
constexpr uint32_t kConstant = kScriptFieldPublic;

// Storage behind the static kEpsilon fields. Registration receives the addresses, so these
// variables need static lifetime and cannot become locals of the functions below. Each type has
// its own variable, and the quaternion tolerance is ten times tighter than the vector ones.
float s_VectorEpsilon = 1e-05f;
float s_Vector2Epsilon = 1e-05f;
float s_Vector4Epsilon = 1e-05f;
float s_QuaternionEpsilon = 1e-06f;
// Backs Mathf.Infinity for scripts. The native SmoothDamp overloads take infinity from
// numeric_limits directly, so they do not depend on this variable.
float s_Infinity = std::numeric_limits<float>::infinity();

// Registers the three vector types. In every chain the string is the name scripts bind to and the
// template argument is the native function behind it. Several rows may share one script name; they
// are then overloads told apart by signature, while the C++ side needs a distinct name for each.
void RegisterVectors(ScriptImage* image)
{
    // The null last argument stands where the reference classes pass the object class, and the
    // value types in this file all pass null there. The Item record names the default member,
    // which lets scripts index a vector through get_Item and set_Item. The two op_Implicit rows
    // are the two directions of conversion with Vector3. Field rows must stay in declaration
    // order, here x and then y.
    ScriptClassBuilder<Vector2>(image, kNs, "Vector2", nullptr)
        .Record(DefaultMemberRecord("Item"))
        .Field("x", &Vector2::x)
        .Field("y", &Vector2::y)
        .StaticField("kEpsilon", &s_Vector2Epsilon, kConstant)
        .Method<&Vector2::Construct>(".ctor")
        .Method<&Vector2::get_Item>("get_Item")
        .Method<&Vector2::set_Item>("set_Item")
        .Method<&Vector2::get_zero>("get_zero")
        .Method<&Vector2::get_one>("get_one")
        .Method<&Vector2::get_up>("get_up")
        .Method<&Vector2::op_Addition>("op_Addition")
        .Method<&Vector2::op_Subtraction>("op_Subtraction")
        .Method<&Vector2::op_UnaryNegation>("op_UnaryNegation")
        .Method<&Vector2::op_Multiply>("op_Multiply")
        .Method<&Vector2::op_Division>("op_Division")
        .Method<&Vector2::op_Equality>("op_Equality")
        .Method<&Vector2::op_Inequality>("op_Inequality")
        .Method<&Vector2::FromVector3>("op_Implicit")
        .Method<&Vector2::ToVector3>("op_Implicit")
        .Method<&Vector2::Dot>("Dot")
        .Method<&Vector2::get_sqrMagnitude>("get_sqrMagnitude")
        .Method<&Vector2::SqrMagnitude>("SqrMagnitude")
        .Method<&Vector2::get_magnitude>("get_magnitude")
        .Method<&Vector2::Distance>("Distance")
        .Method<&Vector2::Scale>("Scale")
        .Method<&Vector2::Equals>("Equals", kVirtual)
        .Method<&Vector2::GetHashCode>("GetHashCode", kVirtual)
        .Method<&Vector2::ToString>("ToString", kVirtual);

    // Construct and Construct2 both become constructors, and Normalize, op_Multiply, SmoothDamp
    // and ToString are overloaded in the same way. The member-list macro applies the row macro to
    // each of its entries, so it adds further Method rows in the middle of the chain. A
    // MethodRecord belongs to the Method row directly above it, so inserting a row between the two
    // would move the record to another method.
    ScriptClassBuilder<Vector3>(image, kNs, "Vector3", nullptr)
        .Record(DefaultMemberRecord("Item"))
        .Field("x", &Vector3::x)
        .Field("y", &Vector3::y)
        .Field("z", &Vector3::z)
        .StaticField("kEpsilon", &s_VectorEpsilon, kConstant)
        .Method<&Vector3::Construct>(".ctor")
        .Method<&Vector3::Construct2>(".ctor")
        .Method<&Vector3::get_Item>("get_Item")
        .Method<&Vector3::set_Item>("set_Item")
        .Method<&Vector3::get_zero>("get_zero")
        .Method<&Vector3::get_forward>("get_forward")
        .Method<&Vector3::get_back>("get_back")
        .Method<&Vector3::get_up>("get_up")
        .Method<&Vector3::get_down>("get_down")
        .Method<&Vector3::get_left>("get_left")
        .Method<&Vector3::get_right>("get_right")
        .Method<&Vector3::op_Addition>("op_Addition")
        .Method<&Vector3::op_Subtraction>("op_Subtraction")
        .Method<&Vector3::op_UnaryNegation>("op_UnaryNegation")
        .Method<&Vector3::op_Multiply>("op_Multiply")
        .Method<&Vector3::op_MultiplyScalarFirst>("op_Multiply")
        .Method<&Vector3::op_Division>("op_Division")
        .Method<&Vector3::op_Equality>("op_Equality")
        .Method<&Vector3::op_Inequality>("op_Inequality")
        .Method<&Vector3::Dot>("Dot")
        .Method<&Vector3::get_sqrMagnitude>("get_sqrMagnitude")
        .Method<&Vector3::SqrMagnitude>("SqrMagnitude")
        .Method<&Vector3::get_magnitude>("get_magnitude")
        .Method<&Vector3::Magnitude>("Magnitude")
        .Method<&Vector3::Distance>("Distance")
        .Method<&Vector3::Scale>("Scale")
        .Method<&Vector3::Cross>("Cross")
        .Method<&Vector3::Min>("Min")
        .Method<&Vector3::Max>("Max")
        .Method<&Vector3::Normalize>("Normalize")
        .Method<&Vector3::NormalizeSelf>("Normalize")
        .Method<&Vector3::get_normalized>("get_normalized")
        .Method<&Vector3::ClampMagnitude>("ClampMagnitude")
        .Method<&Vector3::Project>("Project")
        .Method<&Vector3::Angle>("Angle")
        .Method<&Vector3::Lerp>("Lerp")
        TEVLO_VECTOR3_MEMBERS(TEVLO_SCRIPT_METHOD_ROW)
        .Method<&Vector3::SmoothDamp>("SmoothDamp")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 4)
        .MethodRecord(DefaultValueRecord("Time.deltaTime"), 5)
        .Method<&Vector3::SmoothDampShort>("SmoothDamp")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Vector3::Equals>("Equals", kVirtual)
        .Method<&Vector3::GetHashCode>("GetHashCode", kVirtual)
        .Method<&Vector3::ToString>("ToString", kVirtual)
        .Method<&Vector3::ToStringFormat>("ToString");

    // Same pattern as the other vectors, with w as the fourth and last field. The hash registered
    // here matters beyond this type: Color::GetHashCode converts to Vector4 and returns that hash,
    // so changing one changes both.
    ScriptClassBuilder<Vector4>(image, kNs, "Vector4", nullptr)
        .Record(DefaultMemberRecord("Item"))
        .Field("x", &Vector4::x)
        .Field("y", &Vector4::y)
        .Field("z", &Vector4::z)
        .Field("w", &Vector4::w)
        .StaticField("kEpsilon", &s_Vector4Epsilon, kConstant)
        .Method<&Vector4::Construct>(".ctor")
        .Method<&Vector4::get_Item>("get_Item")
        .Method<&Vector4::set_Item>("set_Item")
        .Method<&Vector4::get_zero>("get_zero")
        .Method<&Vector4::op_Subtraction>("op_Subtraction")
        .Method<&Vector4::op_Multiply>("op_Multiply")
        .Method<&Vector4::op_Division>("op_Division")
        .Method<&Vector4::op_Equality>("op_Equality")
        .Method<&Vector4::FromVector3>("op_Implicit")
        .Method<&Vector4::Dot>("Dot")
        .Method<&Vector4::get_sqrMagnitude>("get_sqrMagnitude")
        .Method<&Vector4::SqrMagnitude>("SqrMagnitude")
        .Method<&Vector4::Equals>("Equals", kVirtual)
        .Method<&Vector4::GetHashCode>("GetHashCode", kVirtual)
        .Method<&Vector4::ToString>("ToString", kVirtual);
}

// Registers the two types that carry rotations. Both overload op_Multiply, once for combining two
// values of the type and once for applying it to a vector, and the operand types decide which row
// a script call binds to.
void RegisterRotations(ScriptImage* image)
{
    // Euler is registered twice, for separate angles and for a vector of angles. The rows written
    // out here come first and the member-list macro closes the chain, which is why the semicolon
    // follows the macro and not the ToString row.
    ScriptClassBuilder<Quaternion>(image, kNs, "Quaternion", nullptr)
        .Record(DefaultMemberRecord("Item"))
        .Field("x", &Quaternion::x)
        .Field("y", &Quaternion::y)
        .Field("z", &Quaternion::z)
        .Field("w", &Quaternion::w)
        .StaticField("kEpsilon", &s_QuaternionEpsilon, kConstant)
        .Method<&Quaternion::Construct>(".ctor")
        .Method<&Quaternion::get_identity>("get_identity")
        .Method<&Quaternion::Dot>("Dot")
        .Method<&Quaternion::Angle>("Angle")
        .Method<&Quaternion::get_eulerAngles>("get_eulerAngles")
        .Method<&Quaternion::Euler>("Euler")
        .Method<&Quaternion::EulerVector>("Euler")
        .Method<&Quaternion::op_Multiply>("op_Multiply")
        .Method<&Quaternion::op_MultiplyPoint>("op_Multiply")
        .Method<&Quaternion::op_Inequality>("op_Inequality")
        .Method<&Quaternion::Equals>("Equals", kVirtual)
        .Method<&Quaternion::GetHashCode>("GetHashCode", kVirtual)
        .Method<&Quaternion::ToString>("ToString", kVirtual)
        TEVLO_QUATERNION_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);

    // A named builder, unlike the temporaries elsewhere in this file, so the rows can be spread
    // over several statements. It lives until the function returns, whereas a temporary ends with
    // its own statement. Being the last builder here, it still finishes after the one for
    // Quaternion.
    ScriptClassBuilder<Matrix4x4> matrix(image, kNs, "Matrix4x4", nullptr);
    // One default member serves both indexers, since the flat form and the row and column form are
    // both registered as get_Item and set_Item and differ only in their parameters.
    matrix.Record(DefaultMemberRecord("Item"));
    // The first digit is the row and the second the column, and the rows run down one column
    // before starting the next. The flat position is therefore row + column * 4: m01 is at 4 and
    // m23 is at 2 + 3 * 4 = 14. Sorting these lines by name would describe a transposed layout.
    matrix.Field("m00", &Matrix4x4::m00)
        .Field("m10", &Matrix4x4::m10)
        .Field("m20", &Matrix4x4::m20)
        .Field("m30", &Matrix4x4::m30)
        .Field("m01", &Matrix4x4::m01)
        .Field("m11", &Matrix4x4::m11)
        .Field("m21", &Matrix4x4::m21)
        .Field("m31", &Matrix4x4::m31)
        .Field("m02", &Matrix4x4::m02)
        .Field("m12", &Matrix4x4::m12)
        .Field("m22", &Matrix4x4::m22)
        .Field("m32", &Matrix4x4::m32)
        .Field("m03", &Matrix4x4::m03)
        .Field("m13", &Matrix4x4::m13)
        .Field("m23", &Matrix4x4::m23)
        .Field("m33", &Matrix4x4::m33)
        .Method<&Matrix4x4::get_Item>("get_Item")
        .Method<&Matrix4x4::set_Item>("set_Item")
        .Method<&Matrix4x4::get_ItemRowColumn>("get_Item")
        .Method<&Matrix4x4::set_ItemRowColumn>("set_Item")
        .Method<&Matrix4x4::GetColumn>("GetColumn")
        .Method<&Matrix4x4::GetRow>("GetRow")
        .Method<&Matrix4x4::SetColumn>("SetColumn")
        .Method<&Matrix4x4::SetRow>("SetRow")
        .Method<&Matrix4x4::get_zero>("get_zero")
        .Method<&Matrix4x4::get_identity>("get_identity")
        .Method<&Matrix4x4::op_Multiply>("op_Multiply")
        .Method<&Matrix4x4::op_MultiplyVector>("op_Multiply")
        .Method<&Matrix4x4::MultiplyPoint>("MultiplyPoint")
        .Method<&Matrix4x4::MultiplyPoint3x4>("MultiplyPoint3x4")
        .Method<&Matrix4x4::MultiplyVector>("MultiplyVector")
        .Method<&Matrix4x4::Scale>("Scale")
        .Method<&Matrix4x4::SetTRS>("SetTRS")
        .Method<&Matrix4x4::get_inverse>("get_inverse")
        .Method<&Matrix4x4::get_transpose>("get_transpose")
        TEVLO_MATRIX4X4_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}

// Registers the geometric value types. Their fields are listed as private, so the script class
// still describes the whole native layout while scripts read and change the values through the
// registered accessors.
void RegisterGeometry(ScriptImage* image)
{
    // Origin and direction are registered with getters and no setters, so a script that wants a
    // different ray constructs a new one.
    ScriptClassBuilder<Ray>(image, kNs, "Ray", nullptr)
        .Field("m_Origin", &Ray::m_Origin, kScriptFieldPrivate)
        .Field("m_Direction", &Ray::m_Direction, kScriptFieldPrivate)
        .Method<&Ray::Construct>(".ctor")
        .Method<&Ray::get_origin>("get_origin")
        .Method<&Ray::get_direction>("get_direction")
        .Method<&Ray::GetPoint>("GetPoint")
        .Method<&Ray::ToString>("ToString", kVirtual);

    // Only the centre and the extents are stored. Size, minimum and maximum have no field of their
    // own, so their accessors must work from those two, and setting one of them changes what the
    // others report. Encapsulate, Expand, IntersectRay and ToString each cover two native
    // functions; the longer native name marks the second overload.
    ScriptClassBuilder<Bounds>(image, kNs, "Bounds", nullptr)
        .Field("m_Center", &Bounds::m_Center, kScriptFieldPrivate)
        .Field("m_Extents", &Bounds::m_Extents, kScriptFieldPrivate)
        .Method<&Bounds::Construct>(".ctor")
        .Method<&Bounds::get_center>("get_center")
        .Method<&Bounds::set_center>("set_center")
        .Method<&Bounds::get_extents>("get_extents")
        .Method<&Bounds::set_extents>("set_extents")
        .Method<&Bounds::get_size>("get_size")
        .Method<&Bounds::set_size>("set_size")
        .Method<&Bounds::get_min>("get_min")
        .Method<&Bounds::set_min>("set_min")
        .Method<&Bounds::get_max>("get_max")
        .Method<&Bounds::set_max>("set_max")
        .Method<&Bounds::SetMinMax>("SetMinMax")
        .Method<&Bounds::Encapsulate>("Encapsulate")
        .Method<&Bounds::EncapsulateBounds>("Encapsulate")
        .Method<&Bounds::Expand>("Expand")
        .Method<&Bounds::ExpandVector>("Expand")
        .Method<&Bounds::Intersects>("Intersects")
        .Method<&Bounds::Contains>("Contains")
        .Method<&Bounds::SqrDistance>("SqrDistance")
        .Method<&Bounds::IntersectRay>("IntersectRay")
        .Method<&Bounds::IntersectRayDistance>("IntersectRay")
        .Method<&Bounds::op_Equality>("op_Equality")
        .Method<&Bounds::op_Inequality>("op_Inequality")
        .Method<&Bounds::Equals>("Equals", kVirtual)
        .Method<&Bounds::GetHashCode>("GetHashCode", kVirtual)
        .Method<&Bounds::ToString>("ToString", kVirtual)
        .Method<&Bounds::ToStringFormat>("ToString")
        TEVLO_BOUNDS_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);

    // Stores a minimum corner with a width and a height, so xMax and yMax are derived and are
    // registered with getters alone. Contains appears twice, as overloads for different point
    // types. Keep the four fields in this order, because it mirrors memory.
    ScriptClassBuilder<Rect>(image, kNs, "Rect", nullptr)
        .Field("m_XMin", &Rect::m_XMin, kScriptFieldPrivate)
        .Field("m_YMin", &Rect::m_YMin, kScriptFieldPrivate)
        .Field("m_Width", &Rect::m_Width, kScriptFieldPrivate)
        .Field("m_Height", &Rect::m_Height, kScriptFieldPrivate)
        .Method<&Rect::Construct>(".ctor")
        .Method<&Rect::get_x>("get_x")
        .Method<&Rect::set_x>("set_x")
        .Method<&Rect::get_y>("get_y")
        .Method<&Rect::set_y>("set_y")
        .Method<&Rect::get_width>("get_width")
        .Method<&Rect::set_width>("set_width")
        .Method<&Rect::get_height>("get_height")
        .Method<&Rect::set_height>("set_height")
        .Method<&Rect::get_xMin>("get_xMin")
        .Method<&Rect::get_yMin>("get_yMin")
        .Method<&Rect::get_xMax>("get_xMax")
        .Method<&Rect::get_yMax>("get_yMax")
        .Method<&Rect::get_position>("get_position")
        .Method<&Rect::get_size>("get_size")
        .Method<&Rect::get_center>("get_center")
        .Method<&Rect::Contains>("Contains")
        .Method<&Rect::Contains3>("Contains")
        .Method<&Rect::op_Equality>("op_Equality")
        .Method<&Rect::Equals>("Equals", kVirtual)
        .Method<&Rect::GetHashCode>("GetHashCode", kVirtual)
        .Method<&Rect::ToString>("ToString", kVirtual);

    // Normal and distance are set through the constructor and are readable afterwards, with no
    // setter registered for either.
    ScriptClassBuilder<Plane>(image, kNs, "Plane", nullptr)
        .Field("m_Normal", &Plane::m_Normal, kScriptFieldPrivate)
        .Field("m_Distance", &Plane::m_Distance, kScriptFieldPrivate)
        .Method<&Plane::Construct>(".ctor")
        .Method<&Plane::get_normal>("get_normal")
        .Method<&Plane::get_distance>("get_distance")
        .Method<&Plane::Raycast>("Raycast");
}

// Mixes two kinds of type: Color, Color32 and LayerMask are value types, while Mathf, Random and
// TevloString are classes deriving from object. The parent argument is what separates them, so a
// new entry has to pass the right one.
void RegisterColorsAndScalars(ScriptImage* image)
{
    // Supplies the object class used as the parent below. It is read while the builders run, so
    // the core library classes must be available before this function is called.
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    // The second constructor takes three channels and sets alpha to 1. The op_Implicit row
    // converts to Vector4, the same conversion that the native hash uses.
    ScriptClassBuilder<Color>(image, kNs, "Color", nullptr)
        .Record(DefaultMemberRecord("Item"))
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a)
        .Method<&Color::Construct>(".ctor")
        .Method<&Color::Construct3>(".ctor")
        .Method<&Color::get_white>("get_white")
        .Method<&Color::get_black>("get_black")
        .Method<&Color::get_red>("get_red")
        .Method<&Color::get_green>("get_green")
        .Method<&Color::get_blue>("get_blue")
        .Method<&Color::get_yellow>("get_yellow")
        .Method<&Color::Lerp>("Lerp")
        .Method<&Color::op_Multiply>("op_Multiply")
        .Method<&Color::ToVector4>("op_Implicit")
        .Method<&Color::Equals>("Equals", kVirtual)
        .Method<&Color::GetHashCode>("GetHashCode", kVirtual)
        .Method<&Color::ToString>("ToString", kVirtual);

    // Both op_Implicit rows convert between this type and Color, one in each direction, and the
    // Color operand or result tells them apart. ToString is the only override registered for this
    // type.
    ScriptClassBuilder<Color32>(image, kNs, "Color32", nullptr)
        .Field("r", &Color32::r)
        .Field("g", &Color32::g)
        .Field("b", &Color32::b)
        .Field("a", &Color32::a)
        .Method<&Color32::Construct>(".ctor")
        .Method<&Color32::FromColor>("op_Implicit")
        .Method<&Color32::ToColor>("op_Implicit")
        .Method<&Color32::ToString>("ToString", kVirtual);

    // The integer versions of Min, Max and Clamp share the script names of the float ones. Record
    // positions count parameters from zero: for SmoothDamp, 4 is maxSpeed and 5 is deltaTime. The
    // default values are given as text. The shorter overloads do the equivalent natively by
    // passing infinity and the frame time, so the text and those overloads should change together.
    ScriptClassBuilder<Mathf>(image, kNs, "Mathf", corlib.objectClass, kScriptClassPublic | kScriptClassSealed)
        .StaticField("Infinity", &s_Infinity, kConstant)
        .Method<&Mathf::Sin>("Sin")
        .Method<&Mathf::Cos>("Cos")
        .Method<&Mathf::Asin>("Asin")
        .Method<&Mathf::Acos>("Acos")
        .Method<&Mathf::Atan2>("Atan2")
        .Method<&Mathf::Pow>("Pow")
        .Method<&Mathf::Log>("Log")
        .Method<&Mathf::Sqrt>("Sqrt")
        .Method<&Mathf::Abs>("Abs")
        .Method<&Mathf::Min>("Min")
        .Method<&Mathf::MinInt>("Min")
        .Method<&Mathf::Max>("Max")
        .Method<&Mathf::MaxInt>("Max")
        .Method<&Mathf::Clamp>("Clamp")
        .Method<&Mathf::ClampInt>("Clamp")
        .Method<&Mathf::Clamp01>("Clamp01")
        .Method<&Mathf::Ceil>("Ceil")
        .Method<&Mathf::Floor>("Floor")
        .Method<&Mathf::Round>("Round")
        .Method<&Mathf::CeilToInt>("CeilToInt")
        .Method<&Mathf::FloorToInt>("FloorToInt")
        .Method<&Mathf::RoundToInt>("RoundToInt")
        .Method<&Mathf::Sign>("Sign")
        .Method<&Mathf::Lerp>("Lerp")
        .Method<&Mathf::LerpAngle>("LerpAngle")
        .Method<&Mathf::Repeat>("Repeat")
        .Method<&Mathf::PingPong>("PingPong")
        .Method<&Mathf::DeltaAngle>("DeltaAngle")
        .Method<&Mathf::InverseLerp>("InverseLerp")
        .Method<&Mathf::Approximately>("Approximately")
        .Method<&Mathf::SmoothDamp>("SmoothDamp")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 4)
        .MethodRecord(DefaultValueRecord("Time.deltaTime"), 5)
        .Method<&Mathf::SmoothDampShort>("SmoothDamp")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Mathf::SmoothDampAngle>("SmoothDampAngle")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 4)
        .MethodRecord(DefaultValueRecord("Time.deltaTime"), 5)
        .Method<&Mathf::SmoothDampAngleMaxSpeed>("SmoothDampAngle")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Mathf::SmoothDampAngleShort>("SmoothDampAngle")
        .MethodRecord(ExcludeFromDocsRecord())
        TEVLO_MATHF_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);

    // All rows come from the member list. The same list generates the call definitions and the
    // binding group in MathColorsMathf.cpp, so a member added to it appears in all of those places
    // at once.
    ScriptClassBuilder<Random>(image, kNs, "Random", corlib.objectClass, kScriptClassPublic | kScriptClassSealed)
        TEVLO_RANDOM_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);

    // A value type around one private field, with every method taken from its member list.
    ScriptClassBuilder<LayerMask>(image, kNs, "LayerMask", nullptr)
        .Field("m_Mask", &LayerMask::m_Mask, kScriptFieldPrivate)
        TEVLO_LAYER_MASK_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);

    // Registered without the public flag, so it is not visible to scripts outside its own
    // assembly. The record on parameter 1, the second one, marks it as a params array: a call may
    // list its format arguments one by one and they arrive as a single array.
    ScriptClassBuilder<TevloString>(image, kNs, "TevloString", corlib.objectClass, kScriptClassSealed)
        .Method<&TevloString::Format>("Format")
        .MethodRecord(ParamArrayRecord(), 1);
}

// Registers small key structs next to the classes that wrap native data. The structs hold their
// values directly, while the classes hold an m_Ptr field and take their methods from member lists.
void RegisterNativeWrappers(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    // Shorthand for the three wrapper classes below. Mathf and Random spell out the same
    // combination.
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;

    // The fields are public, so scripts can edit a key in place as well as construct one.
    ScriptClassBuilder<GradientColorKey>(image, kNs, "GradientColorKey", nullptr)
        .Field("color", &GradientColorKey::color)
        .Field("time", &GradientColorKey::time)
        .Method<&GradientColorKey::Construct>(".ctor");
    // Has its own time field, separate from the one in the colour key, so alpha keys need not sit
    // at the same times as colour keys.
    ScriptClassBuilder<GradientAlphaKey>(image, kNs, "GradientAlphaKey", nullptr)
        .Field("alpha", &GradientAlphaKey::alpha)
        .Field("time", &GradientAlphaKey::time)
        .Method<&GradientAlphaKey::Construct>(".ctor");
    // The script object's only registered field is m_Ptr. It is private, so scripts reach the
    // gradient data through the listed members.
    ScriptClassBuilder<Gradient>(image, kNs, "Gradient", corlib.objectClass, kSealed)
        .Field("m_Ptr", &Gradient::m_Ptr, kScriptFieldPrivate)
        TEVLO_GRADIENT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);

    // Unlike the gradient keys, these fields are private and no accessors are registered, so the
    // constructor is the registered way to fill them. Their order is time, value, incoming
    // tangent, outgoing tangent.
    ScriptClassBuilder<Keyframe>(image, kNs, "Keyframe", nullptr)
        .Field("m_Time", &Keyframe::m_Time, kScriptFieldPrivate)
        .Field("m_Value", &Keyframe::m_Value, kScriptFieldPrivate)
        .Field("m_InTangent", &Keyframe::m_InTangent, kScriptFieldPrivate)
        .Field("m_OutTangent", &Keyframe::m_OutTangent, kScriptFieldPrivate)
        .Method<&Keyframe::Construct>(".ctor");
    // The default member is called Item, but no get_Item row is written here, so the indexer has
    // to come from the member list. Removing it from that list would leave the record naming
    // nothing.
    ScriptClassBuilder<AnimationCurve>(image, kNs, "AnimationCurve", corlib.objectClass, kSealed)
        .Record(DefaultMemberRecord("Item"))
        .Field("m_Ptr", &AnimationCurve::m_Ptr, kScriptFieldPrivate)
        TEVLO_ANIMATION_CURVE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);

    // The values are taken from the native enumerators, so both sides agree on the numbers. An
    // enumerator added natively stays unknown to scripts until it gets a pair here.
    ScriptRegisterEnum<SendMessageOptions>(image, kNs, "SendMessageOptions",
        {{"RequireReceiver", SendMessageOptions::RequireReceiver}, {"DontRequireReceiver", SendMessageOptions::DontRequireReceiver}});
    // A FieldRecord belongs to the Field row directly above it, so the record here applies to
    // m_Ptr and not to m_OwnsData. Keep it between the two rows.
    ScriptClassBuilder<AnimationEvent>(image, kNs, "AnimationEvent", corlib.objectClass, kSealed)
        .Field("m_Ptr", &AnimationEvent::m_Ptr, kScriptFieldPrivate)
        .FieldRecord(NotRenamedRecord())
        .Field("m_OwnsData", &AnimationEvent::m_OwnsData, kScriptFieldPrivate)
        TEVLO_ANIMATION_EVENT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}
} // namespace

// The single entry point of this file; the group functions above have internal linkage and are
// reached only from here. They share nothing but the image, to which each adds its own classes.
void RegisterMathClasses(ScriptImage* image)
{
    // The records on Vector3.SmoothDamp mention Mathf.Infinity although Mathf is registered three
    // calls later. That works because the default is passed as a string and not as a reference to
    // the class.
    RegisterVectors(image);
    RegisterRotations(image);
    RegisterGeometry(image);
    RegisterColorsAndScalars(image);
    RegisterNativeWrappers(image);
}
} // namespace TevloEngine
