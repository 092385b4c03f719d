/*
 * Tests the scripting backend against a small set of managed classes built here. A global
 * environment starts the runtime once, registers the classes and finishes their image before the
 * first test; the tests share that runtime and the global class pointers. Stub functions stand for
 * the engine's internal-call registration and stack-trace utility, and record in globals what the
 * backend did with them. Log output is caught through a console intercept that a test holds for
 * the length of a scope.
 */
#include <gtest/gtest.h>
#include <cstdarg>
#include <string>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingFieldAccess.h"

namespace
{
// Starts as true, the failing value, so the start-up test also fails if the registration callback
// never ran. The order fields start at 0 for the same reason.
bool g_DomainExistedDuringRegistration = true;
int g_RegistrationOrder = 0;
int g_AllCallsOrder = 0;
int g_ModuleCallsOrder = 0;

// Just an address to register and look up again; nothing here calls it.
void GetPositionStub() {}
void RegisterAllCallsForTest()
{
    g_DomainExistedDuringRegistration = ScriptingDomainGetCurrent() != nullptr;
    g_AllCallsOrder = ++g_RegistrationOrder;
    // Registered without a parameter list, while the start-up test looks it up with one.
    RegisterInternalCall("TevloEngine.Transform::INTERNAL_get_position", reinterpret_cast<const void*>(&GetPositionStub));
}
void RegisterModuleCallsForTest() { g_ModuleCallsOrder = ++g_RegistrationOrder; }

struct TevloExceptionObject : ScriptExceptionObject
{
    ScriptString* tevloStackTrace;
};

// The 64-bit underlying type is the point: the enum report test expects System.Int64 in its
// message.
enum class WideEnum : int64_t { A };

// The managed class most tests work on. It derives from the engine object type, so it carries the
// reference data as well as one field of each kind the field tests need: array, list, object and
// enum.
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
    // The formatted text becomes "refused 7", which the constructor test looks for in the console
    // and in the extracted information.
    void Construct() { RaiseArgumentException("refused %d", 7); }
};

// The engine's stack-trace utility as the layer expects to find it.
bool g_ExtractThrows = false;
// Counts over the whole process, since the folder is expected to be handed over a single time.
int g_ProjectFolderCalls = 0;
std::string g_ProjectFolder;
ScriptString* ExtractStackTrace()
{
    // Switched on by the log test to make extraction fail inside managed code.
    if (g_ExtractThrows)
        RaiseArgumentException("extract failed");
    return ScriptStringNew("Game.Die:Roll ()");
}
void SetProjectFolder(ScriptString* folder)
{
    ++g_ProjectFolderCalls;
    g_ProjectFolder = ScriptingStringToCoreString(folder);
}
ScriptString* PostprocessStacktrace(ScriptString* trace, bool strip)
{
    // The prefix shows in the result which strip value the backend passed.
    std::string text = (strip ? "stripped " : "raw ") + ScriptingStringToCoreString(trace);
    return ScriptStringNew(text.c_str());
}
void ExtractStringFromExceptionInternal(ScriptObject* exception, ScriptString** message, ScriptString** trace)
{
    // Joins the full class name and the message, as in "System.ArgumentException: refused 7".
    std::string text = exception->klass->fullName.c_str() + std::string(": ") + ScriptExceptionGetMessage(exception).c_str();
    *message = ScriptStringNew(text.c_str());
    *trace = ScriptStringNew(ScriptExceptionGetStackTrace(exception).c_str());
}
// Has no fields because the methods registered on it are free functions that take no instance.
struct StackTraceUtilityObject : ScriptObject
{
};

ScriptClass* g_Holder;
ScriptClass* g_Throwing;

