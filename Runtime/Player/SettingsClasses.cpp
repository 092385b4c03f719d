/*
 * Registers PlayerSettings with its initialize, post-initialize and cleanup callbacks, then
 * BuildSettings and QualitySettings without callbacks of their own, using one
 * RegisterEngineClasses call for each class.
 */
#include "Runtime/Player/SettingsClasses.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"

void RegisterSettingsClasses()
{
    RegisterEngineClasses({EngineClass<PlayerSettings>({.initialize = &PlayerSettings::InitializeClass, .postInitialize = &PlayerSettings::PostInitializeClass, .cleanup = &PlayerSettings::CleanupClass})});

    RegisterEngineClasses({EngineClass<BuildSettings>()});

    RegisterEngineClasses({EngineClass<QualitySettings>()});
}
