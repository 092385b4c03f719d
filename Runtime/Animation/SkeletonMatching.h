#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/Skeleton.h"

class Transform;

// A transform hierarchy matched against an avatar skeleton whose node IDs
// are the path hashes of their transforms below the avatar root (the root
// itself has the empty path, hash 0; see AppendPathHash).

// The first child of `transform` whose path hash, extended from
// `parentHash`, is `target`: the search starts at child `start` and wraps
// round. Null when none; otherwise `childHash` receives the child's hash.
Transform* FindChildByPathHash(Transform& transform, uint32_t parentHash, uint32_t target, uint32_t& childHash, int start);
// How many skeleton nodes below `node` match descendants of `transform`
// (matched to `node`, path hash `hash`). Siblings are searched from where
// the previous match ended, so children in skeleton order match in one pass.
int CountMatchingNodes(Transform& transform, const kinetra::Skeleton& skeleton, int32_t node, uint32_t hash);
// Over the transform's direct children, the (child, node) pairs whose name
// hash equals the node's name hash.
int CountMatchingChildNames(Transform& transform, const kinetra::Skeleton& skeleton, const uint32_t* nameHashes);
// The transform at or below `start` under which the skeleton matches best
// (ties: the first in depth-first order), by path hashes with a transform
// hierarchy and by child names without one. Null when nothing matched.
Transform* FindAvatarRoot(const kinetra::Skeleton& skeleton, const uint32_t* nameHashes, Transform& start, bool hasHierarchy);
