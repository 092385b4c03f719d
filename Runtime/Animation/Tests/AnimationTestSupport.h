#pragma once
#include <string>
#include <vector>
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Transfer/ByteVector.h"

class AnimationClip;
class DataFolderBuilder;

// An asset that records the motion messages it receives, in order.
constexpr int kMotionProbeClassID = 7;
class MotionProbe : public NamedObject
{
public:
    static constexpr int kClassID = kMotionProbeClassID;
    MotionProbe(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
};
std::vector<std::string>& MotionProbeLog();

// A component that moves its game object by itself when the animator says
// "OnAnimatorMove": one unit along z per message.
constexpr int kAnimatorMoveProbeClassID = 10;
class AnimatorMoveProbe : public Behaviour
{
public:
    static constexpr int kClassID = kAnimatorMoveProbeClassID;
    AnimatorMoveProbe(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    int messages = 0;
};
// Called with the receiver before it is logged; tests hook user-list edits here.
extern void (*g_MotionProbeHook)(MotionProbe& receiver);

// Reads back the one object of a single-file build through the serialized
// file reader and wakes it, as the player loads it; null when it did not load.
Object* ReadBuiltObject(const DataFolderBuilder& builder, const std::string& fileName);
// The clip's own bytes and a fresh clip read from (possibly damaged) bytes.
ByteVector WriteClipBytes(AnimationClip& clip);
AnimationClip* ReadClipBytes(const ByteVector& bytes);
