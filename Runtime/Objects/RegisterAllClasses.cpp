// The built-in classes of this build: ID, base, name and factory of each.
//
// Classes whose own code is not part of this build yet are still registered,
// so that the derivation matrix and the component rules see the whole class
// tree. A concrete component class of that kind is produced as a stand-in
// that carries only its class identity; the owning subsystem replaces its row
// with its own class when it lands. Other such classes have no factory.
#include "Runtime/Objects/RegisterAllClasses.h"
#include <string>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/ResourceManager.h"

namespace
{
struct BuiltinClass
{
    int classID;
    int baseClassID;
    const char* name;
    bool isAbstract;
    ObjectFactoryFunction factory;
    int size;
    ClassCallbackFunction registerClass;
    ClassCallbackFunction initialize;
    ClassCallbackFunction cleanup;
};

template<int ID> Object* ProduceStandInComponent(MemoryLabel label, ObjectCreationMode mode);
template<int ID> Object* ProduceStandInTransform(MemoryLabel label, ObjectCreationMode mode);
template<int ID> void RegisterBuiltinClass();

const BuiltinClass kBuiltinClasses[] = {
    {0, -1, "Object", true, nullptr, int(0), &RegisterBuiltinClass<0>, nullptr, nullptr},
    {1, 18, "GameObject", false, &ProduceObjectOfClass<GameObject>, int(sizeof(GameObject)), &RegisterBuiltinClass<1>, &GameObject::InitializeClass, &GameObject::CleanupClass},
    {2, 18, "Component", false, &ProduceObjectOfClass<Component>, int(sizeof(Component)), &RegisterBuiltinClass<2>, nullptr, nullptr},
    {3, 9, "LevelGameManager", true, nullptr, int(0), &RegisterBuiltinClass<3>, nullptr, nullptr},
    {4, 2, "Transform", false, &ProduceObjectOfClass<Transform>, int(sizeof(Transform)), &RegisterBuiltinClass<4>, nullptr, nullptr},
    {5, 6, "TimeManager", false, &ProduceStandInGlobalManager<5>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<5>, nullptr, nullptr},
    {6, 9, "GlobalGameManager", true, nullptr, int(0), &RegisterBuiltinClass<6>, nullptr, nullptr},
    {8, 2, "Behaviour", true, nullptr, int(0), &RegisterBuiltinClass<8>, &CreateBehaviourManagers, &DestroyBehaviourManagers},
    {9, 0, "GameManager", true, nullptr, int(0), &RegisterBuiltinClass<9>, nullptr, nullptr},
    {11, 6, "AudioManager", false, &ProduceStandInGlobalManager<11>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<11>, nullptr, nullptr},
    {12, 2, "ParticleAnimator", false, &ProduceStandInComponent<12>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<12>, nullptr, nullptr},
    {13, 6, "InputManager", false, &ProduceStandInGlobalManager<13>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<13>, nullptr, nullptr},
    {15, 88, "EllipsoidParticleEmitter", false, &ProduceStandInComponent<15>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<15>, nullptr, nullptr},
    {17, 2, "Pipeline", false, &ProduceStandInComponent<17>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<17>, nullptr, nullptr},
    {18, 0, "EditorExtension", false, &ProduceObjectOfClass<EditorExtension>, int(sizeof(EditorExtension)), &RegisterBuiltinClass<18>, nullptr, nullptr},
    {19, 6, "Physics2DSettings", false, &ProduceStandInGlobalManager<19>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<19>, nullptr, nullptr},
    {20, 8, "Camera", false, &ProduceStandInComponent<20>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<20>, nullptr, nullptr},
    {21, 130, "Material", false, nullptr, int(0), &RegisterBuiltinClass<21>, nullptr, nullptr},
    {23, 25, "MeshRenderer", false, &ProduceStandInComponent<23>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<23>, nullptr, nullptr},
    {25, 2, "Renderer", true, nullptr, int(0), &RegisterBuiltinClass<25>, nullptr, nullptr},
    {26, 25, "ParticleRenderer", false, &ProduceStandInComponent<26>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<26>, nullptr, nullptr},
    {27, 130, "Texture", true, nullptr, int(0), &RegisterBuiltinClass<27>, nullptr, nullptr},
    {28, 27, "Texture2D", false, nullptr, int(0), &RegisterBuiltinClass<28>, nullptr, nullptr},
    {29, 3, "SceneSettings", false, &ProduceStandInLevelManager<29>, int(sizeof(StandInLevelGameManager)), &RegisterBuiltinClass<29>, nullptr, nullptr},
    {30, 6, "GraphicsSettings", false, &ProduceStandInGlobalManager<30>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<30>, nullptr, nullptr},
    {33, 2, "MeshFilter", false, &ProduceStandInComponent<33>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<33>, nullptr, nullptr},
    {41, 2, "OcclusionPortal", false, &ProduceStandInComponent<41>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<41>, nullptr, nullptr},
    {43, 130, "Mesh", false, nullptr, int(0), &RegisterBuiltinClass<43>, nullptr, nullptr},
    {45, 8, "Skybox", false, &ProduceStandInComponent<45>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<45>, nullptr, nullptr},
    {47, 6, "QualitySettings", false, &ProduceStandInGlobalManager<47>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<47>, nullptr, nullptr},
    {48, 49, "Shader", false, nullptr, int(0), &RegisterBuiltinClass<48>, nullptr, nullptr},
    {49, 130, "TextAsset", false, nullptr, int(0), &RegisterBuiltinClass<49>, nullptr, nullptr},
    {50, 2, "Rigidbody2D", false, &ProduceStandInComponent<50>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<50>, nullptr, nullptr},
    {53, 8, "Collider2D", true, nullptr, int(0), &RegisterBuiltinClass<53>, nullptr, nullptr},
    {54, 2, "Rigidbody", false, &ProduceStandInComponent<54>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<54>, nullptr, nullptr},
    {55, 6, "PhysicsManager", false, &ProduceStandInGlobalManager<55>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<55>, nullptr, nullptr},
    {56, 2, "Collider", true, nullptr, int(0), &RegisterBuiltinClass<56>, nullptr, nullptr},
    {57, 2, "Joint", true, nullptr, int(0), &RegisterBuiltinClass<57>, nullptr, nullptr},
    {58, 53, "CircleCollider2D", false, &ProduceStandInComponent<58>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<58>, nullptr, nullptr},
    {59, 57, "HingeJoint", false, &ProduceStandInComponent<59>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<59>, nullptr, nullptr},
    {60, 69, "PolygonCollider2D", false, &ProduceStandInComponent<60>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<60>, nullptr, nullptr},
    {61, 53, "BoxCollider2D", false, &ProduceStandInComponent<61>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<61>, nullptr, nullptr},
    {62, 130, "PhysicsMaterial2D", false, nullptr, int(0), &RegisterBuiltinClass<62>, nullptr, nullptr},
    {64, 56, "MeshCollider", false, &ProduceStandInComponent<64>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<64>, nullptr, nullptr},
    {65, 56, "BoxCollider", false, &ProduceStandInComponent<65>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<65>, nullptr, nullptr},
    {68, 53, "EdgeCollider2D", false, &ProduceStandInComponent<68>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<68>, nullptr, nullptr},
    {69, 53, "PolygonColliderBase2D", true, nullptr, int(0), &RegisterBuiltinClass<69>, nullptr, nullptr},
    {72, 130, "ComputeShader", false, nullptr, int(0), &RegisterBuiltinClass<72>, nullptr, nullptr},
    {74, 207, "AnimationClip", false, nullptr, int(0), &RegisterBuiltinClass<74>, nullptr, nullptr},
    {75, 8, "ConstantForce", false, &ProduceStandInComponent<75>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<75>, nullptr, nullptr},
    {76, 2, "WorldParticleCollider", false, &ProduceStandInComponent<76>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<76>, nullptr, nullptr},
    {78, 6, "TagManager", false, &ProduceObjectOfClass<TagManager>, int(sizeof(TagManager)), &RegisterBuiltinClass<78>, nullptr, nullptr},
    {81, 180, "AudioListener", false, &ProduceStandInComponent<81>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<81>, nullptr, nullptr},
    {82, 180, "AudioSource", false, &ProduceStandInComponent<82>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<82>, nullptr, nullptr},
    {83, 130, "AudioClip", false, nullptr, int(0), &RegisterBuiltinClass<83>, nullptr, nullptr},
    {84, 27, "RenderTexture", false, nullptr, int(0), &RegisterBuiltinClass<84>, nullptr, nullptr},
    {87, 88, "MeshParticleEmitter", false, &ProduceStandInComponent<87>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<87>, nullptr, nullptr},
    {88, 2, "ParticleEmitter", true, nullptr, int(0), &RegisterBuiltinClass<88>, nullptr, nullptr},
    {89, 28, "Cubemap", false, nullptr, int(0), &RegisterBuiltinClass<89>, nullptr, nullptr},
    {90, 130, "Avatar", false, nullptr, int(0), &RegisterBuiltinClass<90>, nullptr, nullptr},
    {91, 93, "AnimatorController", false, nullptr, int(0), &RegisterBuiltinClass<91>, nullptr, nullptr},
    {92, 8, "GUILayer", false, &ProduceStandInComponent<92>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<92>, nullptr, nullptr},
    {93, 130, "RuntimeAnimatorController", true, nullptr, int(0), &RegisterBuiltinClass<93>, nullptr, nullptr},
    {94, 6, "ScriptMapper", false, &ProduceStandInGlobalManager<94>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<94>, nullptr, nullptr},
    {95, 8, "Animator", false, &ProduceStandInComponent<95>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<95>, nullptr, nullptr},
    {96, 25, "TrailRenderer", false, &ProduceStandInComponent<96>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<96>, nullptr, nullptr},
    {98, 6, "DelayedCallManager", false, &ProduceObjectOfClass<DelayedCallManager>, int(sizeof(DelayedCallManager)), &RegisterBuiltinClass<98>, nullptr, nullptr},
    {102, 2, "TextMesh", false, &ProduceStandInComponent<102>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<102>, nullptr, nullptr},
    {104, 3, "RenderSettings", false, &ProduceStandInLevelManager<104>, int(sizeof(StandInLevelGameManager)), &RegisterBuiltinClass<104>, nullptr, nullptr},
    {108, 8, "Light", false, &ProduceStandInComponent<108>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<108>, nullptr, nullptr},
    {109, 49, "CGProgram", false, nullptr, int(0), &RegisterBuiltinClass<109>, nullptr, nullptr},
    {111, 8, "Animation", false, &ProduceStandInComponent<111>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<111>, nullptr, nullptr},
    {114, 8, "MonoBehaviour", false, &ProduceStandInComponent<114>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<114>, nullptr, nullptr},
    {115, 49, "MonoScript", false, nullptr, int(0), &RegisterBuiltinClass<115>, nullptr, nullptr},
    {116, 6, "MonoManager", false, &ProduceStandInGlobalManager<116>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<116>, nullptr, nullptr},
    {117, 27, "Texture3D", false, nullptr, int(0), &RegisterBuiltinClass<117>, nullptr, nullptr},
    {119, 8, "Projector", false, &ProduceStandInComponent<119>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<119>, nullptr, nullptr},
    {120, 25, "LineRenderer", false, &ProduceStandInComponent<120>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<120>, nullptr, nullptr},
    {121, 130, "Flare", false, nullptr, int(0), &RegisterBuiltinClass<121>, nullptr, nullptr},
    {122, 8, "Halo", false, &ProduceStandInComponent<122>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<122>, nullptr, nullptr},
    {123, 8, "LensFlare", false, &ProduceStandInComponent<123>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<123>, nullptr, nullptr},
    {124, 8, "FlareLayer", false, &ProduceStandInComponent<124>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<124>, nullptr, nullptr},
    {125, 8, "HaloLayer", false, &ProduceStandInComponent<125>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<125>, nullptr, nullptr},
    {126, 6, "NavMeshLayers", false, &ProduceStandInGlobalManager<126>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<126>, nullptr, nullptr},
    {127, 3, "HaloManager", false, &ProduceStandInLevelManager<127>, int(sizeof(StandInLevelGameManager)), &RegisterBuiltinClass<127>, nullptr, nullptr},
    {128, 130, "Font", false, nullptr, int(0), &RegisterBuiltinClass<128>, nullptr, nullptr},
    {129, 6, "PlayerSettings", false, &ProduceStandInGlobalManager<129>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<129>, nullptr, nullptr},
    {130, 18, "NamedObject", true, nullptr, int(0), &RegisterBuiltinClass<130>, nullptr, nullptr},
    {131, 133, "GUITexture", false, &ProduceStandInComponent<131>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<131>, nullptr, nullptr},
    {132, 133, "GUIText", false, &ProduceStandInComponent<132>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<132>, nullptr, nullptr},
    {133, 8, "GUIElement", true, nullptr, int(0), &RegisterBuiltinClass<133>, nullptr, nullptr},
    {134, 130, "PhysicMaterial", false, nullptr, int(0), &RegisterBuiltinClass<134>, nullptr, nullptr},
    {135, 56, "SphereCollider", false, &ProduceStandInComponent<135>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<135>, nullptr, nullptr},
    {136, 56, "CapsuleCollider", false, &ProduceStandInComponent<136>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<136>, nullptr, nullptr},
    {137, 25, "SkinnedMeshRenderer", false, &ProduceStandInComponent<137>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<137>, nullptr, nullptr},
    {138, 57, "FixedJoint", false, &ProduceStandInComponent<138>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<138>, nullptr, nullptr},
    {140, 56, "RaycastCollider", false, &ProduceStandInComponent<140>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<140>, nullptr, nullptr},
    {141, 6, "BuildSettings", false, &ProduceStandInGlobalManager<141>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<141>, nullptr, nullptr},
    {142, 130, "AssetBundle", false, nullptr, int(0), &RegisterBuiltinClass<142>, nullptr, nullptr},
    {143, 56, "CharacterController", false, &ProduceStandInComponent<143>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<143>, nullptr, nullptr},
    {144, 57, "CharacterJoint", false, &ProduceStandInComponent<144>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<144>, nullptr, nullptr},
    {145, 57, "SpringJoint", false, &ProduceStandInComponent<145>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<145>, nullptr, nullptr},
    {146, 56, "WheelCollider", false, &ProduceStandInComponent<146>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<146>, nullptr, nullptr},
    {147, 6, "ResourceManager", false, &ProduceObjectOfClass<ResourceManager>, int(sizeof(ResourceManager)), &RegisterBuiltinClass<147>, nullptr, nullptr},
    {148, 8, "NetworkView", false, &ProduceStandInComponent<148>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<148>, nullptr, nullptr},
    {149, 6, "NetworkManager", false, &ProduceStandInGlobalManager<149>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<149>, nullptr, nullptr},
    {150, 130, "PreloadData", false, nullptr, int(0), &RegisterBuiltinClass<150>, nullptr, nullptr},
    {153, 57, "ConfigurableJoint", false, &ProduceStandInComponent<153>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<153>, nullptr, nullptr},
    {154, 56, "TerrainCollider", false, &ProduceStandInComponent<154>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<154>, nullptr, nullptr},
    {155, 6, "MasterServerInterface", false, &ProduceStandInGlobalManager<155>, int(sizeof(StandInGlobalGameManager)), &RegisterBuiltinClass<155>, nullptr, nullptr},
    {156, 130, "TerrainData", false, nullptr, int(0), &RegisterBuiltinClass<156>, nullptr, nullptr},
    {157, 3, "LightmapSettings", false, &ProduceStandInLevelManager<157>, int(sizeof(StandInLevelGameManager)), &RegisterBuiltinClass<157>, nullptr, nullptr},
    {158, 27, "WebCamTexture", false, nullptr, int(0), &RegisterBuiltinClass<158>, nullptr, nullptr},
    {160, 183, "InteractiveCloth", false, &ProduceStandInComponent<160>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<160>, nullptr, nullptr},
    {161, 25, "ClothRenderer", false, &ProduceStandInComponent<161>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<161>, nullptr, nullptr},
    {163, 183, "SkinnedCloth", false, &ProduceStandInComponent<163>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<163>, nullptr, nullptr},
    {164, 181, "AudioReverbFilter", false, &ProduceStandInComponent<164>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<164>, nullptr, nullptr},
    {165, 181, "AudioHighPassFilter", false, &ProduceStandInComponent<165>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<165>, nullptr, nullptr},
    {166, 181, "AudioChorusFilter", false, &ProduceStandInComponent<166>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<166>, nullptr, nullptr},
    {167, 8, "AudioReverbZone", false, &ProduceStandInComponent<167>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<167>, nullptr, nullptr},
    {168, 181, "AudioEchoFilter", false, &ProduceStandInComponent<168>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<168>, nullptr, nullptr},
    {169, 181, "AudioLowPassFilter", false, &ProduceStandInComponent<169>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<169>, nullptr, nullptr},
    {170, 181, "AudioDistortionFilter", false, &ProduceStandInComponent<170>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<170>, nullptr, nullptr},
    {171, 27, "SparseTexture", false, nullptr, int(0), &RegisterBuiltinClass<171>, nullptr, nullptr},
    {180, 8, "AudioBehaviour", true, nullptr, int(0), &RegisterBuiltinClass<180>, nullptr, nullptr},
    {181, 8, "AudioFilter", true, nullptr, int(0), &RegisterBuiltinClass<181>, nullptr, nullptr},
    {182, 8, "WindZone", false, &ProduceStandInComponent<182>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<182>, nullptr, nullptr},
    {183, 8, "Cloth", true, nullptr, int(0), &RegisterBuiltinClass<183>, nullptr, nullptr},
    {184, 130, "SubstanceArchive", false, nullptr, int(0), &RegisterBuiltinClass<184>, nullptr, nullptr},
    {185, 21, "ProceduralMaterial", false, nullptr, int(0), &RegisterBuiltinClass<185>, nullptr, nullptr},
    {186, 27, "ProceduralTexture", false, nullptr, int(0), &RegisterBuiltinClass<186>, nullptr, nullptr},
    {191, 8, "OffMeshLink", false, &ProduceStandInComponent<191>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<191>, nullptr, nullptr},
    {192, 2, "OcclusionArea", false, &ProduceStandInComponent<192>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<192>, nullptr, nullptr},
    {193, 2, "Tree", false, &ProduceStandInComponent<193>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<193>, nullptr, nullptr},
    {194, 130, "NavMesh", false, nullptr, int(0), &RegisterBuiltinClass<194>, nullptr, nullptr},
    {195, 8, "NavMeshAgent", false, &ProduceStandInComponent<195>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<195>, nullptr, nullptr},
    {196, 3, "NavMeshSettings", false, &ProduceStandInLevelManager<196>, int(sizeof(StandInLevelGameManager)), &RegisterBuiltinClass<196>, nullptr, nullptr},
    {197, 130, "LightProbes", false, nullptr, int(0), &RegisterBuiltinClass<197>, nullptr, nullptr},
    {198, 2, "ParticleSystem", false, &ProduceStandInComponent<198>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<198>, nullptr, nullptr},
    {199, 25, "ParticleSystemRenderer", false, &ProduceStandInComponent<199>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<199>, nullptr, nullptr},
    {205, 2, "LODGroup", false, &ProduceStandInComponent<205>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<205>, nullptr, nullptr},
    {207, 130, "Motion", true, nullptr, int(0), &RegisterBuiltinClass<207>, nullptr, nullptr},
    {208, 8, "NavMeshObstacle", false, &ProduceStandInComponent<208>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<208>, nullptr, nullptr},
    {212, 25, "SpriteRenderer", false, &ProduceStandInComponent<212>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<212>, nullptr, nullptr},
    {213, 130, "Sprite", false, nullptr, int(0), &RegisterBuiltinClass<213>, nullptr, nullptr},
    {220, 8, "LightProbeGroup", false, &ProduceStandInComponent<220>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<220>, nullptr, nullptr},
    {221, 93, "AnimatorOverrideController", false, nullptr, int(0), &RegisterBuiltinClass<221>, nullptr, nullptr},
    {222, 2, "CanvasRenderer", false, &ProduceStandInComponent<222>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<222>, nullptr, nullptr},
    {223, 8, "Canvas", false, &ProduceStandInComponent<223>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<223>, nullptr, nullptr},
    {224, 4, "RectTransform", false, &ProduceStandInTransform<224>, int(sizeof(StandInTransform)), &RegisterBuiltinClass<224>, nullptr, nullptr},
    {225, 8, "CanvasGroup", false, &ProduceStandInComponent<225>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<225>, nullptr, nullptr},
    {229, 230, "AnchoredJoint2D", true, nullptr, int(0), &RegisterBuiltinClass<229>, nullptr, nullptr},
    {230, 8, "Joint2D", true, nullptr, int(0), &RegisterBuiltinClass<230>, nullptr, nullptr},
    {231, 229, "SpringJoint2D", false, &ProduceStandInComponent<231>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<231>, nullptr, nullptr},
    {232, 229, "DistanceJoint2D", false, &ProduceStandInComponent<232>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<232>, nullptr, nullptr},
    {233, 229, "HingeJoint2D", false, &ProduceStandInComponent<233>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<233>, nullptr, nullptr},
    {234, 229, "SliderJoint2D", false, &ProduceStandInComponent<234>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<234>, nullptr, nullptr},
    {235, 229, "WheelJoint2D", false, &ProduceStandInComponent<235>, int(sizeof(StandInComponent)), &RegisterBuiltinClass<235>, nullptr, nullptr},
};

// Every module above the object model supplies classes here (the physics
// modules alone some thirty); a fixed table needs no allocation
// before the runtime starts.
constexpr int kMaxClassImplementations = 256;
ClassImplementation g_Implementations[kMaxClassImplementations];
int g_ImplementationCount = 0;

const ClassImplementation* FindClassImplementation(int classID)
{
    for (int i = 0; i < g_ImplementationCount; ++i)
        if (g_Implementations[i].classID == classID)
            return &g_Implementations[i];
    return nullptr;
}

const BuiltinClass* FindBuiltinClass(int classID)
{
    for (const BuiltinClass& entry : kBuiltinClasses)
        if (entry.classID == classID)
            return &entry;
    return nullptr;
}

void RegisterBuiltinClassByID(int classID)
{
    const BuiltinClass* entry = FindBuiltinClass(classID);
    if (entry == nullptr)
        return;
    if (entry->baseClassID >= 0 && Object::GetClassRecord(entry->baseClassID) == nullptr)
    {
        const ClassCallbacks* base = Object::GetClassCallbacks(entry->baseClassID);
        if (base != nullptr && base->registerClass != nullptr)
            base->registerClass();
    }
    const ClassImplementation* implementation = FindClassImplementation(classID);
    ObjectFactoryFunction factory = implementation != nullptr ? implementation->factory : entry->factory;
    int size = implementation != nullptr ? implementation->size : entry->size;
    Object::RegisterClass(entry->classID, entry->baseClassID, entry->name, size, factory, entry->isAbstract);
}

template<int ID>
void RegisterBuiltinClass()
{
    RegisterBuiltinClassByID(ID);
}

template<int ID>
Object* ProduceStandInComponent(MemoryLabel label, ObjectCreationMode mode)
{
    // Behaviour stand-ins keep the enabled flag that queries read.
    if (IsDerivedFrom(ID, Behaviour::kClassID))
    {
        void* storage = AllocateWithLabel(sizeof(StandInBehaviour), TevloAlignOf(alignof(StandInBehaviour)), label, kAllocateOptionNone, __FILE__, __LINE__);
        return new (storage) StandInBehaviour(label, mode, ID);
    }
    void* storage = AllocateWithLabel(sizeof(StandInComponent), TevloAlignOf(alignof(StandInComponent)), label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) StandInComponent(label, mode, ID);
}

template<int ID>
Object* ProduceStandInTransform(MemoryLabel label, ObjectCreationMode mode)
{
    void* storage = AllocateWithLabel(sizeof(StandInTransform), TevloAlignOf(alignof(StandInTransform)), label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) StandInTransform(label, mode, ID);
}
}

