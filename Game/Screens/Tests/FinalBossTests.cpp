#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Battle/Tests/BattleTestRoom.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Screens/Fading.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "Tools/DataBuilder/Game/GameControllers.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
// The scenes asked for, from the log (the test process holds none).
std::vector<std::string> Loads(const LogCapture& log)
{
    std::vector<std::string> loads;
    const std::string marker = "Level '";
    for (const std::string& message : log.Messages())
        if (message.rfind(marker, 0) == 0)
            loads.push_back(message.substr(marker.size(), message.find('\'', marker.size()) - marker.size()));
    return loads;
}

class FinalBoss : public BattleTestRoom
{
protected:
    void SetUp() override
    {
        GetPreferenceStore().DeleteAll();
        BattleTestRoom::SetUp();
    }
    void TearDown() override
    {
        BattleTestRoom::TearDown();
        GetPreferenceStore().DeleteAll();
    }
};
} // namespace

// The final boss's death, from the blow to the report: its defeat clip
// charges and explodes, the die of fate comes back to the player, the last
// chest opens, and the run goes on to "postGameScreen" behind the fast fade
// with nothing left to resume.
TEST_F(FinalBoss, TheLastBlowLeadsToThePostGameScreen)
{
    LogCapture log;
    TE::Object::DestroyImmediateNow(battle->theEnemy);
    characterBehavior* boss = MakeDemonBoss();
    battle->theEnemy = boss->get_gameObject();
    battle->isFinalBoss = true;
    TE::PlayerPrefs::SetInt(T("resumeSet"), 1);
    Frames(1);
    ui->runTime = 431;

    Script([&] { battle->somebodyDied(T("enemy")); });
    bool reached = false;
    int frame = 0;
    for (; frame < 60 * 12 && !reached; ++frame)
    {
        Frames(1);
        const std::vector<std::string> loads = Loads(log);
        reached = !loads.empty() && loads.back() == "postGameScreen";
    }
    ASSERT_TRUE(reached) << "no scene change 12 s after the last blow";
    EXPECT_EQ(Loads(log), std::vector<std::string>{"postGameScreen"});
    EXPECT_FALSE(TE::Object::op_Implicit(TE::GameObject::Find(T("DemonBoss")))) << "the boss went with its explosion";
    auto* fade = TE::GameObject::Find(T("fadeHolder"))->GetComponent<Fading>();
    EXPECT_EQ(fade->fadeDir, 2);
    EXPECT_EQ(TE::PlayerPrefs::GetInt(T("resumeSet"), 0), 0);
    EXPECT_GE(TE::PlayerPrefs::GetInt(T("runTime"), 0), 431) << "the run's time is kept for the report";
    // The clip's 1.6 s, the die's 2.2 s flight, its chest and the fade.
    EXPECT_GT(frame, 60 * 4);
}
