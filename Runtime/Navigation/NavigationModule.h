#pragma once

// Puts the navigation module in its engine-module slot: the navigation
// classes replace their class-table rows when the engine registers its
// classes. Run before the engine starts.
void InstallNavigationModule();
