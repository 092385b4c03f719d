/*
 * Hands the engine one row for each player class in its table, with start-up and clean-up
 * functions for the classes that need them.
 */
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/FrameHeartbeat.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"

void RegisterPlayerClasses()
{
    // The input manager's row pairs CreateKeyNameTables with DestroyKeyNameTables, so the key-name
    // tables are built and freed with the class. Change the two together.
    RegisterEngineClasses({
        EngineClass<TimeManager>(),
        EngineClass<InputManager>({.initialize = &CreateKeyNameTables, .cleanup = &DestroyKeyNameTables}),
        EngineClass<AssetBundle>(),
        EngineClass<PlayerSettings>({.initialize = &PlayerSettings::InitializeClass, .postInitialize = &PlayerSettings::PostInitializeClass,
            .cleanup = &PlayerSettings::CleanupClass}),
        EngineClass<BuildSettings>(),
        EngineClass<QualitySettings>(),
        EngineClass<PreloadData>(),
    });
    // The heartbeat is the player's own behaviour, with no row in the class
    // table: it registers itself by hand.
    RegisterFrameHeartbeatClass();
}
