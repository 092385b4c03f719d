/*
 * Builds three terrain scenes in the data folder: a hill with trees, balls and wind for a scripted
 * tour, a showcase of patch, splat and grass drawing, and a field of trees. Each one fills a
 * TerrainData with height samples, splats and an alpha texture, then places a game object whose
 * Terrain script receives that data through hand-written field bytes. Small helpers shared between
 * the scenes supply the script, the first alpha map, the serialized fields and the cameras. The
 * meshes are looked up by name, so the default mesh data has to be built first. Heights are signed
 * 16-bit samples stored with x as the major index.
 */
#include "Tools/DataBuilder/TerrainTourBuilder.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Core/PerlinNoise.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/WindZone.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ScriptFieldBytes.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include "Tools/DataBuilder/TerrainShaderText.h"
#include "Tools/DataBuilder/TreeShaderText.h"
#include "Tools/DefaultScripts/TerrainTourScripts.h"

namespace
{
using L = TerrainTourLayout;

// The built-in Terrain script's local identifier in the default resources.
constexpr int kTerrainScriptLocalID = 12000;
// Rays pass through what is on this layer.
constexpr int kIgnoreRaycastLayer = 2;
constexpr float kPi = 3.14159265358979f;

// The hill's height at (u, v), 0..1 of the terrain's.
float HillHeight(float u, float v)
{
    // Distance from the hill's centre in fractions of the terrain. It selects one of three zones:
    // the flat top, the flank, and level ground at 0.
    const float d = std::hypot(u - L::kHillX, v - L::kHillZ);
    if (d <= L::kTopRadius)
        return L::kHillTop;
    if (d >= L::kTopRadius + L::kHillRadius)
        return 0.0f;
    // Runs from 0 at the edge of the top to 1 at the foot of the hill.
    const float t = (d - L::kTopRadius) / L::kHillRadius;
    // Half a cosine wave joins top and ground without a crease: the full height at t = 0, half of
    // it at t = 0.5, and 0 at t = 1.
    const float flank = L::kHillTop * 0.5f * (1.0f + std::cos(kPi * t));
    // The sine weight is zero at both ends of the flank, so the noise leaves no step where it
    // meets the flat top or the ground.
    const float noise = L::kNoise * PerlinNoise2D(u * 24.0f + 0.5f, v * 24.0f + 0.5f) * std::sin(kPi * t);
    // Noise can push the sum below 0 or above 1. Clamping keeps the later conversion to 16 bits
    // within range.
    return std::clamp(flank + noise, 0.0f, 1.0f);
}

// Declared ahead because AddHillData calls it before its definition. The default name belongs
// here, as C++ accepts a default argument only once in a scope.
Texture2D* AddFirstSplatAlpha(DataFolderBuilder& builder, TerrainData& data, int resolution, const char* name = "SplatAlpha 0");

// Makes the hill's data in the main scene file and the tree prefab in the shared assets. Null
// means that the data object itself could not be created; if only the prefab's parts are lacking,
// the hill is returned without trees.
TerrainData* AddHillData(DataFolderBuilder& builder)
{
    auto* data = dynamic_cast<TerrainData*>(builder.CreateObject("mainData", TerrainData::kClassID));
    if (data == nullptr)
        return nullptr;
    data->Reset();
    data->SetName("Hill");
    // The side counts samples, not cells: there are side - 1 cells between them. Dividing by side
    // - 1 makes the last sample land exactly on 1.
    const int side = Heightmap::GetResolutionForLevels(L::kLevels);
    std::vector<int16_t> samples(size_t(side) * size_t(side));
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
        {
            const float h = HillHeight(float(x) / float(side - 1), float(z) / float(side - 1));
            // Heights 0..1 map to 0..32766, which fits a signed 16-bit sample: 0.5 becomes 16383.
            // x is the major index, so with a side of 33, sample (2, 3) sits at 2 * 33 + 3 = 69.
            samples[size_t(x) * size_t(side) + size_t(z)] = int16_t(std::lround(h * 32766.0f));
        }
    Heightmap& heightmap = data->GetHeightmap();
    // Horizontally the scale is the distance between neighbouring samples, so side - 1 steps add
    // up to kSize. Vertically it is the terrain's full height.
    heightmap.SetScale(Vector3f(L::kSize / float(side - 1), L::kHeight, L::kSize / float(side - 1)));
    heightmap.SetSamples(L::kLevels, samples);

    // Two texture layers, drawn once terrains are.
    const uint8_t colors[2][4] = {{70, 120, 50, 255}, {120, 100, 80, 255}};
    for (int i = 0; i < 2; ++i)
    {
        const uint8_t* color = colors[i];
        // The lambda copies the colour pointer, not the bytes. The array it points into outlives
        // the call, and each texel receives the same four channels.
        Texture2D* texture = AddGeneratedTexture(builder, "mainData", i == 0 ? "Grass" : "Rock", 4, 4, kTexFormatRGBA32, false,
            [color](uint8_t* texel, int, int) { std::copy(color, color + 4, texel); });
        SplatPrototype splat;
        splat.texture = PPtr<Texture2D>(texture);
        data->GetSplatDatabase().GetSplatPrototypes().push_back(splat);
    }
    // Only the red channel carries weight, so the grass layer covers the whole hill and the rock
    // layer stays at zero weight.
    AddFirstSplatAlpha(builder, *data, 16);

    // The tree's prefab, in the shared assets: a mesh, its renderer and the
    // capsule that the terrain collider copies for each tree.
    Transform* pine = AddSceneGameObject(builder, kDefaultMeshFileName, "Pine", nullptr);
    auto* filter = dynamic_cast<MeshFilter*>(builder.CreateObject(kDefaultMeshFileName, MeshFilter::kClassID));
    auto* renderer = dynamic_cast<MeshRenderer*>(builder.CreateObject(kDefaultMeshFileName, MeshRenderer::kClassID));
    auto* capsule = dynamic_cast<CapsuleCollider*>(builder.CreateObject(kDefaultMeshFileName, CapsuleCollider::kClassID));
    Mesh* mesh = FindObjectNamed<Mesh>("Cube");
    // All four parts are needed before anything is attached. The mesh is not part of the test.
    if (pine != nullptr && filter != nullptr && renderer != nullptr && capsule != nullptr)
    {
        GameObject& prefab = *pine->GetGameObjectPtr();
        // Reset runs before the setters below; run later, it would put the defaults back over the
        // mesh and the capsule's size.
        for (Component* c : {static_cast<Component*>(filter), static_cast<Component*>(renderer), static_cast<Component*>(capsule)})
        {
            c->Reset();
            prefab.AppendComponentNoNotify(*c);
        }
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
        // No materials until terrains draw their trees.
        renderer->SetMaterialCount(0);
        capsule->SetRadius(L::kTreeRadius);
        capsule->SetHeight(L::kTreeHeight);
        // The centre sits at half the height, so the capsule stands on the prefab's origin: with a
        // height of 4 it is centred at y = 2 and reaches from 0 to 4.
        capsule->SetCenter(Vector3f(0.0f, L::kTreeHeight * 0.5f, 0.0f));
        TreeDatabase& trees = data->GetTreeDatabase();
        trees.GetTreePrototypes().push_back(TreePrototype{PPtr<GameObject>(&prefab), 1.0f});
        for (int row = 0; row < L::kTreeRows; ++row)
            for (int column = 0; column < L::kTreeColumns; ++column)
            {
                TreeInstance tree;
                // Tree positions are fractions of the terrain's size, not world units. With a
                // start of 0.2 and a step of 0.1, column 3 stands at 0.5, halfway across.
                tree.position = Vector3f(L::kTreeX + L::kTreeStep * float(column), 0.0f, L::kTreeZ + L::kTreeStep * float(row));
                trees.GetInstances().push_back(tree);
            }
    }
    return data;
}

// The alpha texture that gives the first splat full weight everywhere: a
// terrain loaded from disk keeps the alpha textures its file holds.
Texture2D* AddFirstSplatAlpha(DataFolderBuilder& builder, TerrainData& data, int resolution, const char* name)
{
    Texture2D* alpha = AddGeneratedTexture(builder, "mainData", name, resolution, resolution, kTexFormatRGBA32, false,
                                           [](uint8_t* texel, int, int) {
                                               // Red is the weight of the first splat in the
                                               // terrain shaders; the other three channels weigh
                                               // splats 1 to 3.
                                               texel[0] = 255;
                                               texel[1] = texel[2] = texel[3] = 0;
                                           });
    if (alpha == nullptr)
        return nullptr;
    // Clamping keeps filtering at the border from mixing in weights from the opposite edge of the
    // terrain.
    alpha->GetSettingsNoApply().m_WrapMode = kTexWrapClamp;
    // The database is told the same resolution that the texture was made with; the two have to
    // agree.
    data.GetSplatDatabase().SetAlphamapResolution(resolution);
    data.GetSplatDatabase().GetAlphaTextures().push_back(PPtr<Texture2D>(alpha));
    return alpha;
}

// A ball of radius kBallRadius with a rigid body, on the layer rays ignore;
// its drags bring it to rest once nothing pushes it.
void AddBall(DataFolderBuilder& builder, const char* name, const Vector3f& position, float drag, float angularDrag)
{
    Transform* transform = AddSceneGameObject(builder, "mainData", name, nullptr);
    auto* sphere = dynamic_cast<SphereCollider*>(builder.CreateObject("mainData", SphereCollider::kClassID));
    auto* body = dynamic_cast<Rigidbody*>(builder.CreateObject("mainData", Rigidbody::kClassID));
    // Tested before any setup, so a missing class yields no partly configured ball.
    if (transform == nullptr || sphere == nullptr || body == nullptr)
        return;
    transform->SetLocalPosition(position);
    GameObject& go = *transform->GetGameObjectPtr();
    go.SetLayer(kIgnoreRaycastLayer);
    // Both components go back to their defaults first, and the radius and drags are applied on
    // top.
    sphere->Reset();
    body->Reset();
    sphere->SetRadius(L::kBallRadius);
    body->SetDrag(drag);
    body->SetAngularDrag(angularDrag);
    go.AppendComponentNoNotify(*sphere);
    go.AppendComponentNoNotify(*body);
}

// The Terrain script's serialized fields, in their order: the data and the
// defaults.
ByteVector TerrainFields(const DataFolderBuilder& builder, const TerrainData& data, float pixelError = 5.0f, float basemapDistance = 1000.0f,
                         float treeBillboardDistance = 50.0f, float treeCrossFadeLength = 5.0f)
{
    using namespace ScriptFieldBytes;
    // The bytes carry no field names, so position alone decides which field a value reaches.
    // Adding, dropping or reordering a line shifts everything after it. A one-byte flag is
    // followed by Align so that the next field starts on its boundary.
    ByteVector bytes;
    AppendReference(bytes, builder, &data);
    Append<float>(bytes, 5000.0f);
    // This and the next value come from the parameters, as do the pixel error and base map
    // distance further down. The argument order differs from the byte order, so callers should go
    // by the parameter names.
    Append<float>(bytes, treeBillboardDistance);
    Append<float>(bytes, treeCrossFadeLength);
    Append<int32_t>(bytes, 50);
    Append<float>(bytes, 80.0f);
    Append<float>(bytes, 1.0f);
    Append<float>(bytes, pixelError);
    Append<float>(bytes, basemapDistance);
    Append<int32_t>(bytes, 0);
    bytes.push_back(1);
    Align(bytes);
    Append<int32_t>(bytes, -1);
    Append<int32_t>(bytes, 1024);
    bytes.push_back(1);
    Align(bytes);
    bytes.push_back(1);
    Align(bytes);
    AppendReference(bytes, 0);
    return bytes;
}
// The built-in Terrain script in the default resources.
MonoScript* TerrainScript(DataFolderBuilder& builder)
{
    // Created at a fixed local identifier in the default resources, not at the next free one.
    // Callers treat null as a reason to build no terrain.
    auto* builtin = dynamic_cast<MonoScript*>(builder.CreateObjectAt(kDefaultResourcesFileName, MonoScript::kClassID, kTerrainScriptLocalID));
    if (builtin != nullptr)
        builtin->Init("Terrain", "Terrain", "TevloEngine", "TevloEngine.dll", false);
    return builtin;
}
// A showcase's ambient light and its "Main Camera": orthographic over a
// 768-pixel-high screen at `pixelsPerUnit`, cleared to `background` (0..255),
// at `at` looking straight down (forward -y, up +z).
void AddShowcaseLightAndTopCamera(DataFolderBuilder& builder, float ambient, float pixelsPerUnit, const uint8_t background[3], const Vector3f& at)
{
    // Light and camera are independent: if one class is unavailable, the other is still set up.
    if (auto* settings = builder.Create<RenderSettings>("mainData"))
    {
        settings->Reset();
        settings->SetAmbientLight(ColorRGBAf(ambient, ambient, ambient, 1));
    }
    if (Camera* camera = AddMainCamera(builder, "mainData"))
    {
        camera->SetOrthographic(true);
        // An orthographic size is half the visible height in world units. At 32 pixels per unit,
        // 768 / 2 / 32 gives 12, so the screen shows 24 units from bottom to top.
        camera->SetOrthographicSize(768.0f / 2.0f / pixelsPerUnit);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f, 1));
        if (Transform* t = camera->GetGameObject().QueryComponentOfType<Transform>())
        {
            t->SetLocalPosition(at);
            // Sine and cosine of 45 degrees, the half angle of a 90 degree turn about x. That turn
            // takes forward from +z to -y and up from +y to +z.
            const float h = 0.70710678f;
            t->SetLocalRotation(Quaternionf(h, 0.0f, 0.0f, h));
        }
    }
}
} // namespace

