#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/LightSceneBuilder.h"
#include "Tools/DataBuilder/UISceneBuilder.h"
#include "Tools/DataBuilder/BrokenLinksBuilder.h"
#include "Tools/DataBuilder/PrePassDataBuilder.h"
#include "Tools/DataBuilder/FontDataBuilder.h"
#include "Tools/DataBuilder/GUIDataBuilder.h"
#include "Tools/DataBuilder/UIDataBuilder.h"
#include <algorithm>
#include <iterator>
#include <vector>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/AudioClipBuilder.h"
#include "Tools/DataBuilder/ClickTourBuilder.h"
#include "Tools/DataBuilder/RenderSceneBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/PhysicsTourBuilder.h"
#include "Tools/DataBuilder/TerrainTourBuilder.h"
#include "Tools/DataBuilder/NavigationTourBuilder.h"
#include "Tools/DataBuilder/NetworkTourBuilder.h"
#include "Tools/DataBuilder/ResourceFolderBuilder.h"
#include "Tools/DataBuilder/ScriptTourBuilder.h"
#include "Tools/DataBuilder/SamplesTourBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/SpriteDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include "Tools/DefaultScripts/DefaultScripts.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/FrameHeartbeat.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Serialize/SerializedFileFormat.h"

Transform* AddSceneGameObject(DataFolderBuilder& builder, const std::string& fileName, const char* name, Transform* parent)
{
    GameObject* go = builder.Create<GameObject>(fileName);
    Transform* transform = builder.Create<Transform>(fileName);
    if (go == nullptr || transform == nullptr)
        return nullptr;
    go->Reset();
    go->SetName(name);
    go->SetSelfActiveFlag(true);
    transform->Reset();
    go->AppendComponentNoNotify(*transform);
    if (parent != nullptr)
        transform->SetParent(parent, kDisableTransformMessage);
    return transform;
}

