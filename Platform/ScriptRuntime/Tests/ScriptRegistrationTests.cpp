#include <gtest/gtest.h>
#include <cstddef>
#include "Platform/ScriptRuntime/ScriptCallNames.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

// offsetof is the independent measure of the layout here.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
enum class TestMode : int32_t { Off, On };
enum class TestSmallMode : uint8_t { A, B };

struct TestPoint
{
    float x;
    float y;
};

struct TestHolder : ScriptObject
{
    int32_t count;
};

// One field of every kind the serializer meets.
struct TestEverything : ScriptObject
{
    bool flag;
    char16_t letter;
    int8_t tiny;
    uint8_t byte;
    int16_t shortValue;
    uint16_t ushortValue;
    int32_t intValue;
    uint32_t uintValue;
    int64_t longValue;
    uint64_t ulongValue;
    float single;
    double dbl;
    void* pointer;
    ScriptString* text;
    ScriptObject* anything;
    TestHolder* holder;
    TestPoint point;
    TestMode mode;
    TestSmallMode smallMode;
    ScriptArrayOf<int32_t>* numbers;
    ScriptArrayOf<TestHolder*>* holders;
    ScriptArrayOf<TestPoint>* points;
    ScriptListOf<ScriptString*>* names;
    ScriptListOf<TestPoint>* pointList;
};

struct TestDerived : TestHolder
{
    int32_t extra;
    ScriptString* label;
};

// Registered in the wrong order on purpose.
struct TestMisordered : ScriptObject
{
    int32_t first;
    int32_t second;
};

// Registers only one of its two members.
struct TestIncomplete : ScriptObject
{
    int64_t kept;
    int64_t forgotten;
};

// A derived class that may use the tail padding of its parent.
struct TestPadded : ScriptObject
{
    int32_t a;
};
struct TestPaddedChild : TestPadded
{
    int32_t b;
};

struct TestAssembly
{
    ScriptImage* image = nullptr;
    bool finished = false;
    RtString error;
};

const TestAssembly& RegisterTestAssembly()
{
    static TestAssembly assembly = []
    {
        TestAssembly a;
        a.image = ScriptImageCreate("RegistrationTests.dll");
        ScriptRegisterEnum<TestMode>(a.image, "Tests", "TestMode");
        ScriptRegisterEnum<TestSmallMode>(a.image, "Tests", "TestSmallMode", {{"A", TestSmallMode::A}, {"B", TestSmallMode::B}});
        ScriptClassBuilder<TestPoint>(a.image, "Tests", "TestPoint", nullptr, kScriptClassPublic | kScriptClassSerializable)
            .Field("x", &TestPoint::x)
            .Field("y", &TestPoint::y);
        ScriptClassBuilder<TestHolder>(a.image, "Tests", "TestHolder", nullptr).Field("count", &TestHolder::count);
        ScriptClassBuilder<TestEverything>(a.image, "Tests", "TestEverything", nullptr)
            .Field("flag", &TestEverything::flag)
            .Field("letter", &TestEverything::letter)
            .Field("tiny", &TestEverything::tiny)
            .Field("byte", &TestEverything::byte)
            .Field("shortValue", &TestEverything::shortValue)
            .Field("ushortValue", &TestEverything::ushortValue)
            .Field("intValue", &TestEverything::intValue)
            .Field("uintValue", &TestEverything::uintValue)
            .Field("longValue", &TestEverything::longValue)
            .Field("ulongValue", &TestEverything::ulongValue)
            .Field("single", &TestEverything::single)
            .Field("dbl", &TestEverything::dbl)
            .Field("pointer", &TestEverything::pointer)
            .Field("text", &TestEverything::text)
            .Field("anything", &TestEverything::anything)
            .Field("holder", &TestEverything::holder)
            .Field("point", &TestEverything::point)
            .Field("mode", &TestEverything::mode)
            .Field("smallMode", &TestEverything::smallMode)
            .Field("numbers", &TestEverything::numbers)
            .Field("holders", &TestEverything::holders)
            .Field("points", &TestEverything::points)
            .Field("names", &TestEverything::names)
            .Field("pointList", &TestEverything::pointList, kScriptFieldPrivate | kScriptFieldNotSerialized);
        ScriptClassBuilder<TestDerived>(a.image, "Tests", "TestDerived", ScriptClassSlot<TestHolder>::klass)
            .Field("extra", &TestDerived::extra)
            .Field("label", &TestDerived::label);
        ScriptClassBuilder<TestMisordered>(a.image, "Tests", "TestMisordered", nullptr)
            .Field("second", &TestMisordered::second)
            .Field("first", &TestMisordered::first);
        ScriptClassBuilder<TestIncomplete>(a.image, "Tests", "TestIncomplete", nullptr).Field("kept", &TestIncomplete::kept);
        ScriptClassBuilder<TestPadded>(a.image, "Tests", "TestPadded", nullptr).Field("a", &TestPadded::a);
        ScriptClassBuilder<TestPaddedChild>(a.image, "Tests", "TestPaddedChild", ScriptClassSlot<TestPadded>::klass)
            .Field("b", &TestPaddedChild::b);
        a.finished = ScriptImageFinish(a.image, &a.error);
        return a;
    }();
    return assembly;
}

