#pragma once
#include "Runtime/Objects/Behaviour.h"

// A scene component of the light-probe feature. The player reads the probes
// from the light-probe asset of the lightmap settings, so the group keeps
// nothing of its own and joins no update manager.
class LightProbeGroup : public Behaviour
{
public:
    TEVLO_CLASS(LightProbeGroup, Behaviour)
    LightProbeGroup(MemoryLabel label, ObjectCreationMode mode);
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