namespace
{
bool ProducesClass(int classID, bool (*isExpected)(Object*))
{
    Object* probe = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    const bool expected = probe != nullptr && isExpected(probe);
    Object::DestroyImmediate(probe);
    return expected;
}

// The script manager, the script asset of "MessageLogger" (the default
// script assembly) and its script component on "Main", when the scripting
// bridge's classes are registered; without them the data stays script-free.
void AddDefaultScriptComponent(DataFolderBuilder& builder, GameObject& main, const DefaultDataOptions& options, Camera* exampleCamera)
{
    if (!ProducesClass(MonoBehaviour::kClassID, [](Object* o) { return dynamic_cast<MonoBehaviour*>(o) != nullptr; }) ||
        !ProducesClass(MonoManager::kClassID, [](Object* o) { return dynamic_cast<MonoManager*>(o) != nullptr; }) ||
        !ProducesClass(MonoScript::kClassID, [](Object* o) { return dynamic_cast<MonoScript*>(o) != nullptr; }))
        return;
    // Building data must not replace the manager of a running engine.
    Object* inForce = GetManagerTable().GetManagerIfExists(kMonoManagerSlot);
    auto* manager = dynamic_cast<MonoManager*>(builder.CreateObject("mainData", MonoManager::kClassID));
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID));
    if (manager != nullptr && script != nullptr && behaviour != nullptr)
    {
        manager->GetAssemblyNames() = {"TevloEngine.dll", kDefaultScriptsAssembly};
        script->Init("MessageLogger", "MessageLogger", "", kDefaultScriptsAssembly, false);
        behaviour->SetScriptReference(script->GetInstanceID());
        main.AppendComponentNoNotify(*behaviour);
        if (options.apiTour)
            AddApiTourData(builder, main, *manager);
        if (options.logTour)
            AddLogTourData(builder, main, *manager);
        if (options.eventTour)
            AddEventTourData(builder, main, *manager);
        if (options.physicsTour)
            AddPhysicsTourData(builder, *manager);
        if (options.terrainTour)
            AddTerrainTourData(builder, *manager);
        if (options.navigationTour)
            AddNavigationTourData(builder, *manager);
        else if (options.navigationTerrainTour)
            AddNavigationTerrainTourData(builder, *manager);
        if (options.networkTour)
            AddNetworkTourData(builder, *manager);
        if (options.levelTour)
            AddLevelTourData(builder, *manager);
        if (options.sceneSwitch != 0)
            AddSceneSwitchData(builder, *manager, options.sceneSwitch == 2);
        if (options.socialTour)
            AddSocialTourData(builder, main, *manager);
        if (options.saveTour)
            AddSaveTourData(builder, main, *manager);
        if (!options.webTourUrl.empty())
            AddWebTourData(builder, main, *manager, options.webTourUrl);
        if (options.animatorTour)
            AddAnimatorTourData(builder, *manager);
        if (options.clickTour)
            AddClickTourData(builder, *manager);
        if (options.samplesTour)
            AddSamplesTourData(builder, *manager);
        else if (options.samplesCameras)
            manager->GetAssemblyNames().push_back(kSamplesTourScriptsAssembly);
        // The UI showcase makes the main camera that its screenshot script goes on.
        if (options.uiShowcase)
            AddUIShowcaseScene(builder, *manager);
        if (options.renderShowcase || options.uiShowcase || options.samplesCameras || options.terrainShowcase || options.terrainTreeShowcase)
            AddShowcaseCaptureScript(builder, *manager);
        if (options.terrainShowcase)
            AddTerrainShowcaseSelectionScript(builder, *manager);
        // The text library's default font, which every text loads, and a
        // line of text in front of the main camera, in the upper part of
        // its view (the middle is the click tour's).
        const bool haveFont = AddDefaultGlyphwellFontData(builder, *manager) != nullptr;
        if (haveFont && exampleCamera != nullptr)
            AddGlyphwellExampleScene(builder, *manager, exampleCamera->GetGameObject());
        if (haveFont && options.textShowcase)
            AddGlyphwellTextShowcase(builder, *manager);
        else if (haveFont && !options.uiShowcase)
        {
            GlyphwellTextSettings settings;
            settings.text = kDefaultSceneText;
            settings.fontSize = 12.0f;
            settings.anchor = 4; // the centre
            const float position[3] = {0.0f, 3.5f, 0.0f};
            AddGlyphwellTextObject(builder, *manager, "mainData", "Text", position, settings);
        }
    }
    GetManagerTable().SetManager(kMonoManagerSlot, inForce);
}
// The tag manager writes the process-wide name tables, so they are set to
// the built-in tags and layers first (a test may add user names before the
// folder is written). It must not take the slot of a running engine's own.
void AddDefaultTagManager(DataFolderBuilder& builder)
{
    Object* inForce = GetManagerTable().GetManagerIfExists(kTagManagerSlot);
    GetManagerTable().SetManager(kTagManagerSlot, nullptr);
    TagManager::RegisterDefaultTagsAndLayerMasks();
    if (auto* tags = dynamic_cast<TagManager*>(builder.CreateObject("mainData", TagManager::kClassID)))
        tags->EnsureDefaultSortingLayer();
    GetManagerTable().SetManager(kTagManagerSlot, inForce);
}
bool HasObjectOfClassInMainData(const DataFolderBuilder& builder, int classID)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(classID, &objects, false);
    for (Object* object : objects)
    {
        std::string file;
        int32_t local = 0;
        if (builder.GetLocation(object->GetInstanceID(), file, local) && file == "mainData")
            return true;
    }
    return false;
}

