#pragma once
#include "Runtime/Objects/Behaviour.h"

// The base of the listener and the source; the built-in filters require one
// of them on their game object.
class AudioBehaviour : public Behaviour
{
public:
    TEVLO_CLASS(AudioBehaviour, Behaviour)
    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
};
