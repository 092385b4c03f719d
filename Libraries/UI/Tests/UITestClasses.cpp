/*
 * Gathers the script classes of the separate UI test sources into one registration call.
 * UITestEnvironment.cpp passes RegisterUILibraryTestClasses to the script bridge as the callback
 * for the test assembly, and the image it receives is handed on unchanged to one function per test
 * area, one after the other.
 */
#include "Libraries/UI/Tests/UITestFixture.h"

// These functions are declared here and not in a shared header, so a definition with a different
// parameter list shows up as a link error and not as a compile error. A new test area needs both a
// declaration here and a call below; with the declaration alone its classes are never registered
// by this function.
void RegisterUIBehaviourTestClasses(ScriptImage* image);
void RegisterCollectionTestClasses(ScriptImage* image);
void RegisterGraphicTestClasses(ScriptImage* image);
void RegisterImageTestClasses(ScriptImage* image);
void RegisterMaskingTestClasses(ScriptImage* image);
void RegisterColorTweenTestClasses(ScriptImage* image);
void RegisterTextTestClasses(ScriptImage* image);
void RegisterLayoutTestClasses(ScriptImage* image);
void RegisterEventDataTestClasses(ScriptImage* image);
void RegisterEventSystemTestClasses(ScriptImage* image);
void RegisterInputModuleTestClasses(ScriptImage* image);
void RegisterSelectableTestClasses(ScriptImage* image);
void RegisterEventTriggerTestClasses(ScriptImage* image);
void RegisterToggleTestClasses(ScriptImage* image);
void RegisterSliderTestClasses(ScriptImage* image);
void RegisterScrollbarTestClasses(ScriptImage* image);
void RegisterScrollRectTestClasses(ScriptImage* image);
void RegisterTeardownTestClasses(ScriptImage* image);
void RegisterInputFieldTestClasses(ScriptImage* image);
void RegisterScriptEventFunctionTestClasses(ScriptImage* image);

void RegisterUILibraryTestClasses(ScriptImage* image)
{
    RegisterUIBehaviourTestClasses(image);
    RegisterCollectionTestClasses(image);
    RegisterGraphicTestClasses(image);
    RegisterImageTestClasses(image);
    RegisterMaskingTestClasses(image);
    RegisterColorTweenTestClasses(image);
    RegisterTextTestClasses(image);
    RegisterLayoutTestClasses(image);
    RegisterEventDataTestClasses(image);
    RegisterEventSystemTestClasses(image);
    RegisterInputModuleTestClasses(image);
    RegisterSelectableTestClasses(image);
    RegisterEventTriggerTestClasses(image);
    RegisterToggleTestClasses(image);
    RegisterSliderTestClasses(image);
    RegisterScrollbarTestClasses(image);
    RegisterScrollRectTestClasses(image);
    RegisterTeardownTestClasses(image);
    RegisterInputFieldTestClasses(image);
    RegisterScriptEventFunctionTestClasses(image);
}