class ScriptRegistration : public testing::Test
{
protected:
    void SetUp() override
    {
        const TestAssembly& a = RegisterTestAssembly();
        ASSERT_TRUE(a.finished) << a.error;
        everything = ScriptClassFromName(a.image, "Tests", "TestEverything");
        ASSERT_NE(everything, nullptr);
    }
    ScriptClass* everything = nullptr;
};

TEST_F(ScriptRegistration, FieldTypesMapToTypeCodesClassesAndOffsets)
{
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    ScriptClass* point = ScriptClassSlot<TestPoint>::klass;
    struct Case
    {
        const char* name;
        uint8_t code;
        ScriptClass* klass;
        size_t offset;
    };
    const Case cases[] = {
        {"flag", kScriptTypeBoolean, c.booleanClass, offsetof(TestEverything, flag)},
        {"letter", kScriptTypeChar, c.charClass, offsetof(TestEverything, letter)},
        {"tiny", kScriptTypeI1, c.sbyteClass, offsetof(TestEverything, tiny)},
        {"byte", kScriptTypeU1, c.byteClass, offsetof(TestEverything, byte)},
        {"shortValue", kScriptTypeI2, c.int16Class, offsetof(TestEverything, shortValue)},
        {"ushortValue", kScriptTypeU2, c.uint16Class, offsetof(TestEverything, ushortValue)},
        {"intValue", kScriptTypeI4, c.int32Class, offsetof(TestEverything, intValue)},
        {"uintValue", kScriptTypeU4, c.uint32Class, offsetof(TestEverything, uintValue)},
        {"longValue", kScriptTypeI8, c.int64Class, offsetof(TestEverything, longValue)},
        {"ulongValue", kScriptTypeU8, c.uint64Class, offsetof(TestEverything, ulongValue)},
        {"single", kScriptTypeR4, c.singleClass, offsetof(TestEverything, single)},
        {"dbl", kScriptTypeR8, c.doubleClass, offsetof(TestEverything, dbl)},
        {"pointer", kScriptTypeI, c.intPtrClass, offsetof(TestEverything, pointer)},
        {"text", kScriptTypeString, c.stringClass, offsetof(TestEverything, text)},
        {"anything", kScriptTypeObject, c.objectClass, offsetof(TestEverything, anything)},
        {"holder", kScriptTypeClass, ScriptClassSlot<TestHolder>::klass, offsetof(TestEverything, holder)},
        {"point", kScriptTypeValueType, point, offsetof(TestEverything, point)},
        {"mode", kScriptTypeValueType, ScriptClassSlot<TestMode>::klass, offsetof(TestEverything, mode)},
        {"smallMode", kScriptTypeValueType, ScriptClassSlot<TestSmallMode>::klass, offsetof(TestEverything, smallMode)},
        {"numbers", kScriptTypeSzArray, ScriptClassGetArrayClass(c.int32Class, 1), offsetof(TestEverything, numbers)},
        {"holders", kScriptTypeSzArray, ScriptClassGetArrayClass(ScriptClassSlot<TestHolder>::klass, 1), offsetof(TestEverything, holders)},
        {"points", kScriptTypeSzArray, ScriptClassGetArrayClass(point, 1), offsetof(TestEverything, points)},
        {"names", kScriptTypeGenericInst, ScriptGetGenericListClass(c.stringClass), offsetof(TestEverything, names)},
        {"pointList", kScriptTypeGenericInst, ScriptGetGenericListClass(point), offsetof(TestEverything, pointList)},
    };
    ASSERT_EQ(everything->fields.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const ScriptField* f = everything->fields[i];
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(f->name, cases[i].name); // registration order is kept
        EXPECT_EQ(f->type.code, cases[i].code);
        EXPECT_FALSE(f->type.byRef);
        EXPECT_EQ(f->type.klass, cases[i].klass);
        EXPECT_EQ(f->offset, int32_t(cases[i].offset));
        EXPECT_EQ(f->parent, everything);
    }
    EXPECT_EQ(everything->fields.back()->flags, uint32_t(kScriptFieldPrivate | kScriptFieldNotSerialized));
    EXPECT_EQ(everything->instanceSize, int32_t(sizeof(TestEverything)));
    EXPECT_TRUE(everything->hasReferences);
}

