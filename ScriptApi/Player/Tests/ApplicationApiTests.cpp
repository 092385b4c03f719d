// Logging from scripts, the log callback, stack traces and the application
// queries.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/Host/NetworkReachability.h"
#include "Platform/Host/UserAuthorization.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Player/PlayerStartup.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Player/ApplicationBindings.h"
#include "ScriptApi/Core/StackTraceText.h"
#include "ScriptApi/Core/Tests/InternalCallHelpers.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
namespace TE = TevloEngine;

std::string Text(const ScriptString* s) { return ScriptStringToUtf8(s).c_str(); }
ScriptString* Str(const char* s) { return ScriptStringNew(s); }

// ---- Test scripts: a game class that logs, and log callbacks.
struct LogProbe : ScriptObject
{
    // The list is a static inside the function, made on first use and kept for the whole run.
    // Every probe method and every test shares it, so entries stand in call order and the fixture
    // has to empty it before each test.
    static std::vector<std::string>& Seen()
    {
        static std::vector<std::string> seen;
        return seen;
    }
    // The parameter is unused, but its type shows up in the trace the tests expect:
    // "Game.LogProbe:Move(Single)".
    static void Move(float) { TE::Debug::Log(Str("moving")); }
    static void Warn() { TE::Debug::LogWarning(Str("careful")); }
    // A null message is logged as the text "Null", which the entry for this method is checked
    // against.
    static void Fail() { TE::Debug::LogError(nullptr); }
    // A behaviour's print, found by name as a script finds it.
    static void Say(ScriptObject* message)
    {
        ScriptClass* behaviour = ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "MonoBehaviour");
        ScriptObject* exception = nullptr;
        // A reference argument goes into the array as the object pointer itself. A value type goes
        // in by address, as the tests do with a float.
        void* args[] = {message};
        ScriptRuntimeInvoke(ScriptClassFindMethod(behaviour, "print", 1, 0), nullptr, args, &exception);
        // The invocation hands back an escaping exception through the out argument, so Say itself
        // returns normally and the test learns the outcome only from this entry.
        Seen().push_back(exception != nullptr ? "raised" : "said");
    }
    static void Record(ScriptString* condition, ScriptString* stackTrace, TE::LogType type)
    {
        // One entry is type number, condition and trace, parted by bars: a warning from Warn gives
        // "2|careful|Game.LogProbe:Warn()" and a line end, since the callback's trace keeps its
        // last newline.
        Seen().push_back(std::to_string(int(type)) + "|" + Text(condition) + "|" + Text(stackTrace));
    }
    // Leaves out the type and the trace. The "other" prefix is what tells which of two callbacks
    // received a message.
    static void RecordOther(ScriptString* condition, ScriptString*, TE::LogType) { Seen().push_back("other|" + Text(condition)); }
    // Logs again from inside the callback.
    static void Echo(ScriptString* condition, ScriptString*, TE::LogType)
    {
        // Recorded before logging again, so a nested call of this callback would add a second
        // entry, "echo|from inside the callback", and the test would see it.
        Seen().push_back("echo|" + Text(condition));
        TE::Debug::Log(Str("from inside the callback"));
    }
    // A stack trace made as script code makes one, formatted by the utility;
    // both reached through the runtime.
    static void Trace(float)
    {
        const ScriptCorlibClasses& corlib = ScriptGetCorlib();
        ScriptObject* trace = ScriptObjectNew(corlib.stackTraceClass);
        ScriptObject* exception = nullptr;
        // Allocation and construction are separate steps here. The constructor has to run inside
        // Trace, because the frames it collects are those of the code that is running, and the
        // test expects Trace itself as the first one.
        ScriptObjectRunDefaultConstructor(trace, &exception);
        ScriptClass* utility = ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "StackTraceUtility");
        void* args[] = {trace};
        auto* text = static_cast<ScriptString*>(
            ScriptRuntimeInvoke(ScriptClassFindMethod(utility, "ExtractFormattedStackTrace", 1, 0), nullptr, args, &exception));
        // The result is read as text only when nothing was raised.
        Seen().push_back(exception != nullptr ? "raised" : Text(text));
    }
    static void Throw(ScriptString* condition, ScriptString*, TE::LogType)
    {
        // The entry has to come first, since raising leaves the method. Each call therefore leaves
        // one entry, even though it fails.
        Seen().push_back("throw|" + Text(condition));
        ScriptRaiseCorlib("System", "InvalidOperationException", "callback failed");
    }
};

