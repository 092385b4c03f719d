#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationInterface.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/RendererAnimationBindings.h"
#include "Runtime/Animation/SpriteRendererAnimationBinding.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"

namespace
{
// The module's classes in registration order: the clip, its base, the
// animator controller, the override controller and the animator are built;
// the legacy component is built; the avatar is a stand-in for now.
const int kAnimationModuleClasses[] = {74, 90, 91, 93, 95, 111, 207, 221};

void RegisterModuleClasses_Animation(void*)
{
    RecordBuiltinClassCallbacks(kAnimationModuleClasses, int(sizeof(kAnimationModuleClasses) / sizeof(kAnimationModuleClasses[0])));
}

const SpriteRendererAnimationBinding g_SpriteBinding;

// Custom bindings of other modules arrive through this registration while
// the classes initialise, possibly before the clip class does.
void RegisterCustomBinding(int classID, int customType, IAnimationBinding* binding)
{
    CreateGenericAnimationBindingCache();
    GetGenericAnimationBindingCache()->RegisterIAnimationBinding(classID, customType, binding);
}

void InitializeAnimationClasses()
{
    AnimationClip::InitializeClass();
    RegisterCustomBinding(212, SpriteRendererAnimationBinding::kBindingType, const_cast<SpriteRendererAnimationBinding*>(&g_SpriteBinding));
    RegisterRendererAnimationBindings(&RegisterCustomBinding);
    RegisterAnimationInterface();
}

void CleanupAnimationClasses()
{
    UnregisterAnimationInterface();
    DestroyAnimatorManager();
    DestroyGenericAnimationBindingCache();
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
    ClassImplementation clip;
    clip.classID = AnimationClip::kClassID;
    clip.factory = &ProduceObjectOfClass<AnimationClip>;
    clip.size = int(sizeof(AnimationClip));
    clip.initialize = &InitializeAnimationClasses;
    clip.cleanup = &CleanupAnimationClasses;
    SetClassImplementation(clip);
    SetAnimationBindingRegistration(&RegisterCustomBinding);
    ClassImplementation controller;
    controller.classID = AnimatorController::kClassID;
    controller.factory = &ProduceObjectOfClass<AnimatorController>;
    controller.size = int(sizeof(AnimatorController));
    controller.initialize = &AnimatorController::InitializeClass;
    SetClassImplementation(controller);
    ClassImplementation avatar;
    avatar.classID = Avatar::kClassID;
    avatar.factory = &ProduceObjectOfClass<Avatar>;
    avatar.size = int(sizeof(Avatar));
    SetClassImplementation(avatar);
    ClassImplementation overrideController;
    overrideController.classID = AnimatorOverrideController::kClassID;
    overrideController.factory = &ProduceObjectOfClass<AnimatorOverrideController>;
    overrideController.size = int(sizeof(AnimatorOverrideController));
    overrideController.initialize = &AnimatorOverrideController::InitializeClass;
    SetClassImplementation(overrideController);
    ClassImplementation animator;
    animator.classID = Animator::kClassID;
    animator.factory = &ProduceObjectOfClass<Animator>;
    animator.size = int(sizeof(Animator));
    animator.initialize = &Animator::InitializeClass;
    SetClassImplementation(animator);
    ClassImplementation legacy;
    legacy.classID = Animation::kClassID;
    legacy.factory = &ProduceObjectOfClass<Animation>;
    legacy.size = int(sizeof(Animation));
    legacy.initialize = &Animation::InitializeClass;
    legacy.cleanup = &Animation::CleanupClass;
    SetClassImplementation(legacy);
    SetStaticModuleRegistration(kAnimationModule, &RegisterModule_Animation);
}