// A scene file: "mainData" (scene 0) or "level<N>".
bool IsSceneFileName(const std::string& name)
{
    if (name == "mainData")
        return true;
    if (name.size() <= 5 || name.compare(0, 5, "level") != 0)
        return false;
    return std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every scene carries its navigation settings, naming no mesh unless a tour
// gave it one, so that no scene makes them from code when it loads.
void AddSceneNavigationSettings(DataFolderBuilder& builder)
{
    const int classID = Object::StringToClassID(GetManagerSlotClassName(kNavMeshSettingsSlot));
    if (classID < 0)
        return;
    Object* probe = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    const bool real = probe != nullptr && dynamic_cast<StandInLevelGameManager*>(probe) == nullptr;
    Object::DestroyImmediate(probe);
    if (!real)
        return;
    std::vector<Object*> existing;
    Object::FindObjectsOfType(classID, &existing, false);
    for (const std::string& file : builder.GetFileNames())
    {
        if (!IsSceneFileName(file))
            continue;
        bool has = false;
        for (Object* object : existing)
        {
            std::string where;
            int32_t local = 0;
            has = has || (builder.GetLocation(object->GetInstanceID(), where, local) && where == file);
        }
        if (has)
            continue;
        Object* inForce = GetManagerTable().GetManagerIfExists(kNavMeshSettingsSlot);
        if (Object* settings = builder.CreateObject(file, classID))
            settings->Reset();
        GetManagerTable().SetManager(kNavMeshSettingsSlot, inForce);
    }
}

// A real build's "mainData" holds every global manager the engine has; a
// manager whose class is only a stand-in until its subsystem lands is left
// to that subsystem. Building data must not replace a running engine's
// managers, so each slot keeps what it held.
// The objects of the resource folder by path, as a script loads them (one
// object at a time, not as a scene): each game object under
// "broken/<name>", each component under "broken/<its game object's
// name>/<class>".
void AddBrokenLinksResources(DataFolderBuilder& builder)
{
    auto inFile = [&builder](Object& object, const char* wanted) {
        std::string file;
        int32_t local = 0;
        return builder.GetLocation(object.GetInstanceID(), file, local) && file == wanted;
    };
    ResourceManager* resources = nullptr;
    std::vector<Object*> found;
    Object::FindObjectsOfType(ResourceManager::kClassID, &found, false);
    for (Object* manager : found)
        if (inFile(*manager, "mainData"))
            resources = dynamic_cast<ResourceManager*>(manager);
    if (resources == nullptr)
        resources = AddResourceManager(builder);
    if (resources == nullptr)
        return;
    found.clear();
    Object::FindObjectsOfType(GameObject::kClassID, &found, false);
    for (Object* object : found)
        if (inFile(*object, kResourceAssetsFileName))
            AddResourceAsset(*resources, std::string("broken/") + object->GetName(), *object);
    found.clear();
    Object::FindObjectsOfType(Component::kClassID, &found, false);
    for (Object* object : found)
    {
        auto* component = dynamic_cast<Component*>(object);
        if (component == nullptr || !inFile(*component, kResourceAssetsFileName))
            continue;
        const GameObject* owner = component->GetGameObjectPtr();
        AddResourceAsset(*resources, std::string("broken/") + (owner != nullptr ? owner->GetName() : "none") + "/" + component->GetClassName(),
            *component);
    }
}

void AddRemainingGlobalManagers(DataFolderBuilder& builder)
{
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const int classID = Object::StringToClassID(GetManagerSlotClassName(slot));
        if (classID < 0 || HasObjectOfClassInMainData(builder, classID))
            continue;
        Object* probe = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        const bool real = probe != nullptr && dynamic_cast<StandInGlobalGameManager*>(probe) == nullptr;
        Object::DestroyImmediate(probe);
        if (!real)
            continue;
        Object* inForce = GetManagerTable().GetManagerIfExists(slot);
        if (Object* manager = builder.CreateObject("mainData", classID))
            manager->Reset();
        GetManagerTable().SetManager(slot, inForce);
    }
    AddSceneNavigationSettings(builder);
}
} // namespace

namespace
{
// Three sprite renderers in scene 0: the checker and the gradient side by
// side, the alpha ramp across both in front of them.
void AddDefaultSpriteScene(DataFolderBuilder& builder, Material* material)
{
    auto find = [](const char* name) { return FindObjectNamed<Sprite>(name); };
    SpriteSceneObject checker;
    checker.name = "Checker Sprite";
    checker.sprite = find("Checker Sprite");
    checker.position = Vector3f(-0.32f, 0.0f, 0.0f);
    SpriteSceneObject gradient;
    gradient.name = "Gradient Sprite";
    gradient.sprite = find("Gradient Sprite");
    gradient.position = Vector3f(0.32f, 0.0f, 0.0f);
    gradient.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.75f);
    SpriteSceneObject ramp;
    ramp.name = "Alpha Ramp Sprite";
    ramp.sprite = find("Alpha Ramp Sprite");
    ramp.scale = Vector3f(0.5f, 16.0f, 1.0f);
    ramp.sortingOrder = 1;
    for (const SpriteSceneObject& object : {checker, gradient, ramp})
        if (object.sprite != nullptr)
            AddSpriteSceneObject(builder, "mainData", object, material);
}
} // namespace

