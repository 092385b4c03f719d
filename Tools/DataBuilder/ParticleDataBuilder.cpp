/*
 * Builds ready-made particle effects in a data file for scenes to use. The four modern effects
 * start from one helper, which makes the game object, a reset ParticleSystem and, when a material
 * is given, its renderer; each function then overwrites just the settings it cares about. The mesh
 * burst is built on the plain burst, while the legacy effect assembles its emitter, animator and
 * renderer itself. A null result means that some object could not be made, and those already
 * created are not removed.
 */
#include "Tools/DataBuilder/ParticleDataBuilder.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/LegacyParticles.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
// Gives the object a renderer of type R drawing with `material`; false when
// the renderer could not be made.
template<class R>
bool AddRendererWithMaterial(DataFolderBuilder& builder, const std::string& fileName, GameObject& gameObject, Material& material)
{
    auto* renderer = builder.Create<R>(fileName);
    if (renderer == nullptr)
        return false;
    renderer->Reset();
    // The slot count is set before the material, because slot 0 has to exist when it is filled.
    // Reset runs before both so that it cannot clear them.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(&material), 0);
    gameObject.AppendComponentNoNotify(*renderer);
    return true;
}

// Common start of the modern effects. The system comes back with the values Reset gave it, so
// whatever a caller does not set stays at the default.
ParticleSystem* AddSystemObject(DataFolderBuilder& builder, const std::string& fileName, const char* name, const Vector3f& position,
    Material* material)
{
    Transform* t = AddSceneGameObject(builder, fileName, name, nullptr);
    if (t == nullptr)
        return nullptr;
    t->SetLocalPosition(position);
    auto* system = builder.Create<ParticleSystem>(fileName);
    if (system == nullptr)
        return nullptr;
    system->Reset();
    t->GetGameObjectPtr()->AppendComponentNoNotify(*system);
    // A null material stops the test at its first half, so the pointer is not dereferenced and the
    // system stays without a renderer. Only a renderer that was asked for and could not be made
    // counts as failure.
    if (material != nullptr && !AddRendererWithMaterial<ParticleSystemRenderer>(builder, fileName, *t->GetGameObjectPtr(), *material))
        return nullptr;
    return system;
}
} // namespace

ParticleSystem* AddBurstParticleSystem(DataFolderBuilder& builder, const std::string& fileName, const Vector3f& position, Material* material)
{
    ParticleSystem* ps = AddSystemObject(builder, fileName, "Burst", position, material);
    if (ps == nullptr)
        return nullptr;
    ParticleSystemMainSettings& settings = ps->GetSettings();
    settings.lengthInSec = 1.0f;
    settings.looping = false;
    // A fixed seed makes the random values repeat from run to run, so that results can be
    // compared.
    settings.randomSeed = 1234;
    // The lifetime is longer than the system's length of 1: particles born at time 0 live until
    // 1.5, half a second after the emission period ends.
    ps->initialModule.startLifetime.SetScalar(1.5f);
    ps->initialModule.startSpeed.SetScalar(2.0f);
    // With no steady rate the burst is the only source of particles.
    ps->emissionModule.rate.SetScalar(0.0f);
    // The count tells how many entries of the burst arrays are in use, so it has to match the
    // entries filled below, here entry 0 alone.
    ps->emissionModule.m_BurstCount = 1;
    ps->emissionModule.burstCount[0] = 30;
    ps->emissionModule.burstTime[0] = 0.0f;
    ps->shapeModule.type = kShapeSphere;
    ps->shapeModule.radius = 0.5f;
    return ps;
}

ParticleSystem* AddFountainParticleSystem(DataFolderBuilder& builder, const std::string& fileName, const Vector3f& position,
    Material* material)
{
    ParticleSystem* ps = AddSystemObject(builder, fileName, "Fountain", position, material);
    if (ps == nullptr)
        return nullptr;
    ParticleSystemMainSettings& settings = ps->GetSettings();
    settings.lengthInSec = 2.0f;
    settings.randomSeed = 4321;
    // At a rate of 20 and a lifetime of 2, about 40 particles are alive once the fountain has run
    // for two seconds.
    ps->initialModule.startLifetime.SetScalar(2.0f);
    ps->initialModule.startSpeed.SetTwoConstants(5.0f, 7.0f);
    ps->initialModule.gravityModifier = 1.0f;
    ps->emissionModule.rate.SetScalar(20.0f);
    ps->shapeModule.type = kShapeCone;
    ps->shapeModule.angle = 15.0f;
    ps->shapeModule.radius = 0.1f;
    ps->colorModule.enabled = true;
    MinMaxGradient& fade = ps->colorModule.gradient;
    // The state selects which form of the gradient is read; here it is the single gradient held in
    // maxGradient. Both keys are white and differ only in alpha, 255 and 0, so particles fade
    // without changing colour.
    fade.minMaxState = kMinMaxGradientGradient;
    fade.maxGradient.m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    fade.maxGradient.m_Keys[1] = ColorRGBA32(255, 255, 255, 0);
    return ps;
}