struct BackendEnvironment : testing::Environment
{
    void SetUp() override
    {
        // Must come before the runtime is initialised, because start-up itself runs these
        // callbacks, ahead of creating the root domain.
        SetInternalCallRegistrations(RegisterAllCallsForTest, RegisterModuleCallsForTest);
        const char* argv[] = {"player", "-batchmode"};
        InitializeScriptingRuntime(2, argv);

        ScriptImage* engine = ScriptImageCreate("TevloEngine.dll");
        ScriptClassBuilder<TevloExceptionObject>(engine, "TevloEngine", "TevloException", ScriptGetCorlib().exceptionClass)
            .Field("tevloStackTrace", &TevloExceptionObject::tevloStackTrace, kScriptFieldPrivate);
        ScriptClassBuilder<ScriptReferenceData>(engine, "TevloEngine", "ReferenceData", nullptr)
            .Field("instanceID", &ScriptReferenceData::instanceID)
            .Field("cachedPtr", &ScriptReferenceData::cachedPtr);
        // Kept in a variable because Holder is registered with it as its base, which gives Holder
        // the inherited reference data field.
        ScriptClass* object = ScriptClassBuilder<ScriptEngineObject>(engine, "TevloEngine", "Object", nullptr)
                                  .Field("m_TevloRuntimeReferenceData", &ScriptEngineObject::m_TevloRuntimeReferenceData,
                                      kScriptFieldPrivate);
        ScriptRegisterEnum<WideEnum>(engine, "Tests", "WideEnum");
        g_Holder = ScriptClassBuilder<Holder>(engine, "Tests", "Holder", object)
                       .Field("numbers", &Holder::numbers)
                       .Field("list", &Holder::list)
                       .Field("child", &Holder::child)
                       .Field("wide", &Holder::wide)
                       .Method<&Holder::Construct>(".ctor");
        g_Throwing = ScriptClassBuilder<ThrowingCtor>(engine, "Tests", "ThrowingCtor", nullptr)
                         .Method<&ThrowingCtor::Construct>(".ctor");
        ScriptClassBuilder<StackTraceUtilityObject>(engine, "TevloEngine", "StackTraceUtility", nullptr)
            .Method<&ExtractStackTrace>("ExtractStackTrace")
            .Method<&SetProjectFolder>("SetProjectFolder")
            .Method<&PostprocessStacktrace>("PostprocessStacktrace")
            .Method<&ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal");
        // A failed finish stops the set-up with the runtime's own error text, as the tests depend
        // on these classes.
        RtString error;
        ASSERT_TRUE(ScriptImageFinish(engine, &error)) << error;
    }
};
// Added while globals are initialised, so it is in place before the tests run. GoogleTest takes
// ownership of the environment and deletes it.
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new BackendEnvironment);

// Console output of the code under test.
std::string g_Console;
int CaptureConsole(int, const char* format, va_list args)
{
    // One message longer than 8191 characters would be cut here; the expected texts are far
    // shorter.
    char buffer[8192];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_Console += buffer;
    return 0;
}
// Clears the collected text and takes over the console until the end of the scope. Captures must
// not be nested: the inner destructor would remove the intercept for the outer one too.
struct ConsoleCapture
{
    ConsoleCapture()
    {
        g_Console.clear();
        SetConsolePrintIntercept(CaptureConsole);
    }
    ~ConsoleCapture() { SetConsolePrintIntercept(nullptr); }
};

TEST(ScriptingBackend, StartUpRegistersCallsBeforeTheRootDomain)
{
    EXPECT_FALSE(g_DomainExistedDuringRegistration);
    // The shared counter gives 1 to the general calls and 2 to the module calls, which fixes their
    // order.
    EXPECT_EQ(g_AllCallsOrder, 1);
    EXPECT_EQ(g_ModuleCallsOrder, 2);
    ASSERT_NE(ScriptingDomainGetCurrent(), nullptr);
    EXPECT_STREQ(ScriptDomainGetName(ScriptingDomainGetCurrent()), "KESTRUN Root Domain");
    // The signature in brackets must not hinder the match with the name registered without one.
    EXPECT_EQ(ScriptLookupInternalCall("TevloEngine.Transform::INTERNAL_get_position(TevloEngine.Vector3&)"),
        reinterpret_cast<const void*>(&GetPositionStub));
    EXPECT_STREQ(ScriptRuntimeGetCommandLineArgument(1), "-batchmode");
    EXPECT_TRUE(SetScriptingRuntimePaths("Data/Managed", "Data/Managed"));
    EXPECT_STREQ(ScriptRuntimeGetDataFolder(), "Data/Managed");
}

