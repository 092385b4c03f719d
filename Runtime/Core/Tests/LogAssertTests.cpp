/*
 * Checks how a log message is formatted, which type it gets, and which hooks see it on its way to
 * the console. LogMessage first lets an optional preprocessor supply a stack trace and location;
 * the message can then reach a callback, the listeners and the console. LogCapture records what is
 * printed, so the tests compare exact text. The hooks are plain function pointers without user
 * data, so they report through globals. Each test resets the globals it reads and takes its hooks
 * out again, since both outlast the test.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "Runtime/Core/LogAssert.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
TEST(LogAssert, MessageWithoutErrorNumberPrintsFourLines)
{
    LogCapture capture;
    LogMessage("hi", 0, "", 78, kLogModeError, 0, 0);
    // The second line is a single space, and the empty file name leaves two spaces before "Line".
    EXPECT_EQ(capture.AllText(), "hi\n \n(Filename:  Line: 78)\n\n");
}

TEST(LogAssert, ErrorNumberStandsBeforeTheFileName)
{
    LogCapture capture;
    LogMessage("bad", 5, "a.cpp", 3, kLogModeError, 0, 0);
    EXPECT_EQ(capture.AllText(), "bad\n \n(Error: 5 Filename: a.cpp Line: 3)\n\n");
}

// The type and the printer are derived from the same mode bits but may differ, so each row gives
// both.
struct ModeCase
{
    int mode;
    LogType type;
    LogType printer;
};

TEST(LogAssert, ModesMapToTypesAndPrinters)
{
    const ModeCase cases[] = {
        {0, kLogTypeLog, kLogTypeError},
        {0x4, kLogTypeLog, kLogTypeLog},
        {0x20000, kLogTypeException, kLogTypeError},
        {0x1, kLogTypeError, kLogTypeError},
        {0x2, kLogTypeAssert, kLogTypeAssert},
        {0x200, kLogTypeWarning, kLogTypeWarning},
        {0x1000, kLogTypeWarning, kLogTypeError},
        {0x804, kLogTypeError, kLogTypeLog},
        {0x8011, kLogTypeError, kLogTypeError},
        {0x20104, kLogTypeException, kLogTypeLog},
        {0x40200, kLogTypeWarning, kLogTypeWarning},
        {0x100000, kLogTypeError, kLogTypeError},
    };
    // Some rows show the two results parting: 0x804 has type error, but its 0x4 bit sends it to
    // the plain log printer. Mode 0 is the reverse, a log type printed as an error.
    for (const ModeCase& c : cases)
    {
        EXPECT_EQ(LogModeToLogType(c.mode), c.type) << std::hex << c.mode;
        EXPECT_EQ(LogModeToPrinterType(c.mode), c.printer) << std::hex << c.mode;

        LogCapture capture;
        LogMessage("m", 0, "", 1, c.mode, 0, 0);
        ASSERT_EQ(capture.Entries().size(), 1u);
        // The printed entry carries the printer type, not the log type.
        EXPECT_EQ(capture.Entries()[0].type, c.printer) << std::hex << c.mode;
    }
}

std::string g_PreprocessorTrace;
// Stands in for the script side by filling the output parameters. The file and line it sets
// replace the ones passed to LogMessage.
void FillStackTrace(const std::string&, std::string& stripped, std::string& trace, int, std::string& file, int& line, int, int)
{
    stripped = "stripped\n";
    trace = g_PreprocessorTrace;
    file = "Script.cs";
    line = 12;
}

TEST(LogAssert, StackTraceStandsBetweenMessageAndLocation)
{
    g_PreprocessorTrace = "at A()\nat B()\n";
    SetLogMessagePreprocessor(FillStackTrace);
    LogCapture capture;
    LogMessage("boom", 0, "", 1, kLogModeError, 0, 0);
    // Removed before the check, so that no later message passes through it.
    SetLogMessagePreprocessor(nullptr);
    EXPECT_EQ(capture.AllText(), "boom\nat A()\nat B()\n \n(Filename: Script.cs Line: 12)\n\n");
}

int g_PreprocessorCalls = 0;
void LoggingPreprocessor(const std::string& message, std::string&, std::string& trace, int, std::string&, int&, int, int)
{
    // Counted before logging, so a second entry into the hook would show in the count.
    ++g_PreprocessorCalls;
    trace = "at Outer()\n";
    LogMessage(("while tracing " + message).c_str(), 0, "", 3, kLogModeError, 0, 0);
}

// The hook runs script code that may log: the inner message is printed without
// a hook of its own instead of calling the hook again without end.
TEST(LogAssert, PreprocessorThatLogsIsNotCalledAgainForItsOwnMessage)
{
    g_PreprocessorCalls = 0;
    SetLogMessagePreprocessor(LoggingPreprocessor);
    LogCapture capture;
    LogMessage("boom", 0, "", 1, kLogModeError, 0, 0);
    SetLogMessagePreprocessor(nullptr);
    EXPECT_EQ(g_PreprocessorCalls, 1);
    // The inner message comes first because the hook runs before the outer one is printed. The
    // outer message still gets the trace the hook returned.
    EXPECT_EQ(capture.AllText(), "while tracing boom\n \n(Filename:  Line: 3)\n\n"
                                 "boom\nat Outer()\n \n(Filename:  Line: 1)\n\n");
}

// Atomic because a callback registered as threaded runs on the thread that logs.
std::atomic<int> g_CallbackCalls{0};
std::string g_CallbackCondition;
std::string g_CallbackTrace;
int g_CallbackType = -1;

// Stores its arguments before it logs, so a recursive call would overwrite them with "inner" and
// raise the count to 2.
void RecursiveCallback(const std::string& condition, const std::string& trace, int type)
{
    ++g_CallbackCalls;
    g_CallbackCondition = condition;
    g_CallbackTrace = trace;
    g_CallbackType = type;
    LogMessage("inner", 0, "", 2, kLogModeError, 0, 0);
}

TEST(LogAssert, CallbackThatLogsDoesNotRecurse)
{
    g_CallbackCalls = 0;
    SetLogCallback(RecursiveCallback, false);
    LogCapture capture;
    LogMessage("outer", 0, "", 1, kLogModeScriptingWarning, 0, 0);
    SetLogCallback(nullptr, false);
    EXPECT_EQ(g_CallbackCalls, 1);
    EXPECT_EQ(g_CallbackCondition, "outer");
    EXPECT_EQ(g_CallbackType, kLogTypeWarning);
    EXPECT_TRUE(capture.Contains("outer"));
    // A message logged from inside the callback is dropped from the console too, not just kept
    // from the callback.
    EXPECT_FALSE(capture.Contains("inner"));
}

void CountingCallback(const std::string&, const std::string&, int)
{
    ++g_CallbackCalls;
}

TEST(LogAssert, NonThreadedCallbackIsSkippedOnWorkerThreads)
{
    g_CallbackCalls = 0;
    LogCapture capture;
    SetLogCallback(CountingCallback, false);
    // Joining at once makes sure the message has been handled before the counter is read.
    std::thread([] { LogMessage("from worker", 0, "", 1, kLogModeLog, 0, 0); }).join();
    EXPECT_EQ(g_CallbackCalls, 0);
    // Skipping the callback does not hold back the printed message.
    EXPECT_TRUE(capture.Contains("from worker"));

    // With true as the second argument the same callback is also called from other threads.
    SetLogCallback(CountingCallback, true);
    std::thread([] { LogMessage("again", 0, "", 1, kLogModeLog, 0, 0); }).join();
    SetLogCallback(nullptr, false);
    EXPECT_EQ(g_CallbackCalls, 1);
}

int g_InterceptResult = 0;
int g_InterceptCalls = 0;
// The return value decides what happens to the text: 0 swallows it, and 1 lets it go on to the
// console.
int CountingIntercept(int, const char*, va_list)
{
    ++g_InterceptCalls;
    return g_InterceptResult;
}

TEST(LogAssert, InterceptDecidesWhetherConsoleOutputHappens)
{
    g_InterceptCalls = 0;
    // The real standard output is captured here, since the test is about whether text gets that
    // far.
    testing::internal::CaptureStdout();
    SetConsolePrintIntercept(CountingIntercept);
    g_InterceptResult = 0;
    ConsolePrintf("swallowed\n");
    g_InterceptResult = 1;
    ConsolePrintf("shown\n");
    SetConsolePrintIntercept(nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_InterceptCalls, 2);
    EXPECT_EQ(out, "shown\n");
}

std::vector<std::string> g_ListenerTexts;
// Expands the format while the argument list is still valid, as it cannot be kept for later. Text
// beyond 255 characters is cut off.
void RecordingListener(int type, const char* format, va_list args)
{
    char buffer[256];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_ListenerTexts.push_back(buffer);
}

TEST(LogAssert, ListenersReceiveTheErrorNumber)
{
    g_ListenerTexts.clear();
    AddLogListener(RecordingListener);
    LogCapture capture;
    LogMessage("plain", 0, "", 1, kLogModeError, 0, 0);
    LogMessage("numbered", 7, "", 1, kLogModeError, 0, 0);
    RemoveLogListener(RecordingListener);
    ASSERT_EQ(g_ListenerTexts.size(), 2u);
    EXPECT_EQ(g_ListenerTexts[0], "plain\n\n");
    // Listeners get the number right after the message and no location line, unlike the console
    // text.
    EXPECT_EQ(g_ListenerTexts[1], "numbered (Error: 7)\n\n");
}

TEST(LogAssert, PrintLinesSplitsAtBreaksAndLength)
{
    {
        LogCapture capture;
        ConsolePrintLines("\r\n\r\nfirst\r\nsecond");
        // Leading empty lines are skipped, "\r\n" counts as one break, and the last line gets a
        // newline although the input has none.
        ASSERT_EQ(capture.Entries().size(), 2u);
        EXPECT_EQ(capture.Entries()[0].text, "first\n");
        EXPECT_EQ(capture.Entries()[1].text, "second\n");
    }
    {
        LogCapture capture;
        std::string longLine(3000, 'x');
        ConsolePrintLines(longLine.c_str());
        ASSERT_EQ(capture.Entries().size(), 3u);
        // A piece holds 1023 characters plus the added newline. 3000 characters thus split into
        // 1023, 1023 and 954, giving sizes 1024, 1024 and 955.
        EXPECT_EQ(capture.Entries()[0].text.size(), 1024u);
        EXPECT_EQ(capture.Entries()[1].text.size(), 1024u);
        EXPECT_EQ(capture.Entries()[2].text.size(), 955u);
    }
}

TEST(LogAssert, LoggingFromManyThreadsAtOnce)
{
    // Created before the threads and outliving them, so that no message is missed; 4 threads with
    // 50 messages each make 200 entries.
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i)
                LogMessage("concurrent", 0, "", i, kLogModeLog, 0, 0);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(capture.Entries().size(), 200u);
}
}
