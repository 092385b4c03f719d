#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

// Parameter kinds of messages whose data is not an engine object.
enum MessageParameterKind : int
{
    kMessageParameterNone = 0,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterControllerHit = 100003,
    kMessageParameterCollision = 100004,
    kMessageParameterPhysicsInternal = 100005,
    kMessageParameterAnimationInternal = 100006,
    kMessageParameterCollision2D = 100007,
};

enum MessageOptions : int
{
    kSendToScripts = 1,
    kDontIndexMessage = 2,
    kDontSendToDisabled = 4,
};

// A named message between components. Each descriptor joins the global list
// when constructed; the dispatcher gives it its index.
class MessageDescriptor
{
public:
    MessageDescriptor(const char* name, int options, int parameterClassID, const char* scriptParameterName);

    const char* name;
    const char* scriptParameterName;
    int messageID;
    int parameterClassID;
    int options;
};

// Passed with every send: the kind of the value, the value word, and a third
// word that only the controller-collider hit uses.
struct MessageData
{
    int type = 0;
    intptr_t data = 0;
    intptr_t extra = 0;

    MessageData() = default;
    MessageData(int kind, intptr_t value) : type(kind), data(value) {}
};

class Object;
using MessageCallback = void (*)(Object* receiver, int messageIndex, MessageData& data);
using CanHandleMessageCallback = bool (*)(Object* receiver, int messageIndex);

// All descriptors constructed so far, in construction order. The list lives
// as long as the engine, so it is counted as permanent memory.
using MessageDescriptorList = std::vector<MessageDescriptor*, StlAllocatorWithLabel<MessageDescriptor*, kMemPermanent>>;
const MessageDescriptorList& GetRegisteredMessageDescriptors();
void CleanupRegisteredMessageDescriptors();