TerrainData* AddTerrainTourHill(DataFolderBuilder& builder)
{
    // The script comes first, since a terrain object without it would have no component to carry
    // the data.
    MonoScript* builtin = TerrainScript(builder);
    if (builtin == nullptr)
        return nullptr;
    TerrainData* data = AddHillData(builder);
    if (data == nullptr)
        return nullptr;
    AddTerrainShaderData(builder);
    const Vector3f origin(L::kPositionX, L::kPositionY, L::kPositionZ);
    if (Transform* terrain = AddSceneGameObject(builder, "mainData", "Terrain", nullptr))
    {
        terrain->SetLocalPosition(origin);
        GameObject& go = *terrain->GetGameObjectPtr();
        auto* component = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID));
        auto* collider = dynamic_cast<TerrainCollider*>(builder.CreateObject("mainData", TerrainCollider::kClassID));
        // Component and collider are attached separately, so the terrain can exist with only one
        // of them. Both refer to the same data.
        if (component != nullptr)
        {
            component->SetScriptReference(builtin->GetInstanceID());
            go.AppendComponentNoNotify(*component);
            // The script's fields are given to the builder as raw bytes; they are not set through
            // the behaviour itself.
            builder.SetTrailingBytes(*component, TerrainFields(builder, *data));
        }
        if (collider != nullptr)
        {
            // Reset precedes the assignment of the data, which it could otherwise clear.
            collider->Reset();
            go.AppendComponentNoNotify(*collider);
            collider->SetTerrainData(PPtr<TerrainData>(data));
        }
    }
    return data;
}

