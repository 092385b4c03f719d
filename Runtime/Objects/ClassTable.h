#pragma once
#include <string_view>

// Every engine class of this system, one row each: its ID, name and base.
// The classes declare themselves with TEVLO_CLASS (BaseObject.h), which takes
// the ID from here by the class's name and checks the base at compile time, so
// an ID is written in this table alone.
//
// The object model keeps the whole tree even where a class's own code is not
// linked (its layer is not built yet, or a lower layer's tests run without
// it): the derivation matrix, the component rules and the file format name
// all of them. Until a class's layer registers its code (RegisterEngineClasses,
// RegisterAllClasses.h), a concrete class is produced as the stand-in its row
// names, which carries only its identity.

// The seven optional subsystems that record their own classes, in their
// registration order.
enum StaticEngineModule : int
{
    kNavigationModule = 0,
    kAnimationModule,
    kPhysicsModule,
    kTerrainModule,
    kPhysics2DModule,
    kAudioModule,
    kUIModule,
    kStaticEngineModuleCount
};
// The owner of a class that no engine module records: the built-in list.
constexpr int kBuiltInClass = -1;

enum ClassStandIn : unsigned char
{
    kAbstractClass,         // never produced
    kNoStandIn,             // produced only once its layer registers its code
    kStandInComponent,      // a plain component (a behaviour under Behaviour)
    kStandInTransform,
    kStandInGlobalManager,
    kStandInLevelManager,
};

struct ClassTableRow
{
    int classID;
    const char* name;
    const char* baseName; // null for the root
    ClassStandIn standIn;
    int owner;            // kBuiltInClass or a StaticEngineModule
};

