#pragma once

// Gives the object model the player's own classes (time manager, input
// manager) in place of their stand-ins. Run before RegisterAllClasses.
void RegisterPlayerClasses();
