#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StartupCallbacks.h"
#include "Runtime/Objects/BaseObject.h"
#include <algorithm>
#include <map>
#include <set>

namespace
{
using RuleMap = std::map<int, ComponentClassSet, std::less<int>, StlAllocatorWithLabel<std::pair<const int, ComponentClassSet>, kMemResource>>;

struct RuleTables
{
    RuleMap required;
    RuleMap conflicts;
    std::set<int, std::less<int>, StlAllocatorWithLabel<int, kMemResource>> allowMultiple;
    bool built = false;
};

RuleTables* g_Rules = nullptr;

void CreateRuleTables() { g_Rules = TEVLO_NEW(RuleTables, kMemResource)(); }
void DestroyRuleTables()
{
    TEVLO_DELETE(g_Rules, kMemResource);
    g_Rules = nullptr;
}
int s_RulesRegistered = RegisterStartupAndShutdownCallbacks(0, CreateRuleTables, DestroyRuleTables, 0);

void InsertSorted(ComponentClassSet& set, int classID)
{
    auto it = std::lower_bound(set.begin(), set.end(), classID);
    if (it == set.end() || *it != classID)
        set.insert(it, classID);
}

void AddRule(RuleMap& table, const char* className, const char* otherName)
{
    int classID = Object::StringToClassIDOfString(className);
    int otherID = Object::StringToClassIDOfString(otherName);
    if (classID == -1 || otherID == -1)
        return;
    std::vector<int> derived;
    Object::FindAllDerivedClasses(classID, derived, false);
    for (int d : derived)
        InsertSorted(table[d], otherID);
}

void AddComponentRequirement(const char* c, const char* r) { AddRule(g_Rules->required, c, r); }
void AddComponentConflict(const char* c, const char* k) { AddRule(g_Rules->conflicts, c, k); }
void AddAllowMultiple(const char* c)
{
    int classID = Object::StringToClassID(c);
    if (classID != -1)
        g_Rules->allowMultiple.insert(classID);
}

RuleTables& Rules()
{
    if (g_Rules == nullptr)
        CreateRuleTables();
    if (!g_Rules->built)
        ComponentRequirements::Initialize();
    return *g_Rules;
}
}

void ComponentRequirements::Initialize()
{
    if (g_Rules == nullptr)
        CreateRuleTables();
    if (g_Rules->built)
        return;
    g_Rules->built = true;
    g_Rules->required.clear();
    g_Rules->conflicts.clear();
    g_Rules->allowMultiple.clear();

    AddComponentRequirement("Renderer", "Transform");
    AddComponentRequirement("MeshFilter", "Transform");
    AddComponentRequirement("ParticleAnimator", "Transform");
    AddComponentRequirement("EllipsoidParticleEmitter", "Transform");
    AddComponentRequirement("WorldParticleCollider", "Transform");
    AddComponentRequirement("ParticleSystem", "Transform");
    AddComponentRequirement("ParticleSystemRenderer", "Transform");
    AddComponentRequirement("Camera", "Transform");
    AddComponentRequirement("Light", "Transform");
    AddComponentRequirement("SpriteRenderer", "Transform");
    AddComponentRequirement("Rigidbody", "Transform");
    AddComponentRequirement("Rigidbody2D", "Transform");
    AddComponentRequirement("Collider2D", "Transform");
    AddComponentRequirement("Joint2D", "Transform");
    AddAllowMultiple("SpringJoint2D");
    AddAllowMultiple("DistanceJoint2D");
    AddAllowMultiple("HingeJoint2D");
    AddAllowMultiple("SliderJoint2D");
    AddAllowMultiple("WheelJoint2D");
    AddComponentRequirement("Joint2D", "Rigidbody2D");
    AddComponentRequirement("GUIElement", "Transform");
    AddComponentRequirement("AudioSource", "Transform");
    AddComponentRequirement("AudioListener", "Transform");
    AddComponentRequirement("AudioReverbZone", "Transform");
    AddComponentRequirement("AudioLowPassFilter", "AudioBehaviour");
    AddComponentRequirement("AudioEchoFilter", "AudioBehaviour");
    AddComponentRequirement("AudioDistortionFilter", "AudioBehaviour");
    AddComponentRequirement("AudioReverbFilter", "AudioBehaviour");
    AddComponentRequirement("AudioHighPassFilter", "AudioBehaviour");
    AddComponentRequirement("AudioChorusFilter", "AudioBehaviour");
    AddComponentRequirement("TextMesh", "Transform");
    AddComponentRequirement("TextMesh", "MeshRenderer");
    AddComponentRequirement("Collider", "Transform");
    AddComponentRequirement("Joint", "Rigidbody");
    AddComponentRequirement("ConstantForce", "Rigidbody");
    AddComponentRequirement("FlareLayer", "Camera");
    AddComponentRequirement("GUILayer", "Camera");
    AddComponentRequirement("Halo", "Transform");
    AddComponentRequirement("Canvas", "RectTransform");
    AddComponentRequirement("Cloth", "Transform");
    AddComponentRequirement("ClothRenderer", "InteractiveCloth");
    AddComponentRequirement("SkinnedCloth", "SkinnedMeshRenderer");

    for (const char* name : {"HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint", "SpringJoint", "AudioSource",
             "OffMeshLink", "Skybox", "MonoBehaviour", "NetworkView", "BoxCollider", "SphereCollider", "CapsuleCollider",
             "MeshCollider", "CircleCollider2D", "BoxCollider2D", "EdgeCollider2D", "PolygonCollider2D"})
        AddAllowMultiple(name);

    AddComponentConflict("MeshFilter", "SpriteRenderer");
    AddComponentConflict("MeshRenderer", "SpriteRenderer");
    AddComponentConflict("SpriteRenderer", "MeshFilter");
    AddComponentConflict("SpriteRenderer", "MeshRenderer");
    const char* const physics3D[] = {"Rigidbody", "Collider", "Joint", "ConstantForce"};
    const char* const physics2D[] = {"Rigidbody2D", "Collider2D", "Joint2D"};
    for (const char* a : physics3D)
        for (const char* b : physics2D)
            AddComponentConflict(a, b);
    for (const char* a : physics2D)
        for (const char* b : physics3D)
            AddComponentConflict(a, b);
}

const ComponentClassSet& GetRequiredComponentClasses(int classID)
{
    return Rules().required[classID];
}

const ComponentClassSet& GetConflictingComponentClasses(int classID)
{
    return Rules().conflicts[classID];
}

bool IsAllowedMultipleTimes(int classID)
{
    return Rules().allowMultiple.count(classID) != 0;
}