// Null until the first fixture set-up registers the test assembly. It then stays set for the rest
// of the run, which is how later tests know not to register again.
ScriptClass* g_Probe = nullptr;

// Handed to the assembly registration, which supplies the image. The quoted names matter twice:
// Call and Callback find methods by them, and the stack traces in the expected texts print them.
// Renaming one means changing those strings too.
void RegisterLogTests(ScriptImage* image)
{
    g_Probe = ScriptClassBuilder<LogProbe>(image, "Game", "LogProbe", ScriptGetCorlib().objectClass)
                  .Method<&LogProbe::Move>("Move")
                  .Method<&LogProbe::Warn>("Warn")
                  .Method<&LogProbe::Fail>("Fail")
                  .Method<&LogProbe::Say>("Say")
                  .Method<&LogProbe::Record>("Record")
                  .Method<&LogProbe::RecordOther>("RecordOther")
                  .Method<&LogProbe::Echo>("Echo")
                  .Method<&LogProbe::Throw>("Throw")
                  .Method<&LogProbe::Trace>("Trace");
}

class ApplicationApi : public testing::Test
{
protected:
    // Gives each test a registered probe class and an empty record. A failed assertion in here
    // keeps the test body from running, so the tests can use g_Probe without checking it.
    void SetUp() override
    {
        GetTestMonoManager();
        if (g_Probe == nullptr)
        {
            RtString error;
            ASSERT_NE(ScriptRegisterAssembly("LogTests.dll", &RegisterLogTests, &error), nullptr) << error;
        }
        // Entries of the previous test would otherwise stand in front of this test's own, and the
        // comparisons of the whole list would fail.
        LogProbe::Seen().clear();
    }
    // The callback is global to the player, so one left registered would go on receiving the log
    // entries of later tests.
    void TearDown() override { TE::Application::RegisterLogCallback(nullptr); }

    // Runs a probe method through the runtime, so that it appears as a script frame in traces.
    // Returns the exception that escaped, or null when the call went through.
    static ScriptObject* Call(const char* name, void** args = nullptr)
    {
        ScriptObject* exception = nullptr;
        // The count of -1 matches by name alone: the same call finds Move with one parameter and
        // Warn with none. Probe method names must therefore stay unique.
        ScriptRuntimeInvoke(ScriptClassFindMethod(g_Probe, name, -1, 0), nullptr, args, &exception);
        return exception;
    }
    // Wraps a static probe method in a delegate, hence the null target. The lookup asks for three
    // parameters, the condition, trace and type that a log callback takes.
    static TE::LogCallback* Callback(const char* method)
    {
        return static_cast<TE::LogCallback*>(ScriptDelegateNew(ScriptClassSlot<TE::LogCallback>::klass, nullptr,
            ScriptClassFindMethod(g_Probe, method, 3, 0)));
    }
};

// ---- Post-processing of raw traces