// Runs a raising function and returns the message, with the exception's class in klass. A function
// that does not raise yields a null class and "not raised", which matches no table row. It takes a
// plain function pointer, so the lambdas passed in cannot capture.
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
        void (*raise)();
        ScriptClass* klass;
        const char* message;
    };
    // Rows worth noting: a class name that does not exist falls back to System.Exception,
    // RaiseNullException gives an empty message, and ScriptingNullCheck gives "(null)" for a null
    // pointer and for a plain 0 alike.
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
    // A value other than zero passes through the check unchanged.
    EXPECT_EQ(ScriptingNullCheck(5), 5);

    // Long messages are cut to the buffer.
    ScriptClass* klass = nullptr;
    std::string longMessage = RaiseAndCatch([] { RaiseArgumentException("%s", std::string(9000, 'x').c_str()); }, &klass);
    // One character of the buffer goes to the terminating zero, hence the size less one.
    EXPECT_EQ(longMessage.size(), size_t(kScriptingExceptionMessageBufferSize - 1));
}

TEST(ScriptingBackend, WrapperLinkReadsAndWritesTheReferenceData)
{
    ScriptingObjectPtr wrapper = ScriptingObjectNew(g_Holder);
    // Serves as an address to store; its value is not used.
    int native = 0;
    SetInstanceIDOnScriptingObject(wrapper, -12);
    SetCachedPtrOnScriptingObject(wrapper, &native);
    EXPECT_EQ(GetInstanceIDFromScriptingObject(wrapper), -12);
    EXPECT_EQ(GetCachedPtrFromScriptingObject(wrapper), &native);
    // Reads the struct member directly, which shows that the setter wrote to the real field and
    // not to some place only the getter knows.
    EXPECT_EQ(static_cast<ScriptEngineObject*>(wrapper)->m_TevloRuntimeReferenceData.instanceID, -12);
    SetCachedPtrOnScriptingObject(wrapper, nullptr);
    EXPECT_EQ(GetCachedPtrFromScriptingObject(wrapper), nullptr);
    EXPECT_EQ(GetInstanceIDFromScriptingObject(wrapper), -12); // kept after the native side goes
    EXPECT_EQ(GetInstanceIDFromScriptingObject(nullptr), 0);
    EXPECT_EQ(GetCachedPtrFromScriptingObject(nullptr), nullptr);
    // The field is found through the derived class although its base declares it. An offset equal
    // to the header size means that no other field comes before it.
    ScriptingFieldPtr data = ScriptingClassGetFieldFromName(g_Holder, "m_TevloRuntimeReferenceData");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ScriptingFieldGetOffset(data), int(kObjectHeaderSize));
}

TEST(ScriptingBackend, EngineClassLookupLogsUnlessQuiet)
{
    ConsoleCapture capture;
    EXPECT_NE(GetEngineScriptingClass("Object"), nullptr);
    EXPECT_EQ(g_Console, "");
    // The second argument asks for silence: the result is null as in the call below, but nothing
    // is logged.
    EXPECT_EQ(GetEngineScriptingClass("Missing", true), nullptr);
    EXPECT_EQ(g_Console, "");
    EXPECT_EQ(GetEngineScriptingClass("Missing"), nullptr);
    EXPECT_NE(g_Console.find("Mono Class Missing couldn't be found! This might lead to random crashes later on!"), std::string::npos)
        << g_Console;
    // Mind the argument order: the class name comes first here, while FindScriptingClass takes
    // image, namespace, then name.
    EXPECT_EQ(GetEngineScriptingClassInNamespace("Holder", "Tests"), g_Holder);
    EXPECT_EQ(FindScriptingClass("TevloEngine.dll", "Tests", "Holder"), g_Holder);
    // The image is found with or without its file extension, and its name is reported without it.
    EXPECT_EQ(FindScriptingClass("TevloEngine", "Tests", "Holder"), g_Holder);
    EXPECT_STREQ(ScriptingClassGetImageName(g_Holder), "TevloEngine");
}

