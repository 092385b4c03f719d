#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Player/FrameHeartbeat.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/SettingsClasses.h"
#include "Runtime/Player/TimeManager.h"

void RegisterPlayerClasses()
{
    RegisterEngineClasses({EngineClass<TimeManager>()});

    RegisterEngineClasses({EngineClass<InputManager>({.initialize = &CreateKeyNameTables, .cleanup = &DestroyKeyNameTables})});

    RegisterAssetBundleClass();
    RegisterSettingsClasses();
    RegisterFrameHeartbeatClass();
    RegisterPreloadDataClass();
}
