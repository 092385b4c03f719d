/*
 * Runs the scripting layer against a small engine image built in native code. BackendEnvironment
 * starts the runtime once, registers the test classes and fills the global class pointers before
 * the first test. The classes are native structs whose functions record what reached them in
 * globals, which the tests read back and reset where they need a fresh count. Console output is
 * collected by ConsoleCapture for the tests that check logging. The runtime, its classes and the
 * project-folder flag are shared by the whole process, so a test that changes shared settings has
 * to put them back.
 */
#include <gtest/gtest.h>
#include <cstdarg>
#include <string>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/Backend/ScriptingFieldAccess.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Objects/EngineModules.h"

namespace
{
// Starts as true so that the start-up test also fails if the registration callback never runs.
bool g_DomainExistedDuringRegistration = true;
// Each callback takes the next number from this counter, which turns the order of the calls into
// values a test can compare.
int g_RegistrationOrder = 0;
int g_AllCallsOrder = 0;
int g_ModuleCallsOrder = 0;

// Its address is what matters: the start-up test looks the call up by name and expects this
// pointer back.
void GetPositionStub() {}
void RegisterAllCallsForTest()
{
    g_DomainExistedDuringRegistration = ScriptingDomainGetCurrent() != nullptr;
    g_AllCallsOrder = ++g_RegistrationOrder;
    RegisterInternalCall("TevloEngine.Transform::INTERNAL_get_position", &GetPositionStub);
}
void RegisterModuleCallsForTest() { g_ModuleCallsOrder = ++g_RegistrationOrder; }

// Gives RaiseTevloException a class to find in the test image; without it the raise would fall
// back to System.Exception.
struct TevloExceptionObject : ScriptExceptionObject
{
    ScriptString* tevloStackTrace;
};

// The 64-bit base type is what ReportUnsupportedEnumType has to name in its message.
enum class WideEnum : int64_t { A };

// Has one field for each case of field access: an array, a list, an object of a script class and
// an enum.
struct Holder : ScriptEngineObject
{
    ScriptArrayOf<int32_t>* numbers;
    ScriptListOf<int32_t>* list;
    Holder* child;
    WideEnum wide;

