#pragma once
#include <string>
#include "Runtime/Core/Vector3.h"

class DataFolderBuilder;
class Material;
class Mesh;
class ParticleSystem;
class EllipsoidParticleEmitter;

// Particle effects for the tests' scenes, each on its own game object in
// the scene file:
// - "Burst": one burst of 30 at time 0, no rate, not looping (duration 1,
//   lifetime 1.5, start speed 2, a sphere shape of radius 0.5), seed 1234;
// - "Fountain": looping (duration 2), rate 20 up through a cone of 15°,
//   lifetime 2, start speed 5 to 7, gravity modifier 1, colour over
//   lifetime from opaque white to transparent, seed 4321;
// - "Mesh Emitter": rate 10 from the triangles of `mesh`, looping, seed 99;
// - "Mesh Burst": the burst above with no start rotation, drawn as copies
//   of `particleMesh` (render mode Mesh).
// Each gets a ParticleSystemRenderer drawing billboards with `material`
// when one is given.
ParticleSystem* AddBurstParticleSystem(DataFolderBuilder& builder, const std::string& fileName, const Vector3f& position,
    Material* material = nullptr);
ParticleSystem* AddFountainParticleSystem(DataFolderBuilder& builder, const std::string& fileName, const Vector3f& position,
    Material* material = nullptr);
ParticleSystem* AddMeshShapeParticleSystem(DataFolderBuilder& builder, const std::string& fileName, const Vector3f& position, Mesh& mesh,
    Material* material = nullptr);
ParticleSystem* AddMeshParticleBurst(DataFolderBuilder& builder, const std::string& fileName, const Vector3f& position, Mesh& particleMesh,
    Material* material);

// "Legacy Sparks": a legacy one-shot ellipsoid emitter (10 particles of size
// 1 inside an ellipsoid of half-extents (2, 1, 0) in world space, energy 5,
// no velocity) with an animator (colour kept opaque white) and a
// ParticleRenderer drawing billboards with `material` when one is given.
EllipsoidParticleEmitter* AddLegacyParticleBurst(DataFolderBuilder& builder, const std::string& fileName, const Vector3f& position,
    Material* material = nullptr);
