#pragma once
#include "ScriptApi/TevloEngineObjects.h"

namespace TevloEngine
{
struct SpriteRenderer;
}

// The player's figure on the map. The battle figure dresses it through its
// four renderers; the map's walking completes the class.
struct mapCharacterBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::SpriteRenderer* hood;
    TevloEngine::SpriteRenderer* upperBody;
    TevloEngine::SpriteRenderer* lowerBody;
    TevloEngine::SpriteRenderer* staff;
};
