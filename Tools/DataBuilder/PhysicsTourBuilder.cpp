#include "Tools/DataBuilder/PhysicsTourBuilder.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DefaultScripts/PhysicsTourScripts.h"

namespace
{
// The bodies' classes; without their modules the factory makes stand-ins
// and the pushers find no body.
constexpr int kRigidbody2DClassID = 50;
constexpr int kRigidbodyClassID = 54;

void AddPushedBody(DataFolderBuilder& builder, MonoScript& pusher, const char* name, int bodyClassID)
{
    Transform* transform = AddSceneGameObject(builder, "mainData", name, nullptr);
    Object* body = builder.CreateObject("mainData", bodyClassID);
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID));
    auto* component = dynamic_cast<Component*>(body);
    if (transform == nullptr || component == nullptr || behaviour == nullptr)
        return;
    component->Reset();
    GameObject& go = *transform->GetGameObjectPtr();
    go.AppendComponentNoNotify(*component);
    behaviour->SetScriptReference(pusher.GetInstanceID());
    go.AppendComponentNoNotify(*behaviour);
}
} // namespace

void AddPhysicsTourData(DataFolderBuilder& builder, MonoManager& manager)
{
    manager.GetAssemblyNames().push_back(kPhysicsTourScriptsAssembly);
    auto* pusher = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    if (pusher == nullptr)
        return;
    pusher->Init(kPhysicsTourPusherClassName, kPhysicsTourPusherClassName, "", kPhysicsTourScriptsAssembly, false);
    AddPushedBody(builder, *pusher, "Body2D", kRigidbody2DClassID);
    AddPushedBody(builder, *pusher, "Body3D", kRigidbodyClassID);
}
