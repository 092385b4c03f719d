#pragma once

struct ScriptImage;

// Registers "SocialTourScripts.dll": the game script `SocialTour`, which
// signs the local player in through the social platform, prints the scores
// and achievements kept from an earlier run ("SocialTour: ..."), then
// reports a score and takes an achievement half of the way further, and
// prints the answers.
// Registers once; later calls return the same image.
ScriptImage* RegisterSocialTourScriptsAssembly();
constexpr const char* kSocialTourScriptsAssembly = "SocialTourScripts.dll";
constexpr const char* kSocialTourClassName = "SocialTour";