StandInTransform::StandInTransform(MemoryLabel label, ObjectCreationMode mode, int classID)
    : Transform(label, mode)
    , m_StandInClassID(classID)
{
}

int StandInTransform::GetClassID() const
{
    return m_StandInClassID;
}

StandInBehaviour::StandInBehaviour(MemoryLabel label, ObjectCreationMode mode, int classID)
    : Behaviour(label, mode)
    , m_StandInClassID(classID)
{
}

int StandInBehaviour::GetClassID() const
{
    return m_StandInClassID;
}

StandInComponent::StandInComponent(MemoryLabel label, ObjectCreationMode mode, int classID)
    : Component(label, mode)
    , m_StandInClassID(classID)
{
}

int StandInComponent::GetClassID() const
{
    return m_StandInClassID;
}

namespace
{
// The classes kept in this build, in recording order. The root comes first
// because every register callback registers its base chain. The classes of
// the seven engine modules are recorded by their modules.
const int kRecordedBuiltinClasses[] = {
    0, 1, 2, 3, 4, 5, 6, 8, 9, 12, 13, 15, 17, 18, 20, 21, 43, 23, 33, 25, 26, 27, 28, 29, 41, 45, 47, 48, 49, 72, 76, 78, 84, 87,
    88, 89, 92, 94, 96, 98, 102, 108, 109, 197, 147, 117, 119, 120, 121, 122, 123, 124, 125, 127, 150, 157, 104, 130, 132, 131,
    128, 133, 137, 141, 142, 192, 198, 199, 30, 129, 184, 185, 186, 205, 220, 182, 115, 116, 114, 148, 149, 155, 212, 213, 171,
    // Known to the collector as a leaf texture; it has no factory here.
    158,
};
}