    void Construct() { wide = WideEnum::A; }
};

struct ThrowingCtor : ScriptObject
{
    // Raises from inside a constructor, so the formatted text "refused 7" has to travel through
    // the runtime's invoke and the exception logging.
    void Construct() { RaiseArgumentException("refused %d", 7); }
};

// The engine's stack-trace utility as the layer expects to find it.
bool g_ExtractThrows = false;
// Counts the hand-overs, because the layer promises a single one for the process and not one for
// each trace.
int g_ProjectFolderCalls = 0;
std::string g_ProjectFolder;
// Either returns one fixed frame or throws, so both outcomes of the log preprocessor can be tested
// with the same class.
ScriptString* ExtractStackTrace()
{
    if (g_ExtractThrows)
        RaiseArgumentException("extract failed");
    return ScriptStringNew("Game.Die:Roll ()");
}
void SetProjectFolder(ScriptString* folder)
{
    ++g_ProjectFolderCalls;
    g_ProjectFolder = ScriptingStringToCoreString(folder);
}
// The prefix shows how the flag arrived: "stripped " proves that the layer's true went through the
// argument array intact.
ScriptString* PostprocessStacktrace(ScriptString* trace, bool strip)
{
    std::string text = (strip ? "stripped " : "raw ") + ScriptingStringToCoreString(trace);
    return ScriptStringNew(text.c_str());
}
// Writes through both out parameters, in the order message and then trace, which is the order of
// the layer's argument array.
void ExtractStringFromExceptionInternal(ScriptObject* exception, ScriptString** message, ScriptString** trace)
{
    std::string text = exception->klass->fullName.c_str() + std::string(": ") + ScriptExceptionGetMessage(exception).c_str();
    *message = ScriptStringNew(text.c_str());
    *trace = ScriptStringNew(ScriptExceptionGetStackTrace(exception).c_str());
}
struct StackTraceUtilityObject : ScriptObject
{
};

// Method lookup and invocation through the layer.
struct Measured : ScriptObject
{
};
// Tells a call that took place apart from one the runtime refused, which the return value alone
// could not show.
int g_ShapeChecks = 0;
bool g_LastCheck = false;
// Base of the lookup and invocation tests, with an overridable method, an inherited one, a static
// one and one that takes a reference.
struct Shape : ScriptObject
{
    int32_t side;
    int32_t Area() { return -1; }
    int32_t Scale(int32_t factor) { return side * factor; }
    bool Check(bool value)
    {
        ++g_ShapeChecks;
        g_LastCheck = value;
        return value;
    }
    static int32_t Count() { return 3; }
    // Returns -1 for null, so a test can see that a missing string arrived as null and not as an
    // empty string, which would give 0.
    int32_t Named(ScriptString* name) { return name ? ScriptStringLength(name) : -1; }
};
struct Square : Shape
{
    int32_t Area() { return side * side; }
    // Registered under the name "ScaleF", so a lookup of "Scale" on Square still leads to the
    // integer version in Shape.
    float Scale(float factor) { return float(side) * factor; }
};

// These pointers are null until SetUp has run, so they must not be read in static initialisers.
ScriptClass* g_Holder;
ScriptClass* g_Throwing;
ScriptClass* g_Measured;
ScriptClass* g_Shape;
ScriptClass* g_Square;

// The core command line: the vector is not copied, so it lives on.
const char* g_CommandLine[] = {"player", "-batchmode"};

// Builds the runtime and the image once for the whole test program. Several tests depend on this
// shared start, above all the one that checks the order of registration.
struct BackendEnvironment : testing::Environment
{
    void SetUp() override
    {
        // Has to come before InitializeScriptingRuntime, which runs the two callbacks during
        // start-up, before the root domain exists.
        SetInternalCallRegistrations(RegisterAllCallsForTest, RegisterModuleCallsForTest);
        SetupCommandLine(2, g_CommandLine);
        InitializeScriptingRuntime();

        // The name matches the one the layer searches for, so lookups of engine classes end in
        // this image.
        ScriptImage* engine = ScriptImageCreate("TevloEngine.dll");
        ScriptClassBuilder<TevloExceptionObject>(engine, "TevloEngine", "TevloException", ScriptGetCorlib().exceptionClass)
            .Field("tevloStackTrace", &TevloExceptionObject::tevloStackTrace, kScriptFieldPrivate);
        ScriptClassBuilder<ScriptReferenceData>(engine, "TevloEngine", "ReferenceData", nullptr)
            .Field("instanceID", &ScriptReferenceData::instanceID)
            .Field("cachedPtr", &ScriptReferenceData::cachedPtr);
        // Registered ahead of Holder, which needs the pointer as its parent class.
        ScriptClass* object = ScriptClassBuilder<ScriptEngineObject>(engine, "TevloEngine", "Object", nullptr)
                                  .Field("m_TevloRuntimeReferenceData", &ScriptEngineObject::m_TevloRuntimeReferenceData,
                                      kScriptFieldPrivate);
        // Precedes Holder, which has a field of this enum type.
        ScriptRegisterEnum<WideEnum>(engine, "Tests", "WideEnum");
        g_Holder = ScriptClassBuilder<Holder>(engine, "Tests", "Holder", object)
                       .Field("numbers", &Holder::numbers)
                       .Field("list", &Holder::list)
                       .Field("child", &Holder::child)
                       .Field("wide", &Holder::wide)
                       .Method<&Holder::Construct>(".ctor");
        g_Throwing = ScriptClassBuilder<ThrowingCtor>(engine, "Tests", "ThrowingCtor", nullptr)
                         .Method<&ThrowingCtor::Construct>(".ctor");
        // The class and method names must be spelled exactly as the layer looks them up; with
        // another spelling the layer would quietly take its fallbacks and the trace tests would
        // fail.
        ScriptClassBuilder<StackTraceUtilityObject>(engine, "TevloEngine", "StackTraceUtility", nullptr)
            .Method<&ExtractStackTrace>("ExtractStackTrace")
            .Method<&SetProjectFolder>("SetProjectFolder")
            .Method<&PostprocessStacktrace>("PostprocessStacktrace")
            .Method<&ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal");
        // An interface with an abstract Area, which lets a test ask for the implementation
        // starting from the interface's method.
        g_Measured = ScriptClassBuilder<Measured>(engine, "Tests", "IMeasured", nullptr, kScriptClassPublic | kScriptClassInterface)
                         .AbstractMethod<int32_t>("Area");
        g_Shape = ScriptClassBuilder<Shape>(engine, "Tests", "Shape", nullptr, kScriptClassPublic | kScriptClassAbstract)
                      .Interface(g_Measured)
                      .Field("side", &Shape::side)
                      .Method<&Shape::Area>("Area", kScriptMethodPublic | kScriptMethodVirtual)
                      .Method<&Shape::Scale>("Scale")
                      .Method<&Shape::Check>("Check")
                      .Method<&Shape::Count>("Count")
                      .Method<&Shape::Named>("Named");
        // Overrides Area under the same name and takes everything else from Shape.
        g_Square = ScriptClassBuilder<Square>(engine, "Tests", "Square", g_Shape)
                       .Method<&Square::Area>("Area", kScriptMethodPublic | kScriptMethodVirtual)
                       .Method<&Square::Scale>("ScaleF");
        RtString error;
        // Completes the image after the last class is added; the error text is printed if that
        // fails.
        ASSERT_TRUE(ScriptImageFinish(engine, &error)) << error;
    }
};
// GoogleTest takes ownership and deletes the environment. The initialiser runs before main, so
// SetUp is in place when the tests start.
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new BackendEnvironment);

// Console output of the code under test.
std::string g_Console;
// Appends to g_Console, so several prints within one test add up. Text beyond 8191 characters of a
// single print is cut.
int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[8192];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_Console += buffer;
    return 0;
}
// Captures for the length of a scope. The destructor removes the hook even when an ASSERT leaves
// the test early, so later tests print normally.
struct ConsoleCapture
{
    ConsoleCapture()
    {
        // Cleared first, so output collected by an earlier capture cannot satisfy or break a check
        // in this one.
        g_Console.clear();
        SetConsolePrintIntercept(CaptureConsole);
    }
    ~ConsoleCapture() { SetConsolePrintIntercept(nullptr); }
};

