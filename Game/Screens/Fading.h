#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

struct ScriptImage;

// The full-screen fade on each scene's "fadeHolder": one texture drawn over
// everything with the immediate-mode GUI, its opacity moving toward clear
// (fadeDir -1) or opaque (1, or 2 for twice as fast). Scene changes start it
// with beginFade and wait the time it returns; buttons ignore presses while
// actionsLockedOut is set.
struct Fading : TevloEngine::MonoBehaviour
{
    TevloEngine::Texture2D* fadeOutTexture;
    float fadeSpeed;
    int32_t drawDepth;
    float alpha;
    int32_t fadeDir;
    bool actionsLockedOut;

    void Construct();
    float beginFade(int32_t direction, bool calledFromButton);
    void OnLevelWasLoaded(int32_t level);
    void OnGUI();
    void Start() {}
    void Update() {}
    // The opacity step of one GUI call: alpha moves by fadeDir × fadeSpeed ×
    // the frame time and stays within 0 to 1.
    void StepAlpha(float deltaTime);
};

void RegisterFadingClass(ScriptImage* image);
