/*
 * Checks when scheduled calls run, in which order, and how repeating, cancelling and missing
 * targets are handled. Time and frame come from two globals that the tests move by hand, so
 * results do not depend on the real clock. Callbacks and clean-ups append their names to one
 * shared list, which Run clears, fills with a single update pass and returns. Callbacks that use
 * the manager reach it through a global, because they receive only the target and the user data.
 */
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
double g_Time = 0.0;
int g_Frame = 0;
std::vector<std::string> g_Calls;
DelayedCallManager* g_Manager = nullptr;

double GetTime() { return g_Time; }
int GetFrame() { return g_Frame; }

// User data is a string literal naming the call.
void Record(Object*, void* userData) { g_Calls.push_back(static_cast<const char*>(userData)); }
void RecordOther(Object*, void* userData) { g_Calls.push_back(std::string("other:") + static_cast<const char*>(userData)); }
void Cleanup(void* userData) { g_Calls.push_back(std::string("cleanup:") + static_cast<const char*>(userData)); }

int g_NestedTarget = 0;
// Schedules a call that is due at once while a pass is still running.
void ScheduleNested(Object*, void*)
{
    g_Calls.push_back("outer");
    g_Manager->Schedule(&Record, g_NestedTarget, 0.0f, const_cast<char*>("nested"), 0.0f, nullptr, 2);
}

int g_CancelTarget = 0;
// Changes the queue from inside a pass. With no matcher given, the target's Record calls are
// cancelled whatever their user data.
void CancelOthers(Object*, void*)
{
    g_Calls.push_back("canceller");
    g_Manager->Cancel(g_CancelTarget, &Record, nullptr, nullptr);
}

// 1 selects the record and 2 leaves it. Addresses are compared, not text.
int MatchSame(void* recordData, void* userData) { return recordData == userData ? 1 : 2; }

class DelayedCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        g_Time = 10.0;
        g_Frame = 100;
        g_Calls.clear();
        SetDelayedCallTimeSource(DelayedCallTimeSource{&GetTime, &GetFrame});
        m_Manager = static_cast<DelayedCallManager*>(Object::Produce(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        g_Manager = m_Manager;
        m_Target = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);
        m_ID = m_Target->GetInstanceID();
        g_NestedTarget = m_ID;
        g_CancelTarget = m_ID;
    }
    void TearDown() override
    {
        Object::DestroyImmediate(m_Manager);
        // A test may have destroyed the target itself, so the pointer is used only if the ID still
        // leads to it.
        if (Object::FindObjectByInstanceID(m_ID) == m_Target)
            Object::DestroyImmediate(m_Target);
        SetDelayedCallTimeSource(DelayedCallTimeSource{});
    }
    // An id of -1 means the test's own target. It cannot clash with a run-time ID, as those are
    // even, and 0 stays free to mean no object.
    void Schedule(const char* name, float delay, int mode, float rate = 0.0f, int id = -1)
    {
        m_Manager->Schedule(&Record, id == -1 ? m_ID : id, delay, const_cast<char*>(name), rate, &Cleanup, mode);
    }
    std::vector<std::string> Run(int mask)
    {
        g_Calls.clear();
        m_Manager->Update(mask);
        return g_Calls;
    }

    DelayedCallManager* m_Manager = nullptr;
    Object* m_Target = nullptr;
    int m_ID = 0;
};
}

TEST_F(DelayedCallTest, CallsRunInDueOrderInThePassesTheirModeSelects)
{
    // The mode is a set of bits tested against the pass mask: 3 & 2 is nonzero, so this call runs
    // in pass 2, while 1 & 2 is zero and "fixed" waits. b and b2 are both due at 10.5 and run in
    // the order they were scheduled.
    Schedule("b", 0.5f, 3);
    Schedule("a", 0.2f, 3);
    Schedule("b2", 0.5f, 3);
    Schedule("fixed", 0.2f, 1);
    Schedule("end", 0.2f, 32);
    g_Time = 11.0;
    EXPECT_EQ(Run(2), (std::vector<std::string>{"a", "cleanup:a", "b", "cleanup:b", "b2", "cleanup:b2"}));
    EXPECT_EQ(Run(1), (std::vector<std::string>{"fixed", "cleanup:fixed"}));
    EXPECT_EQ(Run(32), (std::vector<std::string>{"end", "cleanup:end"}));
    EXPECT_EQ(m_Manager->GetRecordCount(), 0u);
}

TEST_F(DelayedCallTest, ZeroDelayWaitsForTheNextPass)
{
    // Scheduled from Update: the mask-2 pass right after runs it.
    Schedule("now", 0.0f, 3);
    EXPECT_EQ(Run(2), (std::vector<std::string>{"now", "cleanup:now"}));

    // Scheduled inside a mask-2 pass: the next mask-2 pass runs it.
    m_Manager->Schedule(&ScheduleNested, m_ID, 0.0f, nullptr, 0.0f, nullptr, 2);
    EXPECT_EQ(Run(2), std::vector<std::string>{"outer"});
    // The clock has not moved since the last pass, so it was the running pass and not the time
    // that held the nested call back.
    EXPECT_EQ(Run(2), std::vector<std::string>{"nested"});
}

