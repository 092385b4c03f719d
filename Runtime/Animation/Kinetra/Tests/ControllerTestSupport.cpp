/*
 * Builds a controller and runs its state machines without real animation data. The constructor
 * builds and validates the constant, makes clips that carry only a start and a stop time, and then
 * creates the memory, workspace and per-layer requests. Stepping evaluates the machines over
 * these, while the setters write parameter values directly into the memory for the next step to
 * read.
 */
#include "Runtime/Animation/Kinetra/Tests/ControllerTestSupport.h"
#include <gtest/gtest.h>
#include <string>

using namespace kinetra;

namespace kinetra_test
{
TestController::TestController(const ControllerDescription& description, const std::vector<float>& clipLengths) : heap(kMemAnimation)
{
    m_Constant = BuildControllerConstant(description, blob);
    // The ASSERT macros return from the function, which a constructor does not allow, hence
    // EXPECT.
    EXPECT_NE(m_Constant, nullptr);
    std::string error;
    EXPECT_TRUE(ValidateControllerConstant(*m_Constant, uint32_t(clipLengths.size()), error)) << error;
    for (size_t i = 0; i < clipLengths.size(); ++i)
    {
        auto constant = std::make_unique<ClipMuscleConstant>();
        constant->m_StartTime = 0.0f;
        constant->m_StopTime = clipLengths[i];
        AnimationSetClip clip;
        // m_Clips holds plain pointers into objects owned by m_ClipConstants. Moving the
        // unique_ptr below leaves the object at its address, so the pointer stays valid.
        clip.m_Clip = constant.get();
        clip.m_ClipIndex = int32_t(i);
        m_Clips.push_back(clip);
        m_ClipConstants.push_back(std::move(constant));
    }
    m_Memory = CreateControllerMemory(*m_Constant, heap);
    m_Workspace = CreateControllerWorkspace(*m_Constant, ComputeClipSlotCount(*m_Constant), heap);
    m_Requests.resize(m_Constant->m_LayerCount);
}

TestController::~TestController()
{
    DestroyControllerWorkspace(m_Workspace, heap);
    DestroyControllerMemory(m_Memory, heap);
}

void TestController::Step(float deltaTime) { StepMemory(deltaTime, *m_Memory); }

void TestController::StepMemory(float deltaTime, ControllerMemory& memory)
{
    ClipRecords clips{m_Clips.data(), uint32_t(m_Clips.size())};
    // Only the memory differs between Step and a clone's step; requests and workspace are shared,
    // so the outputs show whichever memory was stepped last.
    EvaluateStateMachines(*m_Constant, deltaTime, m_Requests.data(), memory, *m_Workspace, clips);
}

namespace
{
// Finds the entry for an ID; its m_Index is the position within the array of the parameter's own
// type. An unknown ID fails the test and falls back to entry 0, so the array is not read at a
// negative index.
const ValueConstant& Parameter(ControllerConstant& constant, uint32_t id)
{
    const int32_t index = FindValueIndex(constant.m_Values.Get(), id);
    EXPECT_GE(index, 0);
    return constant.m_Values->m_ValueArray[uint32_t(index < 0 ? 0 : index)];
}
} // namespace

void TestController::SetBool(uint32_t id, bool value) { m_Memory->m_Values->m_BoolValues[Parameter(*m_Constant, id).m_Index] = value; }
bool TestController::GetBool(uint32_t id) { return m_Memory->m_Values->m_BoolValues[Parameter(*m_Constant, id).m_Index] != 0; }
void TestController::SetFloat(uint32_t id, float value) { m_Memory->m_Values->m_FloatValues[Parameter(*m_Constant, id).m_Index] = value; }
} // namespace kinetra_test