// Adds to the hill what the tour plays with: wind, two balls and the object that runs the tour
// script. The manager only receives the name of the assembly that holds the script.
void AddTerrainTourData(DataFolderBuilder& builder, MonoManager& manager)
{
    auto* tourScript = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    // The test stops at the first failure, so no hill is built without a tour script. The assembly
    // is registered only once both exist.
    if (tourScript == nullptr || AddTerrainTourHill(builder) == nullptr)
        return;
    manager.GetAssemblyNames().push_back(kTerrainTourScriptsAssembly);
    // The empty third argument is the namespace: the tour class lives in the global one, unlike
    // the built-in Terrain script.
    tourScript->Init(kTerrainTourClassName, kTerrainTourClassName, "", kTerrainTourScriptsAssembly, false);

    const Vector3f origin(L::kPositionX, L::kPositionY, L::kPositionZ);
    if (Transform* wind = AddSceneGameObject(builder, "mainData", "Wind", nullptr))
        if (auto* zone = dynamic_cast<WindZone*>(builder.CreateObject("mainData", WindZone::kClassID)))
        {
            zone->Reset();
            wind->GetGameObjectPtr()->AppendComponentNoNotify(*zone);
        }

    // World height of the hill's flat top. With a base at 0, a top of 0.5 and a terrain height of
    // 20, that is 10.
    const float top = origin.y + L::kHillTop * L::kHeight;
    // Positions mark the ball's centre, so the radius is added to leave exactly kDropHeight under
    // it. With the top at 10, a radius of 0.5 and a drop of 3, the centre is at 13.5 and the
    // underside at 13.
    AddBall(builder, "Ball",
        Vector3f(origin.x + L::kHillX * L::kSize, top + L::kBallRadius + L::kDropHeight, origin.z + L::kHillZ * L::kSize), L::kBallDrag, L::kBallAngularDrag);
    // Starts kRollerStart before the first tree in x and level with it in z, so the two are in
    // line. The height assumes ground at the terrain's base, with a gap of 0.01 to avoid starting
    // in contact. Trees moved onto the hill's flank would need a different height here.
    AddBall(builder, "Roller",
        Vector3f(origin.x + L::kTreeX * L::kSize - L::kRollerStart, origin.y + L::kBallRadius + 0.01f, origin.z + L::kTreeZ * L::kSize), L::kRollerDrag, L::kRollerAngularDrag);

    if (Transform* tour = AddSceneGameObject(builder, "mainData", "Terrain Tour", nullptr))
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID)))
        {
            // The behaviour refers to the script by instance identifier. No field bytes are
            // supplied for it, unlike for the terrain components.
            behaviour->SetScriptReference(tourScript->GetInstanceID());
            tour->GetGameObjectPtr()->AppendComponentNoNotify(*behaviour);
        }
}

