#pragma once
#include "Runtime/Objects/Behaviour.h"

// The base of the listener and the source; the built-in filters require one
// of them on their game object.
class AudioBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = 180;
    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
};
