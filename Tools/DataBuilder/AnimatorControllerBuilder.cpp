/*
 * Turns a code-made description into an AnimatorController object in a data file. The three
 * functions nest: the single-clip one fills a description and passes it to the one that creates
 * the object, which hands that object to the one that fills it. Filling replaces the name, clip
 * list and name table before the constant is built.
 */
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

bool BuildAnimatorController(AnimatorController& controller, const AnimatorControllerDescription& description)
{
    controller.SetName(description.name.c_str());
    auto& clips = controller.GetAnimationClips();
    clips.clear();
    for (AnimationClip* clip : description.clips)
        clips.push_back(PPtr<AnimationClip>(clip));
    auto& names = controller.GetNameTable();
    names.clear();
    // Entries are keyed by the hash of the name, so a name listed twice still takes one entry.
    for (const std::string& name : description.names)
        names[kinetra::NameToID(name.c_str())] = name.c_str();
    // The constant is built in the allocator that BeginController returns, so this call comes
    // first; EndController then takes the built constant and its answer is the result.
    kinetra::memory::ChainedAllocator& allocator = controller.BeginController();
    return controller.EndController(kinetra::BuildControllerConstant(description.controller, allocator));
}

AnimatorController* AddAnimatorController(DataFolderBuilder& builder, const std::string& fileName,
    const AnimatorControllerDescription& description)
{
    auto* controller = dynamic_cast<AnimatorController*>(builder.CreateObject(fileName, AnimatorController::kClassID));
    if (controller == nullptr || !BuildAnimatorController(*controller, description))
        return nullptr;
    return controller;
}

AnimatorController* AddSingleClipController(DataFolderBuilder& builder, const std::string& fileName, const char* name, AnimationClip* clip,
    const char* state)
{
    AnimatorControllerDescription description;
    description.name = name;
    description.clips = {clip};
    kinetra::StateMachineDescription machine;
    machine.states = {kinetra::MakeClipState(kinetra::NameToID(state), 1, 0, false)};
    description.controller.stateMachines = {machine};
    description.controller.layers = {kinetra::LayerDescription()};
    return AddAnimatorController(builder, fileName, description);
}
