/*
 * Fades the screen by drawing a texture over it with a changing alpha. beginFade and
 * OnLevelWasLoaded only choose the direction; OnGUI does the work, lowering the music during a
 * fade-out, stepping alpha and drawing the result.
 */
#include "Game/Screens/Fading.h"
#include <algorithm>
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Audio/AudioApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

using namespace TevloEngine;

// Starts opaque and heading towards clear, so a new instance fades its scene in without a call to
// beginFade.
void Fading::Construct()
{
    MonoBehaviour::Construct();
    fadeSpeed = 0.8f;
    drawDepth = -1000;
    alpha = 1.0f;
    fadeDir = -1;
    actionsLockedOut = false;
}

// Direction 1 covers the screen and -1 reveals it. alpha is not reset, so a reversal continues
// from the current value. Passing false leaves an earlier lockout in place.
float Fading::beginFade(int32_t direction, bool calledFromButton)
{
    if (calledFromButton)
        actionsLockedOut = true;
    fadeDir = direction;
    // This is a rate, not a duration: at 0.8 a full fade needs 1 / 0.8 = 1.25 seconds of stepped
    // time.
    return fadeSpeed;
}

void Fading::OnLevelWasLoaded(int32_t)
{
    ScriptString* name = Application::get_loadedLevelName();
    // In "frontEnd" the direction stays as it was.
    if (std::string(ScriptStringToUtf8(name).c_str()) != "frontEnd")
        fadeDir = -1;
}

void Fading::StepAlpha(float deltaTime)
{
    // From 0.5, direction 1 and a delta of 0.1 give 0.58. The clamp lets a finished fade keep
    // stepping without effect.
    alpha = std::clamp(alpha + float(fadeDir) * fadeSpeed * deltaTime, 0.0f, 1.0f);
}

void Fading::OnGUI()
{
    const float deltaTime = Time::get_deltaTime();
    if (fadeDir == 1)
    {
        ScriptArrayOf<GameObject*>* music = GameObject::FindGameObjectsWithTag(ScriptStringNew("audioObject"));
        for (int32_t i = 0; music != nullptr && i < int32_t(ScriptArrayLength(music)); ++i)
        {
            // Each tagged object must carry an AudioSource. Volume falls by 1 a second, regardless
            // of fadeSpeed.
            auto* source = ScriptNullCheck(ScriptNullCheck(music->Data()[i])->GetComponent<AudioSource>());
            source->set_volume(source->get_volume() - deltaTime);
        }
    }
    StepAlpha(deltaTime);
    Color color = GUI::get_color();
    color.a = alpha;
    GUI::set_color(color);
    GUI::set_depth(drawDepth);
    const Vector3 corner = ScriptNullCheck(Camera::get_main())->get_transform()->get_position();
    GUI::DrawTexture(Rect{corner.x - 5.0f, corner.y, float(5 * Screen::get_width()), float(2 * Screen::get_height())}, fadeOutTexture);
}

void RegisterFadingClass(ScriptImage* image)
{
    ScriptClassBuilder<Fading>(image, "", "Fading", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("fadeOutTexture", &Fading::fadeOutTexture)
        .Field("fadeSpeed", &Fading::fadeSpeed)
        .Field("drawDepth", &Fading::drawDepth)
        .Field("alpha", &Fading::alpha)
        .Field("fadeDir", &Fading::fadeDir)
        .Field("actionsLockedOut", &Fading::actionsLockedOut)
        .Method<&Fading::Construct>(".ctor")
        .Method<&Fading::beginFade>("beginFade")
        .Method<&Fading::OnLevelWasLoaded>("OnLevelWasLoaded", kScriptMethodPrivate)
        .Method<&Fading::OnGUI>("OnGUI", kScriptMethodPrivate)
        .Method<&Fading::Start>("Start", kScriptMethodPrivate)
        .Method<&Fading::Update>("Update", kScriptMethodPrivate);
}
