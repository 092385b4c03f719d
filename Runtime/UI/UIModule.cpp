#include "Runtime/UI/UIModule.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/UI/RectTransform.h"

namespace
{
void RegisterModuleClasses_UI(void*)
{
    RecordModuleClasses(kUIModule);
}

void RegisterModule_UI()
{
    EngineModule module;
    module.registerClasses = &RegisterModuleClasses_UI;
    RegisterModule(module);
}
} // namespace

void InstallUIModule()
{
    RegisterEngineClasses({
        EngineClass<UI::RectTransform>({.initialize = &UI::RectTransform::InitializeClass}),
    });
    SetStaticModuleRegistration(kUIModule, &RegisterModule_UI);
}
