/*
 * Reads and writes named integers in the engine's preferences and fills in the starting ones.
 * Nothing is cached here, so each Read sees the preference's current value.
 */
#include "Game/Screens/ProgressKeys.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace ProgressKeys
{
const KeyValue kFirstStartValues[12] = {
    {kLastLevelBeaten, 0},
    {kContinuesRemaining, 0},
    {kCurrentTutorialCallout, 0},
    {kTutorialEnabled, 1},
    {kCurrentCheckpoint, 1},
    {kCurrentCurrency, 5},
    {kUsePreviousRunStats, 0},
    {kRunTime, 0},
    {kMusicMuted, 0},
    {kSfxMuted, 0},
    {kFirstLevelPass, 0},
    {kResumeSet, 0},
};

int32_t Read(const char* key)
{
    return TevloEngine::PlayerPrefs::GetInt(ScriptStringNew(key), 0);
}

void Write(const char* key, int32_t value)
{
    TevloEngine::PlayerPrefs::SetInt(ScriptStringNew(key), value);
}

bool IsSet(const char* key)
{
    return Read(key) == 1;
}

void ApplyStartValues()
{
    // Has to precede the test below, which then finds 0 and restores the start values.
    if (TevloEngine::Application::get_platform() != TevloEngine::RuntimePlatform::IPhonePlayer)
        Write(kDataExists, 0);
    // The table does not contain kDataExists, so the values are written again at each start until
    // other code sets that key.
    if (Read(kDataExists) == 0)
        for (const KeyValue& entry : kFirstStartValues)
            Write(entry.key, entry.value);
    if (Read(kBestScore) == 0)
        Write(kBestScore, kNoBestScore);
}
} // namespace ProgressKeys
