#pragma once
#include <string>
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The engine side of TevloEngine.Application's internal calls, which
// ApplicationApi.h declares in the class's member list.

// What Application.platform answers: the target platform the game expects
// (the iPhone player, 8) unless the host chooses another; a negative value
// restores the default.
void SetApplicationPlatformOverride(int platform);
int GetApplicationPlatform();

// The forwarder the log callback installs: hands each log entry to the
// managed Application.CallLogCallback. Exposed for tests.
void ForwardLogEntryToScripts(const std::string& condition, const std::string& stackTrace, int type);
