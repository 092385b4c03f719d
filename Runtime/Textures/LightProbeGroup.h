#pragma once
#include "Runtime/Objects/Behaviour.h"

// A scene component of the light-probe feature. The player reads the probes
// from the light-probe asset of the lightmap settings, so the group keeps
// nothing of its own and joins no update manager.
class LightProbeGroup : public Behaviour
{
public:
    static constexpr int kClassID = 220;
    LightProbeGroup(MemoryLabel label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