void RecordBuiltinClassCallbacks(const int* classIDs, int count)
{
    for (int i = 0; i < count; ++i)
        if (const BuiltinClass* entry = FindBuiltinClass(classIDs[i]))
        {
            // A class whose implementation lives in a higher layer brings its own callbacks.
            if (const ClassImplementation* implementation = FindClassImplementation(entry->classID))
                ClassID(entry->classID, entry->registerClass, implementation->initialize, implementation->postInitialize, implementation->cleanup);
            else
                ClassID(entry->classID, entry->registerClass, entry->initialize, nullptr, entry->cleanup);
        }
}

void RegisterAllClasses()
{
    RecordBuiltinClassCallbacks(kRecordedBuiltinClasses, int(sizeof(kRecordedBuiltinClasses) / sizeof(kRecordedBuiltinClasses[0])));
    RegisterAllModuleClasses(nullptr);
}

void SetClassImplementation(const ClassImplementation& implementation)
{
    if (FindBuiltinClass(implementation.classID) == nullptr)
        return;
    // Too late: the stand-in's factory is already in the class table.
    if (Object::AreClassTablesBuilt())
    {
        ErrorString(std::string("The class ") + Object::ClassIDToString(implementation.classID) +
            " got its implementation after the class tables were built");
        return;
    }
    for (int i = 0; i < g_ImplementationCount; ++i)
    {
        if (g_Implementations[i].classID == implementation.classID)
        {
            g_Implementations[i] = implementation;
            return;
        }
    }
    if (g_ImplementationCount < kMaxClassImplementations)
        g_Implementations[g_ImplementationCount++] = implementation;
}

int GetBuiltinClassCount()
{
    return int(sizeof(kBuiltinClasses) / sizeof(kBuiltinClasses[0]));
}
