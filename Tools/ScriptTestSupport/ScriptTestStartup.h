#pragma once
#include <string>

class MonoManager;
struct ScriptImage;

// A test assembly: its file name and the function that registers its classes.
struct TestScriptAssembly
{
    const char* fileName;
    void (*registerClasses)(ScriptImage* image);
};

// Starts the engine's classes and the scripting bridge as the player's
// start-up does, without a data folder, registers "TevloEngine.dll" and the
// given assemblies, and makes a script manager over all of them. Null, with
// the reason in `error`, when an assembly could not be registered. Run once
// per process, from a test environment.
MonoManager* StartScriptBridgeForTests(const TestScriptAssembly* assemblies, int count, std::string& error);