TEST(ScriptingBackend, ThrowingDefaultConstructorIsLoggedWithItsTrace)
{
    ConsoleCapture capture;
    // Creation does not run the constructor; the next call does, and it logs the exception instead
    // of letting it reach the test.
    ScriptingObjectPtr o = ScriptingObjectNew(g_Throwing);
    ScriptingObjectCallDefaultConstructor(o);
    EXPECT_NE(g_Console.find("System.ArgumentException: refused 7"), std::string::npos) << g_Console;
    EXPECT_NE(g_Console.find("Tests.ThrowingCtor:.ctor ()"), std::string::npos) << g_Console;

    ScriptingObjectPtr exception = nullptr;
    // This variant hands the exception to the caller, and returns true when there is one.
    EXPECT_TRUE(ScriptingObjectRunDefaultConstructor(o, &exception));
    ASSERT_NE(exception, nullptr);
    ScriptingExceptionInfo info;
    ExtractScriptingExceptionInfo(exception, info);
    EXPECT_EQ(info.message, "System.ArgumentException: refused 7");
    // No source position is known for the exception, so a fixed text and line -1 take its place.
    EXPECT_EQ(info.file, "currently not available on kestrun");
    EXPECT_EQ(info.line, -1);
}

TEST(ScriptingBackend, ArrayAndListFieldsForSerialization)
{
    auto* holder = static_cast<Holder*>(ScriptingObjectNew(g_Holder));
    ScriptingFieldPtr numbers = ScriptingClassGetFieldFromName(g_Holder, "numbers");
    ScriptingFieldPtr list = ScriptingClassGetFieldFromName(g_Holder, "list");
    int count = 0;

    ScriptingArrayOrListField arrayField(holder, numbers);
    EXPECT_FALSE(arrayField.IsList());
    EXPECT_EQ(arrayField.GetElementClass(), ScriptGetCorlib().int32Class);
    EXPECT_EQ(arrayField.GetArray(count), nullptr);
    EXPECT_EQ(count, -1); // the field holds no array
    // Three elements of four bytes each. The 7 at index 2 is read back through the holder to show
    // that the field refers to this same array.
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
    EXPECT_EQ(holder->list, nullptr);
    // An empty list field gives an array and count 0, unlike the empty array field above with its
    // null and -1.
    ScriptingArrayPtr items = listField.GetArray(count);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(count, 0);
    // The list takes over the three-element array but reports size 2, so capacity and size may
    // differ.
    listField.SetArray(values, 2);
    ASSERT_NE(holder->list, nullptr);
    EXPECT_EQ(holder->list->_items, values);
    EXPECT_EQ(holder->list->_size, 2);
    listField.SetArray(values, 99); // a count past the items is cut to them
    EXPECT_EQ(holder->list->_size, 3);
    EXPECT_EQ(GetListItemsField(holder->list->klass)->name, "_items");
    // A class that is not a list has no items field to offer.
    EXPECT_EQ(GetListItemsField(g_Holder), nullptr);

    // Embedded values: the field offsets count a header they do not have.
    struct Embedded
    {
        ScriptArray* numbers;
    };
    // This struct has no object header, so its array pointer sits at offset 0.
    Embedded embedded{values};
    ScriptField fakeField;
    fakeField.name = "numbers";
    fakeField.type = numbers->type;
    // Field offsets are counted from the start of an object. The accessor must take the header
    // size off again for embedded data, which here leaves 0, the place of the pointer in the
    // struct.
    fakeField.offset = int32_t(kObjectHeaderSize);
    ScriptingArrayOrListField embeddedField(&embedded, &fakeField);
    EXPECT_EQ(embeddedField.GetArray(count), values);

    std::string message;
    ReportUnsupportedEnumType(message, ScriptingClassGetFieldFromName(g_Holder, "wide"));
    EXPECT_EQ(message, "Unsupported enum type 'System.Int64' used for field 'wide' in class 'Holder'");

    ScriptingFieldPtr child = ScriptingClassGetFieldFromName(g_Holder, "child");
    // With false the new object is returned but the field stays null. With true it is stored, and
    // asking again returns the stored object instead of a second one.
    ScriptingObjectPtr made = GetOrCreateFieldObject(child, holder, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(holder->child, nullptr);
    ScriptingObjectPtr stored = GetOrCreateFieldObject(child, holder, true);
    EXPECT_EQ(holder->child, stored);
    EXPECT_EQ(GetOrCreateFieldObject(child, holder, true), stored);
}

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
    // The first row gets the file and line added below the trace, and the second leaves them out
    // because of its flag. The third skips extraction, so both texts stay empty. The fourth raises
    // during extraction: both texts stay empty and one line goes to the console.
    const Case cases[] = {
        {kLogModeLog, false, "Game.Die:Roll ()\n[Die.cpp line 12]", "stripped Game.Die:Roll ()\n[Die.cpp line 12]", ""},
        {kLogModeLog | kLogModeMayIgnoreLineNumber, false, "Game.Die:Roll ()", "stripped Game.Die:Roll ()", ""},
        {kLogModeLog | kLogModeDontExtractStacktrace, false, "", "", ""},
        {kLogModeLog, true, "", "", "Failed to extract kestrun stacktrace from Log message\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // A new capture for each row empties the text, so the console can be compared exactly.
        ConsoleCapture capture;
        g_ExtractThrows = c.throws;
        std::string processed, trace, file = "Die.cpp";
        int line = 12;
        ExtractScriptingStacktraceForLog("message", processed, trace, 0, file, line, c.mode, 0);
        EXPECT_EQ(trace, c.stackTrace);
        EXPECT_EQ(processed, c.processed);
        EXPECT_EQ(g_Console, c.console);
    }
    // Must be reset before the thread check below, or an empty trace there could come from the
    // failing stub instead of from the thread test. Later tests share the flag too.
    g_ExtractThrows = false;
    // The project folder is handed over once, before the first postprocessing.
    EXPECT_EQ(g_ProjectFolderCalls, 1);
    EXPECT_EQ(g_ProjectFolder, "KESTRUNTOBEIMPLEMENTED");

    // Off the main thread the preprocessor does nothing.
    std::string processed, trace, file;
    int line = 0;
    // Joined at once, because the lambda writes to locals by reference and the trace is read on
    // the next line. The same mode does produce a trace on the main thread.
    std::thread([&] { ExtractScriptingStacktraceForLog("m", processed, trace, 0, file, line, kLogModeLog, 0); }).join();
    EXPECT_EQ(trace, "");
}

TEST(ScriptingBackend, QueriesAnswerNoneForNone)
{
    EXPECT_EQ(ScriptingClassGetParent(nullptr), nullptr);
    EXPECT_EQ(ScriptingClassGetParent(ScriptGetCorlib().objectClass), nullptr);
    EXPECT_EQ(ScriptingClassFindMethod(nullptr, "x", -1, 0), nullptr);
    // The constructor takes no parameters, so index 0 is already out of range and the answer is
    // null.
    EXPECT_EQ(ScriptingMethodGetParameterType(ScriptingClassFindMethod(g_Holder, ".ctor", 0, 0), 0), nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(nullptr), 0);
    EXPECT_EQ(ScriptingStringToCoreString(nullptr), "");
    // Being static does not affect the answer; family access does not count as public.
    EXPECT_TRUE(IsPublicFieldFlags(kScriptFieldPublic | kScriptFieldStatic));
    EXPECT_FALSE(IsPublicFieldFlags(kScriptFieldPrivate));
    EXPECT_FALSE(IsPublicFieldFlags(kScriptFieldFamily));
    EXPECT_EQ(ScriptingTypeGetTypeCode(ScriptingFieldGetType(ScriptingClassGetFieldFromName(g_Holder, "numbers"))), 29);
    // The explicit length of 4 keeps the zero character in the middle; a string cut at that zero
    // would be "ab".
    EXPECT_EQ(ScriptingStringToCoreString(ScriptingStringNewWithLength("ab\0c", 4)), std::string("ab\0c", 4));
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(g_Holder, fields);
    // Just the four fields Holder declares, in order of registration; the inherited reference data
    // is not among them. The assertion ends the test before fields[0] is read from an empty
    // vector.
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_STREQ(ScriptingFieldGetName(fields[0]), "numbers");
    // Going to the system type and back must give the same class pointer.
    EXPECT_EQ(ScriptingSystemTypeGetClass(ScriptingClassToSystemType(g_Holder)), g_Holder);
}
} // namespace
