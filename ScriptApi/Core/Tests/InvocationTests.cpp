#include <gtest/gtest.h>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
struct LoggedMessage
{
    std::string text;
    int mode = 0;
    int instanceID = 0;
};
std::vector<LoggedMessage> g_Logged;
void RecordLog(const char* text, int, const char*, int, int mode, int instanceID, int)
{
    g_Logged.push_back({text ? text : "", mode, instanceID});
}

// Keeps the console quiet and records what reaches the log with its context.
class Invocation : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Logged.clear();
        GetProbeRecord() = ProbeRecord();
        SetFinalLogHook(&RecordLog);
    }
    void TearDown() override { SetFinalLogHook(nullptr); }

    static ScriptingMethodPtr Method(const char* name)
    {
        return ScriptingClassFindMethod(GetTestClass("Tests", "Probe"), name, -1, 0);
    }
    LogCapture m_Console;
};
} // namespace

TEST_F(Invocation, ThrowingMethodIsLoggedWithItsTraceAgainstTheContextAndTheCallerGoesOn)
{
    ScriptingInvocation invocation(Method("Throws"));
    invocation.logContext = 4242;
    ScriptingObjectPtr exception = nullptr;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(invocation.exception, exception);
    ASSERT_EQ(g_Logged.size(), 1u);
    // The exception's simple type name, then its message.
    EXPECT_EQ(g_Logged[0].text.rfind("ArgumentException: probe failed", 0), 0u) << g_Logged[0].text;
    // The stack trace names the script method that threw.
    EXPECT_NE(g_Logged[0].text.find("Tests.Probe:Throws"), std::string::npos) << g_Logged[0].text;
    EXPECT_EQ(g_Logged[0].instanceID, 4242);
    // Typed as an exception and printed through the log printer.
    EXPECT_EQ(g_Logged[0].mode, kLogModeScriptingException | kLogModeScriptingError | kLogModeLog);
    EXPECT_EQ(LogModeToLogType(g_Logged[0].mode), kLogTypeException);

    // With logging off the exception is only handed back.
    invocation.logException = false;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(g_Logged.size(), 1u);

    ScriptingInvocation next(Method("TakesInt"));
    next.Arguments().AddInt(5);
    next.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(GetProbeRecord().lastInt, 5);
}

TEST_F(Invocation, BooleanArguments)
{
    struct Case
    {
        int value;
        bool expected;
    };
    // 256 has a zero low byte: it must still arrive as true.
    for (Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{256, true}, Case{-1, true}})
    {
        ScriptingInvocation invocation(Method("TakesBool"));
        invocation.Arguments().AddBoolean(c.value);
        invocation.InvokeIgnoringException();
        EXPECT_EQ(GetProbeRecord().lastBool, c.expected) << c.value;
    }
    // Added as a Boolean, passed to an int parameter: the value unchanged.
    ScriptingInvocation asInt(Method("TakesInt"));
    asInt.Arguments().AddBoolean(2);
    asInt.InvokeIgnoringException();
    EXPECT_EQ(GetProbeRecord().lastInt, 2);
    EXPECT_TRUE(g_Logged.empty());
}

TEST_F(Invocation, CheckedInvocationsAndBooleanResults)
{
    ScriptingInvocation missingArgument(Method("One"));
    EXPECT_FALSE(missingArgument.CheckArguments());
    EXPECT_EQ(InvokeChecked(missingArgument), nullptr);
    EXPECT_EQ(GetProbeRecord().oneCalls, 0);
    EXPECT_EQ(missingArgument.exception, nullptr);

    // Invoked unchecked, a missing value argument is refused with an
    // exception rather than read through a null pointer.
    ScriptingInvocation unchecked(Method("TakesInt"));
    unchecked.logException = false;
    ScriptingObjectPtr refused = nullptr;
    EXPECT_EQ(unchecked.Invoke(&refused), nullptr);
    EXPECT_NE(refused, nullptr);

    ScriptingInvocation tooMany(Method("One"));
    tooMany.Arguments().AddInt(1);
    tooMany.Arguments().AddInt(2);
    tooMany.AdjustArgumentCountToMethod();
    EXPECT_EQ(tooMany.Arguments().GetCount(), 1);
    InvokeChecked(tooMany);
    EXPECT_EQ(GetProbeRecord().oneCalls, 1);

    ScriptingInvocation yes(Method("ReturnsTrue"));
    ScriptingInvocation no(Method("ReturnsFalse"));
    EXPECT_TRUE(InvokeReturningBool(yes));
    EXPECT_FALSE(InvokeReturningBool(no));
    ScriptingInvocation throws(Method("ThrowsBool"));
    ScriptingObjectPtr exception = nullptr;
    EXPECT_FALSE(InvokeReturningBool(throws, &exception));
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(g_Logged.size(), 1u);
}

TEST_F(Invocation, MethodsFoundByName)
{
    ScriptingInvocation byName("Tests.dll", "Tests", "Probe", "One");
    EXPECT_EQ(byName.method, Method("One"));
    ScriptingInvocation missingClass("Tests.dll", "Tests", "NoSuchClass", "One");
    EXPECT_EQ(missingClass.method, nullptr);
    EXPECT_EQ(FindScriptingMethodByName("Tests.dll", "Tests", "Probe", "Throws", 0), Method("Throws"));
    EXPECT_EQ(FindScriptingMethodByName("Tests.dll", "Tests", "Probe", "Nothing", 0), nullptr);
    // Inherited methods are found through the parents.
    EXPECT_NE(FindScriptingMethodByName("Tests.dll", "Game", "Player", "get_name", 0), nullptr);
}
