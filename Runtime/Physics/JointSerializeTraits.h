/*
 * Teaches the transfer system the field layout of the small joint structs, so that a joint can
 * pass a whole struct as one field. Each specialization hands its members to the transfer by name,
 * and the same function serves reading, writing and type description. The order of the calls is
 * the file order, so moving one changes the format.
 */
#pragma once
#include "Runtime/Physics/Joint.h"
#include "Runtime/Transfer/SerializeTraits.h"
#include <type_traits>

// A forward declaration is enough, since the type is only compared in std::is_same_v and no member
// of it is named directly.
class TypeTreeTransfer;

// How the joint records are serialized: member by member, in the order the
// files hold them (limits: min, max, minBounce, maxBounce; the hardness
// values stay in memory only).
template<>
struct SerializeTraits<SoftJointLimit>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "SoftJointLimit"; }
    template<class T>
    static void Transfer(SoftJointLimit& d, T& transfer)
    {
        transfer.Transfer(d.limit, "limit", 0x800);
        transfer.Transfer(d.bounciness, "bounciness", 0x800);
        transfer.Transfer(d.spring, "spring", 0x800);
        transfer.Transfer(d.damper, "damper", 0x800);
    }
};

template<>
struct SerializeTraits<JointDrive>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "JointDrive"; }
    template<class T>
    static void Transfer(JointDrive& d, T& transfer)
    {
        // Decided at compile time: for other transfer types the call is discarded, so they need no
        // SetVersion of their own.
        if constexpr (std::is_same_v<T, TypeTreeTransfer>)
            transfer.SetVersion(2);
        transfer.Transfer(d.mode, "mode", 0x800);
        transfer.Transfer(d.positionSpring, "positionSpring", 0x800);
        transfer.Transfer(d.positionDamper, "positionDamper", 0x800);
        transfer.Transfer(d.maximumForce, "maximumForce", 0x800);
    }
};

template<>
struct SerializeTraits<JointSpring>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "JointSpring"; }
    template<class T>
    static void Transfer(JointSpring& d, T& transfer)
    {
        transfer.Transfer(d.spring, "spring", 0x800);
        transfer.Transfer(d.damper, "damper", 0x800);
        transfer.Transfer(d.targetPosition, "targetPosition", 0x800);
    }
};

template<>
struct SerializeTraits<JointMotor>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "JointMotor"; }
    template<class T>
    static void Transfer(JointMotor& d, T& transfer)
    {
        transfer.Transfer(d.targetVelocity, "targetVelocity", 0x800);
        transfer.Transfer(d.force, "force");
        transfer.Transfer(d.freeSpin, "freeSpin", 0x100);
    }
};

template<>
struct SerializeTraits<JointLimits>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "JointLimits"; }
    template<class T>
    static void Transfer(JointLimits& d, T& transfer)
    {
        // Both ends come before both bounce values, unlike the struct. The hardness members are
        // not passed, so reading a file leaves them as they were.
        transfer.Transfer(d.min, "min", 0x800);
        transfer.Transfer(d.max, "max", 0x800);
        transfer.Transfer(d.minBounce, "minBounce", 0x800);
        transfer.Transfer(d.maxBounce, "maxBounce", 0x800);
    }
};