namespace
{
// The showcase's second terrain, whose halves the patch renderer draws one
// level apart.
void AddStitchTerrain(DataFolderBuilder& builder, MonoScript& builtin, Texture2D* texture)
{
    using S = TerrainShowcaseLayout;
    // Takes the splat texture of the main showcase terrain instead of making its own, so it has to
    // run after that texture exists. The heights, splat entry and alpha map are separate.
    auto* data = dynamic_cast<TerrainData*>(builder.CreateObject("mainData", TerrainData::kClassID));
    if (data == nullptr)
        return;
    data->Reset();
    data->SetName("Stitch Terrain Data");
    const int side = Heightmap::GetResolutionForLevels(S::kStitchLevels);
    std::vector<int16_t> samples(size_t(side) * size_t(side));
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
        {
            // Three zones along x. Left of the ridge column, odd columns are raised into ridges
            // running along z. The ridge column itself is raised at odd z only. Everything to the
            // right stays flat. With kStitchRidgeColumns at 16, columns 1, 3 .. 15 are ridges,
            // column 16 alternates, and 17 onwards is 0.
            int16_t h = 0;
            if ((x & 1) != 0 && x < S::kStitchRidgeColumns)
                h = int16_t(S::kStitchBump);
            else if (x == S::kStitchRidgeColumns && (z & 1) != 0)
                h = int16_t(S::kStitchSeamBump);
            samples[size_t(x) * size_t(side) + size_t(z)] = h;
        }
    Heightmap& heightmap = data->GetHeightmap();
    heightmap.SetScale(Vector3f(S::kStitchSize / float(side - 1), S::kHeight, S::kStitchSize / float(side - 1)));
    heightmap.SetSamples(S::kStitchLevels, samples);
    SplatPrototype splat;
    splat.texture = PPtr<Texture2D>(texture);
    splat.tileSize = Vector2f(S::kTile, S::kTile);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.GetSplatPrototypes().push_back(splat);
    splats.SetBaseMapResolution(S::kBaseMapResolution);
    // Given its own name, because the first terrain's alpha texture is stored in the same file
    // under the default one.
    AddFirstSplatAlpha(builder, *data, S::kAlphamapResolution, "Stitch SplatAlpha 0");
    if (Transform* terrain = AddSceneGameObject(builder, "mainData", "Stitch Terrain", nullptr))
    {
        terrain->SetLocalPosition(Vector3f(S::kStitchX, 0.0f, S::kStitchZ));
        if (auto* component = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID)))
        {
            component->SetScriptReference(builtin.GetInstanceID());
            terrain->GetGameObjectPtr()->AppendComponentNoNotify(*component);
            // Uses its own pixel error and base map distance, which lets this terrain choose its
            // detail levels apart from the main one. The tree distances keep their defaults.
            builder.SetTrailingBytes(*component, TerrainFields(builder, *data, S::kStitchPixelError, S::kStitchBasemapDistance));
        }
    }
}

