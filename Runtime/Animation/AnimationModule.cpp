#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"

namespace
{
// The module's classes in registration order: the clip and its base are
// built; avatar, controllers, animator and the legacy component are
// stand-ins for now.
const int kAnimationModuleClasses[] = {74, 90, 91, 93, 95, 111, 207, 221};

void RegisterModuleClasses_Animation(void*)
{
    RecordBuiltinClassCallbacks(kAnimationModuleClasses, int(sizeof(kAnimationModuleClasses) / sizeof(kAnimationModuleClasses[0])));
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
    clip.initialize = &AnimationClip::InitializeClass;
    SetClassImplementation(clip);
    SetStaticModuleRegistration(kAnimationModule, &RegisterModule_Animation);
}
