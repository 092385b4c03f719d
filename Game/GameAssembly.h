#pragma once

struct ScriptImage;

// "DiceGame.dll": the dice game's script classes, in the global namespace.
// Registers once; later calls return the same image, null (with an error in
// the log) when the registration failed.
constexpr const char* kGameAssembly = "DiceGame.dll";
ScriptImage* RegisterGameAssembly();
// The class registration itself: the four groups' classes.
void RegisterGameClasses(ScriptImage* image);
