#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/AnimationSet.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/Memory.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"

namespace kinetra
{

struct BlendTreeInput
{
    const ValueArrayConstant* m_Constant = nullptr;
    const ValueArray* m_Values = nullptr;
};

struct BlendTreeLeafOutput
{
    float m_Weight = 0.0f;
    uint32_t m_ID = kNoIndex;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
};

struct BlendTreeOutput
{
    BlendTreeLeafOutput* m_Leaves = nullptr;
    uint32_t m_Capacity = 0;
    float m_Duration = 0.0f;
};

struct BlendTreeWorkspace
{
    uint32_t m_Capacity = 0;
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    float2* m_ChildInputs = nullptr;
};

// Null when memory runs out; destroying null does nothing.
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t capacity, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

// Writes the weighted leaves (at most the output's capacity, the rest
// marked empty) and the tree's duration, 1 when no leaf weighs. The tree
// must have passed validation and the workspace must hold its nodes. A blend
// parameter missing from the input reads 0. Returns the leaves written.
uint32_t EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
    BlendTreeWorkspace& workspace, const AnimationSetClip* clips, uint32_t clipCount, uint32_t leafOffset);

// The child weights of one node by its type; other types write nothing.
void BlendTreeNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y);
// Equal neighbouring thresholds give the later child the weight.
void BlendTree1dWeights(const Blend1dDataConstant& data, float* weights, float x);
void BlendTreeSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, float x, float y);
void BlendTreeFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights, float2* inputs, float x, float y);
// A zero weight sum shares equally.
void BlendTreeFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights, float2* inputs, float x, float y);
} // namespace kinetra
