/*
 * Builds the assets first and the scene objects second, because later pieces refer to earlier
 * ones: material instance IDs go into the clip's reference keys, the clip into the controller, and
 * the controller into the Animator. The helpers hand back null when an object cannot be created,
 * and the entry function then returns at its next check. Whatever was created up to that point
 * stays in the builder, so an early return leaves a partial scene.
 */
#include "Tools/DataBuilder/AnimatedRendererSceneBuilder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Meshes/BlendShapeBinding.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"

namespace
{
constexpr int kMeshRendererClassID = 23;
constexpr int kSkinnedMeshRendererClassID = 137;

// Makes a straight line over one second. The interval is 1, so the slope equals to - from; for 0
// to 100 both tangents facing the interval are 100 and the curve reads 50 at 0.5 s. A different
// key spacing would need the difference divided by the interval.
ClipFloatCurve Ramp(const char* path, const char* attribute, int classID, float from, float to)
{
    ClipFloatCurve c;
    c.path = path;
    c.attribute = attribute;
    c.classID = classID;
    Keyframe a(0.0f, from), b(1.0f, to);
    a.outSlope = b.inSlope = to - from;
    c.curve.AddKey(a);
    c.curve.AddKey(b);
    return c;
}

// A material of the flat-colour shader, or of none where the shader class
// is not built in (the animation alone needs only the stored colour).
Material* AddTintMaterial(DataFolderBuilder& builder, const std::string& file, Shader* shader, const char* name, const ColorRGBAf& color)
{
    if (shader != nullptr)
        return AddFlatColorMaterial(builder, file, *shader, name, color);
    // Without a shader the material is assembled by hand, and the colour is stored last, once the
    // material has its defaults and has been awakened.
    Material* material = builder.Create<Material>(file);
    if (material == nullptr)
        return nullptr;
    material->Reset();
    material->SetName(name);
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    SetBuiltMaterialColor(*material, "_Color", color);
    return material;
}

// One quad on one bone with the blend-shape channel "smile".
Mesh* AddFaceMesh(DataFolderBuilder& builder, const std::string& file)
{
    Mesh* mesh = builder.Create<Mesh>(file);
    if (mesh == nullptr)
        return nullptr;
    mesh->SetName("Face");
    const Vector3f p[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    const Vector3f n[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    // Both triangles share the diagonal from vertex 0 to vertex 2, so four vertices serve six
    // indices.
    const int32_t tris[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(p, 4);
    mesh->SetNormals(n, 4);
    mesh->SetTriangles(tris, 6, 0);
    Matrix4x4f pose;
    // An identity bind pose fits because the only bone is the renderer's own transform, so mesh
    // space and bone space coincide.
    pose.SetIdentity();
    mesh->SetBindposes(&pose, 1);
    BoneInfluence skin[4];
    // Full weight on the first influence makes each vertex follow a single bone; the other weights
    // are left as constructed.
    for (BoneInfluence& b : skin)
        b.weight[0] = 1.0f;
    mesh->SetBoneWeights(skin, 4);
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    // This is an offset rather than a position, and index names the mesh vertex it applies to.
    // Vertex 2 at (1, 1, 0) therefore reaches (1, 2, 0) at weight 100, and (1, 1.5, 0) at weight
    // 50.
    BlendShapeVertex moved;
    moved.vertex = Vector3f(0, 1, 0);
    moved.index = 2;
    shapes.vertices.push_back(moved);
    // The data is reached through ranges: a channel selects frames, each frame is a shape with a
    // full weight at the same position, and a shape selects a run of vertices. Here every range
    // starts at 0 and has length 1, so adding an entry to one list means adjusting the ranges that
    // point into it.
    MeshBlendShape shape;
    shape.firstVertex = 0;
    shape.vertexCount = 1;
    shapes.shapes.push_back(shape);
    shapes.fullWeights.push_back(100.0f);
    MeshBlendShapeChannel channel;
    channel.name = "smile";
    // The hash is taken from the stored name, so the name has to be assigned first.
    channel.nameHash = BlendShapeNameHash(channel.name);
    channel.frameIndex = 0;
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    return mesh;
}
} // namespace

void AddAnimatedRendererScene(DataFolderBuilder& builder, const std::string& sceneFile, const std::string& assetFile)
{
    // A null shader is not an error here, since AddTintMaterial accepts one; only missing meshes
    // or materials end the build.
    Shader* shader = AddFlatColorShader(builder, assetFile);
    Mesh* cell = AddGridMesh(builder, assetFile, "Cell", 1, 1, false);
    Mesh* face = AddFaceMesh(builder, assetFile);
    if (cell == nullptr || face == nullptr)
        return;
    Material* tinted = AddTintMaterial(builder, assetFile, shader, "Tinted", ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    Material* other = AddTintMaterial(builder, assetFile, shader, "Other", ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    if (tinted == nullptr || other == nullptr)
        return;

    // Curve paths are relative to the object that carries the Animator, so "Panel" and "Face" must
    // match the names given to the child objects further down.
    AnimationClipDescription pulse;
    pulse.name = "pulse";
    pulse.loopTime = true;
    // A material property of the shader's own and a built-in one (which the
    // renderer's block overrides for this renderer only).
    pulse.floats = {Ramp("Panel", "material._Color.a", kMeshRendererClassID, 1.0f, 0.0f),
        Ramp("Panel", "material._LightColor0.y", kMeshRendererClassID, 0.0f, 1.0f),
        Ramp("Face", "blendShape.smile", kSkinnedMeshRendererClassID, 0.0f, 100.0f)};
    ClipReferenceCurve swap;
    swap.path = "Panel";
    swap.attribute = "m_Materials.Array.data[0]";
    swap.classID = kMeshRendererClassID;
    // Tinted applies from 0 to 0.5 s and Other from then on. The last key repeats Other so that
    // this curve spans the same full second as the float curves.
    swap.keys = {{0.0f, tinted->GetInstanceID()}, {0.5f, other->GetInstanceID()}, {1.0f, other->GetInstanceID()}};
    pulse.references = {swap};

    AnimatorControllerDescription description;
    description.name = "pulsing";
    description.clips = {AddAnimationClip(builder, assetFile, pulse)};
    description.names = {"Pulse"};
    kinetra::StateMachineDescription machine;
    // The state's ID is computed from the same string that is listed in names; renaming the state
    // means changing both.
    machine.states = {kinetra::MakeClipState(kinetra::NameToID("Pulse"), 1, 0, true)};
    description.controller.stateMachines = {machine};
    description.controller.layers = {kinetra::LayerDescription()};
    AnimatorController* controller = AddAnimatorController(builder, assetFile, description);

    Transform* root = AddSceneGameObject(builder, sceneFile, "Figure", nullptr);
    Transform* panel = AddSceneGameObject(builder, sceneFile, "Panel", root);
    Transform* faceObject = AddSceneGameObject(builder, sceneFile, "Face", root);
    auto* animator = builder.Create<Animator>(sceneFile);
    auto* meshRenderer = builder.Create<MeshRenderer>(sceneFile);
    auto* filter = builder.Create<MeshFilter>(sceneFile);
    auto* skinned = builder.Create<SkinnedMeshRenderer>(sceneFile);
    // None of the components has been attached or wired up yet, so returning here leaves no
    // half-connected component behind.
    if (controller == nullptr || panel == nullptr || faceObject == nullptr || animator == nullptr || meshRenderer == nullptr ||
        filter == nullptr || skinned == nullptr)
        return;
    // Reset puts the defaults in place, so it runs before the material and mesh assignments that
    // must survive.
    meshRenderer->Reset();
    filter->Reset();
    panel->GetGameObjectPtr()->AppendComponentNoNotify(*meshRenderer);
    panel->GetGameObjectPtr()->AppendComponentNoNotify(*filter);
    // The slot has to exist before it is filled, and it is also the slot that the clip's data[0]
    // curve addresses.
    meshRenderer->SetMaterialCount(1);
    meshRenderer->SetMaterial(PPtr<Material>(tinted), 0);
    filter->SetSharedMesh(PPtr<Mesh>(cell));
    skinned->Reset();
    faceObject->GetGameObjectPtr()->AppendComponentNoNotify(*skinned);
    skinned->SetMaterialCount(1);
    skinned->SetMaterial(PPtr<Material>(tinted), 0);
    skinned->SetMesh(PPtr<Mesh>(face));
    // The bone list has one entry to match the mesh's single bind pose, and that entry is the Face
    // object itself, so moving the object moves the quad.
    skinned->SetBones({PPtr<Transform>(faceObject)});
    animator->Reset();
    animator->SetRuntimeAnimatorController(controller);
    root->GetGameObjectPtr()->AppendComponentNoNotify(*animator);
}
