// The engine library's attribute records as reflection finds them: each
// record kind counted over every class, field, method and parameter of the
// image, against the library's table of records, with a few members of
// each kind named.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptImageRecords.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"

namespace
{
// Both maps are keyed by the attribute's full name and raised together for each record, so the
// numbers under a kind's places add up to its total.
struct RecordCounts
{
    std::map<std::string, int> total;
    // "Class::member" (a method), "Class.field", "Class::method#i" (its
    // parameter i) or "Class" for each place a record kind was seen.
    std::map<std::string, std::map<std::string, int>> places;
};

// Adds one owner's records to the counts. The method flag says whether a record's parameter number
// has a meaning: with it, a record for parameter 1 of "TevloEngine.TevloString::Format" is counted
// at "TevloEngine.TevloString::Format#1", while a negative number means the method itself.
void Count(RecordCounts& counts, const RtVector<ScriptAttributeRecord*>& records, const std::string& place, bool method)
{
    for (const ScriptAttributeRecord* r : records)
    {
        const std::string kind = r->attributeClass->fullName.c_str();
        ++counts.total[kind];
        std::string where = place;
        if (method && r->parameter >= 0)
            where += "#" + std::to_string(r->parameter);
        // A place holds no parameter types, so overloads of one name share an entry and its number
        // can be above one.
        ++counts.places[kind][where];
    }
}

// Walks the classes of an image with their fields and methods. Records on the assembly itself are
// not visited; the last test reads those directly.
RecordCounts CountImage(const char* name)
{
    RecordCounts counts;
    ScriptImage* image = ScriptImageFind(name);
    // An unknown image gives empty counts, which the caller has to tell apart from an image
    // without records; the test below asserts that they are not empty.
    if (image == nullptr)
        return counts;
    for (int c = 0; c < ScriptImageGetClassCount(image); ++c)
    {
        const ScriptClass* klass = ScriptImageGetClass(image, c);
        const std::string className = klass->fullName.c_str();
        Count(counts, klass->records, className, false);
        for (const ScriptField* f : klass->fields)
            Count(counts, f->records, className + "." + f->name.c_str(), false);
        for (const ScriptMethod* m : klass->methods)
            Count(counts, m->records, className + "::" + m->name.c_str(), true);
    }
    return counts;
}

// The place must match exactly, "#i" included: a record on a parameter does not make its method
// count as seen.
bool SeenAt(const RecordCounts& counts, const std::string& kind, const std::string& place)
{
    auto k = counts.places.find(kind);
    if (k == counts.places.end())
        return false;
    return k->second.count(place) != 0;
}
} // namespace

TEST(AttributeRecordCounts, EachKindAsTheEngineLibrarysTableGivesIt)
{
    // Sets up the test environment first, since the image is looked up by name right after.
    GetTestMonoManager();
    const RecordCounts counts = CountImage("TevloEngine");
    ASSERT_FALSE(counts.total.empty());
    // The member lists live as long as the local array below, which is built by aggregate
    // initialization. A copy of a Kind that outlives the array would point at lists that are gone.
    struct Kind
    {
        const char* attribute;
        int count;
        // Places that carry it: "Class::method", "Class::method#parameter", "Class.field".
        std::initializer_list<const char*> members;
    };
    // The numbers are exact totals over the image. Whoever adds or removes a library member with
    // one of these records has to adjust the number here as well. A kind that is not in the table
    // fails nothing and shows up just in the report.
    const Kind kinds[] = {
        {"TevloEngine.WrapperlessIcall", 695,
            {"TevloEngine.Object::CompareBaseObjectsInternal", "TevloEngine.Transform::INTERNAL_get_position",
                "TevloEngine.Object::Destroy"}},
        // The automatic properties' backing fields and accessors; the GUI
        // class's own automatic property and the event switch's lookup table
        // (four records more) are members this library does not declare.
        {"System.Runtime.CompilerServices.CompilerGeneratedAttribute", 27,
            {"TevloEngine.SocialPlatforms.Impl.Achievement.<id>k__BackingField", "TevloEngine.SocialPlatforms.Impl.Achievement::get_id",
                "TevloEngine.SocialPlatforms.Impl.Leaderboard::set_timeScope"}},
        {"System.ParamArrayAttribute", 14,
            {"TevloEngine.AnimationCurve::.ctor#0", "TevloEngine.GameObject::.ctor#1", "TevloEngine.LayerMask::GetMask#0",
                "TevloEngine.TevloString::Format#1", "TevloEngine.GUILayout::BeginHorizontal#0", "TevloEngine.GUILayoutUtility::GetRect#3"}},
        {"TevloEngine.Internal.ExcludeFromDocsAttribute", 44,
            {"TevloEngine.Physics::Raycast", "TevloEngine.Physics::RaycastAll", "TevloEngine.Physics::Linecast",
                "TevloEngine.Mathf::SmoothDampAngle", "TevloEngine.Quaternion::LookRotation", "TevloEngine.WWWForm::AddField",
                "TevloEngine.WWWForm::AddBinaryData"}},
        // The defaults the short overloads pass, and those of full forms
        // whose short overloads are absent (the transform's).
        {"TevloEngine.Internal.DefaultValueAttribute", 70,
            {"TevloEngine.Physics2D::Raycast#5", "TevloEngine.WWWForm::AddBinaryData#3", "TevloEngine.Transform::LookAt#1",
                "TevloEngine.WWWTranscoder::SevenBitClean#1"}},
        {"System.Security.SecurityCriticalAttribute", 1, {"TevloEngine.Application::get_persistentDataPath"}},
        {"System.Security.SecuritySafeCriticalAttribute", 1, {"TevloEngine.GUILayoutUtility::CreateGUILayoutGroupInstanceOfType"}},
    };
    // Built ahead of the checks, so that a wrong count prints all totals next to the places of its
    // own kind, which helps to see which member was gained or lost.
    std::string report;
    for (const auto& [kind, n] : counts.total)
        report += "  " + kind + ": " + std::to_string(n) + "\n";
    for (const Kind& kind : kinds)
    {
        // Looked up with find, so a kind that is absent from the image compares as 0 and fails
        // with a message.
        auto found = counts.total.find(kind.attribute);
        std::string places;
        if (auto p = counts.places.find(kind.attribute); p != counts.places.end())
            for (const auto& [place, n] : p->second)
                places += "    " + place + (n > 1 ? " x" + std::to_string(n) : "") + "\n";
        EXPECT_EQ(found != counts.total.end() ? found->second : 0, kind.count) << kind.attribute << " at\n" << places << "of\n" << report;
        for (const char* member : kind.members)
            EXPECT_TRUE(SeenAt(counts, kind.attribute, member)) << kind.attribute << " on " << member;
    }
}

