/*
 * Gives the screens shared helpers that look objects up by tag or name at the moment of the call
 * and keep no state of their own. Sound options and the input lock are thus read afresh each time,
 * and objects made after ApplySoundOptions need another call.
 */
#include "Game/Screens/ScreenCommon.h"
#include <string>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Items/ItemsHooks.h"
#include "Game/Screens/Fading.h"
#include "Game/Screens/ProgressKeys.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Audio/AudioApi.h"

using namespace TevloEngine;
using namespace GameText;

namespace ScreenCommon
{
void MuteTagged(const char* tag, bool muted)
{
    ScriptArrayOf<GameObject*>* found = GameObject::FindGameObjectsWithTag(S(tag));
    // A null result array is skipped like an empty one, and a tagged object without an AudioSource
    // is passed over.
    for (uintptr_t i = 0; found != nullptr && i < ScriptArrayLength(found); ++i)
        if (auto* source = ScriptNullCheck(found->Data()[i])->GetComponent<AudioSource>(); Object::op_Implicit(source))
            source->set_mute(muted);
}

void ApplySoundOptions()
{
    MuteTagged("sfxObject", ProgressKeys::IsSet(ProgressKeys::kSfxMuted));
    MuteTagged("audioObject", ProgressKeys::IsSet(ProgressKeys::kMusicMuted));
}

Fading* SceneFade()
{
    GameObject* holder = GameObject::Find(S("fadeHolder"));
    // op_Implicit is also false for a destroyed object, so callers need to test only for null.
    if (!Object::op_Implicit(holder))
        return nullptr;
    Fading* fade = holder->GetComponent<Fading>();
    return Object::op_Implicit(fade) ? fade : nullptr;
}

bool InputAllowed()
{
    Fading* fade = SceneFade();
    return fade != nullptr && !fade->actionsLockedOut;
}

void PopButton(GameObject* button)
{
    // The small scale is set first so that the tween has 0.75 to grow from.
    SetScale(button, Vector3{0.75f, 0.75f, 0.0f});
    ScaleTo(button, Vector3{1.0f, 1.0f, 1.0f}, 0.25f, nullptr);
}

bool SceneIs(const char* name) { return ItemsSceneIs(name); }

void PlaceAt(GameObject* object, float x, float y) { SetPosition(object, Vector3{x, y, 0.0f}); }
void ScaleAt(GameObject* object, float x, float y, float z) { SetScale(object, Vector3{x, y, z}); }

void PlayState(Component* animator, const char* state)
{
    // The cast is unchecked, so the caller must pass an Animator.
    static_cast<Animator*>(ScriptNullCheck(animator))->PlayNameOnly(S(state));
}

void SetLabel(Component* text, const char* utf8) { static_cast<Glyx::Glyphwell*>(ScriptNullCheck(text))->set_text(S(utf8)); }
} // namespace ScreenCommon
