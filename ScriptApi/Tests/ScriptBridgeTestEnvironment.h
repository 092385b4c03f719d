#pragma once
#include <functional>
#include <string>
#include "Runtime/Mono/ScriptingTypes.h"

class MonoManager;

// The test process runs the bridge as the player does: engine classes,
// hooks, internal calls, "TevloEngine.dll", and a script manager over it and
// the two test assemblies "Tests.dll" and "Other.dll".
MonoManager& GetTestMonoManager();
ScriptingClassPtr GetTestClass(const char* nameSpace, const char* name);

// "Namespace.Class: message" of the managed exception `f` raises, or "" when
// it raises none.
std::string RaisedBy(const std::function<void()>& f);

// What the test assembly's methods saw.
struct ProbeRecord
{
    int boolCalls = 0;
    bool lastBool = false;
    int intCalls = 0;
    int lastInt = 0;
    int oneCalls = 0;
};
ProbeRecord& GetProbeRecord();