inline constexpr ClassTableRow kClassTable[] = {
    {0, "Object", nullptr, kAbstractClass, kBuiltInClass},
    {1, "GameObject", "EditorExtension", kNoStandIn, kBuiltInClass},
    {2, "Component", "EditorExtension", kNoStandIn, kBuiltInClass},
    {3, "LevelGameManager", "GameManager", kAbstractClass, kBuiltInClass},
    {4, "Transform", "Component", kNoStandIn, kBuiltInClass},
    {5, "TimeManager", "GlobalGameManager", kStandInGlobalManager, kBuiltInClass},
    {6, "GlobalGameManager", "GameManager", kAbstractClass, kBuiltInClass},
    {8, "Behaviour", "Component", kAbstractClass, kBuiltInClass},
    {9, "GameManager", "Object", kAbstractClass, kBuiltInClass},
    {11, "AudioManager", "GlobalGameManager", kStandInGlobalManager, kAudioModule},
    {12, "ParticleAnimator", "Component", kStandInComponent, kBuiltInClass},
    {13, "InputManager", "GlobalGameManager", kStandInGlobalManager, kBuiltInClass},
    {15, "EllipsoidParticleEmitter", "ParticleEmitter", kStandInComponent, kBuiltInClass},
    {17, "Pipeline", "Component", kStandInComponent, kBuiltInClass},
    {18, "EditorExtension", "Object", kNoStandIn, kBuiltInClass},
    {19, "Physics2DSettings", "GlobalGameManager", kStandInGlobalManager, kPhysics2DModule},
    {20, "Camera", "Behaviour", kStandInComponent, kBuiltInClass},
    {21, "Material", "NamedObject", kNoStandIn, kBuiltInClass},
    {23, "MeshRenderer", "Renderer", kStandInComponent, kBuiltInClass},
    {25, "Renderer", "Component", kAbstractClass, kBuiltInClass},
    {26, "ParticleRenderer", "Renderer", kStandInComponent, kBuiltInClass},
    {27, "Texture", "NamedObject", kAbstractClass, kBuiltInClass},
    {28, "Texture2D", "Texture", kNoStandIn, kBuiltInClass},
    {29, "SceneSettings", "LevelGameManager", kStandInLevelManager, kBuiltInClass},
    {30, "GraphicsSettings", "GlobalGameManager", kStandInGlobalManager, kBuiltInClass},
    {33, "MeshFilter", "Component", kStandInComponent, kBuiltInClass},
    {41, "OcclusionPortal", "Component", kStandInComponent, kBuiltInClass},
    {43, "Mesh", "NamedObject", kNoStandIn, kBuiltInClass},
    {45, "Skybox", "Behaviour", kStandInComponent, kBuiltInClass},
    {47, "QualitySettings", "GlobalGameManager", kStandInGlobalManager, kBuiltInClass},
    {48, "Shader", "TextAsset", kNoStandIn, kBuiltInClass},
    {49, "TextAsset", "NamedObject", kNoStandIn, kBuiltInClass},
    {50, "Rigidbody2D", "Component", kStandInComponent, kPhysics2DModule},
    {53, "Collider2D", "Behaviour", kAbstractClass, kPhysics2DModule},
    {54, "Rigidbody", "Component", kStandInComponent, kPhysicsModule},
    {55, "PhysicsManager", "GlobalGameManager", kStandInGlobalManager, kPhysicsModule},
    {56, "Collider", "Component", kAbstractClass, kPhysicsModule},
    {57, "Joint", "Component", kAbstractClass, kPhysicsModule},
    {58, "CircleCollider2D", "Collider2D", kStandInComponent, kPhysics2DModule},
    {59, "HingeJoint", "Joint", kStandInComponent, kPhysicsModule},
    {60, "PolygonCollider2D", "PolygonColliderBase2D", kStandInComponent, kPhysics2DModule},
    {61, "BoxCollider2D", "Collider2D", kStandInComponent, kPhysics2DModule},
    {62, "PhysicsMaterial2D", "NamedObject", kNoStandIn, kPhysics2DModule},
    {64, "MeshCollider", "Collider", kStandInComponent, kPhysicsModule},
    {65, "BoxCollider", "Collider", kStandInComponent, kPhysicsModule},
    {68, "EdgeCollider2D", "Collider2D", kStandInComponent, kPhysics2DModule},
    {69, "PolygonColliderBase2D", "Collider2D", kAbstractClass, kPhysics2DModule},
    {72, "ComputeShader", "NamedObject", kNoStandIn, kBuiltInClass},
    {74, "AnimationClip", "Motion", kNoStandIn, kAnimationModule},
    {75, "ConstantForce", "Behaviour", kStandInComponent, kPhysicsModule},
    {76, "WorldParticleCollider", "Component", kStandInComponent, kBuiltInClass},
    {78, "TagManager", "GlobalGameManager", kNoStandIn, kBuiltInClass},
    {81, "AudioListener", "AudioBehaviour", kStandInComponent, kAudioModule},
    {82, "AudioSource", "AudioBehaviour", kStandInComponent, kAudioModule},
    {83, "AudioClip", "NamedObject", kNoStandIn, kAudioModule},
    {84, "RenderTexture", "Texture", kNoStandIn, kBuiltInClass},
    {87, "MeshParticleEmitter", "ParticleEmitter", kStandInComponent, kBuiltInClass},
    {88, "ParticleEmitter", "Component", kAbstractClass, kBuiltInClass},
    {89, "Cubemap", "Texture2D", kNoStandIn, kBuiltInClass},
    {90, "Avatar", "NamedObject", kNoStandIn, kAnimationModule},
    {91, "AnimatorController", "RuntimeAnimatorController", kNoStandIn, kAnimationModule},
    {92, "GUILayer", "Behaviour", kStandInComponent, kBuiltInClass},
    {93, "RuntimeAnimatorController", "NamedObject", kAbstractClass, kAnimationModule},
    {94, "ScriptMapper", "GlobalGameManager", kStandInGlobalManager, kBuiltInClass},
    {95, "Animator", "Behaviour", kStandInComponent, kAnimationModule},
    {96, "TrailRenderer", "Renderer", kStandInComponent, kBuiltInClass},
    {98, "DelayedCallManager", "GlobalGameManager", kNoStandIn, kBuiltInClass},
    {102, "TextMesh", "Component", kStandInComponent, kBuiltInClass},
    {104, "RenderSettings", "LevelGameManager", kStandInLevelManager, kBuiltInClass},
    {108, "Light", "Behaviour", kStandInComponent, kBuiltInClass},
    {109, "CGProgram", "TextAsset", kNoStandIn, kBuiltInClass},
    {111, "Animation", "Behaviour", kStandInComponent, kAnimationModule},
    {114, "MonoBehaviour", "Behaviour", kStandInComponent, kBuiltInClass},
    {115, "MonoScript", "TextAsset", kNoStandIn, kBuiltInClass},
    {116, "MonoManager", "GlobalGameManager", kStandInGlobalManager, kBuiltInClass},
    {117, "Texture3D", "Texture", kNoStandIn, kBuiltInClass},
    {119, "Projector", "Behaviour", kStandInComponent, kBuiltInClass},
    {120, "LineRenderer", "Renderer", kStandInComponent, kBuiltInClass},
    {121, "Flare", "NamedObject", kNoStandIn, kBuiltInClass},
    {122, "Halo", "Behaviour", kStandInComponent, kBuiltInClass},
    {123, "LensFlare", "Behaviour", kStandInComponent, kBuiltInClass},
    {124, "FlareLayer", "Behaviour", kStandInComponent, kBuiltInClass},
    {125, "HaloLayer", "Behaviour", kStandInComponent, kBuiltInClass},
    {126, "NavMeshLayers", "GlobalGameManager", kStandInGlobalManager, kNavigationModule},
    {127, "HaloManager", "LevelGameManager", kStandInLevelManager, kBuiltInClass},
    {128, "Font", "NamedObject", kNoStandIn, kBuiltInClass},
    {129, "PlayerSettings", "GlobalGameManager", kStandInGlobalManager, kBuiltInClass},
    {130, "NamedObject", "EditorExtension", kAbstractClass, kBuiltInClass},
    {131, "GUITexture", "GUIElement", kStandInComponent, kBuiltInClass},
    {132, "GUIText", "GUIElement", kStandInComponent, kBuiltInClass},
    {133, "GUIElement", "Behaviour", kAbstractClass, kBuiltInClass},
    {134, "PhysicMaterial", "NamedObject", kNoStandIn, kPhysicsModule},
    {135, "SphereCollider", "Collider", kStandInComponent, kPhysicsModule},
    {136, "CapsuleCollider", "Collider", kStandInComponent, kPhysicsModule},
    {137, "SkinnedMeshRenderer", "Renderer", kStandInComponent, kBuiltInClass},
    {138, "FixedJoint", "Joint", kStandInComponent, kPhysicsModule},
    {140, "RaycastCollider", "Collider", kStandInComponent, kPhysicsModule},
    {141, "BuildSettings", "GlobalGameManager", kStandInGlobalManager, kBuiltInClass},
    {142, "AssetBundle", "NamedObject", kNoStandIn, kBuiltInClass},
    {143, "CharacterController", "Collider", kStandInComponent, kPhysicsModule},
    {144, "CharacterJoint", "Joint", kStandInComponent, kPhysicsModule},
    {145, "SpringJoint", "Joint", kStandInComponent, kPhysicsModule},
    {146, "WheelCollider", "Collider", kStandInComponent, kPhysicsModule},
    {147, "ResourceManager", "GlobalGameManager", kNoStandIn, kBuiltInClass},
    {148, "NetworkView", "Behaviour", kStandInComponent, kBuiltInClass},
    {149, "NetworkManager", "GlobalGameManager", kStandInGlobalManager, kBuiltInClass},
    {150, "PreloadData", "NamedObject", kNoStandIn, kBuiltInClass},
    {153, "ConfigurableJoint", "Joint", kStandInComponent, kPhysicsModule},
    {154, "TerrainCollider", "Collider", kStandInComponent, kTerrainModule},
    {155, "MasterServerInterface", "GlobalGameManager", kStandInGlobalManager, kBuiltInClass},
    {156, "TerrainData", "NamedObject", kNoStandIn, kTerrainModule},
    {157, "LightmapSettings", "LevelGameManager", kStandInLevelManager, kBuiltInClass},
    {158, "WebCamTexture", "Texture", kNoStandIn, kBuiltInClass},
    {160, "InteractiveCloth", "Cloth", kStandInComponent, kPhysicsModule},
    {161, "ClothRenderer", "Renderer", kStandInComponent, kPhysicsModule},
    {163, "SkinnedCloth", "Cloth", kStandInComponent, kPhysicsModule},
    {164, "AudioReverbFilter", "AudioFilter", kStandInComponent, kAudioModule},
    {165, "AudioHighPassFilter", "AudioFilter", kStandInComponent, kAudioModule},
    {166, "AudioChorusFilter", "AudioFilter", kStandInComponent, kAudioModule},
    {167, "AudioReverbZone", "Behaviour", kStandInComponent, kAudioModule},
    {168, "AudioEchoFilter", "AudioFilter", kStandInComponent, kAudioModule},
    {169, "AudioLowPassFilter", "AudioFilter", kStandInComponent, kAudioModule},
    {170, "AudioDistortionFilter", "AudioFilter", kStandInComponent, kAudioModule},
    {171, "SparseTexture", "Texture", kNoStandIn, kBuiltInClass},
    {180, "AudioBehaviour", "Behaviour", kAbstractClass, kAudioModule},
    {181, "AudioFilter", "Behaviour", kAbstractClass, kAudioModule},
    {182, "WindZone", "Behaviour", kStandInComponent, kBuiltInClass},
    {183, "Cloth", "Behaviour", kAbstractClass, kPhysicsModule},
    {184, "SubstanceArchive", "NamedObject", kNoStandIn, kBuiltInClass},
    {185, "ProceduralMaterial", "Material", kNoStandIn, kBuiltInClass},
    {186, "ProceduralTexture", "Texture", kNoStandIn, kBuiltInClass},
    {191, "OffMeshLink", "Behaviour", kStandInComponent, kNavigationModule},
    {192, "OcclusionArea", "Component", kStandInComponent, kBuiltInClass},
    {193, "Tree", "Component", kStandInComponent, kTerrainModule},
    {194, "NavMesh", "NamedObject", kNoStandIn, kNavigationModule},
    {195, "NavMeshAgent", "Behaviour", kStandInComponent, kNavigationModule},
    {196, "NavMeshSettings", "LevelGameManager", kStandInLevelManager, kNavigationModule},
    {197, "LightProbes", "NamedObject", kNoStandIn, kBuiltInClass},
    {198, "ParticleSystem", "Component", kStandInComponent, kBuiltInClass},
    {199, "ParticleSystemRenderer", "Renderer", kStandInComponent, kBuiltInClass},
    {205, "LODGroup", "Component", kStandInComponent, kBuiltInClass},
    {207, "Motion", "NamedObject", kAbstractClass, kAnimationModule},
    {208, "NavMeshObstacle", "Behaviour", kStandInComponent, kNavigationModule},
    {212, "SpriteRenderer", "Renderer", kStandInComponent, kBuiltInClass},
    {213, "Sprite", "NamedObject", kNoStandIn, kBuiltInClass},
    {220, "LightProbeGroup", "Behaviour", kStandInComponent, kBuiltInClass},
    {221, "AnimatorOverrideController", "RuntimeAnimatorController", kNoStandIn, kAnimationModule},
    {222, "CanvasRenderer", "Component", kStandInComponent, kUIModule},
    {223, "Canvas", "Behaviour", kStandInComponent, kUIModule},
    {224, "RectTransform", "Transform", kStandInTransform, kUIModule},
    {225, "CanvasGroup", "Behaviour", kStandInComponent, kUIModule},
    {229, "AnchoredJoint2D", "Joint2D", kAbstractClass, kPhysics2DModule},
    {230, "Joint2D", "Behaviour", kAbstractClass, kPhysics2DModule},
    {231, "SpringJoint2D", "AnchoredJoint2D", kStandInComponent, kPhysics2DModule},
    {232, "DistanceJoint2D", "AnchoredJoint2D", kStandInComponent, kPhysics2DModule},
    {233, "HingeJoint2D", "AnchoredJoint2D", kStandInComponent, kPhysics2DModule},
    {234, "SliderJoint2D", "AnchoredJoint2D", kStandInComponent, kPhysics2DModule},
    {235, "WheelJoint2D", "AnchoredJoint2D", kStandInComponent, kPhysics2DModule},
};

constexpr const ClassTableRow* FindClassTableRow(int classID)
{
    for (const ClassTableRow& row : kClassTable)
        if (row.classID == classID)
            return &row;
    return nullptr;
}

// -1 for a name no row has.
constexpr int ClassTableIDOfName(std::string_view name)
{
    for (const ClassTableRow& row : kClassTable)
        if (name == row.name)
            return row.classID;
    return -1;
}

// -1 for the root and for an ID without a row.
constexpr int ClassTableBaseID(int classID)
{
    const ClassTableRow* row = FindClassTableRow(classID);
    return row != nullptr && row->baseName != nullptr ? ClassTableIDOfName(row->baseName) : -1;
}

constexpr bool IsClassTableAbstract(int classID)
{
    const ClassTableRow* row = FindClassTableRow(classID);
    return row != nullptr && row->standIn == kAbstractClass;
}
