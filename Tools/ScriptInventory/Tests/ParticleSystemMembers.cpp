// Particle systems: the particle system and its renderer, and the legacy
// emitters, animator, renderer, collider and particle record.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace
{
// Names are written in full, so this table needs no short macros and no #undef list. Particle has
// both a System.ValueType base row and a ValueType row, and its eight fields each have a getter
// and a setter with the field's type. A new field therefore means three rows: m_Size, for example,
// goes with get_size and set_size. The two Play rows differ only in their parameters, a Boolean or
// none, with the empty string standing for an empty list. In the
// GetDirectParticleSystemChildrenRecursive row the comma separates two parameters, and the
// brackets belong to the second one, a list of particle systems.
const InventoryRow kParticleSystemRows[] = {
    // ---- ParticleSystem
    Base("TevloEngine.ParticleSystem", "TevloEngine.Component"),
    Method("TevloEngine.ParticleSystem", "set_enableEmission", "System.Boolean", "System.Void"),
    Method("TevloEngine.ParticleSystem", "Internal_Play", "", "System.Void"),
    Method("TevloEngine.ParticleSystem", "Play", "System.Boolean", "System.Void"),
    Method("TevloEngine.ParticleSystem", "Play", "", "System.Void"),
    Static("TevloEngine.ParticleSystem", "GetParticleSystems", "TevloEngine.ParticleSystem", "TevloEngine.ParticleSystem[]"),
    Static("TevloEngine.ParticleSystem", "GetDirectParticleSystemChildrenRecursive", "TevloEngine.Transform,System.Collections.Generic.List`1[TevloEngine.ParticleSystem]", "System.Void"),
    // ---- ParticleSystemRenderer
    Base("TevloEngine.ParticleSystemRenderer", "TevloEngine.Renderer"),
    // ---- ParticleEmitter
    Base("TevloEngine.ParticleEmitter", "TevloEngine.Component"),
    // ---- EllipsoidParticleEmitter
    Base("TevloEngine.EllipsoidParticleEmitter", "TevloEngine.ParticleEmitter"),
    // ---- MeshParticleEmitter
    Base("TevloEngine.MeshParticleEmitter", "TevloEngine.ParticleEmitter"),
    // ---- ParticleAnimator
    Base("TevloEngine.ParticleAnimator", "TevloEngine.Component"),
    // ---- WorldParticleCollider
    Base("TevloEngine.WorldParticleCollider", "TevloEngine.Component"),
    // ---- ParticleRenderer
    Base("TevloEngine.ParticleRenderer", "TevloEngine.Renderer"),
    // ---- Particle
    Base("TevloEngine.Particle", "System.ValueType"),
    ValueType("TevloEngine.Particle"),
    Field("TevloEngine.Particle", "m_Position", "TevloEngine.Vector3"),
    Field("TevloEngine.Particle", "m_Velocity", "TevloEngine.Vector3"),
    Field("TevloEngine.Particle", "m_Size", "System.Single"),
    Field("TevloEngine.Particle", "m_Rotation", "System.Single"),
    Field("TevloEngine.Particle", "m_AngularVelocity", "System.Single"),
    Field("TevloEngine.Particle", "m_Energy", "System.Single"),
    Field("TevloEngine.Particle", "m_StartEnergy", "System.Single"),
    Field("TevloEngine.Particle", "m_Color", "TevloEngine.Color"),
    Method("TevloEngine.Particle", "get_position", "", "TevloEngine.Vector3"),
    Method("TevloEngine.Particle", "set_position", "TevloEngine.Vector3", "System.Void"),
    Method("TevloEngine.Particle", "get_velocity", "", "TevloEngine.Vector3"),
    Method("TevloEngine.Particle", "set_velocity", "TevloEngine.Vector3", "System.Void"),
    Method("TevloEngine.Particle", "get_size", "", "System.Single"),
    Method("TevloEngine.Particle", "set_size", "System.Single", "System.Void"),
    Method("TevloEngine.Particle", "get_rotation", "", "System.Single"),
    Method("TevloEngine.Particle", "set_rotation", "System.Single", "System.Void"),
    Method("TevloEngine.Particle", "get_angularVelocity", "", "System.Single"),
    Method("TevloEngine.Particle", "set_angularVelocity", "System.Single", "System.Void"),
    Method("TevloEngine.Particle", "get_energy", "", "System.Single"),
    Method("TevloEngine.Particle", "set_energy", "System.Single", "System.Void"),
    Method("TevloEngine.Particle", "get_startEnergy", "", "System.Single"),
    Method("TevloEngine.Particle", "set_startEnergy", "System.Single", "System.Void"),
    Method("TevloEngine.Particle", "get_color", "", "TevloEngine.Color"),
    Method("TevloEngine.Particle", "set_color", "TevloEngine.Color", "System.Void"),
};

// One row per property family: through the setter and getter found by name.
const PropertyRow kParticleSystemProperties[] = {
    {"TevloEngine.Particle", "position", "1,2,3", nullptr},
    {"TevloEngine.Particle", "energy", "2", nullptr},
    {"TevloEngine.Particle", "size", "0.5", nullptr},
    {"TevloEngine.Particle", "color", "1,0,0,1", nullptr},
};
} // namespace

// Takes two tables, the member rows and the property rows, where the other files pass member rows
// alone. A property row names the property without a prefix: "position" leads to set_position and
// get_position, both of which are listed as Method rows above. The value text follows the
// property's type, with three numbers for a Vector3, four for a Color and one for a Single. These
// values, such as 0.5 and 2, are exactly representable in a Single, so storing them loses no
// precision; a value such as 0.1 would be rounded. The tables can be named without a qualifier
// because they are in an unnamed namespace of this same source file.
TEVLO_INVENTORY_TABLE(ParticleSystems, "TevloEngine", kParticleSystemRows, kParticleSystemProperties)