TEST(ScriptingBackend, StartUpRegistersCallsBeforeTheRootDomain)
{
    // Internal calls must be registered while no domain exists yet; the two numbers below also fix
    // that the general callback runs before the one for modules.
    EXPECT_FALSE(g_DomainExistedDuringRegistration);
    EXPECT_EQ(g_AllCallsOrder, 1);
    EXPECT_EQ(g_ModuleCallsOrder, 2);
    ASSERT_NE(ScriptingDomainGetCurrent(), nullptr);
    EXPECT_STREQ(ScriptDomainGetName(ScriptingDomainGetCurrent()), "KESTRUN Root Domain");
    // The call was registered by its bare name and is looked up with a parameter list, so the
    // lookup must match the two forms.
    EXPECT_EQ(ScriptLookupInternalCall("TevloEngine.Transform::INTERNAL_get_position(TevloEngine.Vector3&)"),
        &GetPositionStub);
    // The runtime's native memory comes through the engine's callbacks, 16-byte aligned.
    for (size_t size : {size_t(1), size_t(24), size_t(4096)})
    {
        void* p = ScriptRuntimeAllocate(size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
        ScriptRuntimeFree(p);
    }
    // The runtime gets the core command line.
    EXPECT_EQ(ScriptRuntimeGetCommandLineCount(), 2);
    EXPECT_STREQ(ScriptRuntimeGetCommandLineArgument(0), "player");
    EXPECT_STREQ(ScriptRuntimeGetCommandLineArgument(1), "-batchmode");
    EXPECT_TRUE(SetScriptingRuntimePaths("Data/Managed", "Data/Managed"));
    EXPECT_STREQ(ScriptRuntimeGetDataFolder(), "Data/Managed");
}

// Catches the native exception that carries the managed one and returns its message, read straight
// from the object. A function that returns normally gives a null class and "not raised", which no
// case expects.
std::string RaiseAndCatch(void (*raise)(), ScriptClass** klass)
{
    try
    {
        raise();
    }
    catch (const ScriptException& e)
    {
        *klass = e.Get()->klass;
        return ScriptingStringToCoreString(static_cast<ScriptExceptionObject*>(e.Get())->_message);
    }
    *klass = nullptr;
    return "not raised";
}

TEST(ScriptingBackend, RaiseFunctionsPickTheirClassesAndFormatTheirMessages)
{
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    struct Case
    {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*raise)();
        ScriptClass* klass;
        const char* message;
    };
    // Each row pairs a raise function with its expected class and text. The row with
    // NoSuchException covers the fallback to System.Exception, and the last two cover the null
    // check for a pointer and for a number.
    const Case cases[] = {
        {[] { RaiseTevloException("bad %s", "call"); }, GetEngineScriptingClass("TevloException"), "bad call"},
        {[] { RaiseNullExceptionFormatted("missing %d", 3); }, c.nullReferenceExceptionClass, "missing 3"},
        {[] { RaiseArgumentException("Invalid path"); }, c.argumentExceptionClass, "Invalid path"},
        {[] { RaiseSecurityException("no"); }, c.securityExceptionClass, "no"},
        {[] { RaiseManagedExceptionFormatted("System", "InvalidCastException", "%s", "cast"); }, c.invalidCastExceptionClass, "cast"},
        {[] { RaiseManagedExceptionFormatted("System", "NoSuchException", "x"); }, c.exceptionClass, "x"},
        {[] { RaiseNullException(nullptr); }, c.nullReferenceExceptionClass, ""},
        {[] { ScriptingNullCheck<ScriptObject*>(nullptr); }, c.nullReferenceExceptionClass, "(null)"},
        {[] { ScriptingNullCheck(0); }, c.nullReferenceExceptionClass, "(null)"},
    };
    for (const Case& k : cases)
    {
        ScriptClass* klass = nullptr;
        std::string message = RaiseAndCatch(k.raise, &klass);
        EXPECT_EQ(klass, k.klass) << k.message;
        EXPECT_EQ(message, k.message);
    }
    // The check hands a non-zero value back unchanged, so it can be used inside an expression.
    EXPECT_EQ(ScriptingNullCheck(5), 5);

    // Long messages are cut to the buffer.
    ScriptClass* klass = nullptr;
    // 9000 characters go in and 5119 come out, since one place of the 5120-byte buffer holds the
    // terminator.
    std::string longMessage = RaiseAndCatch([] { RaiseArgumentException("%s", std::string(9000, 'x').c_str()); }, &klass);
    EXPECT_EQ(longMessage.size(), size_t(kScriptingExceptionMessageBufferSize - 1));
}