TEST_F(ScriptRegistration, ValueTypesEnumsArraysAndListsCarryTheirFacts)
{
    ScriptClass* point = ScriptClassSlot<TestPoint>::klass;
    EXPECT_TRUE(point->valueType);
    EXPECT_EQ(point->parent, ScriptGetCorlib().valueTypeClass);
    EXPECT_EQ(point->flags & kScriptClassSerializable, uint32_t(kScriptClassSerializable));
    // Offsets inside value types count the header, as in a boxed value.
    EXPECT_EQ(point->fields[1]->offset, int32_t(kObjectHeaderSize + offsetof(TestPoint, y)));
    EXPECT_EQ(ScriptClassGetArrayElementSize(point), int32_t(sizeof(TestPoint)));
    EXPECT_FALSE(point->hasReferences);

    ScriptClass* small = ScriptClassSlot<TestSmallMode>::klass;
    EXPECT_TRUE(small->enumType);
    EXPECT_EQ(small->enumBaseType.code, kScriptTypeU1);
    EXPECT_EQ(small->enumBaseType.klass, ScriptGetCorlib().byteClass);
    EXPECT_EQ(small->parent, ScriptGetCorlib().enumClass);
    // Named values are constants of the enumeration's own type, in its width.
    ScriptField* b = ScriptClassGetFieldFromName(small, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->flags & (kScriptFieldStatic | kScriptFieldLiteral), uint32_t(kScriptFieldStatic | kScriptFieldLiteral));
    EXPECT_EQ(b->type.klass, small);
    EXPECT_EQ(*static_cast<const uint8_t*>(b->staticAddress), uint8_t(TestSmallMode::B));
    const uint8_t one = 1;
    EXPECT_EQ(ScriptClassAddEnumValue(point, "NotAnEnum", &one), nullptr);

    ScriptClass* holders = ScriptClassGetArrayClass(ScriptClassSlot<TestHolder>::klass, 1);
    EXPECT_EQ(holders, ScriptClassGetArrayClass(ScriptClassSlot<TestHolder>::klass, 1)); // made once
    EXPECT_EQ(holders->name, "TestHolder[]");
    EXPECT_EQ(holders->elementSize, int32_t(sizeof(void*)));
    EXPECT_EQ(holders->parent, ScriptGetCorlib().arrayClass);
    EXPECT_EQ(ScriptTypeGetName(holders->byValType), "Tests.TestHolder[]");
    EXPECT_EQ(ScriptTypeGetClassOrElementClass(holders->byValType), ScriptClassSlot<TestHolder>::klass);

    ScriptClass* list = ScriptGetGenericListClass(ScriptGetCorlib().stringClass);
    EXPECT_TRUE(ScriptClassIsGenericList(list));
    EXPECT_FALSE(ScriptClassIsGenericList(holders));
    ASSERT_GE(list->fields.size(), 2u);
    EXPECT_EQ(list->fields[1]->name, "_items"); // the items array is the second field
    EXPECT_EQ(list->fields[1]->type.klass, ScriptClassGetArrayClass(ScriptGetCorlib().stringClass, 1));
    EXPECT_EQ(ScriptClassGetFieldFromName(list, "_size")->offset, ScriptMemberOffset(&ScriptList::_size));
    EXPECT_EQ(ScriptTypeGetName(list->byValType), "System.Collections.Generic.List`1[System.String]");
}

