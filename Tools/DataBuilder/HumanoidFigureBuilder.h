#pragma once
#include <string>
#include <vector>
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Core/Vector3.h"

class Avatar;
class DataFolderBuilder;
class Material;
class RuntimeAnimatorController;
class SkinnedMeshRenderer;

// A skinned figure for a humanoid avatar: a root object with an animator
// (the avatar and the controller) and a skinned renderer, and one
// transform per avatar skeleton node below it, named and placed as the
// avatar's rest pose says. The mesh is one flat quad per bone in the plane
// z = 0, from the bone's joint to its first child's (an end bone reaches
// on past its joint), each quad wholly on its own bone and drawn from both
// sides. Renderer bone i is avatar node i + 1.
constexpr float kHumanoidFigureBoneHalfWidth = 0.05f;
constexpr float kHumanoidFigureEndBoneLength = 0.12f;

// Node n's joint in the rest pose (the figure's root at the origin).
Vector3f HumanoidFigureRestPosition(const kinetra::AvatarConstant& avatar, int node);
// The four corners of node n's quad in the rest pose; false for the root
// or a node outside the skeleton.
bool HumanoidFigureBoneQuad(const kinetra::AvatarConstant& avatar, int node, Vector3f corners[4]);

// The world matrix of every avatar node for a humanoid clip's pose (goals
// relative to the body root, as the clip keys them) with the avatar
// standing at `place`, unturned: what the figure's bones show when an
// animator plays that pose with one layer, its feet on their goals by IK
// when `footIK` (as a state asks by default). For tests.
std::vector<Matrix4x4f> HumanoidFigurePoseMatrices(const kinetra::AvatarConstant& avatar, const kinetra::HumanPose& clipPose,
    const Vector3f& place, bool footIK = true);

// The figure in the builder's file at `position`; null when a part cannot
// be made. `optimized` writes it as a stripped rig: only the root object,
// an animator without transform hierarchy, and a renderer without bones
// whose mesh names each bone by its skeleton node's path hash.
SkinnedMeshRenderer* AddHumanoidFigure(DataFolderBuilder& builder, const std::string& fileName, const char* name, Avatar& avatar,
    RuntimeAnimatorController* controller, Material& material, const Vector3f& position, bool optimized = false);