// Covers the link between a script wrapper and its native object, which consists of an instance ID
// and a cached pointer.
TEST(ScriptingBackend, WrapperLinkReadsAndWritesTheReferenceData)
{
    ScriptingObjectPtr wrapper = ScriptingObjectNew(g_Holder);
    int native = 0;
    SetInstanceIDOnScriptingObject(wrapper, -12);
    SetCachedPtrOnScriptingObject(wrapper, &native);
    EXPECT_EQ(GetInstanceIDFromScriptingObject(wrapper), -12);
    EXPECT_EQ(GetCachedPtrFromScriptingObject(wrapper), &native);
    // Reads the struct directly as well, to prove that the accessors write to the real field and
    // do not just agree with each other.
    EXPECT_EQ(static_cast<ScriptEngineObject*>(wrapper)->m_TevloRuntimeReferenceData.instanceID, -12);
    SetCachedPtrOnScriptingObject(wrapper, nullptr);
    EXPECT_EQ(GetCachedPtrFromScriptingObject(wrapper), nullptr);
    EXPECT_EQ(GetInstanceIDFromScriptingObject(wrapper), -12); // kept after the native side goes
    EXPECT_EQ(GetInstanceIDFromScriptingObject(nullptr), 0);
    EXPECT_EQ(GetCachedPtrFromScriptingObject(nullptr), nullptr);
    ScriptingFieldPtr data = ScriptingClassGetFieldFromName(g_Holder, "m_TevloRuntimeReferenceData");
    ASSERT_NE(data, nullptr);
    // The reference data must be the first field, directly after the object header.
    EXPECT_EQ(ScriptingFieldGetOffset(data), int(kObjectHeaderSize));
}

TEST(ScriptingBackend, EngineClassLookupLogsUnlessQuiet)
{
    ConsoleCapture capture;
    EXPECT_NE(GetEngineScriptingClass("Object"), nullptr);
    // A successful lookup prints nothing, and neither does a failed one in quiet mode; the third
    // call, without the quiet argument, must print the warning.
    EXPECT_EQ(g_Console, "");
    EXPECT_EQ(GetEngineScriptingClass("Missing", true), nullptr);
    EXPECT_EQ(g_Console, "");
    EXPECT_EQ(GetEngineScriptingClass("Missing"), nullptr);
    EXPECT_NE(g_Console.find("Mono Class Missing couldn't be found! This might lead to random crashes later on!"), std::string::npos)
        << g_Console;
    EXPECT_EQ(GetEngineScriptingClassInNamespace("Holder", "Tests"), g_Holder);
    EXPECT_EQ(FindScriptingClass("TevloEngine.dll", "Tests", "Holder"), g_Holder);
    // The assembly is found with or without the ".dll" ending.
    EXPECT_EQ(FindScriptingClass("TevloEngine", "Tests", "Holder"), g_Holder);
    EXPECT_STREQ(ScriptingClassGetImageName(g_Holder), "TevloEngine");
}

TEST(ScriptingBackend, ThrowingDefaultConstructorIsLoggedWithItsTrace)
{
    ConsoleCapture capture;
    ScriptingObjectPtr o = ScriptingObjectNew(g_Throwing);
    // The exception does not reach the caller here: this call logs it, which is why the text is
    // searched for in the console output.
    ScriptingObjectCallDefaultConstructor(o);
    EXPECT_NE(g_Console.find("System.ArgumentException: refused 7"), std::string::npos) << g_Console;
    // The frame of the constructor itself must be in the logged trace, not just the message.
    EXPECT_NE(g_Console.find("Tests.ThrowingCtor:.ctor ()"), std::string::npos) << g_Console;

    ScriptingObjectPtr exception = nullptr;
    // Returns true although the constructor threw; the failure is reported through the out
    // parameter alone.
    EXPECT_TRUE(ScriptingObjectRunDefaultConstructor(o, &exception));
    ASSERT_NE(exception, nullptr);
    ScriptingExceptionInfo info;
    ExtractScriptingExceptionInfo(exception, info);
    // This text comes from the test utility's extraction method, which joins the full class name
    // and the message.
    EXPECT_EQ(info.message, "System.ArgumentException: refused 7");
    EXPECT_EQ(info.file, "currently not available on kestrun");
    EXPECT_EQ(info.line, -1);
}

