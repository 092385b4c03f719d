#pragma once
#include <cstdint>
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptSettings.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptImage;

// `Vx2Auto`: a component that saves chosen parts of its game object when it
// is disabled, every `saveInterval` seconds and at quit, and loads them when
// it is enabled, wakes or starts, as its switches say. Every part goes to
// saveFile under the tag prefix (the object's name when empty) and the
// part's suffix.
struct Vx2ScriptAuto : TevloEngine::MonoBehaviour
{
    bool saveOnDisable;
    bool saveOnInterval;
    float saveInterval;
    bool loadOnEnable;
    bool loadOnAwake;
    bool loadOnStart;
    // When set, only outside callers save and load.
    bool isPlayMaker;
    ScriptString* uniqueTag;
    bool savePosition;
    bool saveRotation;
    bool saveScale;
    bool saveMesh;
    bool saveSphereCollider;
    bool saveBoxCollider;
    bool saveCapsuleCollider;
    bool saveMeshCollider;
    ScriptString* saveFile;
    Vx2Settings::SaveLocation saveLocation;
    bool encrypt;
    ScriptString* encryptionPassword;
    ScriptString* webUsername;
    ScriptString* webPassword;
    // Run-time state.
    bool isQuitting;
    Vx2ScriptSettings* settings;

    void Construct();
    void Awake();
    void OnEnable();
    void Start();
    void OnDisable();
    void OnApplicationQuit();
    void Save();
    void Load();
    TevloEngine::IEnumeratorObject* SaveRoutine();
    ScriptString* GetFullFilename(ScriptString* tagExtension);
    void InitializeSettings();
};

// The interval routine: ends at quit, else waits an interval and saves.
struct Vx2ScriptAutoRoutine : ScriptObject
{
    Vx2ScriptAuto* owner;
    ScriptObject* current;
    int32_t step;

    bool MoveNext();
    ScriptObject* get_Current() { return current; }
    void Reset() {}
};

void RegisterVx2AutoClasses(ScriptImage* image);