// The records come back as attribute objects from the runtime's own query,
// as a script's reflection asks for them.
TEST(AttributeRecordCounts, ReflectionBuildsTheCompilerAndCallRecords)
{
    GetTestMonoManager();
    // The parameter count picks the overload to ask; the parameter is the index whose attributes
    // are wanted, or -1 for those of the method itself.
    struct Place
    {
        const char* klass;
        const char* method;
        int parameterCount;
        int parameter;
        const char* attribute;
    };
    // Covers the method form and the parameter form: LayerMask.GetMask carries its record on
    // parameter 0, the other three on the method.
    const Place places[] = {
        {"TevloEngine.Transform, TevloEngine", "INTERNAL_get_position", 1, -1, "TevloEngine.WrapperlessIcall, TevloEngine"},
        {"TevloEngine.LayerMask, TevloEngine", "GetMask", 1, 0, "System.ParamArrayAttribute"},
        {"TevloEngine.Application, TevloEngine", "get_persistentDataPath", 0, -1, "System.Security.SecurityCriticalAttribute"},
        {"TevloEngine.SocialPlatforms.Impl.Score, TevloEngine", "get_value", 0, -1,
            "System.Runtime.CompilerServices.CompilerGeneratedAttribute"},
    };
    for (const Place& p : places)
    {
        // Both names go through the runtime's lookup by qualified name, as a script would name
        // them, and the resulting attribute class then filters the query.
        ScriptClass* klass = ScriptTypeFindByQualifiedName(p.klass);
        ScriptClass* attribute = ScriptTypeFindByQualifiedName(p.attribute);
        ASSERT_NE(klass, nullptr) << p.klass;
        ASSERT_NE(attribute, nullptr) << p.attribute;
        const ScriptMethod* m = ScriptClassFindMethod(klass, p.method, p.parameterCount, 0);
        ASSERT_NE(m, nullptr) << p.method;
        // One record must give exactly one attribute object, so a length of 0 means that it was
        // not built and 2 that it was built twice or not filtered.
        ScriptArray* found = ScriptMethodGetCustomAttributes(m, attribute, p.parameter);
        EXPECT_EQ(ScriptArrayLength(found), 1u) << p.klass << "::" << p.method << " " << p.attribute;
    }
}

// The assembly's one record: thrown objects that are not exceptions arrive
// wrapped, as its reflection reports.
TEST(AttributeRecordCounts, TheAssemblyWrapsThrowsThatAreNotExceptions)
{
    GetTestMonoManager();
    ScriptImage* image = ScriptImageFind("TevloEngine");
    ASSERT_NE(image, nullptr);
    // Being exactly one is what allows index 0 below to stand for the whole list.
    ASSERT_EQ(ScriptImageGetRecordCount(image), 1);
    ScriptClass* compatibility = ScriptTypeFindByQualifiedName("System.Runtime.CompilerServices.RuntimeCompatibilityAttribute");
    ASSERT_NE(compatibility, nullptr);
    // The raw record is checked before the query, so a failure further down points at building the
    // object and not at the registration.
    EXPECT_EQ(ScriptImageGetRecord(image, 0)->attributeClass, compatibility);
    ScriptArray* records = ScriptImageGetCustomAttributes(image, compatibility);
    ASSERT_EQ(ScriptArrayLength(records), 1u);
    // The query returns a plain array, which has to be cast to an array of object references
    // before its first element can be read.
    ScriptObject* record = static_cast<ScriptArrayOf<ScriptObject*>*>(records)->Data()[0];
    // The flag's value is read through its property getter on the built object, which shows that
    // the object was initialized and not merely allocated.
    const ScriptMethod* get = ScriptClassFindMethod(compatibility, "get_WrapNonExceptionThrows", 0, kScriptFindInstance);
    ASSERT_NE(get, nullptr);
    ScriptObject* exception = nullptr;
    // A value-type result comes back boxed, so the bool has to be unboxed. The exception is
    // checked first, because a getter that threw leaves no result to read.
    ScriptObject* boxed = ScriptRuntimeInvoke(get, record, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(boxed, nullptr);
    EXPECT_TRUE(*static_cast<const bool*>(ScriptObjectUnbox(boxed)));
}
