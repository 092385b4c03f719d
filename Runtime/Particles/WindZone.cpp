#include "Runtime/Particles/WindZone.h"
#include <algorithm>
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
std::vector<WindZone*>& Zones()
{
    static std::vector<WindZone*> zones;
    return zones;
}
} // namespace

const std::vector<WindZone*>& GetWindZoneList() { return Zones(); }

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

void WindZone::AddToManager()
{
    RemoveFromManager();
    Zones().push_back(this);
    m_Listed = true;
}

void WindZone::RemoveFromManager()
{
    if (!m_Listed)
        return;
    std::vector<WindZone*>& zones = Zones();
    zones.erase(std::remove(zones.begin(), zones.end(), this), zones.end());
    m_Listed = false;
}
