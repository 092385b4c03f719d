#pragma once

// Process-wide slots through which the engine reaches optional modules. A
// module stores its implementation object at registration and null again at
// clean-up; a null slot means the module is absent, so every caller checks.
// The interfaces themselves are declared by their modules.
class IAnimationStateNetworkProvider;
class IPhysics;
class IRaycast;
class ITerrainManager;
class IAudio;
class IPhysics2D;
class IAnimation;

IAnimationStateNetworkProvider* GetAnimationStateNetworkProviderInterface();
void SetAnimationStateNetworkProviderInterface(IAnimationStateNetworkProvider* provider);

IPhysics* GetPhysicsInterface();
void SetPhysicsInterface(IPhysics* physics);

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* raycast);

ITerrainManager* GetTerrainManagerInterface();
void SetTerrainManagerInterface(ITerrainManager* terrainManager);

IAudio* GetAudioInterface();
void SetAudioInterface(IAudio* audio);

IPhysics2D* GetPhysics2DInterface();
void SetPhysics2DInterface(IPhysics2D* physics2D);

IAnimation* GetAnimationInterface();
void SetAnimationInterface(IAnimation* animation);

// One further slot that the player loop consults every frame: when set, the
// loop asks it for one frame step. No module of this build registers it.
class IFrameStepModule
{
public:
    virtual ~IFrameStepModule() = default;
    virtual bool StepFrame() = 0;
};
IFrameStepModule* GetFrameStepModuleInterface();
void SetFrameStepModuleInterface(IFrameStepModule* module);

// The module interfaces' step of the engine start-up, between the screen
// manager and the GUI manager. The slots need no set-up, so it does nothing.
void InitializeModuleInterfaces();

// The active colour space: -1 without player settings, else the desired
// colour space of the player settings (0 gamma, 1 linear). The player
// settings install the function that answers it.
int GetActiveColorSpace();
using ActiveColorSpaceFunction = int (*)();
void SetActiveColorSpaceFunction(ActiveColorSpaceFunction function);
