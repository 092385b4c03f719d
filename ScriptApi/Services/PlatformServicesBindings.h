#pragma once
#include <cstdint>
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of the on-screen keyboard and the device generation,
// declared once here: the host shell defines and registers them (the
// keyboard is the shell's), the script classes call them by name.

// The constructor's argument record, as scripts fill it.
struct TouchScreenKeyboardConstructorArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

void TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self,
    TouchScreenKeyboardConstructorArguments* arguments, ScriptingStringPtr text, ScriptingStringPtr textPlaceholder);
void TouchScreenKeyboard_CUSTOM_Destroy(ScriptingObjectPtr self);
ScriptingStringPtr TouchScreenKeyboard_Get_Custom_PropText(ScriptingObjectPtr self);
void TouchScreenKeyboard_Set_Custom_PropText(ScriptingObjectPtr self, ScriptingStringPtr value);
void TouchScreenKeyboard_Set_Custom_PropHideInput(bool value);
bool TouchScreenKeyboard_Get_Custom_PropActive(ScriptingObjectPtr self);
void TouchScreenKeyboard_Set_Custom_PropActive(ScriptingObjectPtr self, bool value);
bool TouchScreenKeyboard_Get_Custom_PropDone(ScriptingObjectPtr self);
bool TouchScreenKeyboard_Get_Custom_PropWasCanceled(ScriptingObjectPtr self);
int iPhone_Get_Custom_PropGeneration();

// Remote notifications, over the shell's notification store.
int NotificationServices_Get_Custom_PropRemoteNotificationCount();
ScriptingObjectPtr NotificationServices_CUSTOM_GetRemoteNotification(int index);
void NotificationServices_CUSTOM_ClearRemoteNotifications();
void NotificationServices_CUSTOM_RegisterForRemoteNotificationTypes(int notificationTypes);
ScriptingArrayPtr NotificationServices_Get_Custom_PropDeviceToken();
ScriptingStringPtr RemoteNotification_Get_Custom_PropAlertBody(ScriptingObjectPtr self);
void RemoteNotification_CUSTOM_Destroy(ScriptingObjectPtr self);