// A perspective camera drawn after the main one into `rect` of the screen,
// looking along +z pitched down as the showcase's perspective camera.
void AddPerspectiveCamera(DataFolderBuilder& builder, const char* name, float depth, const float (&rect)[4], const Vector3f& position)
{
    using S = TerrainShowcaseLayout;
    Transform* transform = AddSceneGameObject(builder, "mainData", name, nullptr);
    // The camera is created only once its game object exists, so a failure leaves no camera
    // without an owner.
    auto* camera = transform != nullptr ? dynamic_cast<Camera*>(builder.CreateObject("mainData", Camera::kClassID)) : nullptr;
    if (camera == nullptr)
        return;
    camera->Reset();
    transform->GetGameObjectPtr()->AppendComponentNoNotify(*camera);
    camera->SetDepth(depth);
    camera->SetFov(S::kPerspectiveFov);
    // The rectangle holds x, y, width and height as fractions of the screen: (0.5, 0, 0.5, 0.5) is
    // the lower right quarter.
    camera->SetNormalizedViewportRect(Rectf(rect[0], rect[1], rect[2], rect[3]));
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(S::kBackground[0] / 255.0f, S::kBackground[1] / 255.0f, S::kBackground[2] / 255.0f, 1));
    transform->SetLocalPosition(position);
    // A quaternion takes half the angle, in radians. A pitch of 30 degrees gives 15 degrees, about
    // 0.262, and the rotation (0.259, 0, 0, 0.966) about x.
    const float half = S::kPerspectivePitch * 0.5f * 3.14159265f / 180.0f;
    transform->SetLocalRotation(Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half)));
}
} // namespace

// Adds only the script and an empty object that carries it; the showcase terrain comes from
// AddTerrainShowcaseData.
void AddTerrainShowcaseSelectionScript(DataFolderBuilder& builder, MonoManager& manager)
{
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    if (script == nullptr)
        return;
    // Registered after the script object is known to exist, so a failure leaves the manager's list
    // as it was.
    manager.GetAssemblyNames().push_back(kTerrainTourScriptsAssembly);
    script->Init(kTerrainShowcaseSelectionClassName, kTerrainShowcaseSelectionClassName, "", kTerrainTourScriptsAssembly, false);
    if (Transform* holder = AddSceneGameObject(builder, "mainData", "Terrain Showcase Selection", nullptr))
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID)))
        {
            behaviour->SetScriptReference(script->GetInstanceID());
            holder->GetGameObjectPtr()->AppendComponentNoNotify(*behaviour);
        }
}

