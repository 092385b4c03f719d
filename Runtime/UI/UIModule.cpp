/*
 * Makes the UI classes known to the engine and ties them to the UI module. InstallUIModule hands
 * over the class descriptions with their initialisers, then sets RegisterModule_UI as the module's
 * registration; when that runs, it supplies the callback that records the module's classes.
 */
#include "Runtime/UI/UIModule.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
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
    // Only the canvas has a cleanup function beside its initialiser.
    RegisterEngineClasses({
        EngineClass<UI::CanvasRenderer>({.initialize = &UI::CanvasRenderer::InitializeClass}),
        EngineClass<UI::CanvasGroup>({.initialize = &UI::CanvasGroup::InitializeClass}),
        EngineClass<UI::RectTransform>({.initialize = &UI::RectTransform::InitializeClass}),
        EngineClass<UI::Canvas>({.initialize = &UI::Canvas::InitializeClass, .cleanup = &UI::Canvas::CleanupClass}),
    });
    SetStaticModuleRegistration(kUIModule, &RegisterModule_UI);
}
