/*
 * Walks through the social platform's calls and logs each answer as a "SocialTour: " line. Start
 * reports a score before signing in, then authenticates; everything else hangs on the sign-in
 * callback, which on success asks for scores and achievements, reports a second score and queries
 * the same board through a leaderboard object. The handlers are static and get only the result, so
 * the leaderboard is shared through a static field. The achievement handler starts one more
 * request, which moves the achievement's progress on.
 */
#include "Tools/DefaultScripts/SocialTourScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Services/SocialLeaderboardScriptClasses.h"
#include "ScriptApi/Services/SocialScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
using namespace TevloEngine;
using namespace TevloEngine::SocialPlatforms;
using GameCenter::GameCenterPlatform;

constexpr const char kBoard[] = "tour.best";
constexpr const char kAchievement[] = "tour.first";

// Turns a null string into the text "null", so the log lines can print names and IDs that are not
// set.
std::string Utf8(const ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string("null"); }

// Wraps the static handler F in a script delegate; the target is null because a static method has
// no object. Nothing here compares F's parameters with actionClass, so the caller must pass the
// action type that fits, such as BoolCallback for a handler taking a bool. Handlers used this way
// are also listed in RegisterClasses.
template<auto F>
ScriptMulticastDelegate* Callback(ScriptClass* actionClass)
{
    return ScriptDelegateNew(actionClass, nullptr, ScriptMethodSlot<F>::method);
}

struct SocialTour : MonoBehaviour
{
    // The cast is unchecked, so the active platform must be a GameCenterPlatform.
    static GameCenterPlatform* Platform() { return static_cast<GameCenterPlatform*>(Social::get_Active()); }

    static void OnSignedIn(bool success)
    {
        auto* user = reinterpret_cast<Impl::LocalUser*>(Social::get_localUser());
        // Logged for a failed sign-in too, with whatever name the user object holds then; the
        // requests below need success.
        ConsolePrintf("SocialTour: signed in %s as %s\n", success ? "True" : "False", Utf8(user->get_userName()).c_str());
        if (!success)
            return;
        GameCenterPlatform* platform = Platform();
        // Asked for before the 42 is reported below, so the scores this brings need not include
        // it.
        platform->LoadScores(ScriptStringNew(kBoard),
            static_cast<ScoresCallback*>(Callback<&SocialTour::OnScores>(ScriptTypeOf<ScoresCallback*>::Resolve())));
        platform->LoadAchievements(
            static_cast<AchievementsCallback*>(Callback<&SocialTour::OnAchievements>(ScriptTypeOf<AchievementsCallback*>::Resolve())));
        ScriptClass* boolAction = ScriptTypeOf<BoolCallback*>::Resolve();
        platform->ReportScore(42, ScriptStringNew(kBoard), static_cast<BoolCallback*>(Callback<&SocialTour::OnReported>(boolAction)));
        // The same board as a leaderboard query, after the report.
        s_Board = reinterpret_cast<Impl::Leaderboard*>(GameCenter::GameCenterLeaderboards::CreateLeaderboard(platform));
        // The ID is set before the load, as it names the board to query.
        s_Board->set_id(ScriptStringNew(kBoard));
        GameCenter::GameCenterLeaderboards::LoadScores(platform, reinterpret_cast<ILeaderboard*>(s_Board),
            static_cast<BoolCallback*>(Callback<&SocialTour::OnBoard>(boolAction)));
    }

    // Set in OnSignedIn before the query starts and read in OnBoard, whose bool argument does not
    // say which leaderboard was loaded.
    static inline Impl::Leaderboard* s_Board = nullptr;

    static void OnBoard(bool success)
    {
        const uintptr_t count = ScriptArrayLength(s_Board->get_scores());
        // Takes the first entry as the best one; with no scores the array is not indexed and -1 is
        // printed instead.
        const long long best = count > 0 ? (long long)reinterpret_cast<Impl::Score*>(s_Board->get_scores()->Data()[0])->get_value() : -1;
        // Prints the number of scores loaded against the range's maximum, so a single score of 42
        // reads "1 of <maxRange>, best 42".
        ConsolePrintf("SocialTour: leaderboard %s %s %u of %u, best %lld\n", success ? "True" : "False",
            Utf8(s_Board->get_title()).c_str(), unsigned(count), unsigned(s_Board->get_maxRange()), best);
    }

