#pragma once
#include "Platform/ScriptRuntime/ScriptMetadata.h"

// The classes of the core library ("mscorlib.dll") that the runtime itself
// needs; filled once by ScriptRuntimeInitialize.
struct ScriptCorlibClasses
{
    ScriptClass* objectClass;
    ScriptClass* valueTypeClass;
    ScriptClass* enumClass;
    ScriptClass* voidClass;
    ScriptClass* booleanClass;
    ScriptClass* charClass;
    ScriptClass* sbyteClass;
    ScriptClass* byteClass;
    ScriptClass* int16Class;
    ScriptClass* uint16Class;
    ScriptClass* int32Class;
    ScriptClass* uint32Class;
    ScriptClass* int64Class;
    ScriptClass* uint64Class;
    ScriptClass* singleClass;
    ScriptClass* doubleClass;
    ScriptClass* intPtrClass;
    ScriptClass* uintPtrClass;
    ScriptClass* stringClass;
    ScriptClass* arrayClass;
    ScriptClass* typeClass;
    ScriptClass* attributeClass;
    ScriptClass* exceptionClass;
    ScriptClass* systemExceptionClass;
    ScriptClass* nullReferenceExceptionClass;
    ScriptClass* argumentExceptionClass;
    ScriptClass* invalidCastExceptionClass;
    ScriptClass* indexOutOfRangeExceptionClass;
    ScriptClass* missingMethodExceptionClass;
    ScriptClass* securityExceptionClass;
    ScriptClass* enumeratorInterface;
    ScriptClass* disposableInterface;
    ScriptClass* delegateClass;
    ScriptClass* multicastDelegateClass;
    ScriptClass* listDefinitionClass;
    // System.Reflection, System.Diagnostics and System.Runtime.Serialization
    // (ScriptReflectionObjects.h).
    ScriptClass* methodBaseClass;
    ScriptClass* methodInfoClass;
    ScriptClass* parameterInfoClass;
    ScriptClass* stackFrameClass;
    ScriptClass* stackTraceClass;
    ScriptClass* serializationInfoClass;
    ScriptClass* streamingContextClass;
};
const ScriptCorlibClasses& ScriptGetCorlib();

// Builds the core library image; part of ScriptRuntimeInitialize.
void ScriptRegisterCoreLibrary();
// Methods of List`1 for a new instance class (the element type fixed).
void ScriptAddGenericListMethods(ScriptClass* listClass);
