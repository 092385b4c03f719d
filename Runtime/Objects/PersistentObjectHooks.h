#pragma once

class Object;

// What the object model asks of the persistent manager. The serialization
// layer installs its implementation at start-up; until then every object is a
// run-time object and nothing can be loaded from a file.
struct PersistentObjectHooks
{
    // Main-thread load of a file object by instance ID; null when there is none.
    Object* (*readObject)(int instanceID) = nullptr;
    // The same from another thread; the object is not integrated there.
    Object* (*readObjectThreaded)(int instanceID) = nullptr;
    // Whether the manager can provide the object (queued, loading, or in an open file).
    bool (*isObjectAvailable)(int instanceID) = nullptr;
    // Forgets the file mapping of a persistent object (mode 1 also forgets it in its file).
    void (*makeObjectUnpersistent)(int instanceID, int mode) = nullptr;
};

void SetPersistentObjectHooks(const PersistentObjectHooks& hooks);
const PersistentObjectHooks& GetPersistentObjectHooks();
