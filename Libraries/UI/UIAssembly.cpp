/*
 * Registers the UI library's script classes as one assembly and remembers the resulting image.
 * RegisterUIAssembly hands RegisterUILibraryClasses to the script runtime as the callback that
 * fills the image, and later calls return the stored result. The order of the calls in that
 * callback matters, because class builders read the slots of base classes and interfaces
 * registered earlier.
 */
#include "Libraries/UI/UIAssembly.h"
#include <string>
#include "Libraries/UI/Button.h"
#include "Libraries/UI/CanvasScaler.h"
#include "Libraries/UI/CanvasUpdateRegistry.h"
#include "Libraries/UI/ColorTween.h"
#include "Libraries/UI/EventData.h"
#include "Libraries/UI/EventSystem.h"
#include "Libraries/UI/EventTrigger.h"
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/Collections.h"
#include "Libraries/UI/Graphic.h"
#include "Libraries/UI/GridAndFitters.h"
#include "Libraries/UI/GraphicRegistry.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/InputField.h"
#include "Libraries/UI/InputModules.h"
#include "Libraries/UI/LayoutGroups.h"
#include "Libraries/UI/LayoutRebuilder.h"
#include "Libraries/UI/Masking.h"
#include "Libraries/UI/RawImage.h"
#include "Libraries/UI/Raycasters.h"
#include "Libraries/UI/Scrollbar.h"
#include "Libraries/UI/ScrollRect.h"
#include "Libraries/UI/Selectable.h"
#include "Libraries/UI/Slider.h"
#include "Libraries/UI/Text.h"
#include "Libraries/UI/Toggle.h"
#include "Libraries/UI/VertexEffects.h"
#include "Libraries/UI/UIInterfaces.h"
#include "Libraries/UI/UIBehaviour.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
// Null until a registration succeeds.
ScriptImage* g_Image = nullptr;
}

void RegisterUILibraryClasses(ScriptImage* image)
{
    // First, because UIBehaviour is the script base of later classes such as ToggleGroup.
    TevloEngine::EventSystems::RegisterUIBehaviourClass(image);
    TevloEngine::EventSystems::RegisterEventDataClasses(image);
    TevloEngine::UI::RegisterCollectionClasses(image);
    // Must precede the toggles, which ask ExecuteEvents for their click and submit interfaces.
    TevloEngine::EventSystems::RegisterExecuteEventsClasses(image);
    TevloEngine::EventSystems::RegisterEventSystemClasses(image);
    TevloEngine::EventSystems::RegisterInputModuleClasses(image);
    TevloEngine::EventSystems::RegisterEventTriggerClasses(image);
    // Supplies ICanvasElement and the other contracts, whose class slots are read when
    // implementing classes are built.
    TevloEngine::UI::RegisterUIInterfaces(image);
    TevloEngine::UI::CoroutineTween::RegisterTweenClasses(image);
    TevloEngine::UI::RegisterCanvasUpdateRegistryClass(image);
    TevloEngine::UI::RegisterLayoutRebuilderClass(image);
    TevloEngine::UI::RegisterGraphicClass(image);
    TevloEngine::UI::RegisterGraphicRegistryClass(image);
    TevloEngine::UI::RegisterRaycasterClasses(image);
    TevloEngine::UI::RegisterMaskingClasses(image);
    TevloEngine::UI::RegisterRawImageClass(image);
    TevloEngine::UI::RegisterImageClass(image);
    // Selectable has to exist before Toggle, which names its class slot as the base.
    TevloEngine::UI::RegisterSelectableClasses(image);
    TevloEngine::UI::RegisterButtonClasses(image);
    TevloEngine::UI::RegisterToggleClasses(image);
    TevloEngine::UI::RegisterSliderClasses(image);
    TevloEngine::UI::RegisterScrollbarClasses(image);
    TevloEngine::UI::RegisterScrollRectClasses(image);
    TevloEngine::UI::RegisterTextClasses(image);
    TevloEngine::UI::RegisterInputFieldClasses(image);
    TevloEngine::UI::RegisterCanvasScalerClass(image);
    TevloEngine::UI::RegisterLayoutGroupClasses(image);
    TevloEngine::UI::RegisterGridAndFitterClasses(image);
    TevloEngine::UI::RegisterVertexEffectClasses(image);
}

ScriptImage* RegisterUIAssembly()
{
    // Only success is remembered: after a failure the pointer is still null, so the next call
    // attempts the registration again.
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kUIAssembly, &RegisterUILibraryClasses, &error);
    // The failure is logged with the runtime's error text and null is returned, so callers have to
    // test the result.
    if (g_Image == nullptr)
        ErrorString(std::string(kUIAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
