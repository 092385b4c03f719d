#pragma once

struct ScriptImage;

// Registers "AnimatorTourScripts.dll": the game script `AnimatedDial`, with
// the serialized fields float m_Amount, bool m_Lit and int m_Count in that
// order, whose float and bool an animator's clip drives (an int is not
// animatable). On its third late update it
// prints them ("AnimatorTour: amount <f> lit <0|1> count <n>").
// Registers once; later calls return the same image.
ScriptImage* RegisterAnimatorTourScriptsAssembly();
constexpr const char* kAnimatorTourScriptsAssembly = "AnimatorTourScripts.dll";
constexpr const char* kAnimatorTourClassName = "AnimatedDial";
