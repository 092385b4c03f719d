#pragma once
#include <string>
#include <vector>
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/NamedObject.h"

// Test classes, recorded before engine start-up:
// "DeletionProbe" (22, a component) and "ProbeManager" (24, a global
// manager) append their label to DeletionOrder() when they are destroyed;
// "TestFont" (32, a Font) and "TestTexture" (31, a Texture2D) stand for file
// objects of those classes.
constexpr int kDeletionProbeClassID = 22;
constexpr int kProbeManagerClassID = 24;
constexpr int kTestFontClassID = 32;
constexpr int kTestTextureClassID = 31;

class DeletionProbe : public Component
{
public:
    static constexpr int kClassID = kDeletionProbeClassID;
    DeletionProbe(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    ~DeletionProbe() override;
    int GetClassID() const override { return kClassID; }
    void AwakeFromLoad(int mode) override;
    std::string label;
};

class ProbeManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kProbeManagerClassID;
    ProbeManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~ProbeManager() override;
    int GetClassID() const override { return kClassID; }
    std::string label;
};

std::vector<std::string>& DeletionOrder();
// "<label>:Awake<mode>" for every DeletionProbe awake.
std::vector<std::string>& AwakeEvents();

// Records the test classes; call before InitializeEngineWithoutGraphics.
void RecordEngineTestClasses();
// Starts the engine once for the test binary: both initialisers and the
// global managers created from code.
void EnsureEngineStarted();

class GameObject;
// An active game object with a Transform and a DeletionProbe labelled `name`.
GameObject& MakeLabelledObject(const char* name, int hideFlags = 0);