void AddRemainingDataGlobalManagers(DataFolderBuilder& builder)
{
    AddRemainingGlobalManagers(builder);
}

Camera* AddMainCamera(DataFolderBuilder& builder, const std::string& fileName)
{
    // The tag Camera.main looks for.
    constexpr int kMainCameraTag = 5;
    if (!IsCameraClassImplemented())
        return nullptr;
    Transform* transform = AddSceneGameObject(builder, fileName, "Main Camera", nullptr);
    if (transform == nullptr)
        return nullptr;
    transform->SetLocalPosition(Vector3f(0, 1, -10));
    GameObject& go = *transform->GetGameObjectPtr();
    go.SetTag(kMainCameraTag);
    auto* camera = dynamic_cast<Camera*>(builder.CreateObject(fileName, Camera::kClassID));
    if (camera == nullptr)
        return nullptr;
    camera->Reset();
    go.AppendComponentNoNotify(*camera);
    return camera;
}

void AddDefaultDataObjects(DataFolderBuilder& builder, const DefaultDataOptions& options)
{
    // Global managers of "mainData", made by the class factory with their
    // defaults: the time manager (5) and the input manager (13).
    for (int classID : {5, 13})
        builder.CreateObject("mainData", classID);

    // The settings the player preloads: player settings with their defaults,
    // build settings that name the engine that wrote the data (scene 0 is
    // "mainData" itself), and the six default quality levels. Without the
    // player's classes registered the factory makes stand-ins, which keep
    // only their class identity.
    if (auto* player = dynamic_cast<PlayerSettings*>(builder.CreateObject("mainData", PlayerSettings::kClassID)))
        player->targetIOSGraphics = options.targetIOSGraphics;
    AddDefaultTagManager(builder);
    // The graphics settings (30) are preloaded too; until their class is
    // built the factory makes a stand-in that keeps the class identity.
    builder.CreateObject("mainData", 30);
    if (auto* build = dynamic_cast<BuildSettings*>(builder.CreateObject("mainData", BuildSettings::kClassID)))
    {
        build->SetVersion(kSerializedFileEngineVersion);
        if (options.levelTour)
            build->levels.assign(std::begin(kLevelTourSceneNames), std::end(kLevelTourSceneNames));
        if (options.sceneSwitch != 0)
            build->levels.assign(std::begin(kSceneSwitchSceneNames), std::end(kSceneSwitchSceneNames));
        if (options.samplesTour)
            build->levels.assign(std::begin(kSamplesTourSceneNames), std::end(kSamplesTourSceneNames));
    }
    if (auto* quality = dynamic_cast<QualitySettings*>(builder.CreateObject("mainData", QualitySettings::kClassID)))
        quality->Reset();
    // The 2D physics settings (19) with their defaults; without the 2D
    // module a stand-in keeps the class identity.
    builder.CreateObject("mainData", 19);
    // The 3D physics manager (55) with its defaults, the same way.
    builder.CreateObject("mainData", 55);
    // The audio manager (11) with its defaults, the same way.
    builder.CreateObject("mainData", 11);
    // The built-in shaders and the shader-name index.
    AddBuiltinShaderData(builder);
    // The generated textures that materials and tests use.
    AddDefaultTextureData(builder);
    // The sprite material and sprites of those textures.
    Material* spriteMaterial = AddSpritesDefaultMaterial(builder);
    AddDefaultSpriteData(builder);

    // The built-in font, the GUI shaders and the default GUI skin.
    AddBuiltinFontData(builder);
    AddGUIShaderData(builder);
    AddDefaultSkinData(builder);
    // The canvas shaders.
    AddUIShaderData(builder);
    // The generated meshes.
    AddDefaultMeshData(builder);
    // The light pre-pass loop's light volumes and lighting shader.
    AddLightVolumeMeshes(builder);
    AddPrePassShaderData(builder);
    // The spot lights' default cookie and the halo shader.
    AddSoftSpotCookie(builder);
    AddHaloShaderData(builder);

    // Scene 0 lives in "mainData" beside the global managers: a root game
    // object "Main" with one child, "Child", both at the origin. Managers and
    // script components are added here as their subsystems arrive.
    Transform* main = AddSceneGameObject(builder, "mainData", "Main", nullptr);
    AddSceneGameObject(builder, "mainData", "Child", main);
    // "Main" carries a heartbeat that logs once every 30 updates (a second
    // at the default frame rate), so a headless run shows its frames. The
    // network tour's players run unpaced while they wait on each other: a
    // line per 30 frames would flood their logs.
    FrameHeartbeat* heartbeat = main != nullptr && !options.networkTour ? builder.Create<FrameHeartbeat>("mainData") : nullptr;
    if (heartbeat != nullptr)
    {
        heartbeat->Reset();
        heartbeat->SetInterval(30);
        main->GetGameObjectPtr()->AppendComponentNoNotify(*heartbeat);
    }
    if (options.spriteScene)
        AddDefaultSpriteScene(builder, spriteMaterial);
    // The showcase's camera is the scene's main camera, there before its
    // script is added.
    if (options.renderShowcase)
        AddRenderShowcaseScene(builder, "mainData", spriteMaterial);
    if (options.samplesCameras)
        AddSamplesCamerasScene(builder, "mainData");
    if (options.terrainShowcase)
        AddTerrainShowcaseData(builder);
    if (options.terrainTreeShowcase)
        AddTerrainTreeShowcaseData(builder);
    // The text examples (and the navigation tour's floating label) look for
    // the main camera when they wake: it comes before them.
    Camera* earlyCamera = (options.textExamples || options.navigationTour) && !options.renderShowcase ? AddMainCamera(builder, "mainData") : nullptr;
    Camera* exampleCamera = options.textExamples ? earlyCamera : nullptr;
    if (main != nullptr)
        AddDefaultScriptComponent(builder, *main->GetGameObjectPtr(), options, exampleCamera);
    AddDefaultAudio(builder, main != nullptr ? main->GetGameObjectPtr() : nullptr);
    if (!options.renderShowcase && !options.uiShowcase && !options.samplesCameras && !options.terrainShowcase && !options.terrainTreeShowcase &&
        earlyCamera == nullptr)
    {
        Camera* camera = AddMainCamera(builder, "mainData");
        if (camera != nullptr && options.textShowcase)
        {
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(GlyphwellTextShowcase::kOrthographicSize);
            if (Transform* t = camera->GetGameObject().QueryComponentOfType<Transform>())
                t->SetLocalPosition(Vector3f(0, 0, -10));
        }
    }
    if (!options.brokenLinks.empty())
    {
        AddBrokenLinksScene(builder, options.brokenLinksFile, options.brokenLinks);
        if (options.brokenLinksFile == kResourceAssetsFileName)
            AddBrokenLinksResources(builder);
    }
    AddRemainingGlobalManagers(builder);
}

bool BuildDefaultDataFolder(const std::string& folder, const DefaultDataOptions& options)
{
    DataFolderBuilder builder;
    AddDefaultDataObjects(builder, options);
    if (!builder.WriteFolder(folder))
        return false;
    // Files no subsystem filled are still written, empty, so that the player
    // finds its start-up files.
    const std::vector<std::string> names = builder.GetFileNames();
    std::vector<const char*> required = {"mainData", "sharedassets0.assets"};
    if (options.levelTour)
        required.push_back("sharedassets1.assets");
    for (const char* name : required)
    {
        if (std::find(names.begin(), names.end(), name) != names.end())
            continue;
        ByteVector bytes;
        BuildSerializedFileBytes({}, {}, SerializedFileWriterLayout(), bytes);
        if (!WriteBytesToFile(folder + "/" + name, bytes))
            return false;
    }
    return true;
}