void AddTerrainShowcaseData(DataFolderBuilder& builder)
{
    using S = TerrainShowcaseLayout;
    MonoScript* builtin = TerrainScript(builder);
    auto* data = dynamic_cast<TerrainData*>(builder.CreateObject("mainData", TerrainData::kClassID));
    // Nothing has been configured at this point, so leaving here skips the whole showcase, cameras
    // included.
    if (builtin == nullptr || data == nullptr)
        return;
    data->Reset();
    data->SetName("Showcase Terrain");
    const int side = Heightmap::GetResolutionForLevels(S::kLevels);
    std::vector<int16_t> samples(size_t(side) * size_t(side));
    // Every odd column is raised and every even one is 0, which makes ridges along z. Taking only
    // every second sample, starting from 0, would find a completely flat terrain, so the ridges
    // show whether the full resolution is in use.
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            samples[size_t(x) * size_t(side) + size_t(z)] = int16_t((x & 1) != 0 ? S::kBump : 0);
    Heightmap& heightmap = data->GetHeightmap();
    heightmap.SetScale(Vector3f(S::kSize / float(side - 1), S::kHeight, S::kSize / float(side - 1)));
    heightmap.SetSamples(S::kLevels, samples);

    Texture2D* texture = AddGeneratedTexture(builder, "mainData", "Showcase Splat", 2, 2, kTexFormatRGBA32, false, [](uint8_t* texel, int x, int y) {
        // The table is indexed by row first, then column. It holds three channels per texel, so
        // alpha is filled in separately.
        std::copy(S::kTexels[y][x], S::kTexels[y][x] + 3, texel);
        texel[3] = 255;
    });
    if (texture != nullptr)
        texture->GetSettingsNoApply().m_FilterMode = 0;
    SplatPrototype splat;
    splat.texture = PPtr<Texture2D>(texture);
    splat.tileSize = Vector2f(S::kTile, S::kTile);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.GetSplatPrototypes().push_back(splat);
    splats.SetBaseMapResolution(S::kBaseMapResolution);
    // The pointer is kept so that the alpha map can be made unreadable below, together with the
    // splat. Either may be null.
    Texture2D* alpha = AddFirstSplatAlpha(builder, *data, S::kAlphamapResolution);
    // As shipped textures do, the splat and its weights drop their pixels
    // once uploaded: the base map is made from them while the scene loads.
    for (Texture2D* source : {texture, alpha})
        if (source != nullptr)
            source->SetIsReadable(false);
    AddTerrainShaderData(builder);

    // The grass: its atlas is packed from the preload list while the asset
    // loads.
    Texture2D* blade = AddGeneratedTexture(builder, "mainData", "Showcase Blade", 2, 2, kTexFormatRGBA32, false,
                                           [](uint8_t* texel, int, int) { std::fill(texel, texel + 4, uint8_t(255)); });
    if (blade != nullptr)
    {
        DetailDatabase& details = data->GetDetailDatabase();
        // The grid has to be sized before the prototypes and patches are filled, since the loops
        // below index patches that this call sets up.
        details.ResetGrid(S::kDetailPatches, S::kDetailCells);
        details.SetWavingGrassTint(ColorRGBAf(S::kWavingTint[0], S::kWavingTint[1], S::kWavingTint[2], 0.0f));
        // The sway in the detail shader is multiplied by the amount, so zero keeps the blades
        // upright and the picture the same at any time.
        details.SetWavingGrassAmount(0.0f);
        DetailPrototype grass;
        grass.prototypeTexture = PPtr<Texture2D>(blade);
        grass.renderMode = 0;
        // Equal minimum and maximum leave no room for variation: every blade has the same size,
        // and equal healthy and dry colours give every blade the same colour.
        grass.minWidth = grass.maxWidth = S::kDetailWidth;
        grass.minHeight = grass.maxHeight = S::kDetailHeight;
        grass.healthyColor = grass.dryColor = ColorRGBAf(S::kDetailColor[0], S::kDetailColor[1], S::kDetailColor[2], 1.0f);
        details.GetDetailPrototypes().push_back(grass);
        // The same texture that the prototype names has to be in this list, or the atlas would
        // lack the blade.
        details.GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(blade));
        for (int y = 0; y < S::kDetailPatches; ++y)
            for (int x = 0; x < S::kDetailPatches; ++x)
            {
                // Patches are stored row by row. In a grid of 4 patches a side, patch (1, 2) is
                // number 1 + 2 * 4 = 9.
                DetailPatch& patch = details.GetPatches()[size_t(x + y * S::kDetailPatches)];
                // The single layer is prototype 0, the grass added above. The counts that follow
                // belong to it, one for each cell of the patch.
                patch.layerIndices = {0};
                patch.numberOfObjects.assign(size_t(S::kDetailCells * S::kDetailCells), 0);
                // HasDetail is asked with cell numbers counted across the whole terrain, so the
                // patch's offset is added. With 8 cells a side, cell k = 3 of patch x = 1 is
                // column 11. Within a patch, j is the row and k the column.
                for (int j = 0; j < S::kDetailCells; ++j)
                    for (int k = 0; k < S::kDetailCells; ++k)
                        patch.numberOfObjects[size_t(j * S::kDetailCells + k)] =
                            S::HasDetail(x * S::kDetailCells + k, y * S::kDetailCells + j) ? 1 : 0;
            }
    }

    if (Transform* terrain = AddSceneGameObject(builder, "mainData", "Terrain", nullptr))
    {
        terrain->SetLocalPosition(Vector3f(S::kX, 0.0f, S::kZ));
        if (auto* component = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID)))
        {
            component->SetScriptReference(builtin->GetInstanceID());
            terrain->GetGameObjectPtr()->AppendComponentNoNotify(*component);
            builder.SetTrailingBytes(*component, TerrainFields(builder, *data, S::kPixelError, S::kBasemapDistance));
        }
    }
    AddShowcaseLightAndTopCamera(builder, S::kAmbient, S::kPixelsPerUnit, S::kBackground, Vector3f(S::kCameraX, S::kCameraHeight, S::kCameraZ));
    // Runs after the texture and script are ready, as it shares both with the first terrain.
    AddStitchTerrain(builder, *builtin, texture);
    // The terrains, the light and the main camera setup are done by now; only the two extra views
    // depend on this check.
    if (!IsCameraClassImplemented())
        return;
    // Depth 2 puts this view after the perspective camera's depth of 1, whatever the order in
    // which the two are created.
    AddPerspectiveCamera(builder, "Stitch Camera", 2.0f, S::kStitchRect, Vector3f(S::kStitchCameraX, S::kStitchCameraY, S::kStitchCameraZ));
    Transform* perspective = AddSceneGameObject(builder, "mainData", "Perspective Camera", nullptr);
    auto* camera = perspective != nullptr ? dynamic_cast<Camera*>(builder.CreateObject("mainData", Camera::kClassID)) : nullptr;
    if (camera == nullptr)
        return;
    camera->Reset();
    perspective->GetGameObjectPtr()->AppendComponentNoNotify(*camera);
    camera->SetDepth(1.0f);
    camera->SetFov(S::kPerspectiveFov);
    camera->SetNormalizedViewportRect(Rectf(S::kPerspectiveRect[0], S::kPerspectiveRect[1], S::kPerspectiveRect[2], S::kPerspectiveRect[3]));
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(S::kBackground[0] / 255.0f, S::kBackground[1] / 255.0f, S::kBackground[2] / 255.0f, 1));
    perspective->SetLocalPosition(Vector3f(S::kPerspectiveX, S::kPerspectiveY, S::kPerspectiveZ));
    // Pitched down about +x: forward (0, -sin, cos).
    const float half = S::kPerspectivePitch * 0.5f * 3.14159265f / 180.0f;
    perspective->SetLocalRotation(Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half)));
}

