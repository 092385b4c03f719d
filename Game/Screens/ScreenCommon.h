#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"

struct Fading;

// What the screens' controllers share: the sound options, the scene fade,
// the press pop of a button and the loaded scene's name.
namespace ScreenCommon
{
// Mutes or unmutes the audio source of every object tagged "sfxObject" by
// "sfxMuted" and of every one tagged "audioObject" by "musicMuted".
void ApplySoundOptions();
// The same for one tag and one state.
void MuteTagged(const char* tag, bool muted);
// The fade of the scene's "fadeHolder"; null when the scene has none.
Fading* SceneFade();
// A press counts only while "fadeHolder" exists and its fade is not locked.
bool InputAllowed();
// A pressed button pops to 0.75 and tweens back to 1 in 0.25 s.
void PopButton(TevloEngine::GameObject* button);
// Whether the loaded scene has this name.
bool SceneIs(const char* name);
// Moves an object to (x, y) with z 0, or sets its scale to (x, y, z).
void PlaceAt(TevloEngine::GameObject* object, float x, float y);
void ScaleAt(TevloEngine::GameObject* object, float x, float y, float z);
// Plays an animator state by name on the default layer.
void PlayState(TevloEngine::Component* animator, const char* state);
void SetLabel(TevloEngine::Component* text, const char* utf8);
} // namespace ScreenCommon
