#pragma once
#include <cstdint>
#include <set>
#include <vector>
#include "Runtime/Transfer/ByteVector.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTree.h"

class Object;

// Describes the object's serialized fields; the root is "Base" with the class
// name as type.
void GenerateObjectTypeTree(Object& object, TypeTree& tree, uint32_t flags);
// Writes the object's fields into `buffer` (references as instance IDs
// unless the flags say otherwise).
void WriteObjectToBuffer(Object& object, ByteVector& buffer, uint32_t flags);
void ReadObjectFromBuffer(Object& object, const ByteVector& buffer, uint32_t flags);
// Copies the serialized state of `source` into `destination`, an object of
// the same class, then awakes the destination as created from code.
void CopySerialized(Object& source, Object& destination);

// Collects an object and, transitively, everything it holds through strong
// references (meta flag kStrongPPtrMask). The walk keeps its own list of
// objects still to visit instead of recursing: a hierarchy read from a file
// can be deeper than the stack.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& collected) : m_Collected(collected) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>& m_Collected;
    std::vector<int32_t>* m_Pending = nullptr;
};

void CollectStrongReferences(Object& object, std::set<int32_t>& collected);
