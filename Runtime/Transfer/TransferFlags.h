#pragma once
#include <cstdint>

// Transfer flags: one word shared by the four transfer kinds.
enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // References are stored as (m_FileID, m_PathID) and mapped through the
    // reference resolver; without it a reference is its instance ID and a 0.
    kReadWriteFromSerializedFile = 0x1,
    // Type-tree description: nodes with kDontNumberInTree are not numbered.
    kIgnoreDebugPropertiesForIndex = 0x20,
    kSerializedFileTransfer = 0x100,
    kSwapEndianess = 0x200,
    kPerformUnloadDependencyTracking = 0x4000,
    // The same bit as the class transfers test it: component lists, game
    // object references, children and parents are left out, so that copying
    // one object's data into another keeps the destination's place in the
    // scene.
    kOmitHierarchyLinks = 0x4000,
    kLoadingOnNonMainThread = 0x800000,
    kIsBuiltinResourcesFile = 0x1000000,
};

// Meta flags of a field, as stored in its type-tree node.
enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    kHideInEditorMask = 0x1,
    kStrongPPtrMask = 0x40,
    // A plain value the editor shows in one line (positions, rotations).
    kSimpleEditorValueMask = 0x800,
    kDontNumberInTree = 0x1000,
    kAlignBytesFlag = 0x4000,
    kAnyChildUsesAlignBytesFlag = 0x8000,
    // Changes to the field are not recorded for undo (hierarchy links).
    kIgnoreInUndoMask = 0x10000,
    // A small value record (vector, quaternion, colour) the editor shows as
    // one compact row; the stored bytes do not depend on it.
    kCompactValueMask = 0x200000,
};

// The target platform that serialized files of this system are built for, and
// the value that stands for the running platform in in-memory copies.
constexpr int kSerializedTargetPlatform = 9;
constexpr int kRunningTargetPlatform = -2;
