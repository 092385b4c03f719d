/*
 * Keeps one atomic pointer per optional module and hands it out through a getter and setter pair.
 * Setters store with release order and getters load with acquire order, so a thread that sees a
 * new pointer also sees what the registering thread wrote to the object before storing it. The
 * slots own nothing: overwriting one does not delete the old object, and a reader keeps the
 * pointer it already fetched after the slot is cleared. The colour space slot holds a function
 * instead, which GetActiveColorSpace runs on the calling thread.
 */
#include "Runtime/Core/ModuleInterfaces.h"

#include <atomic>

// Slots are written at module registration and clean-up on the main thread
// and read from anywhere (jobs cast rays, the audio thread asks for audio);
// atomics keep those reads race-free without a lock.
namespace
{
// These nulls are constant initialisers, in place before any dynamic initialiser runs, so a
// pointer stored from a static constructor is not reset afterwards.
std::atomic<IAnimationStateNetworkProvider*> g_AnimationStateNetworkProvider{nullptr};
std::atomic<IPhysics*> g_Physics{nullptr};
std::atomic<IRaycast*> g_Raycast{nullptr};
std::atomic<ITerrainManager*> g_TerrainManager{nullptr};
std::atomic<IAudio*> g_Audio{nullptr};
std::atomic<IPhysics2D*> g_Physics2D{nullptr};
std::atomic<IAnimation*> g_Animation{nullptr};
std::atomic<IFrameStepModule*> g_FrameStepModule{nullptr};
std::atomic<ActiveColorSpaceFunction> g_ActiveColorSpace{nullptr};
} // namespace

IAnimationStateNetworkProvider* GetAnimationStateNetworkProviderInterface() { return g_AnimationStateNetworkProvider.load(std::memory_order_acquire); }
void SetAnimationStateNetworkProviderInterface(IAnimationStateNetworkProvider* p) { g_AnimationStateNetworkProvider.store(p, std::memory_order_release); }

IPhysics* GetPhysicsInterface() { return g_Physics.load(std::memory_order_acquire); }
void SetPhysicsInterface(IPhysics* p) { g_Physics.store(p, std::memory_order_release); }

IRaycast* GetRaycastInterface() { return g_Raycast.load(std::memory_order_acquire); }
void SetRaycastInterface(IRaycast* p) { g_Raycast.store(p, std::memory_order_release); }

ITerrainManager* GetTerrainManagerInterface() { return g_TerrainManager.load(std::memory_order_acquire); }
void SetTerrainManagerInterface(ITerrainManager* p) { g_TerrainManager.store(p, std::memory_order_release); }

IAudio* GetAudioInterface() { return g_Audio.load(std::memory_order_acquire); }
void SetAudioInterface(IAudio* p) { g_Audio.store(p, std::memory_order_release); }

IPhysics2D* GetPhysics2DInterface() { return g_Physics2D.load(std::memory_order_acquire); }
void SetPhysics2DInterface(IPhysics2D* p) { g_Physics2D.store(p, std::memory_order_release); }

IAnimation* GetAnimationInterface() { return g_Animation.load(std::memory_order_acquire); }
void SetAnimationInterface(IAnimation* p) { g_Animation.store(p, std::memory_order_release); }

IFrameStepModule* GetFrameStepModuleInterface() { return g_FrameStepModule.load(std::memory_order_acquire); }
void SetFrameStepModuleInterface(IFrameStepModule* p) { g_FrameStepModule.store(p, std::memory_order_release); }

void InitializeModuleInterfaces()
{
}

int GetActiveColorSpace()
{
    // One load serves both the null test and the call; loading twice could pass the test and then
    // call null if the slot was cleared in between.
    ActiveColorSpaceFunction function = g_ActiveColorSpace.load(std::memory_order_acquire);
    return function != nullptr ? function() : -1;
}

void SetActiveColorSpaceFunction(ActiveColorSpaceFunction function)
{
    g_ActiveColorSpace.store(function, std::memory_order_release);
}