TEST(StackTraceText, PostprocessingCleansEachLine)
{
    struct Case
    {
        // A row is a raw trace, whether system lines are stripped, the project folder to cut from
        // paths, and the cleaned trace. Each line that is kept ends in a newline, even where the
        // input's last line has none.
        const char* input;
        bool strip;
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        // The offset goes, leaving two spaces before "in", which become " (at".
        {"  at Game.Player.Move () [0x00012] in /Project/Assets/Player:12", false, "/Project/",
            "Game.Player.Move () (at Assets/Player:12)\n"},
        {"at Game.Player.Move ()  in <filename unknown>:0\n", true, "/Project/", "Game.Player.Move ()\n"},
        // Of a run of system lines only the last stays, cut before " (at".
        {"System.A:B () (at x:1)\nTevloEngine.Debug:Log (Object) (at y:2)\nGame.P:Q ()\n", true, "/P/",
            "TevloEngine.Debug:Log (Object)\nGame.P:Q ()\n"},
        // A system line that is the very last stays whole.
        {"Game.P:Q ()\nSystem.A:B () (at x:1)", true, "/P/", "Game.P:Q ()\nSystem.A:B () (at x:1)\n"},
        // Without stripping nothing is cut or dropped for being a system line.
        {"System.A:B () (at x:1)\nSystem.C:D ()\n", false, "/P/", "System.A:B () (at x:1)\nSystem.C:D ()\n"},
        {"in (unmanaged) foo\n(wrapper managed-to-native) X\nat <0x00000> <unknown method>\nGame.P:Q ()", true, "/P/",
            "Game.P:Q ()\n"},
        {"[TevloEngineDebug line 56]\nGame.P:Q ()\n", true, "/P/", "Game.P:Q ()\n"},
        {"[TevloEngineDebug line 56]", false, "/P/", "[TevloEngineDebug line 56]\n"},
        {"Game.P:Q ()\nTevloEditor.EditorGUIUtility:RenderGameViewCameras ()\nGame.R:S ()", true, "/P/", "Game.P:Q ()\n"},
        {"Game.P:Q ()  in C:\\P\\Assets\\File.cs:3", false, "C:\\P\\", "Game.P:Q () (at Assets/File.cs:3)\n"},
        // An empty project folder removes nothing.
        {"Game.P:Q ()  in /P/File:3", false, "", "Game.P:Q () (at /P/File:3)\n"},
        {"", true, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PostprocessStacktraceText(c.input, c.strip, c.folder), c.expected) << c.input;
}

TEST(StackTraceText, FramesShowNamespaceTypeMethodAndParameterTypes)
{
    // The methods below are filled in by hand and never run: the formatter works from names and
    // parameter classes alone. Only the parameter types are real runtime classes, which supply
    // "Single" and "Int32".
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptClass player;
    player.nameSpace = "Game";
    player.name = "Player";
    ScriptClass global;
    // No namespace is set, so the expected line starts with "Loose" and has no leading dot.
    global.name = "Loose";
    ScriptMethod move;
    move.klass = &player;
    move.name = "Move";
    move.parameters.resize(2);
    move.parameters[0].klass = corlib.singleClass;
    move.parameters[1].klass = corlib.int32Class;
    // A by-reference parameter gets an ampersand after its type, which makes "Int32&".
    move.parameters[1].byRef = true;
    ScriptMethod getter;
    getter.klass = &global;
    getter.name = "get_Value";
    ScriptMethod orphan;
    // Four frames go in and two lines come out: the null frame and the method without a class are
    // passed over, and the frames after them are still printed.
    const ScriptMethod* frames[] = {&move, nullptr, &orphan, &getter};
    EXPECT_EQ(FormatScriptStackFrames(frames, 4), "Game.Player:Move(Single, Int32&)\nLoose:get_Value()\n");
}

// ---- The managed utility

TEST_F(ApplicationApi, FormattedStackTracesListTheScriptsFrames)
{
    // The value does not matter. Trace takes a float, and the runtime wants the address of one.
    float speed = 1.5f;
    void* args[] = {&speed};
    ASSERT_EQ(Call("Trace", args), nullptr);
    ASSERT_EQ(LogProbe::Seen().size(), 1u);
    // The trace starts at the script's own frame: its constructor's is left out.
    EXPECT_EQ(LogProbe::Seen()[0], "Game.LogProbe:Trace(Single)\n");
    // RaisedBy gives the full class name, a colon and the message, so an exception with an empty
    // message ends in ": ". When nothing is raised it gives an empty string.
    EXPECT_EQ(RaisedBy([] { TE::StackTraceUtility::ExtractFormattedStackTrace(nullptr); }), "System.NullReferenceException: ");
}

TEST_F(ApplicationApi, ExceptionChainGivesTheInnermostMessageAndOneRethrowLinePerOuterException)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    auto* inner = static_cast<ScriptExceptionObject*>(ScriptExceptionNew(ScriptGetCorlibImage(), "System", "ArgumentException", "deep"));
    // The message is only blanks. Its rethrow line therefore reads "Rethrow as Exception", without
    // the colon and text that the outer exception's line has.
    auto* middle = static_cast<ScriptExceptionObject*>(ScriptExceptionNew(ScriptGetCorlibImage(), "System", "Exception", "  "));
    auto* outer =
        static_cast<ScriptExceptionObject*>(ScriptExceptionNew(ScriptGetCorlibImage(), "System", "InvalidCastException", "top"));
    // These exceptions are made but never thrown, so their traces are set by hand.
    inner->_stackTraceString = Str("Game.A:Inner ()");
    middle->_stackTraceString = Str("Game.A:Middle ()");
    outer->_stackTraceString = Str("Game.A:Outer ()");
    // The chain runs from outer through middle to inner. The expected trace has the opposite
    // order: the innermost exception's frames first, then a rethrow line before the frames of each
    // exception that wraps it.
    middle->_innerException = inner;
    outer->_innerException = middle;
    ScriptString* message = nullptr;
    ScriptString* trace = nullptr;
    TE::StackTraceUtility::ExtractStringFromExceptionInternal(outer, &message, &trace);
    // Only the innermost exception supplies the message, and its type appears without the
    // namespace.
    EXPECT_EQ(Text(message), "ArgumentException: deep");
    EXPECT_EQ(Text(trace), "Game.A:Inner ()\nRethrow as Exception\nGame.A:Middle ()\nRethrow as InvalidCastException: top\n"
                           "Game.A:Outer ()\n");
    // This form joins both results into one string: the message, a newline, then the trace.
    EXPECT_EQ(Text(TE::StackTraceUtility::ExtractStringFromException(inner)), "ArgumentException: deep\nGame.A:Inner ()\n");

    EXPECT_EQ(RaisedBy([&] { TE::StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, &message, &trace); }),
        "System.ArgumentException: ExtractStringFromExceptionInternal called with null exception");
    EXPECT_EQ(RaisedBy([&] { TE::StackTraceUtility::ExtractStringFromExceptionInternal(Str("x"), &message, &trace); }),
        "System.ArgumentException: ExtractStringFromExceptionInternal called with an exceptoin that was not of type "
        "System.Exception");
    // A reverse search limited to position 0 asks whether the text starts with the class name: it
    // gives 0 if so and npos otherwise. The rest of the message is left open.
    EXPECT_EQ(RaisedBy([&] { TE::StackTraceUtility::IsSystemStacktraceType(ScriptObjectNew(corlib.objectClass)); })
                  .rfind("System.InvalidCastException", 0),
        0u);
    EXPECT_TRUE(TE::StackTraceUtility::IsSystemStacktraceType(Str("TevloEngine.Debug:Log")));
    // A null trace gives an empty string here, while ExtractFormattedStackTrace raises on null.
    EXPECT_EQ(Text(TE::StackTraceUtility::PostprocessStacktrace(nullptr, true)), "");
}

