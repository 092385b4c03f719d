#pragma once
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptImage;

// The save library's registration, carried by the resource "Vx2/Vx2Init":
// when the library starts it makes a copy of that prefab, whose waking fills
// the library's type registry with its serializers and the game's two (the
// sprite and item records); the copy removes itself when it starts.
struct Vx2Init : TevloEngine::MonoBehaviour
{
    void Awake() { Init(); }
    void Start();
    // A new registry: the library's serializers, then "TevloEngine.Sprite"
    // and the game's "item".
    void Init();
};

void RegisterVx2InitClass(ScriptImage* image);
