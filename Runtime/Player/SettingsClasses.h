#pragma once

// Gives the object model the build, player and quality settings in place of
// their stand-ins (part of RegisterPlayerClasses).
void RegisterSettingsClasses();