TEST_F(ApplicationApi, PostprocessingBeforeAProjectFolderIsSetRaisesOnTheFirstKeptLine)
{
    // The project folder is a static that other tests rely on, so it is kept here and put back at
    // the end. The checks in the loop are EXPECTs, which do not leave the test early and so let
    // the restoring line run.
    ScriptString* inForce = TE::StackTraceUtility::projectFolder;
    ScriptClass* utility = ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "StackTraceUtility");
    // Calls the utility as a script would and gives either the cleaned trace or the exception as
    // "class: message", so one column of expected strings covers both outcomes.
    auto post = [&](const char* trace) -> std::string {
        bool strip = true;
        void* args[] = {Str(trace), &strip};
        ScriptObject* exception = nullptr;
        ScriptObject* result = ScriptRuntimeInvoke(ScriptClassFindMethod(utility, "PostprocessStacktrace", 2, 0), nullptr, args, &exception);
        if (exception != nullptr)
            return std::string(exception->klass->fullName.c_str()) + ": " +
                   Text(static_cast<ScriptExceptionObject*>(exception)->_message);
        return Text(static_cast<ScriptString*>(result));
    };
    struct Case
    {
        ScriptString* folder;
        const char* trace;
        const char* result;
    };
    // The utility removes the folder with a string replacement, which refuses an empty search
    // text. This differs from PostprocessStacktraceText above, where an empty folder just removes
    // nothing. A null folder ends in the same exception as an empty one.
    const Case cases[] = {
        {nullptr, "Game.P:Q ()\n", "System.ArgumentException: oldValue is the empty string."},
        {Str(""), "Game.P:Q ()\n", "System.ArgumentException: oldValue is the empty string."},
        // No line reaches the replacement: nothing to refuse.
        {Str(""), "in (unmanaged) foo\n\n", ""},
        {Str("/P/"), "Game.P:Q ()  in /P/File:3", "Game.P:Q () (at File:3)\n"},
    };
    for (const Case& c : cases)
    {
        TE::StackTraceUtility::SetProjectFolder(c.folder);
        EXPECT_EQ(post(c.trace), c.result) << c.trace;
    }
    TE::StackTraceUtility::SetProjectFolder(inForce);
}

