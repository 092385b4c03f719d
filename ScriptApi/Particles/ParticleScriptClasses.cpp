/*
 * Gives scripts the hierarchy-wide Play of a particle system and registers the particle classes
 * with the script runtime. PlayWithChildren asks GetParticleSystems for the systems to start. That
 * method fills a script list through a recursive walk over the transforms, then copies it into an
 * array of exact size. The walk takes the element class from the ParticleSystem class slot, so the
 * classes must be registered before it runs.
 */
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine
{
namespace
{
// Adds to a script List by writing its fields directly. Capacity goes 0, 4, 8, 16: the fifth
// append finds size 4 and length 4, makes an array of 8, copies four pointers and stores the new
// one at index 4.
void Append(ScriptListOf<ParticleSystem*>* list, ParticleSystem* system)
{
    ScriptArray* items = list->_items;
    // A list without a backing array counts as capacity 0, so the first append takes the growth
    // path.
    const intptr_t length = items != nullptr ? intptr_t(items->length) : 0;
    if (list->_size >= length)
    {
        ScriptArray* grown = ScriptArrayNew(::ScriptClassSlot<ParticleSystem>::klass, length < 4 ? 4 : length * 2);
        if (grown == nullptr)
            ScriptRaiseCorlib("System", "OutOfMemoryException", "the list could not grow");
        // Skipped at length 0, when there may be no old array to read from.
        if (length > 0)
            std::memcpy(static_cast<ScriptArrayOf<ParticleSystem*>*>(grown)->Data(), list->Items()->Data(), size_t(length) * sizeof(ParticleSystem*));
        // Attached after the copy, so a failed allocation above leaves the list as it was.
        list->_items = grown;
    }
    list->Items()->Data()[list->_size++] = system;
}
} // namespace

void ParticleSystem::PlayWithChildren(bool withChildren)
{
    if (!withChildren)
    {
        Internal_Play();
        return;
    }
    ScriptArrayOf<ParticleSystem*>* systems = GetParticleSystems(this);
    // The array is null when this system's native object has been destroyed. The call then raises
    // as a member access on a dead object would, instead of quietly doing nothing.
    if (systems == nullptr)
        ScriptRaiseNullReference("");
    for (uintptr_t i = 0; i < systems->length; ++i)
        ScriptNullCheck(systems->Data()[i])->Internal_Play();
}

ScriptArrayOf<ParticleSystem*>* ParticleSystem::GetParticleSystems(ParticleSystem* root)
{
    // The engine's own equality is used because a plain pointer test would miss a wrapper whose
    // native object is gone.
    if (Object::op_Equality(root, nullptr))
        return nullptr;
    ScriptClass* element = ::ScriptClassSlot<ParticleSystem>::klass;
    auto* list = static_cast<ScriptListOf<ParticleSystem*>*>(ScriptCollectionNew(ScriptGetGenericListClass(element)));
    if (list == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the list could not be made");
    // The root goes in first, so the result has at least one entry and the copy below always finds
    // a backing array.
    Append(list, root);
    GetDirectParticleSystemChildrenRecursive(root->get_transform(), list);
    // Sized by the element count and not the capacity: five systems sit in a list of capacity 8,
    // but the array gets length 5 and no null tail.
    auto* result = static_cast<ScriptArrayOf<ParticleSystem*>*>(ScriptArrayNew(element, list->_size));
    if (result == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the array could not be made");
    std::memcpy(result->Data(), list->Items()->Data(), size_t(list->_size) * sizeof(ParticleSystem*));
    return result;
}

void ParticleSystem::GetDirectParticleSystemChildrenRecursive(Transform* transform, ScriptListOf<ParticleSystem*>* particleSystems)
{
    ScriptNullCheck(transform);
    // The child count is read on every step, as the transform's enumerator does.
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        ParticleSystem* system = ScriptNullCheck(child)->GetComponent<ParticleSystem>();
        // Skipping the child also skips everything below it. In Root > C > D, where C has no
        // system, D is not found even if it has one.
        if (Object::op_Equality(system, nullptr))
            continue;
        // Adding the child before descending gives parent-first order: a root with children A and
        // E, and B under A, yields root, A, B, E.
        Append(particleSystems, system);
        GetDirectParticleSystemChildrenRecursive(child, particleSystems);
    }
}

void RegisterParticleScriptClasses(ScriptImage* image, ScriptClass* component, ScriptClass* renderer)
{
    const char* const ns = "TevloEngine";
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    // Two overloads share the script name "Play". The one with a bool records "true" as the
    // default of parameter 0, and the one without parameters calls it with true.
    ScriptClassBuilder<ParticleSystem>(image, ns, "ParticleSystem", component, kSealed)
        TEVLO_PARTICLE_SYSTEM_MEMBERS(TEVLO_SCRIPT_METHOD_ROW)
        .Method<&ParticleSystem::PlayWithChildren>("Play")
        .MethodRecord(DefaultValueRecord("true"), 0)
        .Method<&ParticleSystem::Play>("Play")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&ParticleSystem::GetParticleSystems>("GetParticleSystems", kScriptMethodPrivate | kScriptMethodStatic)
        .Method<&ParticleSystem::GetDirectParticleSystemChildrenRecursive>("GetDirectParticleSystemChildrenRecursive",
            kScriptMethodPrivate | kScriptMethodStatic);
    ScriptClassBuilder<ParticleSystemRenderer>(image, ns, "ParticleSystemRenderer", renderer, kSealed);
    ScriptClassBuilder<ParticleEmitter>(image, ns, "ParticleEmitter", component, kScriptClassPublic | kScriptClassAbstract);
    // The base class is read from the ParticleEmitter slot, so the line that registers
    // ParticleEmitter must stay above both derived emitters.
    ScriptClassBuilder<EllipsoidParticleEmitter>(image, ns, "EllipsoidParticleEmitter", ScriptClassSlot<ParticleEmitter>::klass, kSealed);
    ScriptClassBuilder<MeshParticleEmitter>(image, ns, "MeshParticleEmitter", ScriptClassSlot<ParticleEmitter>::klass, kSealed);
    ScriptClassBuilder<ParticleAnimator>(image, ns, "ParticleAnimator", component, kSealed);
    ScriptClassBuilder<WorldParticleCollider>(image, ns, "WorldParticleCollider", component, kSealed);
    ScriptClassBuilder<ParticleRenderer>(image, ns, "ParticleRenderer", renderer, kSealed);
    // The fields are registered as private, so scripts go through the accessors listed after them.
    // A member added to Particle needs its own row here.
    ScriptClassBuilder<Particle>(image, ns, "Particle", nullptr)
        .Field("m_Position", &Particle::m_Position, kScriptFieldPrivate)
        .Field("m_Velocity", &Particle::m_Velocity, kScriptFieldPrivate)
        .Field("m_Size", &Particle::m_Size, kScriptFieldPrivate)
        .Field("m_Rotation", &Particle::m_Rotation, kScriptFieldPrivate)
        .Field("m_AngularVelocity", &Particle::m_AngularVelocity, kScriptFieldPrivate)
        .Field("m_Energy", &Particle::m_Energy, kScriptFieldPrivate)
        .Field("m_StartEnergy", &Particle::m_StartEnergy, kScriptFieldPrivate)
        .Field("m_Color", &Particle::m_Color, kScriptFieldPrivate)
        .Method<&Particle::get_position>("get_position")
        .Method<&Particle::set_position>("set_position")
        .Method<&Particle::get_velocity>("get_velocity")
        .Method<&Particle::set_velocity>("set_velocity")
        .Method<&Particle::get_size>("get_size")
        .Method<&Particle::set_size>("set_size")
        .Method<&Particle::get_rotation>("get_rotation")
        .Method<&Particle::set_rotation>("set_rotation")
        .Method<&Particle::get_angularVelocity>("get_angularVelocity")
        .Method<&Particle::set_angularVelocity>("set_angularVelocity")
        .Method<&Particle::get_energy>("get_energy")
        .Method<&Particle::set_energy>("set_energy")
        .Method<&Particle::get_startEnergy>("get_startEnergy")
        .Method<&Particle::set_startEnergy>("set_startEnergy")
        .Method<&Particle::get_color>("get_color")
        .Method<&Particle::set_color>("set_color");
}
} // namespace TevloEngine
