#include "Runtime/Player/SettingsClasses.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"

void RegisterSettingsClasses()
{
    ClassImplementation player;
    player.classID = PlayerSettings::kClassID;
    player.factory = &ProduceObjectOfClass<PlayerSettings>;
    player.size = int(sizeof(PlayerSettings));
    player.initialize = &PlayerSettings::InitializeClass;
    player.postInitialize = &PlayerSettings::PostInitializeClass;
    player.cleanup = &PlayerSettings::CleanupClass;
    SetClassImplementation(player);

    ClassImplementation build;
    build.classID = BuildSettings::kClassID;
    build.factory = &ProduceObjectOfClass<BuildSettings>;
    build.size = int(sizeof(BuildSettings));
    SetClassImplementation(build);

    ClassImplementation quality;
    quality.classID = QualitySettings::kClassID;
    quality.factory = &ProduceObjectOfClass<QualitySettings>;
    quality.size = int(sizeof(QualitySettings));
    SetClassImplementation(quality);
}
