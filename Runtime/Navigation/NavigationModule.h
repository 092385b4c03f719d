#pragma once

// Puts the navigation module in its engine-module slot: the navigation
// classes replace their class-table rows when the engine registers its
// classes. Run before the engine starts.
void InstallNavigationModule();

// The module's pair: the class recorder and the registration that appends
// the module to the engine's list.
void RegisterModuleClasses_Navigation(void* argument);
void RegisterModule_Navigation();
