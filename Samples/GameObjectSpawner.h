#pragma once
#include <cstdint>
#include <string>
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;
namespace TevloEngine
{
struct GUIStyle;
struct GUITexture;
struct Material;
struct ParticleSystem;
} // namespace TevloEngine

// A paged browser of prefabs for showcase scenes: one instance shown at a
// time, prefabs, materials and background colours cycled by key, a short
// description, and an optional timed advance.
struct GameObjectSpawner : TevloEngine::MonoBehaviour
{
    ScriptArrayOf<TevloEngine::GameObject*>* particles;
    ScriptArrayOf<TevloEngine::Material*>* materials;
    ScriptArrayOf<TevloEngine::Color>* cameraColors;
    int32_t maxButtons;
    bool spawnOnAwake;
    bool showInfo;
    ScriptString* removeTextFromButton;
    ScriptString* removeTextFromMaterialButton;
    float autoChangeDelay;
    TevloEngine::GUITexture* image;
    int32_t page;
    int32_t pages;
    ScriptString* currentGOInfo;
    TevloEngine::GameObject* currentGO;
    TevloEngine::Color currentColor;
    bool isPS;
    TevloEngine::Material* material;
    bool _active;
    int32_t counter;
    int32_t matCounter;
    int32_t colorCounter;
    TevloEngine::GUIStyle* bigStyle;

    void Construct();
    void Start();
    void Update();
    void NextModel();
    void OnGUI();
    void Info(TevloEngine::GameObject* go, int32_t i);
    void ReplaceGO(TevloEngine::GameObject* _go);
    void PlayPS(TevloEngine::ParticleSystem* _ps, int32_t _nr);
    void InfoGO(TevloEngine::GameObject* _ps, int32_t _nr);
    void Instructions();
    void InfoPS(TevloEngine::ParticleSystem* _ps, int32_t _nr);
    void Main() {}

    int32_t ParticleCount();
    // Buttons per page, at least one.
    int32_t ButtonsPerPage();
};

// The browser's texts: "_" as a space, "(Clone)" removed (when asked).
std::string BrowserText(std::string text, bool removeClone);
// The paging label: "Page" + (page + 1) + " / " + (pages + 1).
std::string BrowserPageLabel(int32_t page, int32_t pages);

void RegisterGameObjectSpawner(ScriptImage* image);
