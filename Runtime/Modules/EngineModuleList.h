#pragma once

// One engine module: its name and the function that installs it (its
// classes, loop steps and hooks).
struct EngineModuleEntry
{
    const char* name;
    void (*install)();
};

// Every module of the engine, in the order they install.
const EngineModuleEntry* GetEngineModuleList(int& count);

// Installs every module of the list, in order: the player's and the data
// builder's start-up, before the class tables are built.
void InstallEngineModules();
