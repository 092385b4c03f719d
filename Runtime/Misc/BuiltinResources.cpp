/*
 * Keeps a table that maps a resource name and class to an object in the engine's resource file.
 * InitializeResources fills it from a fixed list of rows, turning each file identifier into an
 * instance ID, and then sorts it; GetResource finds an entry by binary search and asks for the
 * object behind its instance ID. The search depends on the sort, so the table has to be filled and
 * sorted before the first lookup. One global manager serves all callers, made at start-up or on
 * first access and deleted at shutdown.
 */
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StartupCallbacks.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
struct BuiltinRow
{
    // The object's identifier inside the resource file; RegisterResource combines it with the
    // file's path to get the instance ID.
    int localIdentifier;
    const char* name;
    const char* className;
};

// Row order is free because the table is sorted after registration. A name may repeat as long as
// the class differs: "Arial.ttf" is a Material (10100), a Font (10102) and a Texture2D (10103).
// Names are compared byte for byte, so callers have to pass exactly the spelling and case given
// here.
const BuiltinRow kBuiltinRows[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {60, "Shadow-ScreenBlur.shader", "Shader"},
    {61, "Camera-DepthTexture.shader", "Shader"},
    {62, "Camera-DepthNormalTexture.shader", "Shader"},
    {63, "Internal-PrePassLighting.shader", "Shader"},
    {64, "Internal-PrePassCollectShadows.shader", "Shader"},
    {65, "Internal-CombineDepthNormals.shader", "Shader"},
    {66, "Internal-BlitCopy.shader", "Shader"},
    {67, "Shadow-ScreenBlurRotated.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {102, "Internal-Flare.shader", "Shader"},
    {105, "Internal-Halo.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {9000, "Internal-GUITextureClip.shader", "Shader"},
    {9001, "Internal-GUITextureClipText.shader", "Shader"},
    {9002, "Internal-GUITexture.shader", "Shader"},
    {9003, "Internal-GUITextureBlit.shader", "Shader"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    // The material a GUIText's script `material` starts from when the text
    // has none of its own.
    {10104, "Font.mat", "Material"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10753, "Sprites-Default.shader", "Shader"},
    {10754, "Sprites-Default.mat", "Material"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11998, "DeveloperConsole", "MonoScript"},
    {11999, "UserAuthorizationDialog", "MonoScript"},
    {12000, "Terrain", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
};

BuiltinResourceManager* g_BuiltinResources = nullptr;

void CreateBuiltinResourceManager()
{
    if (g_BuiltinResources == nullptr)
        g_BuiltinResources = TEVLO_NEW(BuiltinResourceManager, kMemResource)();
}

void DestroyBuiltinResourceManager()
{
    // Clearing the pointer after the delete matters, since the creation function treats a non-null
    // pointer as a live manager.
    TEVLO_DELETE(g_BuiltinResources, kMemResource);
    g_BuiltinResources = nullptr;
}

// The variable exists for its initialiser, which registers both callbacks during static
// initialisation.
int s_BuiltinResourcesRegistered = RegisterStartupAndShutdownCallbacks(0, CreateBuiltinResourceManager, DestroyBuiltinResourceManager, 0);

// Orders by name, then by class, so that entries sharing a name stay distinct. Sorting and
// searching must both use this order.
bool ResourceLess(const BuiltinResourceManager::Resource& a, const BuiltinResourceManager::Resource& b)
{
    int order = std::strcmp(a.name, b.name);
    if (order != 0)
        return order < 0;
    return a.classID < b.classID;
}
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Code that runs before the start-up callbacks still finds a table.
    CreateBuiltinResourceManager();
    return *g_BuiltinResources;
}

void BuiltinResourceManager::InitializeResources()
{
    // The path has to be set before any row is registered, because RegisterResource reads it.
    // Clearing the table lets a repeated call rebuild it without duplicates.
    m_ResourcePath = kDefaultResourcesPath;
    m_Resources.clear();
    for (const BuiltinRow& row : kBuiltinRows)
        RegisterResource(row.localIdentifier, row.name, row.className);
    SortResources();
}

int BuiltinResourceManager::RegisterResource(int localIdentifier, const char* name, const char* className)
{
    PersistentManager* persistent = GetPersistentManager();
    // Without a persistent manager the entry is still added, but with instance ID 0.
    int instanceID = persistent != nullptr ? persistent->GetInstanceIDFromPathAndFileID(m_ResourcePath, localIdentifier) : 0;
    // The entry keeps the name pointer and not a copy, so the string has to outlive the table; the
    // built-in rows use literals, which do.
    m_Resources.push_back(Resource{name, Object::StringToClassID(className), localIdentifier, instanceID});
    return instanceID;
}

void BuiltinResourceManager::SortResources()
{
    // The sort is stable, so of two entries with equal name and class the one registered first
    // stays first, and that is the one GetResource finds.
    std::stable_sort(m_Resources.begin(), m_Resources.end(), ResourceLess);
}

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name)
{
    // The key borrows the caller's string for this call only. Its two zero IDs play no part in the
    // comparison.
    Resource key{name.c_str(), classID, 0, 0};
    auto it = std::lower_bound(m_Resources.begin(), m_Resources.end(), key, ResourceLess);
    // The search yields the first entry not less than the key, which may be a neighbour with
    // another name or class, so both are compared again. A miss returns null without a message.
    if (it == m_Resources.end() || it->classID != classID || std::strcmp(it->name, key.name) != 0)
        return nullptr;
    Object* object = InstanceIDToObject(it->instanceID);
    if (object == nullptr || !object->IsDerivedFromClassID(classID))
    {
        char text[256];
        // A name too long for the buffer is cut off, and the text still ends in a zero byte.
        std::snprintf(text, sizeof(text), "The resource %s could not be loaded from the resource file!", it->name);
        ErrorString(text);
        return nullptr;
    }
    return object;
}