// ---- Debug through the engine's log

TEST_F(ApplicationApi, DebugLevelsBecomeLogWarningAndErrorEntriesWithTheScriptTrace)
{
    // The capture has to exist before the first log call, as it collects what is logged while it
    // lives.
    LogCapture capture;
    float speed = 2.0f;
    void* args[] = {&speed};
    ASSERT_EQ(Call("Move", args), nullptr);
    ASSERT_EQ(Call("Warn"), nullptr);
    ASSERT_EQ(Call("Fail"), nullptr);
    std::vector<LogCapture::LogEntry> entries = capture.LogEntries();
    // A fatal check, because the lines after it index the entries.
    ASSERT_EQ(entries.size(), 3u);
    // Each entry carries the frames of the script code that logged it.
    EXPECT_EQ(entries[0].text, "moving\nGame.LogProbe:Move(Single)");
    EXPECT_EQ(LogModeToLogType(entries[0].mode), kLogTypeLog);
    EXPECT_EQ(entries[0].line, 56);
    EXPECT_EQ(entries[1].text, "careful\nGame.LogProbe:Warn()");
    EXPECT_EQ(LogModeToLogType(entries[1].mode), kLogTypeWarning);
    EXPECT_EQ(entries[2].text, "Null\nGame.LogProbe:Fail()");
    EXPECT_EQ(LogModeToLogType(entries[2].mode), kLogTypeError);
    // The console shows the same, with the native source the log names.
    EXPECT_TRUE(capture.Contains("moving\nGame.LogProbe:Move(Single)\n \n(Filename: TevloEngineDebug Line: 56)")) << capture.AllText();
    EXPECT_TRUE(capture.Contains("careful\nGame.LogProbe:Warn()\n")) << capture.AllText();

    // Level 7 is an error as well; a null two-argument warning raises.
    TE::Debug::Internal_Log(7, Str("seven"), nullptr);
    // Asks the capture again, since the list taken above was read before this message was logged.
    EXPECT_EQ(LogModeToLogType(capture.LogEntries().back().mode), kLogTypeError);
    EXPECT_EQ(RaisedBy([] { TE::Debug::LogWarningContext(nullptr, nullptr); }), "System.NullReferenceException: ");
}

