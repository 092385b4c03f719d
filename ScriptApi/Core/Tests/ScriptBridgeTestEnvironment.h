#pragma once
#include <functional>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

class MonoManager;
struct ScriptImage;

// The classes of ScriptApiCoreTests.cpp, registered into "Tests.dll".
void RegisterScriptApiCoreTestScripts(ScriptImage* image);
// The classes of LegacyScriptFieldAnimationTests.cpp, also in "Tests.dll".
void RegisterLegacyScriptFieldTestScripts(ScriptImage* image);
// The classes of AnimatorScriptReferenceTests.cpp, also in "Tests.dll".
void RegisterAnimatorScriptReferenceTestScripts(ScriptImage* image);

// The test process runs the bridge as the player does: engine classes,
// hooks, internal calls, "TevloEngine.dll", and a script manager over it and
// the test assemblies "Tests.dll", "Other.dll" and "MathScripts.dll".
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

