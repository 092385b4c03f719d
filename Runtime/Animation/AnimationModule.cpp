/*
 * Plugs the animation classes and the static module into the engine. Installation only records
 * callbacks; the work happens later, when the engine initialises or cleans up the registered
 * classes. Module-wide setup and teardown hang on the AnimationClip entry, while the other classes
 * bring at most their own hooks. Custom property bindings, from here or from other modules, all
 * pass through one function into a shared binding cache.
 */
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationInterface.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/RendererAnimationTargets.h"
#include "Runtime/Animation/SpriteRendererAnimationBinding.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"

namespace
{
void RegisterModuleClasses_Animation(void*)
{
    RecordModuleClasses(kAnimationModule);
}

const SpriteRendererAnimationBinding g_SpriteBinding;

// Custom bindings of other modules arrive through this registration while
// the classes initialise, possibly before the clip class does.
void RegisterCustomBinding(int classID, int customType, IAnimationBinding* binding)
{
    // The cache is requested on every registration, so no caller depends on the clip class having
    // been initialised first.
    CreateGenericAnimationBindingCache();
    GetGenericAnimationBindingCache()->RegisterIAnimationBinding(classID, customType, binding);
}

void InitializeAnimationClasses()
{
    AnimationClip::InitializeClass();
    // The registration takes a non-const pointer, hence the cast on the constant binding object.
    RegisterCustomBinding(212, SpriteRendererAnimationBinding::kBindingType, const_cast<SpriteRendererAnimationBinding*>(&g_SpriteBinding));
    RegisterRendererAnimationTargets(&RegisterCustomBinding);
    RegisterAnimationInterface();
}

void CleanupAnimationClasses()
{
    // The interface leaves the engine's slot before the animator manager and the binding cache go
    // away.
    UnregisterAnimationInterface();
    DestroyAnimatorManager();
    DestroyGenericAnimationBindingCache();
    AnimationBinder::DestroyTypeTrees();
}

void RegisterModule_Animation()
{
    EngineModule module;
    module.registerClasses = &RegisterModuleClasses_Animation;
    RegisterModule(module);
}
} // namespace

void InstallAnimationModule()
{
    RegisterEngineClasses({
        EngineClass<AnimationClip>({.initialize = &InitializeAnimationClasses, .cleanup = &CleanupAnimationClasses}),
        EngineClass<AnimatorController>({.initialize = &AnimatorController::InitializeClass}),
        EngineClass<Avatar>(),
        EngineClass<AnimatorOverrideController>({.initialize = &AnimatorOverrideController::InitializeClass}),
        EngineClass<Animator>({.initialize = &Animator::InitializeClass}),
        EngineClass<Animation>({.initialize = &Animation::InitializeClass, .cleanup = &Animation::CleanupClass}),
    });
    // Other modules receive the same registration function that the sprite and renderer bindings
    // use here.
    SetAnimationBindingRegistration(&RegisterCustomBinding);
    SetStaticModuleRegistration(kAnimationModule, &RegisterModule_Animation);
}