TEST_F(ApplicationApi, PrintLogsAsDebugLogWithTheScriptSourceAndTrace)
{
    LogCapture capture;
    void* hello[] = {Str("hello")};
    ASSERT_EQ(Call("Say", hello), nullptr);
    // One argument that is null, not an empty argument list: print is called with a null message
    // and logs "Null".
    void* none[] = {nullptr};
    ASSERT_EQ(Call("Say", none), nullptr);
    // Twice "said" shows that print raised neither for the text nor for null.
    EXPECT_EQ(LogProbe::Seen(), (std::vector<std::string>{"said", "said"}));
    std::vector<LogCapture::LogEntry> entries = capture.LogEntries();
    ASSERT_EQ(entries.size(), 2u);
    // The method print is itself a script method, so its frame stands above the caller's.
    // Debug.Log adds none, as the entry for Move shows.
    EXPECT_EQ(entries[0].text, "hello\nTevloEngine.MonoBehaviour:print(Object)\nGame.LogProbe:Say(Object)");
    EXPECT_EQ(entries[1].text, "Null\nTevloEngine.MonoBehaviour:print(Object)\nGame.LogProbe:Say(Object)");
    for (const LogCapture::LogEntry& entry : entries)
    {
        EXPECT_EQ(LogModeToLogType(entry.mode), kLogTypeLog);
        EXPECT_EQ(entry.line, 56);
        // A script log's line is the native source's, not the script's.
        EXPECT_NE(entry.mode & kLogModeMayIgnoreLineNumber, 0);
    }
    EXPECT_TRUE(capture.Contains("hello\nTevloEngine.MonoBehaviour:print(Object)\nGame.LogProbe:Say(Object)\n \n"
                                 "(Filename: TevloEngineDebug Line: 56)"))
        << capture.AllText();
}

TEST_F(ApplicationApi, LogCallbackGetsEachEntryAndIsReplacedAndSwitchedOff)
{
    LogCapture capture;
    TE::Application::RegisterLogCallback(Callback("Record"));
    ASSERT_EQ(Call("Warn"), nullptr);
    // Registering replaces the callback instead of adding one: "second" reaches RecordOther and
    // leaves no entry from Record.
    TE::Application::RegisterLogCallback(Callback("RecordOther"));
    TE::Debug::LogError(Str("second"));
    TE::Application::RegisterLogCallback(nullptr);
    TE::Debug::Log(Str("unheard"));
    // The message logged after the null registration is missing from the list. The leading 2 is
    // the number of the warning type.
    EXPECT_EQ(LogProbe::Seen(), (std::vector<std::string>{"2|careful|Game.LogProbe:Warn()\n", "other|second"}));
}

TEST_F(ApplicationApi, CallbackThatLogsOrThrowsDoesNotRecurseAndStaysRegistered)
{
    LogCapture capture;
    TE::Application::RegisterLogCallback(Callback("Echo"));
    TE::Debug::Log(Str("one"));
    // Just one entry: the message that Echo logs from inside does not come back to it. Without
    // that guard the two would call each other endlessly.
    EXPECT_EQ(LogProbe::Seen(), (std::vector<std::string>{"echo|one"}));

    LogProbe::Seen().clear();
    TE::Application::RegisterLogCallback(Callback("Throw"));
    TE::Debug::Log(Str("first"));
    TE::Debug::Log(Str("second"));
    // The second entry shows that an exception does not unregister the callback.
    EXPECT_EQ(LogProbe::Seen(), (std::vector<std::string>{"throw|first", "throw|second"}));
    const std::string text = capture.AllText();
    const std::string report = "Exception in the log callback: InvalidOperationException: callback failed";
    // Counts the reports by searching on from one past the last hit. Two must be found and a third
    // search must fail, which gives one report for each throw.
    const size_t first = text.find(report);
    ASSERT_NE(first, std::string::npos) << text;
    const size_t second = text.find(report, first + 1);
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_EQ(text.find(report, second + 1), std::string::npos) << "one report per throw: " << text;
}

// ---- Application queries