// Follows one accessor on an array field and one on a list field, then covers embedded values, the
// enum message and objects created on demand.
TEST(ScriptingBackend, ArrayAndListFieldsForSerialization)
{
    auto* holder = static_cast<Holder*>(ScriptingObjectNew(g_Holder));
    ScriptingFieldPtr numbers = ScriptingClassGetFieldFromName(g_Holder, "numbers");
    ScriptingFieldPtr list = ScriptingClassGetFieldFromName(g_Holder, "list");
    int count = 0;

    ScriptingArrayOrListField arrayField(holder, numbers);
    EXPECT_FALSE(arrayField.IsList());
    EXPECT_EQ(arrayField.GetElementClass(), ScriptGetCorlib().int32Class);
    // An unset array field gives null and -1, which differs from an existing array of length zero.
    EXPECT_EQ(arrayField.GetArray(count), nullptr);
    EXPECT_EQ(count, -1); // the field holds no array
    // Three elements of four bytes each; the 7 written to the last one is read back through the
    // holder below.
    ScriptingArrayPtr values = ScriptingArrayNew(ScriptGetCorlib().int32Class, 4, 3);
    *static_cast<int32_t*>(ScriptingArrayGetElementAddress(values, 2, 4)) = 7;
    arrayField.SetArray(values, 3);
    EXPECT_EQ(holder->numbers, values);
    EXPECT_EQ(arrayField.GetArray(count), values);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(holder->numbers->Data()[2], 7);

    // An empty list field works on a fresh list that reaches it on SetArray.
    ScriptingArrayOrListField listField(holder, list);
    EXPECT_TRUE(listField.IsList());
    // Creating the accessor must not change the object: the new list is visible through the
    // accessor but not yet in the field.
    EXPECT_EQ(holder->list, nullptr);
    ScriptingArrayPtr items = listField.GetArray(count);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(count, 0);
    listField.SetArray(values, 2);
    ASSERT_NE(holder->list, nullptr);
    EXPECT_EQ(holder->list->_items, values);
    EXPECT_EQ(holder->list->_size, 2);
    // The array has three items, so a count of 99 ends up as a size of 3.
    listField.SetArray(values, 99); // a count past the items is cut to them
    EXPECT_EQ(holder->list->_size, 3);
    EXPECT_EQ(GetListItemsField(holder->list->klass)->name, "_items");
    EXPECT_EQ(GetListItemsField(g_Holder), nullptr);

    // Embedded values: the field offsets count a header they do not have.
    struct Embedded
    {
        ScriptArray* numbers;
    };
    // Holds the array pointer at its very start, with no object header in front.
    Embedded embedded{values};
    // Built by hand, because no registered class has this layout. The offset equals the header
    // size, so after the accessor's step back it refers to the first byte of embedded.
    ScriptField fakeField;
    fakeField.name = "numbers";
    fakeField.type = numbers->type;
    fakeField.offset = int32_t(kObjectHeaderSize);
    ScriptingArrayOrListField embeddedField(&embedded, &fakeField);
    EXPECT_EQ(embeddedField.GetArray(count), values);

    std::string message;
    ReportUnsupportedEnumType(message, ScriptingClassGetFieldFromName(g_Holder, "wide"));
    EXPECT_EQ(message, "Unsupported enum type 'System.Int64' used for field 'wide' in class 'Holder'");

    ScriptingFieldPtr child = ScriptingClassGetFieldFromName(g_Holder, "child");
    // Without store, the caller gets a usable object while the field stays null.
    ScriptingObjectPtr made = GetOrCreateFieldObject(child, holder, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(holder->child, nullptr);
    ScriptingObjectPtr stored = GetOrCreateFieldObject(child, holder, true);
    EXPECT_EQ(holder->child, stored);
    // A second request returns the object stored before and does not create another.
    EXPECT_EQ(GetOrCreateFieldObject(child, holder, true), stored);
}

// Runs the log preprocessor through its outcomes: with a location suffix, without one, switched
// off by the mode, and with a throwing utility.
TEST(ScriptingBackend, LogPreprocessorExtractsAndPostprocessesTheScriptTrace)
{
    struct Case
    {
        int mode;
        bool throws;
        const char* stackTrace;
        const char* processed;
        const char* console;
    };
    // In the last two rows both traces stay empty, and just the throwing case leaves a console
    // line.
    const Case cases[] = {
        {kLogModeLog, false, "Game.Die:Roll ()\n[Die.cpp line 12]", "stripped Game.Die:Roll ()\n[Die.cpp line 12]", ""},
        {kLogModeLog | kLogModeMayIgnoreLineNumber, false, "Game.Die:Roll ()", "stripped Game.Die:Roll ()", ""},
        {kLogModeLog | kLogModeDontExtractStacktrace, false, "", "", ""},
        {kLogModeLog, true, "", "", "Failed to extract kestrun stacktrace from Log message\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ConsoleCapture capture;
        g_ExtractThrows = c.throws;
        std::string processed, trace, file = "Die.cpp";
        int line = 12;
        ExtractScriptingStacktraceForLog("message", processed, trace, 0, file, line, c.mode, 0);
        EXPECT_EQ(trace, c.stackTrace);
        EXPECT_EQ(processed, c.processed);
        EXPECT_EQ(g_Console, c.console);
    }
    // Reset because later tests use the same utility and expect a trace.
    g_ExtractThrows = false;
    // The project folder is handed over once, before the first postprocessing.
    EXPECT_EQ(g_ProjectFolderCalls, 1);
    EXPECT_EQ(g_ProjectFolder, "KESTRUNTOBEIMPLEMENTED");

    // Off the main thread the preprocessor does nothing.
    std::string processed, trace, file;
    int line = 0;
    // Joined at once, so the captured locals are still alive while the thread runs and its result
    // can be read without a race.
    std::thread([&] { ExtractScriptingStacktraceForLog("m", processed, trace, 0, file, line, kLogModeLog, 0); }).join();
    EXPECT_EQ(trace, "");
}

// Fixes what the query functions answer for null input and for things that do not exist, which
// lets callers chain them without testing each step.
TEST(ScriptingBackend, QueriesAnswerNoneForNone)
{
    EXPECT_EQ(ScriptingClassGetParent(nullptr), nullptr);
    // The root class has no parent; loops that walk up the hierarchy rely on this null to stop.
    EXPECT_EQ(ScriptingClassGetParent(ScriptGetCorlib().objectClass), nullptr);
    EXPECT_EQ(ScriptingClassFindMethod(nullptr, "x", -1, 0), nullptr);
    // The constructor has no parameters, so index 0 is already out of range.
    EXPECT_EQ(ScriptingMethodGetParameterType(ScriptingClassFindMethod(g_Holder, ".ctor", 0, 0), 0), nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(nullptr), 0);
    EXPECT_EQ(ScriptingStringToCoreString(nullptr), "");
    // Static does not take away public; the answer depends on the access part of the flags.
    EXPECT_TRUE(IsPublicFieldFlags(kScriptFieldPublic | kScriptFieldStatic));
    EXPECT_FALSE(IsPublicFieldFlags(kScriptFieldPrivate));
    EXPECT_FALSE(IsPublicFieldFlags(kScriptFieldFamily));
    EXPECT_EQ(ScriptingTypeGetTypeCode(ScriptingFieldGetType(ScriptingClassGetFieldFromName(g_Holder, "numbers"))), 29);
    // The length is explicit, so the zero byte in the middle is kept and all four characters come
    // back.
    EXPECT_EQ(ScriptingStringToCoreString(ScriptingStringNewWithLength("ab\0c", 4)), std::string("ab\0c", 4));
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(g_Holder, fields);
    // Holder's own four fields are listed; the reference data inherited from its parent is not
    // among them.
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_STREQ(ScriptingFieldGetName(fields[0]), "numbers");
    EXPECT_EQ(ScriptingSystemTypeGetClass(ScriptingClassToSystemType(g_Holder)), g_Holder);
}
int g_ModuleICallsRegistered = 0;

// With no callbacks set, start-up has to call the registration function of each engine module
// instead.
TEST(ScriptingBackend, WithoutAModuleRegistrationTheEngineModulesRegisterTheirCalls)
{
    RegisterModule(EngineModule{nullptr, [] { ++g_ModuleICallsRegistered; }});
    SetInternalCallRegistrations(nullptr, nullptr);
    // A second start in the same process, which must reuse the existing root domain.
    InitializeScriptingRuntime();
    EXPECT_EQ(g_ModuleICallsRegistered, 1);
    // Starting again keeps the one root domain.
    EXPECT_STREQ(ScriptDomainGetName(ScriptingDomainGetCurrent()), "KESTRUN Root Domain");
    // Puts the callbacks back, since the registrations are shared with the other tests.
    SetInternalCallRegistrations(RegisterAllCallsForTest, RegisterModuleCallsForTest);
}

// Checks every class query against one table, so a change that helps one kind of class and breaks
// another shows up.
TEST(ScriptingBackend, ClassQueriesAnswerEachKindOfClass)
{
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    ScriptingClassPtr wideEnum = FindScriptingClass("TevloEngine.dll", "Tests", "WideEnum");
    ScriptingClassPtr intArray = ScriptingClassGetArrayClass(c.int32Class, 1);
    ScriptingClassPtr intList = ScriptGetGenericListClass(c.int32Class);
    ASSERT_NE(wideEnum, nullptr);
    ASSERT_NE(intArray, nullptr);
    ASSERT_NE(intList, nullptr);
    struct Case
    {
        const char* what;
        ScriptingClassPtr klass;
        bool valueType, isEnum, abstract, interface, generic, genericList;
        int enumBaseCode;
        int arrayElementSize;
    };
    // The last column is the space one element takes in an array: a pointer for classes,
    // interfaces, arrays and lists, 8 bytes for the 64-bit enum and 4 for Int32.
    const Case cases[] = {
        {"reference class", g_Holder, false, false, false, false, false, false, 0, int(sizeof(void*))},
        {"abstract class", g_Shape, false, false, true, false, false, false, 0, int(sizeof(void*))},
        {"interface", g_Measured, false, false, false, true, false, false, 0, int(sizeof(void*))},
        {"enum", wideEnum, true, true, false, false, false, false, kScriptTypeI8, 8},
        {"value type", c.int32Class, true, false, false, false, false, false, 0, 4},
        {"array", intArray, false, false, false, false, false, false, 0, int(sizeof(void*))},
        {"list", intList, false, false, false, false, false, true, 0, int(sizeof(void*))},
        // Named "List`1" in the core library: the open definition counts too.
        {"list definition", c.listDefinitionClass, false, false, false, false, true, true, 0, int(sizeof(void*))},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(ScriptingClassIsValueType(k.klass), k.valueType);
        EXPECT_EQ(ScriptingClassIsEnum(k.klass), k.isEnum);
        EXPECT_EQ(ScriptingClassIsAbstract(k.klass), k.abstract);
        EXPECT_EQ(ScriptingClassIsInterface(k.klass), k.interface);
        EXPECT_EQ(ScriptingClassIsGeneric(k.klass), k.generic);
        EXPECT_EQ(IsScriptingGenericList(k.klass), k.genericList);
        // Classes that are not enums have no base type and are expected to give code 0.
        EXPECT_EQ(ScriptingTypeGetTypeCode(ScriptingClassGetEnumBaseType(k.klass)), k.enumBaseCode);
        EXPECT_EQ(ScriptingClassGetArrayElementSize(k.klass), k.arrayElementSize);
        EXPECT_TRUE(ScriptingClassIsSubclassOf(k.klass, k.klass)); // a class derives from itself
        EXPECT_EQ(ScriptingClassGetFlags(k.klass) & kScriptClassInterface, k.interface ? uint32_t(kScriptClassInterface) : 0u);
    }
    // Derivation through parents and implemented interfaces, never backwards.
    EXPECT_TRUE(ScriptingClassIsSubclassOf(g_Square, g_Shape));
    // Square does not name the interface itself; it gets it through Shape.
    EXPECT_TRUE(ScriptingClassIsSubclassOf(g_Square, g_Measured));
    EXPECT_FALSE(ScriptingClassIsSubclassOf(g_Shape, g_Square));
    EXPECT_FALSE(ScriptingClassIsSubclassOf(g_Holder, g_Measured));
    EXPECT_EQ(ScriptingClassGetParent(g_Square), g_Shape);
    EXPECT_STREQ(ScriptingClassGetName(g_Square), "Square");
    EXPECT_STREQ(ScriptingClassGetNamespace(g_Square), "Tests");
    EXPECT_EQ(ScriptingClassGetImage(g_Square), ScriptImageFind("TevloEngine.dll"));
    EXPECT_EQ(ScriptingClassGetImage(c.int32Class), ScriptingGetCorlibImage());
    // Element sizes come from the array class; instance sizes from the real layout.
    EXPECT_EQ(ScriptingClassGetElementSize(intArray), 4);
    EXPECT_EQ(ScriptingClassGetElementSize(ScriptingClassGetArrayClass(g_Holder, 1)), int(sizeof(void*)));
    EXPECT_EQ(ScriptingClassGetInstanceSize(g_Square), int(sizeof(Square)));
    EXPECT_EQ(ScriptingTypeGetClass(ScriptingClassGetType(g_Square)), g_Square);
    // For an array type this query goes through to the element class and does not return the array
    // class.
    EXPECT_EQ(ScriptingTypeGetClassOrElementClass(ScriptingClassGetType(intArray)), c.int32Class);
    EXPECT_EQ(ScriptingTypeGetName(ScriptingClassGetType(intArray)), "System.Int32[]");
    EXPECT_EQ(GetScriptingDomain(), ScriptingDomainGetCurrent());
}

// Checks how name, parameter count and flags together select a method, and then which override an
// object really uses.
TEST(ScriptingBackend, FindMethodFollowsCountFlagsAndParents)
{
    ScriptingMethodPtr shapeArea = ScriptingClassFindMethod(g_Shape, "Area", 0, 0);
    ScriptingMethodPtr squareArea = ScriptingClassFindMethod(g_Square, "Area", 0, kScriptFindThisClassOnly);
    ScriptingMethodPtr scale = ScriptingClassFindMethod(g_Shape, "Scale", 1, 0);
    ScriptingMethodPtr count = ScriptingClassFindMethod(g_Shape, "Count", 0, 0);
    ASSERT_NE(shapeArea, nullptr);
    ASSERT_NE(squareArea, nullptr);
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(count, nullptr);
    // The base method and the override must be distinct, or the table could not tell which of them
    // a lookup found.
    ASSERT_NE(shapeArea, squareArea);
    struct Case
    {
        ScriptingClassPtr klass;
        const char* name;
        int parameterCount;
        int flags;
        ScriptingMethodPtr expected;
    };
    // A count of -1 accepts any number of parameters. The flags narrow the search to the class
    // itself, to static or instance methods, or to methods without parameters.
    const Case cases[] = {
        {g_Square, "Area", 0, 0, squareArea},                     // the class's own method before its parent's
        {g_Square, "Scale", 1, 0, scale},                         // found in the parent
        {g_Square, "Scale", -1, 0, scale},                        // any count
        {g_Square, "Scale", 2, 0, nullptr},                       // wrong count
        {g_Square, "Scale", 1, kScriptFindThisClassOnly, nullptr}, // the parent is not searched
        {g_Shape, "Count", -1, kScriptFindInstance, nullptr},
        {g_Shape, "Count", -1, kScriptFindStatic, count},
        {g_Shape, "Area", -1, kScriptFindStatic, nullptr},
        {g_Shape, "Scale", -1, kScriptFindNoParameters, nullptr},
        {g_Shape, "Area", -1, kScriptFindNoParameters | kScriptFindInstance, shapeArea},
        {g_Shape, "area", -1, 0, nullptr},                        // names are case-sensitive
        {g_Shape, "Missing", -1, 0, nullptr},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.name) + " " + std::to_string(k.parameterCount) + " " + std::to_string(k.flags));
        EXPECT_EQ(ScriptingClassFindMethod(k.klass, k.name, k.parameterCount, k.flags), k.expected);
    }

    std::vector<ScriptingMethodPtr> own;
    ScriptingClassGetMethods(g_Square, own);
    ASSERT_EQ(own.size(), 2u); // own methods only, in registration order
    EXPECT_EQ(own[0], squareArea);
    EXPECT_STREQ(ScriptingMethodGetName(own[1]), "ScaleF");
    EXPECT_EQ(ScriptingMethodGetClass(scale), g_Shape);
    EXPECT_TRUE(ScriptingMethodIsInstance(scale));
    EXPECT_FALSE(ScriptingMethodIsInstance(count));
    EXPECT_EQ(ScriptingMethodGetParameterCount(scale), 1);
    EXPECT_EQ(ScriptingTypeGetTypeCode(ScriptingMethodGetParameterType(scale, 0)), kScriptTypeI4);
    // An index past the end or below zero gives null and does not read outside the parameter list.
    EXPECT_EQ(ScriptingMethodGetParameterType(scale, 1), nullptr);
    EXPECT_EQ(ScriptingMethodGetParameterType(scale, -1), nullptr);
    EXPECT_EQ(ScriptingTypeGetTypeCode(ScriptingMethodGetReturnType(own[1])), kScriptTypeR4);

    // The override that the object's class uses, also through the interface.
    ScriptingObjectPtr square = ScriptingObjectNew(g_Square);
    EXPECT_EQ(ScriptingObjectGetVirtualMethod(square, shapeArea), squareArea);
    // Starts from the interface's abstract method and must still reach Square's version, two steps
    // away through Shape.
    EXPECT_EQ(ScriptingObjectGetVirtualMethod(square, ScriptingClassFindMethod(g_Measured, "Area", 0, 0)), squareArea);
    EXPECT_EQ(ScriptingObjectGetVirtualMethod(square, scale), scale); // not virtual
}