ParticleSystem* AddMeshShapeParticleSystem(DataFolderBuilder& builder, const std::string& fileName, const Vector3f& position, Mesh& mesh,
    Material* material)
{
    ParticleSystem* ps = AddSystemObject(builder, fileName, "Mesh Emitter", position, material);
    if (ps == nullptr)
        return nullptr;
    // Length, looping, lifetime and speed are not set here and stay as Reset left them.
    ps->GetSettings().randomSeed = 99;
    ps->emissionModule.rate.SetScalar(10.0f);
    ps->shapeModule.type = kShapeMesh;
    ps->shapeModule.placementMode = 2;
    // This mesh is where particles start, not what is drawn; AddMeshParticleBurst sets the drawn
    // one on the renderer.
    ps->shapeModule.m_Mesh = PPtr<Mesh>(&mesh);
    return ps;
}

ParticleSystem* AddMeshParticleBurst(DataFolderBuilder& builder, const std::string& fileName, const Vector3f& position, Mesh& particleMesh,
    Material* material)
{
    // Takes over all the burst's values, so a change to them changes this effect too. The name is
    // replaced below to tell the two apart.
    ParticleSystem* ps = AddBurstParticleSystem(builder, fileName, position, material);
    if (ps == nullptr)
        return nullptr;
    ps->GetGameObject().SetName("Mesh Burst");
    ps->initialModule.startRotation.SetScalar(0.0f);
    // There is a renderer only when a material was given. Without one the mesh is not used, and
    // the system is still returned.
    if (auto* renderer = ps->GetGameObject().QueryComponentOfType<ParticleSystemRenderer>())
    {
        renderer->m_RenderMode = kParticleRenderMesh;
        renderer->m_Meshes[0] = PPtr<Mesh>(&particleMesh);
    }
    return ps;
}

EllipsoidParticleEmitter* AddLegacyParticleBurst(DataFolderBuilder& builder, const std::string& fileName, const Vector3f& position,
    Material* material)
{
    Transform* t = AddSceneGameObject(builder, fileName, "Legacy Sparks", nullptr);
    if (t == nullptr)
        return nullptr;
    t->SetLocalPosition(position);
    auto* emitter = builder.Create<EllipsoidParticleEmitter>(fileName);
    auto* animator = builder.Create<ParticleAnimator>(fileName);
    // Both components are checked before either is attached, so a failure here leaves the game
    // object with neither.
    if (emitter == nullptr || animator == nullptr)
        return nullptr;
    emitter->Reset();
    // Equal minimum and maximum take the randomness out of size, energy and count: every particle
    // has size 1 and energy 5, and there are exactly 10.
    emitter->minSize = emitter->maxSize = 1.0f;
    emitter->minEnergy = emitter->maxEnergy = 5.0f;
    emitter->minEmission = emitter->maxEmission = 10.0f;
    emitter->m_OneShot = true;
    // The zero in z flattens the ellipsoid to a disc in the XY plane.
    emitter->m_Ellipsoid = Vector3f(2.0f, 1.0f, 0.0f);
    t->GetGameObjectPtr()->AppendComponentNoNotify(*emitter);
    animator->Reset();
    // Every key is overwritten, so the animator does not tint or fade the particles as they age.
    for (ColorRGBA32& c : animator->m_ColorAnimation)
        c = ColorRGBA32(255, 255, 255, 255);
    t->GetGameObjectPtr()->AppendComponentNoNotify(*animator);
    if (material != nullptr && !AddRendererWithMaterial<ParticleRenderer>(builder, fileName, *t->GetGameObjectPtr(), *material))
        return nullptr;
    return emitter;
}
