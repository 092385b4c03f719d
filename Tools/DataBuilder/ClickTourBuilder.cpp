/*
 * Adds a clickable box with a script to scene 0. It builds on the default cube mesh: shader,
 * material and renderer are each made only if the step before succeeded, so one null runs down the
 * chain. The collider and the script behaviour are attached to the renderer's game object once all
 * the parts exist.
 */
#include "Tools/DataBuilder/ClickTourBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include <string>
#include <vector>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DefaultScripts/ClickTourScripts.h"

namespace
{
// Without the physics module the factory makes a stand-in, and the box
// takes no clicks.
constexpr int kBoxColliderClassID = 65;
} // namespace

void AddClickTourData(DataFolderBuilder& builder, MonoManager& manager)
{
    // The default meshes must already be loaded under this name; otherwise no box is made.
    Mesh* cube = FindObjectNamed<Mesh>("Cube");
    Shader* shader = cube != nullptr ? AddFlatColorShader(builder, kDefaultMeshFileName) : nullptr;
    Material* red = shader != nullptr ? AddFlatColorMaterial(builder, kDefaultMeshFileName, *shader, "Click Box Red", ColorRGBAf(1, 0, 0, 1))
                                      : nullptr;
    MeshRenderer* renderer =
        red != nullptr ? AddMeshRendererObject(builder, "mainData", kClickTourBoxName, *cube, Vector3f(0, 1, 0), Vector3f(2, 2, 2), {red})
                       : nullptr;
    auto* collider = dynamic_cast<Component*>(builder.CreateObject("mainData", kBoxColliderClassID));
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID));
    if (renderer == nullptr || collider == nullptr || script == nullptr || behaviour == nullptr)
        return;
    // Registered after the check, so the manager does not list the tour's assembly when the box
    // could not be completed.
    manager.GetAssemblyNames().push_back(kClickTourScriptsAssembly);
    GameObject& box = *renderer->GetGameObjectPtr();
    collider->Reset();
    box.AppendComponentNoNotify(*collider);
    script->Init(kClickTourTargetClassName, kClickTourTargetClassName, "", kClickTourScriptsAssembly, false);
    // The behaviour finds its class through the script asset, so the asset is set up first and
    // linked by instance ID.
    behaviour->SetScriptReference(script->GetInstanceID());
    box.AppendComponentNoNotify(*behaviour);
}
