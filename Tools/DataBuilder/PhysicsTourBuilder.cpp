#include "Tools/DataBuilder/PhysicsTourBuilder.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/SpriteDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include "Tools/DefaultScripts/PhysicsTourScripts.h"

#include <string>
#include <vector>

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
MonoScript* AddTourScript(DataFolderBuilder& builder, const char* className)
{
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    if (script != nullptr)
        script->Init(className, className, "", kPhysicsTourScriptsAssembly, false);
    return script;
}

void AddScript(DataFolderBuilder& builder, GameObject& go, MonoScript& script)
{
    if (auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID)))
    {
        behaviour->SetScriptReference(script.GetInstanceID());
        go.AppendComponentNoNotify(*behaviour);
    }
}

// A ball of radius 0.25 that falls from 3 units above the point given and
// reports where it rests.
void AddFallingBall(DataFolderBuilder& builder, MonoScript& fall, const char* name, float x)
{
    Transform* transform = AddSceneGameObject(builder, "mainData", name, nullptr);
    auto* body = dynamic_cast<Component*>(builder.CreateObject("mainData", kRigidbody2DClassID));
    auto* circle = dynamic_cast<CircleCollider2D*>(builder.CreateObject("mainData", CircleCollider2D::kClassID));
    if (transform == nullptr || body == nullptr || circle == nullptr)
        return;
    transform->SetLocalPosition(Vector3f(x, 3.0f, 0.0f));
    GameObject& go = *transform->GetGameObjectPtr();
    body->Reset();
    go.AppendComponentNoNotify(*body);
    circle->Reset();
    circle->m_Radius = 0.25f;
    go.AppendComponentNoNotify(*circle);
    AddScript(builder, go, fall);
}

// Two ledges of one sprite, 3 x 1 units over a texture whose opaque rows
// are the middle half, so its outline is a flat slab 0.5 units thick plus
// the tracer's two pixels a side. One gets its polygon collider from a
// script at run time, the other from the data builder, both fitted to the
// sprite as a collider added to it is. A ball dropped onto either rests on
// the slab's top at y 0.6 (0.3125 + 0.25 and the contact skin); on the
// pentagon a collider keeps without its sprite it would slide off.
void AddLedges(DataFolderBuilder& builder, MonoScript& ledgeScript, MonoScript& fall)
{
    Texture2D* texture = AddGeneratedTexture(builder, "mainData", "Physics Tour Ledge", 96, 32, kTexFormatRGBA32, false,
        [](uint8_t* texel, int, int y) {
            texel[0] = texel[1] = texel[2] = 200;
            texel[3] = y >= 8 && y < 24 ? 255 : 0;
        });
    Sprite* sprite = texture != nullptr ? AddSpriteAsset(builder, "mainData", "Physics Tour Ledge", *texture, Rectf(0, 0, 96, 32),
                                              Vector2f(0.5f, 0.5f), 32.0f)
                                        : nullptr;
    if (sprite == nullptr)
        return;
    SpriteSceneObject object;
    object.sprite = sprite;
    Material* material = FindObjectNamed<Material>("Sprites-Default");

    object.name = "Script Ledge";
    if (SpriteRenderer* renderer = AddSpriteSceneObject(builder, "mainData", object, material))
        AddScript(builder, renderer->GetGameObject(), ledgeScript);
    AddFallingBall(builder, fall, "Ball on Script Ledge", 0.5f);

    object.name = "Built Ledge";
    object.position = Vector3f(10.0f, 0.0f, 0.0f);
    SpriteRenderer* renderer = AddSpriteSceneObject(builder, "mainData", object, material);
    auto* polygon = dynamic_cast<PolygonCollider2D*>(builder.CreateObject("mainData", PolygonCollider2D::kClassID));
    if (renderer != nullptr && polygon != nullptr)
    {
        polygon->Reset();
        renderer->GetGameObject().AppendComponentNoNotify(*polygon);
        polygon->ResetFromContext();
    }
    AddFallingBall(builder, fall, "Ball on Built Ledge", 10.5f);
}
enum class Box2DBody
{
    None,
    Kinematic,
    Dynamic,
};