// Covers calls with an argument list: the values arrive, the refused calls produce exceptions, and
// the raw pointer form works too.
TEST(ScriptingBackend, InvokeWithAnArgumentListPassesItsPointers)
{
    auto* square = static_cast<Square*>(ScriptingObjectNew(g_Square));
    square->side = 5;
    ScriptingMethodPtr scale = ScriptingClassFindMethod(g_Square, "Scale", 1, 0);
    ScriptingMethodPtr check = ScriptingClassFindMethod(g_Square, "Check", 1, 0);
    // Deliberately not null at the start; the check after the first call would fail if the call
    // did not clear it.
    ScriptingObjectPtr exception = square; // cleared by every call

    ScriptingArguments arguments;
    arguments.AddInt(3);
    ScriptingObjectPtr result = ScriptingInvokeMethod(scale, square, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    // The side of 5 times the factor of 3 gives 15, so both the object and the argument were
    // passed correctly.
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(result)), 15);

    // A non-zero integer reaches a Boolean parameter as true, whatever its low byte.
    ScriptingArguments flag;
    // 0x100 is non-zero but its low byte is zero, so passing the integer's address unchanged would
    // deliver false.
    flag.AddBoolean(0x100);
    g_ShapeChecks = 0;
    ScriptingInvokeMethod(check, square, flag, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(g_ShapeChecks, 1);
    EXPECT_TRUE(g_LastCheck);

    // Failures come back as exceptions, never as a call through a missing argument.
    struct Case
    {
        const char* what;
        ScriptingMethodPtr method;
        ScriptingObjectPtr self;
        int argumentCount;
        ScriptingClassPtr exceptionClass;
    };
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    // Each of these calls must come back with null and an exception of the given class, without
    // running the method.
    const Case cases[] = {
        {"too few arguments", scale, square, 0, c.argumentExceptionClass},
        {"instance method without an object", scale, nullptr, 1, c.nullReferenceExceptionClass},
        {"no method", nullptr, square, 0, c.missingMethodExceptionClass},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        ScriptingArguments list;
        for (int i = 0; i < k.argumentCount; ++i)
            list.AddInt(1);
        g_ShapeChecks = 0;
        exception = nullptr;
        EXPECT_EQ(ScriptingInvokeMethod(k.method, k.self, list, &exception), nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(ScriptingObjectGetClass(exception), k.exceptionClass);
    }
    // A missing reference argument arrives as null.
    ScriptingArguments empty;
    // Unlike a missing integer, which raises an argument exception, a missing reference is passed
    // as null, and Named answers -1 for it.
    result = ScriptingInvokeMethod(ScriptingClassFindMethod(g_Square, "Named", 1, 0), square, empty, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(result)), -1);

    // The pointer form stays for callers that build their own argument arrays.
    int32_t factor = 2;
    // The caller supplies the address of each value type itself; 5 times 2 gives the 10 expected
    // below.
    void* raw[] = {&factor};
    result = ScriptingInvokeMethod(scale, square, raw, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(result)), 10);
}

// Guards the building of the suffix in a growing string; a fixed buffer of the exception-message
// size would cut it.
TEST(ScriptingBackend, LongStackTracesKeepTheirWholeText)
{
    // A trace far past the exception-message buffer still gets its line suffix.
    std::string file(kScriptingExceptionMessageBufferSize, 'f');
    std::string processed, trace;
    int line = 7;
    ExtractScriptingStacktraceForLog("m", processed, trace, 0, file, line, kLogModeLog, 0);
    // The file name alone has 5120 characters; with the 16 of the frame, 2 before the name and 8
    // after it, the trace is 5146 long and must arrive whole.
    EXPECT_EQ(trace, "Game.Die:Roll ()\n[" + file + " line 7]");
    EXPECT_EQ(processed, "stripped " + trace);
}
} // namespace
