#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ControllerBuilder.h"
#include "Runtime/Animation/Kinetra/ControllerMemory.h"

namespace kinetra_test
{
// A built controller with one animator's memory and workspace over clips
// that have only a length, the way the state machines see them.
class TestController
{
public:
    TestController(const kinetra::ControllerDescription& description, const std::vector<float>& clipLengths);
    ~TestController();
    TestController(const TestController&) = delete;
    TestController& operator=(const TestController&) = delete;

    void Step(float deltaTime);
    // One step of another memory of the same controller (a clone).
    void StepMemory(float deltaTime, kinetra::ControllerMemory& memory);

    kinetra::ControllerConstant& Constant() { return *m_Constant; }
    kinetra::StateMachineMemory& Machine(uint32_t index = 0) { return *m_Memory->m_StateMachineMemory[index]; }
    kinetra::StateMachineOutput& Output(uint32_t index = 0) { return *m_Workspace->m_StateMachineOutput[index]; }
    kinetra::ControllerMemory& Memory() { return *m_Memory; }
    kinetra::GotoStateRequest& Request(uint32_t layer = 0) { return m_Requests[layer]; }
    void SetBool(uint32_t id, bool value);
    bool GetBool(uint32_t id);
    void SetFloat(uint32_t id, float value);

    kinetra::memory::ChainedAllocator blob;
    kinetra::memory::KinetraAllocator heap;

private:
    kinetra::ControllerConstant* m_Constant = nullptr;
    kinetra::ControllerMemory* m_Memory = nullptr;
    kinetra::ControllerWorkspace* m_Workspace = nullptr;
    std::vector<kinetra::GotoStateRequest> m_Requests;
    std::vector<std::unique_ptr<kinetra::ClipMuscleConstant>> m_ClipConstants;
    std::vector<kinetra::AnimationSetClip> m_Clips;
};
} // namespace kinetra_test