TEST_F(DelayedCallTest, NextFrameCallsWaitForTheNextFrame)
{
    // 10 is 8 + 2. Bit 2 selects the pass, and bit 8 holds the call back until the frame number
    // changes.
    Schedule("coroutine", 0.0f, 10);
    EXPECT_TRUE(Run(2).empty());
    ++g_Frame;
    EXPECT_EQ(Run(2), (std::vector<std::string>{"coroutine", "cleanup:coroutine"}));
}

TEST_F(DelayedCallTest, CallsOfMissingObjectsOnlyCleanUp)
{
    Schedule("orphan", 0.0f, 3, 0.0f, 0);
    Schedule("gone", 0.1f, 3);
    Object::DestroyImmediate(m_Target);
    g_Time = 11.0;
    // The callbacks are skipped, but the clean-ups still run, so user data can be released.
    EXPECT_EQ(Run(2), (std::vector<std::string>{"cleanup:orphan", "cleanup:gone"}));
}

TEST_F(DelayedCallTest, RepeatingCallsCatchUpAndNeverSpinInOnePass)
{
    Schedule("repeat", 0.1f, 3, 0.1f);
    // The call is due at 10.1, 10.2 and 10.3, and next at 10.4, which is past 10.35. Hence three
    // runs, no clean-up yet and one record left.
    g_Time = 10.35;
    EXPECT_EQ(Run(2), (std::vector<std::string>{"repeat", "repeat", "repeat"}));
    EXPECT_EQ(m_Manager->GetRecordCount(), 1u);

    // Rates that cannot move a float due time forward run once per pass.
    m_Manager->ClearAll();
    // Floats near 100000 are 0.0078125 apart, so adding 1e-6 changes nothing, and a rate of -1
    // moves the due time back. Without the limit of one run per pass, both calls would stay due
    // forever.
    g_Time = 100000.0;
    Schedule("negative", 0.0f, 3, -1.0f);
    Schedule("tiny", 0.0f, 3, 1e-6f);
    EXPECT_EQ(Run(2), (std::vector<std::string>{"negative", "tiny"}));
    EXPECT_EQ(Run(2), (std::vector<std::string>{"negative", "tiny"}));
    g_Calls.clear();
    m_Manager->ClearAll();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"cleanup:negative", "cleanup:tiny"}));
}

TEST_F(DelayedCallTest, NotANumberRateNeitherStallsTheQueueNorSpins)
{
    // A NaN due time would compare neither before nor after any other and
    // stop every pass at itself.
    Schedule("nan", 0.0f, 3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Run(2), (std::vector<std::string>{"nan"}));
    Schedule("after", 0.5f, 3);
    g_Time = 11.0;
    // "after" is due at 10.5 and runs beside the NaN record, which shows that the record does not
    // block the queue.
    EXPECT_EQ(Run(2), (std::vector<std::string>{"nan", "after", "cleanup:after"}));
    EXPECT_EQ(Run(2), (std::vector<std::string>{"nan"}));
}

TEST_F(DelayedCallTest, CancellingRunsCleanUpsAndKeepsThePassValid)
{
    // Named arrays give each call's user data a distinct address, which MatchSame relies on.
    static char first[] = "first";
    static char second[] = "second";
    m_Manager->Schedule(&Record, m_ID, 1.0f, first, 0.0f, &Cleanup, 3);
    m_Manager->Schedule(&Record, m_ID, 1.0f, second, 0.0f, &Cleanup, 3);
    m_Manager->Schedule(&RecordOther, m_ID, 1.0f, first, 0.0f, &Cleanup, 3);
    m_Manager->Cancel(m_ID, &Record, &MatchSame, second);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"cleanup:second"});
    EXPECT_EQ(m_Manager->GetRecordCount(), 2u);
    g_Calls.clear();
    // Records using either of the two callbacks are removed, whatever their user data.
    m_Manager->CancelMatching(m_ID, &Record, &RecordOther);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"cleanup:first", "cleanup:first"}));
    EXPECT_EQ(m_Manager->GetRecordCount(), 0u);

    // A callback that cancels the records after it: they are skipped.
    m_Manager->Schedule(&CancelOthers, m_ID, 0.5f, nullptr, 0.0f, nullptr, 3);
    // Due at 10.5 like the canceller but scheduled after it, so it is still waiting when the
    // canceller runs. Both victims would have run in this very pass.
    Schedule("victim1", 0.5f, 3);
    Schedule("victim2", 0.6f, 3);
    g_Time = 11.0;
    EXPECT_EQ(Run(2), (std::vector<std::string>{"canceller", "cleanup:victim1", "cleanup:victim2"}));
    EXPECT_EQ(m_Manager->GetRecordCount(), 0u);
}
