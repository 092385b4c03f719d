#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// Managed classes and methods that native code needs by identity, looked up
// once by name when the script manager is set up. A slot is null when its
// class or method is missing; every user tests its slot first.
struct CommonScriptingClasses
{
    ScriptingClassPtr monoBehaviour, component, scriptableObject, vector2, vector3, vector4, rect, rectOffset, quaternion,
        matrix4x4, bounds, resolution, particle, color, color32, raycastHit, raycastHit2D, animationState, collider, camera,
        renderTexture, layerMask, waitForSeconds, waitForFixedUpdate, waitForEndOfFrame, characterInfo;
    ScriptingMethodPtr fontInvokeTextureRebuilt;
    ScriptingClassPtr www, mesh, coroutine, collision, contactPoint, controllerColliderHit, collision2D, contactPoint2D,
        engineObject, event, serializeField, serializePrivateVariables, hideInInspector, formerlySerializedAsAttribute,
        iSerializationCallbackReceiver;
    ScriptingMethodPtr onBeforeSerialize, onAfterDeserialize;
    ScriptingClassPtr rpc, hostData, bitStream, networkPlayer, networkViewID, networkMessageInfo, guiStyle, textGenerator,
        animationCurve, boneWeight, terrain, detailPrototype, treePrototype, treeInstance, splatPrototype, animationEvent,
        assetBundleRequest, resourceRequest, asyncOperation, assetBundleCreateRequest, cacheIndex, cachedFile, keyframe,
        imageEffectOpaque, imageEffectTransformsToLDR;
    ScriptingClassPtr iEnumerator, systemObject, systemString, systemInt32, systemInt64, systemSingle, systemDouble,
        systemByte, systemIntPtr, systemUInt16, systemUInt32, systemInt16, systemBoolean, multicastDelegate;
    ScriptingMethodPtr extractRequiredComponents, getParentTypeDisallowingMultipleInclusion, setupCoroutineInvokeMember,
        setupCoroutineInvokeStatic, checkIsEditorScript, extractStackTrace, extractStringFromExceptionInternal,
        postprocessStacktrace, iEnumeratorMoveNext, callLogCallback, iEnumeratorGetCurrent, iDisposableDispose, beginGUI,
        endGUI, callWindowDelegate, makeMasterEventCurrent, doSendMouseEvents, setProjectFolder;
    ScriptingClassPtr systemEnum, floatSingleArray;
    ScriptingClassPtr gradient, gradientColorKey, gradientAlphaKey, proceduralPropertyDescription, animatorStateInfo,
        animatorTransitionInfo, animationInfo, skeletonBone, humanBone, uiVertex, uiCharInfo, uiLineInfo,
        gameCenterPlatform, gcAchievementData, gcAchievementDescriptionData, gcScoreData, gcUserProfileData, webCamDevice,
        display;
    ScriptingMethodPtr recreateDisplayList, fireDisplaysUpdated;
    ScriptingClassPtr adBannerView, adInterstitialAd;
    ScriptingMethodPtr fireBannerWasClicked, fireBannerWasLoaded, fireInterstitialWasLoaded;
    ScriptingClassPtr localNotification, remoteNotification;
};

// Fills every slot in the fixed order; missing entries are logged unless
// they belong to a module a build may strip.
void InitializeCommonScriptingClasses(CommonScriptingClasses& table);
// The script manager's table, or an all-null one before it exists.
const CommonScriptingClasses& GetCommonScriptingClasses();

// `AttributeHelperEngine.GetRequiredComponents` of a class: an array of
// System.Type objects, or null.
ScriptingArrayPtr GetRequiredComponentsOfScriptClass(ScriptingClassPtr klass);
