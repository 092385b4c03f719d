/*
 * Keeps the list of active wind zones and works out the wind they give for a box. Zones join the
 * list at its end and leave it on removal or destruction, so list order is order of activation.
 * The total wind samples the scene clock once and sums each listed zone's force in x, y, z and its
 * turbulence in w.
 */
#include "Runtime/Particles/WindZone.h"
#include <algorithm>
#include <cmath>
#include <type_traits>
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
std::vector<WindZone*>& Zones()
{
    // Created on first use, so it exists however early the first zone registers.
    static std::vector<WindZone*> zones;
    return zones;
}
} // namespace

const std::vector<WindZone*>& GetWindZoneList() { return Zones(); }

// Without this a destroyed zone would leave a dangling pointer in the list.
WindZone::~WindZone() { RemoveFromManager(); }

template<class TransferFunction>
void WindZone::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}
TEVLO_IMPLEMENT_TRANSFERS(WindZone);

Vector4f WindZone::ComputeWindAt(const AABB& bounds, float time) const
{
    constexpr float kPi = 3.1415927f;
    const Vector3f& c = bounds.m_Center;
    // The box's x and z shift the phase, so gusts reach different places at different times.
    const float phase = time * kPi * m_WindPulseFrequency + 0.1f * c.x + 0.1f * c.z;
    const float pulse = 1.0f + m_WindPulseMagnitude * 0.333f * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase));
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    // Mode 0 is directional; any other value falls through to the spherical form.
    if (m_Mode == 0)
    {
        Vector3f d = transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Normalised, so scaling the object does not strengthen this wind.
        d = length > 0.0f ? d * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
        return Vector4f(d.x * m_WindMain * pulse, d.y * m_WindMain * pulse, d.z * m_WindMain * pulse, m_WindTurbulence * pulse);
    }
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const float falloff = 1.0f - SqrDistancePointAABB(p, bounds) / (m_Radius * m_Radius);
    // The negated test also catches the NaN from 0 / 0 when the radius is 0.
    if (!(falloff > 0.0f))
        return Vector4f();
    // Aims halfway between the box's centre and its top: centre y 1 with extent 2 gives 2.
    const Vector3f target(c.x, c.y + 0.5f * bounds.m_Extent.y, c.z);
    Vector3f v = target - p;
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A box whose target is the zone's own centre gets no push, only turbulence.
    v = length > 0.0f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
    const float scale = pulse * falloff;
    return Vector4f(v.x * m_WindMain * scale, v.y * m_WindMain * scale, v.z * m_WindMain * scale, m_WindTurbulence * scale);
}

Vector4f ComputeTotalWindAt(const std::vector<WindZone*>& zones, const AABB& bounds)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    Vector4f total;
    for (const WindZone* zone : zones)
    {
        const Vector4f w = zone->ComputeWindAt(bounds, t);
        total.x += w.x;
        total.y += w.y;
        total.z += w.z;
        total.w += w.w;
    }
    return total;
}

void WindZone::AddToManager()
{
    // Removing first prevents a double entry and moves a listed zone to the end.
    RemoveFromManager();
    Zones().push_back(this);
    m_Listed = true;
}

void WindZone::RemoveFromManager()
{
    if (!m_Listed)
        return;
    std::vector<WindZone*>& zones = Zones();
    // std::remove keeps the remaining zones in their order.
    zones.erase(std::remove(zones.begin(), zones.end(), this), zones.end());
    m_Listed = false;
}
