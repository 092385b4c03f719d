#pragma once

struct ScriptImage;

// Registers "GameScripts.dll" with the class `MessageLogger`, a
// MonoBehaviour that logs "MessageLogger: <message>" for Awake, OnEnable,
// Start, OnDisable and OnDestroy, and for the first FixedUpdate, Update and
// LateUpdate. Registers once; later calls return the same image.
ScriptImage* RegisterDefaultScriptsAssembly();
constexpr const char* kDefaultScriptsAssembly = "GameScripts.dll";
constexpr const char* kMessageLoggerClassName = "MessageLogger";
