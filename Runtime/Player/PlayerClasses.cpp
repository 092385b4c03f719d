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
    ClassImplementation time;
    time.classID = TimeManager::kClassID;
    time.factory = &ProduceObjectOfClass<TimeManager>;
    time.size = int(sizeof(TimeManager));
    SetClassImplementation(time);

    ClassImplementation input;
    input.classID = InputManager::kClassID;
    input.factory = &ProduceObjectOfClass<InputManager>;
    input.size = int(sizeof(InputManager));
    input.initialize = &CreateKeyNameTables;
    input.cleanup = &DestroyKeyNameTables;
    SetClassImplementation(input);

    RegisterAssetBundleClass();
    RegisterSettingsClasses();
    RegisterFrameHeartbeatClass();
    RegisterPreloadDataClass();
}
