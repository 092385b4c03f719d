#pragma once

// Gives the object model the player's own classes (time and input managers,
// asset bundles, settings, preload data, the heartbeat) in place of their
// stand-ins. Run before RegisterAllClasses.
void RegisterPlayerClasses();