TEST_F(ScriptRegistration, LayoutCheckAcceptsDeclarationOrderAndRejectsTheRest)
{
    const ScriptImage* image = RegisterTestAssembly().image;
    struct Case
    {
        const char* name;
        bool ok;
        const char* reason;
    };
    const Case cases[] = {
        {"TestEverything", true, ""},
        {"TestDerived", true, ""},
        {"TestPoint", true, ""},
        {"TestMode", true, ""},
        {"TestPaddedChild", true, ""},
        {"TestMisordered", false, "registration order differs"},
        {"TestIncomplete", false, "not registered"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RtString error;
        EXPECT_EQ(ScriptClassCheckLayout(ScriptClassFromName(image, "Tests", c.name), &error), c.ok) << error;
        if (!c.ok)
        {
            EXPECT_NE(error.find(c.reason), RtString::npos) << error;
        }
    }
}

TEST_F(ScriptRegistration, CoreLibraryClassesPassTheLayoutCheck)
{
    const ScriptImage* corlib = ScriptGetCorlibImage();
    ASSERT_NE(corlib, nullptr);
    EXPECT_STREQ(ScriptImageGetName(corlib), "mscorlib");
    EXPECT_EQ(ScriptImageFind("mscorlib.dll"), corlib);
    for (int i = 0; i < ScriptImageGetClassCount(corlib); ++i)
    {
        RtString error;
        EXPECT_TRUE(ScriptClassCheckLayout(ScriptImageGetClass(corlib, i), &error)) << error;
    }
}

struct Unregistered : ScriptObject
{
    int32_t x;
};
struct PointsAtUnregistered : ScriptObject
{
    Unregistered* other;
};

void RegisterBrokenAssembly(ScriptImage* image)
{
    ScriptClassBuilder<PointsAtUnregistered>(image, "Tests", "PointsAtUnregistered", nullptr)
        .Field("other", &PointsAtUnregistered::other);
}

TEST_F(ScriptRegistration, AnAssemblyNamingAnUnregisteredClassFailsToFinish)
{
    RtString error;
    EXPECT_EQ(ScriptRegisterAssembly("BrokenTests.dll", RegisterBrokenAssembly, &error), nullptr);
    EXPECT_NE(error.find("Tests.PointsAtUnregistered"), RtString::npos) << error;
    EXPECT_NE(error.find("other"), RtString::npos) << error;
}

TEST_F(ScriptRegistration, ClassLookupAndSubclassTests)
{
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    const ScriptImage* image = RegisterTestAssembly().image;
    ScriptClass* derived = ScriptClassFromName(image, "Tests", "TestDerived");
    ScriptClass* holder = ScriptClassFromName(image, "Tests", "TestHolder");
    EXPECT_EQ(ScriptClassFromName(image, "Tests", "Missing"), nullptr);
    EXPECT_EQ(ScriptClassFromName(image, "Other", "TestDerived"), nullptr);
    EXPECT_EQ(ScriptClassFromName(ScriptGetCorlibImage(), "System.Security", "SecurityException"), c.securityExceptionClass);
    EXPECT_EQ(derived->fullName, "Tests.TestDerived");
    EXPECT_TRUE(ScriptClassIsSubclassOf(derived, derived));
    EXPECT_TRUE(ScriptClassIsSubclassOf(derived, holder));
    EXPECT_TRUE(ScriptClassIsSubclassOf(derived, c.objectClass));
    EXPECT_FALSE(ScriptClassIsSubclassOf(holder, derived));
    EXPECT_TRUE(ScriptClassIsSubclassOf(c.nullReferenceExceptionClass, c.exceptionClass));
    EXPECT_TRUE(ScriptClassIsInterface(c.enumeratorInterface));
    EXPECT_FALSE(ScriptClassIsSubclassOf(holder, c.enumeratorInterface));
    EXPECT_EQ(ScriptClassGetFieldFromName(derived, "count")->parent, holder); // found through the parent
}
} // namespace

// Call names come from the C++ types; a nested class is spelt after its
// declaring class with "/", as the registration names it.
namespace CallNames
{
struct Window : ScriptObject
{
};
struct Callback : ScriptObject
{
    using ScriptDeclaringClass = Window;
};
struct Area
{
    float x, y;
};
} // namespace CallNames

TEST(ScriptCallNames, NestedClassesAreSpeltAfterTheirDeclaringClass)
{
    using Name = ScriptCallName<CallNames::Window, "INTERNAL_CALL_Open", bool(int32_t, CallNames::Area*, CallNames::Callback*, void*)>;
    EXPECT_STREQ(Name::value, "CallNames.Window::INTERNAL_CALL_Open(System.Int32,CallNames.Area&,CallNames.Window/Callback,System.IntPtr)");
    EXPECT_STREQ((ScriptCallName<CallNames::Callback, "Invoke">::value), "CallNames.Window/Callback::Invoke");
}