TEST_F(ApplicationApi, QueriesAnswerThePlayersFacts)
{
    EXPECT_EQ(TE::Application::get_platform(), TE::RuntimePlatform::IPhonePlayer);
    // The override changes every query that depends on the platform, so isWebPlayer follows it.
    SetApplicationPlatformOverride(int(TE::RuntimePlatform::OSXWebPlayer));
    EXPECT_EQ(TE::Application::get_platform(), TE::RuntimePlatform::OSXWebPlayer);
    EXPECT_TRUE(TE::Application::get_isWebPlayer());
    // Minus one takes the override away. It has to be undone here because the setting outlives the
    // test, as does the reachability override below.
    SetApplicationPlatformOverride(-1);
    EXPECT_FALSE(TE::Application::get_isWebPlayer());
    EXPECT_TRUE(TE::Application::get_isPlaying());
    EXPECT_FALSE(TE::Application::get_isEditor());
    EXPECT_EQ(Text(TE::Application::get_tevloVersion()), "4.6.6f2");

    SetInternetReachabilityOverride(kHostReachableViaCarrierDataNetwork);
    EXPECT_EQ(TE::Application::get_internetReachability(), TE::NetworkReachability::ReachableViaCarrierDataNetwork);
    SetInternetReachabilityOverride(-1);

    // The frame rate in force is kept and put back. The value 0 has to arrive unchanged, neither
    // refused nor raised to some minimum.
    const int32_t before = GetTargetFrameRate();
    TE::Application::set_targetFrameRate(0);
    EXPECT_EQ(GetTargetFrameRate(), 0);
    SetTargetFrameRate(before);

    // A level that is not in the build: the lookup's message and no operation.
    LogCapture capture;
    EXPECT_EQ(TE::Application::LoadLevelAsync(Str("NoSuchLevel"), -1, false, false), nullptr);
}

// The context is the address of the test's own counter, so that counter has to live until the last
// reply has been given.
void CountReply(void* context) { ++*static_cast<int*>(context); }

TEST_F(ApplicationApi, AuthorizationRepliesReachTheHostsState)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    // Nothing in the player asks: the mode stays 0 throughout a run.
    EXPECT_EQ(int(TE::Application::GetUserAuthorizationRequestMode()), 0);
    TE::Application::ReplyToUserAuthorizationRequestDefault(true);
    // With no request pending, a default reply of true grants both bits: 1 for the web cam and 2
    // for the microphone make 3.
    EXPECT_EQ(manager.GetAuthorizedMask(), 3u);

    // Takes the grants away again, so the masks read below come from the requests that follow.
    manager.Reset(0);
    int completions = 0;
    manager.Request(kUserAuthorizationWebCam | kUserAuthorizationMicrophone, &CountReply, &completions);
    EXPECT_EQ(TE::Application::GetUserAuthorizationRequestMode_Internal(), 3);
    TE::Application::ReplyToUserAuthorizationRequest(false, true);
    // A refusal grants nothing, yet it still ends the request: the mode drops from 3 to 0.
    EXPECT_EQ(manager.GetAuthorizedMask(), 0u);
    EXPECT_EQ(TE::Application::GetUserAuthorizationRequestMode_Internal(), 0);

    manager.Request(kUserAuthorizationMicrophone, &CountReply, &completions);
    EXPECT_EQ(TE::Application::GetUserAuthorizationRequestMode(), TE::UserAuthorization::Microphone);
    TE::Application::ReplyToUserAuthorizationRequestDefault(true);
    // Only what was asked for is granted, so the mask is 2 here and not the 3 of the default reply
    // without a request.
    EXPECT_EQ(manager.GetAuthorizedMask(), 2u);
    // One completion for the refused request and one for the granted one: the callback runs
    // whatever the answer is.
    EXPECT_EQ(completions, 2);
    manager.Reset();
}

TEST_F(ApplicationApi, EveryCallOfTheseClassesResolves)
{
    size_t count = 0;
    ScriptInternalCallSlot* const* slots = TE::GetApplicationApiInternalCallSlots(count);
    // The failure text names the slot, so a call that lost its registration can be found at once.
    for (size_t i = 0; i < count; ++i)
        EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr) << slots[i]->name;
    TE::Vector3 a{1, 2, 3};
    // There is no result to compare. These calls pass by returning.
    TE::Gizmos::DrawLine(a, a);
    TE::Debug::DrawLineWhite(a, a);
    TE::Debug::Break();
}
} // namespace
