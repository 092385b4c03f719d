#pragma once
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TevloEngine
{
struct SpriteRenderer;
struct ParticleSystem;
}

// The player's figure on the map: dressed like the battle figure through its
// four renderers, it shrinks into sparkles while it travels.
struct mapCharacterBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::SpriteRenderer* hood;
    TevloEngine::SpriteRenderer* upperBody;
    TevloEngine::SpriteRenderer* lowerBody;
    TevloEngine::SpriteRenderer* staff;
    TevloEngine::ParticleSystem* theSparkles;
    TevloEngine::GameObject* wholeCharacter;

    void Start() { endTeleport(); }
    void Update() {}
    void startTeleport(float moveTime);
    void endTeleport();
};
