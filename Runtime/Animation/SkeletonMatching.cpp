/*
 * Finds the transform under which a skeleton fits best. FindAvatarRoot lists the start transform
 * and its descendants depth first and scores them as possible roots, through CountMatchingNodes
 * when there is a hierarchy and through CountMatchingChildNames otherwise. CountMatchingNodes
 * walks skeleton and transforms together, asking FindChildByPathHash for the child behind a node.
 */
#include "Runtime/Animation/SkeletonMatching.h"
#include <vector>
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Core/StlAllocatorWithRuntimeLabel.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

namespace
{
const char* TransformName(Transform& transform)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

template<class T>
using TempVector = std::vector<T, StlAllocatorWithRuntimeLabel<T>>;
} // namespace

Transform* FindChildByPathHash(Transform& transform, uint32_t parentHash, uint32_t target, uint32_t& childHash, int start)
{
    const int count = transform.GetChildrenCount();
    if (count == 0)
        return nullptr;
    // The start may exceed the child count, so it is reduced: with 3 children and a start of 5 the
    // order is 2, 0, 1. The modulo relies on the early return for a count of 0.
    const int first = start < 0 ? 0 : start % count;
    for (int k = 0; k < count; ++k)
    {
        Transform& child = transform.GetChild((first + k) % count);
        const uint32_t hash = AppendPathHash(parentHash, TransformName(child));
        if (hash == target)
        {
            childHash = hash;
            return &child;
        }
    }
    return nullptr;
}

int CountMatchingNodes(Transform& transform, const kinetra::Skeleton& skeleton, int32_t node, uint32_t hash)
{
    // One frame per matched (transform, node) pair, walked without recursion.
    struct Frame
    {
        Transform* transform;
        int32_t node;
        uint32_t hash;
        // The skeleton node to look at next; the frame resumes here once the frames above it are
        // popped.
        uint32_t next;
        int matched;
    };
    if (node < 0 || uint32_t(node) >= skeleton.m_Count)
        return 0;
    TempVector<Frame> stack{StlAllocatorWithRuntimeLabel<Frame>(kMemTempAlloc)};
    // The scan begins after the node itself, so a child node is found only if its index is higher
    // than its parent's.
    stack.push_back(Frame{&transform, node, hash, uint32_t(node) + 1, 0});
    int result = 0;
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        bool descended = false;
        while (frame.next < skeleton.m_Count)
        {
            const uint32_t j = frame.next++;
            if (skeleton.m_Node[j].m_ParentId != frame.node)
                continue;
            uint32_t childHash = 0;
            Transform* child = FindChildByPathHash(*frame.transform, frame.hash, skeleton.m_ID[j], childHash, frame.matched);
            if (child == nullptr)
                continue;
            ++result;
            // The frame's next and matched must be updated before push_back, which may reallocate
            // the stack and leave the reference dangling. The count is also the start for the next
            // sibling: three children in skeleton order are searched from 0, 1 and 2.
            ++frame.matched;
            stack.push_back(Frame{child, int32_t(j), childHash, j + 1, 0});
            descended = true;
            break;
        }
        if (!descended)
            stack.pop_back();
    }
    return result;
}

int CountMatchingChildNames(Transform& transform, const kinetra::Skeleton& skeleton, const uint32_t* nameHashes)
{
    if (nameHashes == nullptr)
        return 0;
    int count = 0;
    for (int c = 0; c < transform.GetChildrenCount(); ++c)
    {
        const uint32_t name = AppendPathHash(0, TransformName(transform.GetChild(c)));
        for (uint32_t n = 0; n < skeleton.m_Count; ++n)
            if (nameHashes[n] == name)
                ++count;
    }
    return count;
}

Transform* FindAvatarRoot(const kinetra::Skeleton& skeleton, const uint32_t* nameHashes, Transform& start, bool hasHierarchy)
{
    TempVector<Transform*> candidates{StlAllocatorWithRuntimeLabel<Transform*>(kMemTempAlloc)};
    candidates.reserve(size_t(skeleton.m_Count) * 2);
    TempVector<Transform*> stack{StlAllocatorWithRuntimeLabel<Transform*>(kMemTempAlloc)};
    stack.push_back(&start);
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        candidates.push_back(transform);
        // Children are pushed last to first so that the first one is popped next. This order
        // decides ties, since a later equal score does not replace the best.
        for (int c = transform->GetChildrenCount(); c-- > 0;)
            stack.push_back(&transform->GetChild(c));
    }
    Transform* best = nullptr;
    int bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        Transform& candidate = *candidates[i];
        // Node 0 with hash 0 stands for the candidate itself and is not counted; only nodes below
        // it add to the score.
        const int score = hasHierarchy ? CountMatchingNodes(candidate, skeleton, 0, 0) : CountMatchingChildNames(candidate, skeleton, nameHashes);
        if (score > bestScore)
        {
            bestScore = score;
            best = &candidate;
        }
        // No candidate left can score more than the ones after it.
        if (size_t(bestScore) >= candidates.size() - i - 1)
            break;
    }
    return best;
}
