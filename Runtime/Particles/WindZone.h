#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Vector4.h"
#include "Runtime/Objects/Behaviour.h"

// A zone of wind over particle systems (class 182): directional, or
// spherical with a radius. Enabled zones on active game objects are listed
// in the order they became active.
class WindZone : public Behaviour
{
public:
    TEVLO_CLASS(WindZone, Behaviour)
    WindZone(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~WindZone() override;
    TEVLO_DECLARE_TRANSFERS();
    void AddToManager() override;
    void RemoveFromManager() override;

    // The wind of this zone for a world-space box at `time` seconds: force
    // x, y, z and the turbulence in w.
    Vector4f ComputeWindAt(const AABB& bounds, float time) const;

    int32_t m_Mode = 0;
    float m_Radius = 20.0f;
    float m_WindMain = 1.0f;
    float m_WindTurbulence = 1.0f;
    float m_WindPulseMagnitude = 0.5f;
    float m_WindPulseFrequency = 0.01f;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    bool m_Listed = false;
};

// The active zones, in list order.
const std::vector<WindZone*>& GetWindZoneList();

// The wind of every zone of `zones` for the box, added in list order, at the
// seconds since the current scene was loaded.
Vector4f ComputeTotalWindAt(const std::vector<WindZone*>& zones, const AABB& bounds);