    static void OnScores(ScriptArrayOf<IScore*>* scores)
    {
        const uintptr_t count = ScriptArrayLength(scores);
        // An empty result gets its own line, so the log still shows that the callback ran.
        if (count == 0)
            ConsolePrintf("SocialTour: no scores\n");
        for (uintptr_t i = 0; i < count; ++i)
        {
            auto* score = reinterpret_cast<Impl::Score*>(scores->Data()[i]);
            ConsolePrintf("SocialTour: score %s %lld\n", Utf8(score->get_leaderboardID()).c_str(), (long long)score->get_value());
        }
    }

    static void OnAchievements(ScriptArrayOf<IAchievement*>* achievements)
    {
        const uintptr_t count = ScriptArrayLength(achievements);
        if (count == 0)
            ConsolePrintf("SocialTour: no achievements\n");
        // Stays 0 when the achievement is not in the list, so a first run reports 50. A run that
        // finds 50 reports 100, and one that finds 100 reports nothing.
        double kept = 0.0;
        for (uintptr_t i = 0; i < count; ++i)
        {
            auto* achievement = reinterpret_cast<Impl::Achievement*>(achievements->Data()[i]);
            ConsolePrintf("SocialTour: achievement %s %g %s\n", Utf8(achievement->get_id()).c_str(), achievement->get_percentCompleted(),
                achievement->get_completed() ? "completed" : "open");
            // Compares the text of the IDs, not the string objects; the other achievements are
            // only logged.
            if (Utf8(achievement->get_id()) == kAchievement)
                kept = achievement->get_percentCompleted();
        }
        // Each run takes the achievement half of the way further.
        if (kept < 100.0)
            Platform()->ReportProgress(ScriptStringNew(kAchievement), kept + 50.0,
                static_cast<BoolCallback*>(Callback<&SocialTour::OnProgress>(ScriptTypeOf<BoolCallback*>::Resolve())));
    }

    // Serves both score reports, the 1 sent from Start and the 42 sent after sign-in; the line
    // does not say which one it answers.
    static void OnReported(bool success) { ConsolePrintf("SocialTour: score reported %s\n", success ? "True" : "False"); }
    static void OnProgress(bool success) { ConsolePrintf("SocialTour: progress reported %s\n", success ? "True" : "False"); }

    void Start()
    {
        // Before sign-in a report answers false at once.
        Platform()->ReportScore(1, ScriptStringNew(kBoard),
            static_cast<BoolCallback*>(Callback<&SocialTour::OnReported>(ScriptTypeOf<BoolCallback*>::Resolve())));
        // get_localUser returns the user under another type, and the cast to Impl::LocalUser gives
        // access to Authenticate; it converts nothing, so the object must really be of that class.
        auto* user = reinterpret_cast<Impl::LocalUser*>(Social::get_localUser());
        // The rest of the tour runs from OnSignedIn, so without that callback the log ends with
        // the early score report.
        user->Authenticate(static_cast<BoolCallback*>(Callback<&SocialTour::OnSignedIn>(ScriptTypeOf<BoolCallback*>::Resolve())));
    }
};

void RegisterClasses(ScriptImage* image)
{
    // Lists the callbacks beside Start because Callback builds its delegates from their script
    // methods; a new handler needs an entry here as well.
    ScriptClassBuilder<SocialTour>(image, "", kSocialTourClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&SocialTour::OnSignedIn>("OnSignedIn", kScriptMethodPrivate)
        .Method<&SocialTour::OnScores>("OnScores", kScriptMethodPrivate)
        .Method<&SocialTour::OnAchievements>("OnAchievements", kScriptMethodPrivate)
        .Method<&SocialTour::OnReported>("OnReported", kScriptMethodPrivate)
        .Method<&SocialTour::OnProgress>("OnProgress", kScriptMethodPrivate)
        .Method<&SocialTour::OnBoard>("OnBoard", kScriptMethodPrivate)
        .StaticField("s_Board", &SocialTour::s_Board, kScriptFieldPrivate)
        .Method<&SocialTour::Start>("Start", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterSocialTourScriptsAssembly()
{
    // A second call returns the image already made and does not register the classes again; after
    // a failure the pointer is still null and registration is retried.
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kSocialTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kSocialTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