// A 1 x 1 box collider on a game object of its own, with a body of the kind
// given (a dynamic one without gravity); without a body it is static.
GameObject* AddBox(DataFolderBuilder& builder, const char* name, float x, float y, Box2DBody kind, bool trigger)
{
    Transform* transform = AddSceneGameObject(builder, "mainData", name, nullptr);
    auto* box = dynamic_cast<BoxCollider2D*>(builder.CreateObject("mainData", BoxCollider2D::kClassID));
    if (transform == nullptr || box == nullptr)
        return nullptr;
    transform->SetLocalPosition(Vector3f(x, y, 0.0f));
    GameObject& go = *transform->GetGameObjectPtr();
    if (kind != Box2DBody::None)
    {
        auto* body = dynamic_cast<Rigidbody2D*>(builder.CreateObject("mainData", Rigidbody2D::kClassID));
        if (body == nullptr)
            return nullptr;
        body->Reset();
        body->GetBody2D().m_IsKinematic = kind == Box2DBody::Kinematic;
        body->GetBody2D().m_GravityScale = 0.0f;
        go.AppendComponentNoNotify(*body);
    }
    box->Reset();
    box->SetIsTrigger(trigger);
    go.AppendComponentNoNotify(*box);
    return &go;
}

// Rows of a box driven along x through a static box (at x 2.5) and a
// resting kinematic box (at x 5): kinematic and dynamic, through a trigger
// and solid. Triggers meet both boxes whatever their body, in the same
// steps; solid boxes meet only with a dynamic body, which the wall stops.
void AddDrivenRows(DataFolderBuilder& builder, MonoScript& driven)
{
    struct Row
    {
        const char* name;
        const char* wall;
        const char* block;
        Box2DBody body;
        bool trigger;
    };
    const Row rows[] = {
        {"Kinematic Trigger", "Wall A", "Block A", Box2DBody::Kinematic, true},
        {"Dynamic Trigger", "Wall B", "Block B", Box2DBody::Dynamic, true},
        {"Kinematic Solid", "Wall C", "Block C", Box2DBody::Kinematic, false},
        {"Dynamic Solid", "Wall D", "Block D", Box2DBody::Dynamic, false},
    };
    float y = 20.0f;
    for (const Row& row : rows)
    {
        if (GameObject* go = AddBox(builder, row.name, 0.0f, y, row.body, row.trigger))
            AddScript(builder, *go, driven);
        AddBox(builder, row.wall, 2.5f, y, Box2DBody::None, false);
        AddBox(builder, row.block, 5.0f, y, Box2DBody::Kinematic, false);
        y += 5.0f;
    }
}

// The tour's 2D settings (the default data's, in "mainData"): the largest
// move of a body in one step is 0.5 units, which the dash runs into and no
// other body of the tour reaches.
void AddDash(DataFolderBuilder& builder, MonoScript& dash)
{
    std::vector<Object*> found;
    Object::FindObjectsOfType(Physics2DSettings::kClassID, &found, false);
    for (Object* object : found)
    {
        std::string file;
        int32_t local = 0;
        if (builder.GetLocation(object->GetInstanceID(), file, local) && file == "mainData")
            if (auto* settings = dynamic_cast<Physics2DSettings*>(object))
                settings->m_MaxTranslationSpeed = 0.5f;
    }
    Transform* transform = AddSceneGameObject(builder, "mainData", "Dash", nullptr);
    auto* body = dynamic_cast<Rigidbody2D*>(builder.CreateObject("mainData", Rigidbody2D::kClassID));
    if (transform == nullptr || body == nullptr)
        return;
    transform->SetLocalPosition(Vector3f(0.0f, 45.0f, 0.0f));
    GameObject& go = *transform->GetGameObjectPtr();
    body->Reset();
    body->GetBody2D().m_GravityScale = 0.0f;
    go.AppendComponentNoNotify(*body);
    AddScript(builder, go, dash);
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
    MonoScript* ledge = AddTourScript(builder, kPhysicsTourLedgeClassName);
    MonoScript* fall = AddTourScript(builder, kPhysicsTourFallClassName);
    if (ledge != nullptr && fall != nullptr)
        AddLedges(builder, *ledge, *fall);
    if (MonoScript* driven = AddTourScript(builder, kPhysicsTourDrivenClassName))
        AddDrivenRows(builder, *driven);
    if (MonoScript* dash = AddTourScript(builder, kPhysicsTourDashClassName))
        AddDash(builder, *dash);
}
