// The engine's animation and audio classes ("TevloEngine.dll"), with the
// internal calls their members reach.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace AnimationAudioInventory
{
// Ends in the dot so that a literal after it completes a full type name: TE "Vector3" reads
// "TevloEngine.Vector3". It has to stay a macro, because the compiler joins adjacent literals but
// not const char pointers.
#define TE "TevloEngine."
// Constructors are entered with this result as well. GETSET places it in the setter's result, so
// it must still be defined wherever GETSET is used.
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
// Types the enumerator's get_Current, so a caller there gets a plain object, while GetState and
// get_Item are typed as AnimationState.
#define O "System.Object"
#define V3 TE "Vector3"
#define AN TE "Animation"
// The slash marks a type nested in Animation; a dot there would read as a namespace.
#define ANE TE "Animation/Enumerator"
#define AS TE "AnimationState"
// get_animationState has no setter row, so its method and internal call are written out singly
// instead of through GETSET, which would add a set_ pair.
#define AE TE "AnimationEvent"
#define AC TE "AnimationCurve"
// The record has four float fields but the constructor listed here takes two, so the tangents are
// not constructor parameters.
#define KF TE "Keyframe"
// The record keeps its clip as an Int32 instance ID. ClipInstanceToScriptingObject is the listed
// static that takes an Int32 and returns an AnimationClip.
#define AI TE "AnimationInfo"
// Play has an internal call for its integer overload only. SetBool, SetTrigger and ResetTrigger
// have none under their own names; the calls are listed for the members ending in String.
#define ANR TE "Animator"
// Names, paths and tags are held as Int32. m_Loop is an Int32 too although get_loop returns a
// Boolean, so the field row and the getter row differ in type on purpose.
#define ASI TE "AnimatorStateInfo"
#define ATI TE "AnimatorTransitionInfo"
#define HB TE "HumanBone"
#define HL TE "HumanLimit"
#define CLIP TE "AudioClip"
#define SRC TE "AudioSource"
#define PM TE "PlayMode"
// Once and Clamp are both 1. An enumeration may give two names to one number, so each name needs a
// row of its own.
#define WM TE "WrapMode"
// A delegate is entered as a class based on System.MulticastDelegate, and its signature is carried
// by the Invoke row: this one takes a float array, the position callback an Int32.
#define READER TE "AudioClip/PCMReaderCallback"
#define SETPOS TE "AudioClip/PCMSetPositionCallback"
// One use makes four rows. GETSET(SRC, "volume", F) gives the getter, the setter taking
// System.Single, and the internal calls "get_volume()" and "set_volume(System.Single)". It suits a
// property only when both accessors are internal calls under their own names.
#define GETSET(klass, name, type) \
    Get(klass, "get_" name, type), Method(klass, "set_" name, type, V), InternalCall(klass, "get_" name "()"), \
        InternalCall(klass, "set_" name "(" type ")")
// The parameter list appears twice, once for the method and once inside the internal call's
// brackets, and both must spell the same types. Commas between types sit inside literals, so the
// preprocessor sees one argument: S "," F "," PM becomes
// "System.String,System.Single,TevloEngine.PlayMode".
#define CALL(klass, name, parameters, call, result) Method(klass, name, parameters, result), InternalCall(klass, name "(" call ")")

// A member is identified by class, name and parameter list, so each overload has its own row. An
// overload without an InternalCall row, such as Play() on the audio source beside
// Play(System.UInt64), is listed as a method only. The macros leave out the last comma, so each
// use needs one after it. The array takes its length from the rows.
const InventoryRow kRows[] = {
    // ---- Bases, records and enumerations
    Base(AN, TE "Behaviour"),
    Base(ANR, TE "Behaviour"),
    Base(SRC, TE "AudioBehaviour"),
    Base(TE "AudioBehaviour", TE "Behaviour"),
    Base(CLIP, TE "Object"),
    Field(ANE, "m_Outer", AN),
    Field(ANE, "m_CurrentIndex", I),
    Method(ANE, "MoveNext", "", B),
    Get(ANE, "get_Current", O),
    ReferenceType(AE),
    Field(AE, "m_Ptr", "System.IntPtr"),
    Field(AE, "m_OwnsData", I),
    ReferenceType(AC),
    Field(AC, "m_Ptr", "System.IntPtr"),
    ValueType(KF),
    Field(KF, "m_Time", F),
    Field(KF, "m_Value", F),
    Field(KF, "m_InTangent", F),
    Field(KF, "m_OutTangent", F),
    Method(KF, ".ctor", F "," F, V),
    ValueType(AI),
    Field(AI, "m_ClipInstanceID", I),
    Field(AI, "m_Weight", F),
    ValueType(ASI),
    Field(ASI, "m_Name", I),
    Field(ASI, "m_Path", I),
    Field(ASI, "m_NormalizedTime", F),
    Field(ASI, "m_Length", F),
    Field(ASI, "m_Tag", I),
    Field(ASI, "m_Loop", I),
    ValueType(ATI),
    Field(ATI, "m_Name", I),
    Field(ATI, "m_UserName", I),
    Field(ATI, "m_NormalizedTime", F),
    ValueType(HB),
    Field(HB, "m_BoneName", S),
    Field(HB, "m_HumanName", S),
    Field(HB, "limit", HL),
    ValueType(HL),
    Field(HL, "m_Min", V3),
    Field(HL, "m_Max", V3),
    Field(HL, "m_Center", V3),
    Field(HL, "m_AxisLength", F),
    Field(HL, "m_UseDefaultValues", I),
    Field(CLIP, "m_PCMReaderCallback", READER),
    Field(CLIP, "m_PCMSetPositionCallback", SETPOS),
    Base(READER, "System.MulticastDelegate"),
    Method(READER, "Invoke", "System.Single[]", V),
    Base(SETPOS, "System.MulticastDelegate"),
    Method(SETPOS, "Invoke", I, V),
    Enum(PM),
    EnumValue(PM, "StopSameLayer", "0"),
    EnumValue(PM, "StopAll", "4"),
    Enum(WM),
    EnumValue(WM, "Default", "0"),
    EnumValue(WM, "Once", "1"),
    EnumValue(WM, "Clamp", "1"),
    EnumValue(WM, "Loop", "2"),
    EnumValue(WM, "PingPong", "4"),
    EnumValue(WM, "ClampForever", "8"),

    // ---- Animation events and curves
    Method(AE, ".ctor", "", V),
    InternalCall(AE, "Create()"),
    CALL(AE, "Destroy", "", "", V),
    Method(AE, "Finalize", "", V),
    GETSET(AE, "data", S),
    GETSET(AE, "stringParameter", S),
    GETSET(AE, "floatParameter", F),
    GETSET(AE, "intParameter", I),
    GETSET(AE, "objectReferenceParameter", TE "Object"),
    GETSET(AE, "functionName", S),
    GETSET(AE, "time", F),
    GETSET(AE, "messageOptions", TE "SendMessageOptions"),
    Get(AE, "get_animationState", AS),
    InternalCall(AE, "get_animationState()"),
    Method(AC, ".ctor", KF "[]", V),
    Method(AC, ".ctor", "", V),
    CALL(AC, "Init", KF "[]", "TevloEngine.Keyframe[]", V),
    CALL(AC, "Cleanup", "", "", V),
    CALL(AC, "Evaluate", F, "System.Single", F),
    Method(AC, "Finalize", "", V),

    // ---- The legacy animation component
    CALL(AN, "GetState", S, "System.String", AS),
    CALL(AN, "GetStateAtIndex", I, "System.Int32", AS),
    CALL(AN, "GetStateCount", "", "", I),
    CALL(AN, "PlayDefaultAnimation", PM, "TevloEngine.PlayMode", B),
    CALL(AN, "CrossFade", S "," F "," PM, "System.String,System.Single,TevloEngine.PlayMode", V),
    Method(AN, "CrossFade", S, V),
    Method(AN, "Play", "", B),
    Method(AN, "Play", PM, B),
    Method(AN, "get_Item", S, AS),
    Method(AN, "GetEnumerator", "", "System.Collections.IEnumerator"),
    Base(AS, TE "TrackedReference"),
    Method(AS, "set_wrapMode", WM, V),
    InternalCall(AS, "set_wrapMode(TevloEngine.WrapMode)"),
    Method(AS, "set_speed", F, V),
    InternalCall(AS, "set_speed(System.Single)"),
    Static(AI, "ClipInstanceToScriptingObject", I, TE "AnimationClip"),
    InternalCall(AI, "ClipInstanceToScriptingObject(System.Int32)"),
    Get(AI, "get_clip", TE "AnimationClip"),
    Get(AI, "get_weight", F),

    // ---- The animator and its records
    Static(ANR, "StringToHash", S, I),
    InternalCall(ANR, "StringToHash(System.String)"),
    CALL(ANR, "SetBoolString", S "," B, "System.String,System.Boolean", V),
    CALL(ANR, "SetTriggerString", S, "System.String", V),
    CALL(ANR, "ResetTriggerString", S, "System.String", V),
    CALL(ANR, "Play", I "," I "," F, "System.Int32,System.Int32,System.Single", V),
    Method(ANR, "Play", S "," I "," F, V),
    Method(ANR, "Play", S, V),
    Method(ANR, "SetBool", S "," B, V),
    Method(ANR, "SetTrigger", S, V),
    Method(ANR, "ResetTrigger", S, V),
    Get(ANR, "get_runtimeAnimatorController", TE "RuntimeAnimatorController"),
    InternalCall(ANR, "get_runtimeAnimatorController()"),
    Method(ASI, "IsName", S, B),
    Method(ASI, "IsTag", S, B),
    Get(ASI, "get_nameHash", I),
    Get(ASI, "get_normalizedTime", F),
    Get(ASI, "get_length", F),
    Get(ASI, "get_tagHash", I),
    Get(ASI, "get_loop", B),
    Method(ATI, "IsName", S, B),
    Method(ATI, "IsUserName", S, B),
    Get(ATI, "get_nameHash", I),
    Get(ATI, "get_userNameHash", I),
    Get(ATI, "get_normalizedTime", F),
    Get(HB, "get_boneName", S),
    Method(HB, "set_boneName", S, V),
    Get(HB, "get_humanName", S),
    Method(HB, "set_humanName", S, V),

    // ---- Audio
    Get(CLIP, "get_length", F),
    InternalCall(CLIP, "get_length()"),
    Method(CLIP, "InvokePCMReaderCallback_Internal", "System.Single[]", V),
    Method(CLIP, "InvokePCMSetPositionCallback_Internal", I, V),
    GETSET(SRC, "volume", F),
    GETSET(SRC, "pitch", F),
    GETSET(SRC, "clip", CLIP),
    CALL(SRC, "Play", "System.UInt64", "System.UInt64", V),
    Method(SRC, "Play", "", V),
    CALL(SRC, "Stop", "", "", V),
    CALL(SRC, "PlayOneShot", CLIP "," F, "TevloEngine.AudioClip,System.Single", V),
    Method(SRC, "PlayOneShot", CLIP, V),
    Method(SRC, "set_playOnAwake", B, V),
    InternalCall(SRC, "set_playOnAwake(System.Boolean)"),
    Method(SRC, "set_mute", B, V),
    InternalCall(SRC, "set_mute(System.Boolean)"),
};
} // namespace AnimationAudioInventory

// Stands outside the namespace, hence the qualified kRows, and before the #undef lines. The
// library is named without the dot that TE carries.
TEVLO_INVENTORY_MEMBERS(AnimationAndAudio, "TevloEngine", AnimationAudioInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef O
#undef V3
#undef AN
#undef ANE
#undef AS
#undef AE
#undef AC
#undef KF
#undef AI
#undef ANR
#undef ASI
#undef ATI
#undef HB
#undef HL
#undef CLIP
#undef SRC
#undef PM
#undef WM
#undef READER
#undef SETPOS
#undef GETSET
#undef CALL