// Builds a flat terrain with a regular field of green trees and a stack of violet ones in a single
// spot, seen from above. The steps depend on each other: prototypes come before the instances that
// refer to them by index, and the terrain object is placed last.
void AddTerrainTreeShowcaseData(DataFolderBuilder& builder)
{
    using S = TerrainTreeShowcaseLayout;
    MonoScript* builtin = TerrainScript(builder);
    auto* data = dynamic_cast<TerrainData*>(builder.CreateObject("mainData", TerrainData::kClassID));
    Mesh* cube = FindObjectNamed<Mesh>("Cube");
    // The cube is the mesh of both kinds of tree, so unlike on the tour's hill, its absence ends
    // the build here.
    if (builtin == nullptr || data == nullptr || cube == nullptr)
        return;
    data->Reset();
    data->SetName("Tree Field");
    const int side = Heightmap::GetResolutionForLevels(S::kLevels);
    Heightmap& heightmap = data->GetHeightmap();
    heightmap.SetScale(Vector3f(S::kSize / float(side - 1), 10.0f, S::kSize / float(side - 1)));
    // All samples are zero, so the trees stand at one height and the vertical scale of 10 has no
    // visible effect.
    heightmap.SetSamples(S::kLevels, std::vector<int16_t>(size_t(side) * size_t(side), 0));

    Texture2D* ground = AddGeneratedTexture(builder, "mainData", "Tree Field Ground", 2, 2, kTexFormatRGBA32, false, [](uint8_t* texel, int, int) {
        std::copy(S::kGround, S::kGround + 3, texel);
        texel[3] = 255;
    });
    if (ground != nullptr)
        ground->GetSettingsNoApply().m_FilterMode = 0;
    SplatPrototype splat;
    splat.texture = PPtr<Texture2D>(ground);
    data->GetSplatDatabase().GetSplatPrototypes().push_back(splat);
    data->GetSplatDatabase().SetBaseMapResolution(16);
    AddFirstSplatAlpha(builder, *data, 16);
    AddTerrainShaderData(builder);
    // May be null. In that case the material below is null as well, and the function returns
    // before a terrain object is placed.
    Shader* treeShader = AddTreeShaderData(builder);

    // Two kinds of tree: the cube in a flat colour each.
    TreeDatabase& trees = data->GetTreeDatabase();
    for (int kind = 0; kind < 2; ++kind)
    {
        Material* material = treeShader != nullptr ? AddFlatColorMaterial(builder, kDefaultMeshFileName, *treeShader, kind == 0 ? "Tree Green" : "Tree Violet",
                                                                         ColorRGBAf(S::kTreeColors[kind][0] / 255.0f, S::kTreeColors[kind][1] / 255.0f,
                                                                                    S::kTreeColors[kind][2] / 255.0f, 1.0f))
                                                   : nullptr;
        Transform* prefab = AddSceneGameObject(builder, kDefaultMeshFileName, kind == 0 ? "Field Tree" : "Stacked Tree", nullptr);
        auto* filter = dynamic_cast<MeshFilter*>(builder.CreateObject(kDefaultMeshFileName, MeshFilter::kClassID));
        auto* renderer = dynamic_cast<MeshRenderer*>(builder.CreateObject(kDefaultMeshFileName, MeshRenderer::kClassID));
        // Leaves the whole function, not just this kind of tree, so the instances are never added
        // against an incomplete list of prototypes.
        if (material == nullptr || prefab == nullptr || filter == nullptr || renderer == nullptr)
            return;
        GameObject& go = *prefab->GetGameObjectPtr();
        for (Component* c : {static_cast<Component*>(filter), static_cast<Component*>(renderer)})
        {
            // Each component is reset and attached first; the mesh and material set below would
            // not survive a later Reset.
            c->Reset();
            go.AppendComponentNoNotify(*c);
        }
        filter->SetSharedMesh(PPtr<Mesh>(cube));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(material), 0);
        // The order of insertion gives the index that the instances use: 0 is the green field
        // tree, 1 the violet stacked one.
        trees.GetTreePrototypes().push_back(TreePrototype{PPtr<GameObject>(&go), 0.0f});
    }
    // Takes positions in world units measured from the terrain's corner and stores them as
    // fractions of its size. On a terrain of 64 units, x = 16 becomes 0.25.
    auto add = [&](float x, float z, int kind, ColorRGBA32 color) {
        TreeInstance tree;
        tree.position = Vector3f(x / S::kSize, 0.0f, z / S::kSize);
        tree.widthScale = S::kWidthScale;
        tree.heightScale = S::kHeightScale;
        tree.color = color;
        tree.index = kind;
        trees.GetInstances().push_back(tree);
    };
    // Trees stand one unit apart in x and kStepZ apart in z. Every kColouredRow-th row is tinted,
    // starting with row 0: with a value of 3, rows 0, 3, 6 and so on. The others stay white, which
    // leaves the material's colour unchanged.
    for (int j = 0; j < S::kRows; ++j)
        for (int i = 0; i < S::kColumns; ++i)
            add(S::kFirstX + float(i), S::kFirstZ + float(j) * S::kStepZ, 0,
                j % S::kColouredRow == 0 ? ColorRGBA32(S::kTreeTint[0], S::kTreeTint[1], S::kTreeTint[2], 255) : ColorRGBA32(255, 255, 255, 255));
    // All of these share one position, so they overlap completely and cover the ground of a single
    // tree.
    for (int k = 0; k < S::kStackedTrees; ++k)
        add(S::kStackedX, S::kStackedZ, 1, ColorRGBA32(255, 255, 255, 255));

    if (Transform* terrain = AddSceneGameObject(builder, "mainData", "Terrain", nullptr))
    {
        terrain->SetLocalPosition(Vector3f(S::kX, 0.0f, S::kZ));
        if (auto* component = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID)))
        {
            component->SetScriptReference(builtin->GetInstanceID());
            terrain->GetGameObjectPtr()->AppendComponentNoNotify(*component);
            // The arguments are pixel error, base map distance, billboard distance and cross-fade
            // length. The large base map distance keeps this view on the splat layers, and a
            // cross-fade of 0 leaves no band in which a tree is between mesh and billboard.
            builder.SetTrailingBytes(*component, TerrainFields(builder, *data, 5.0f, 100000.0f, S::kMeshTreeDistance, 0.0f));
        }
    }
    // Full ambient light, in contrast to the showcase above, which takes its level from the
    // layout.
    AddShowcaseLightAndTopCamera(builder, 1.0f, S::kPixelsPerUnit, S::kBackground, Vector3f(S::kCameraX, S::kCameraHeight, S::kCameraZ));
}
