// Identity of file objects, the file streams and main-thread loading.
#include "Runtime/Serialize/PersistentManager.h"
#include <algorithm>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/LoadedObjectLinks.h"
#include "Runtime/Objects/PersistentObjectHooks.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transfer/TransferFlags.h"

namespace
{
// Set by the constructor; the destructor clears it only while it still names the instance being
// destroyed.
std::atomic<PersistentManager*> g_PersistentManager{nullptr};

constexpr int32_t kMinimumInstanceIDAfterManagers = 10000;

// The objects whose links to each other a load must repair before they wake.
bool IsLinkedKind(Object& object)
{
    return object.IsDerivedFromClassID(GameObject::kClassID) || object.IsDerivedFromClassID(Component::kClassID);
}

bool IsBuiltinResourcePath(const std::string& path)
{
    // Callers pass the path as named, before any remap, so a built-in file that is remapped
    // elsewhere still gets its option.
    return StrICmp(path, "library/tevlo default resources") == 0 || StrICmp(path, "library/tevlo_web_old") == 0 ||
        StrICmp(path, "library/tevlo editor resources") == 0;
}

// The hooks are plain functions without a manager argument, so each one looks up the global at
// call time and answers null or false when there is none.
Object* HookReadObject(int instanceID)
{
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr ? manager->ReadObject(instanceID) : nullptr;
}

Object* HookReadObjectThreaded(int instanceID)
{
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr ? manager->ReadObjectThreaded(instanceID) : nullptr;
}

bool HookIsObjectAvailable(int instanceID)
{
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr && manager->IsObjectAvailable(instanceID);
}

void HookMakeObjectUnpersistent(int instanceID, int mode)
{
    if (PersistentManager* manager = GetPersistentManager())
        manager->MakeObjectUnpersistent(instanceID, mode);
}
}

void LoadProgress::Step()
{
    // Capped at total, so extra steps cannot push the value past weight. With total 4 and weight
    // 0.5 the first step gives 0.125 and the fourth 0.5.
    done = std::min(done + 1.0f, total);
    // A total of 0 counts as finished and gives 1 whatever the weight, which also avoids dividing
    // zero by zero.
    const float value = total == 0.0f ? 1.0f : done * weight / total;
    if (output != nullptr)
        *output = value;
    if (sharedOutput != nullptr)
        sharedOutput->store(value, std::memory_order_release);
}

bool PersistentManager::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    // Paths that differ only in case are not less than each other either way, so an ordered
    // container using this treats them as one key.
    return StrICmp(a, b) < 0;
}

// Binary search, which relies on Set keeping the pairs sorted by key. On a miss the caller's value
// is left untouched.
bool PersistentManager::FileTable::Find(int32_t key, int32_t& value) const
{
    auto found = std::lower_bound(pairs.begin(), pairs.end(), key, [](const auto& p, int32_t k) { return p.first < k; });
    if (found == pairs.end() || found->first != key)
        return false;
    value = found->second;
    return true;
}

void PersistentManager::FileTable::Set(int32_t key, int32_t value)
{
    // The lower bound is either the existing pair, whose value is replaced, or the one place where
    // an insert keeps the order Find needs.
    auto found = std::lower_bound(pairs.begin(), pairs.end(), key, [](const auto& p, int32_t k) { return p.first < k; });
    if (found != pairs.end() && found->first == key)
        found->second = value;
    else
        pairs.insert(found, std::make_pair(key, value));
}

// The map's allocator holds the address of m_EntryMapPool and takes its nodes from there, so that
// pool has to outlive the map.
PersistentManager::PersistentManager(int cacheBlockCount)
    : m_Remapper(TEVLO_NEW(Remapper, kMemSerialization)())
    , m_CacheBlockCount(cacheBlockCount)
    , m_EntryPool(true, "Remapper pool", int(sizeof(ThreadLoadedEntry)), kPersistentPoolChunkSize, kMemPoolAlloc)
    , m_EntryMapPool(true, "RemapperMap pool", TreeNodePoolBlockSize<std::pair<const int32_t, ThreadLoadedEntry*>>(),
          kPersistentPoolChunkSize, kMemPoolAlloc)
    , m_ThreadLoadedMap(NodePoolAllocator<std::pair<const int32_t, ThreadLoadedEntry*>>(&m_EntryMapPool))
{
    g_PersistentManager.store(this, std::memory_order_release);
    // The object code reaches the manager through these hooks and the reference resolver, so
    // constructing a second manager redirects both to it.
    PersistentObjectHooks hooks;
    hooks.readObject = &HookReadObject;
    hooks.readObjectThreaded = &HookReadObjectThreaded;
    hooks.isObjectAvailable = &HookIsObjectAvailable;
    hooks.makeObjectUnpersistent = &HookMakeObjectUnpersistent;
    SetPersistentObjectHooks(hooks);
    SetSerializedReferenceResolver(this);
}

PersistentManager::~PersistentManager()
{
    {
        Mutex::AutoLock lock(m_MainMutex);
        for (size_t i = 0; i < m_Streams.size(); ++i)
            DestroyStream(int(i));
        // Objects read on the loading thread but never integrated are in no
        // map: nobody else can free them.
        Mutex::AutoLock integration(m_IntegrationMutex);
        while (!m_ThreadLoaded.empty())
        {
            // Takes the head afresh on each pass; the loop ends because RemoveEntryNoLock takes
            // the entry off the list.
            ThreadLoadedEntry& entry = static_cast<ThreadLoadedEntry&>(*m_ThreadLoaded.FirstElement());
            if (entry.object != nullptr)
                Object::DeleteObjectWithoutUnregister(entry.object);
            RemoveEntryNoLock(entry);
        }
        TEVLO_DELETE(m_Remapper, kMemSerialization);
        m_Remapper = nullptr;
    }
    PersistentManager* self = this;
    // If a newer manager has replaced this one as the global, the exchange fails and the newer
    // one's hooks and resolver stay installed.
    if (g_PersistentManager.compare_exchange_strong(self, nullptr))
    {
        SetPersistentObjectHooks(PersistentObjectHooks());
        if (GetSerializedReferenceResolver() == this)
            SetSerializedReferenceResolver(nullptr);
    }
}

// Grows the three per-file arrays in step, so an index valid for one is valid for all. The slot
// starts with no stream and empty tables.
void PersistentManager::AppendFileSlot()
{
    m_Streams.push_back(nullptr);
    m_WriteTables.emplace_back();
    m_ReadTables.emplace_back();
}

// ---------------------------------------------------------------------------
// Identity and references

int32_t PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int32_t localIdentifier)
{
    // The path is inserted if unknown, but the file is not opened: an ID can be had before the
    // file is read.
    Mutex::AutoLock lock(m_MainMutex);
    return m_Remapper->FileIdentifierToInstanceID(InsertPathName(path, true), localIdentifier);
}

// Resolves against the innermost file being read, and gives 0 outside a read. The call below takes
// the main mutex again, so that mutex has to be recursive; much of this class relies on it.
int32_t PersistentManager::FileIDToInstanceIDInActiveFile(int32_t fileID, int32_t pathID)
{
    Mutex::AutoLock lock(m_MainMutex);
    if (m_ActiveFiles.empty())
        return 0;
    return FileIDToInstanceID(m_ActiveFiles.back(), fileID, pathID);
}

int32_t PersistentManager::FileIDToInstanceID(int fileIndex, int32_t fileID, int32_t pathID)
{
    Mutex::AutoLock lock(m_MainMutex);
    // A pathID of 0 is the null reference and gives instance ID 0, whatever the fileID.
    if (pathID == 0 || fileIndex < 0 || size_t(fileIndex) >= m_ReadTables.size())
        return 0;
    // A fileID of 0 means the file itself; other values go through the read table. If the second
    // external of file 3 is file 8, fileID 2 with pathID 40 read in file 3 means object 40 of file
    // 8.
    int32_t target = fileIndex;
    if (fileID != 0 && !m_ReadTables[size_t(fileIndex)].Find(fileID, target))
        return 0;
    return m_Remapper->FileIdentifierToInstanceID(target, pathID);
}

void PersistentManager::InstanceIDToFileIDInActiveFile(int32_t instanceID, int32_t& fileID, int32_t& pathID)
{
    Mutex::AutoLock lock(m_MainMutex);
    // Cleared first, so that each early return leaves 0 and 0, which FileIDToInstanceID reads back
    // as the null reference.
    fileID = 0;
    pathID = 0;
    int32_t fileIndex = -1;
    int32_t localIdentifier = 0;
    if (instanceID == 0 || m_ActiveFiles.empty() || !m_Remapper->InstanceIDToFileIdentifier(instanceID, fileIndex, localIdentifier))
        return;
    fileID = AddExternalReference(fileIndex);
    pathID = localIdentifier;
}

int32_t PersistentManager::AddExternalReference(int targetFileIndex)
{
    Mutex::AutoLock lock(m_MainMutex);
    if (m_ActiveFiles.empty())
        return 0;
    const size_t active = size_t(m_ActiveFiles.back());
    int32_t fileID = 0;
    // Finds externals that are already listed and also the active file itself, which
    // RegisterExternals enters as 0.
    if (m_WriteTables[active].Find(targetFileIndex, fileID))
        return fileID;
    SerializedFile* file = m_Streams[active];
    if (file == nullptr)
        return 0;
    file->AddExternalRef(PathIDToPathName(targetFileIndex));
    // The size after appending is the one-based position of the new entry, the same numbering
    // RegisterExternals uses: with two externals listed, the next gets 3.
    fileID = int32_t(file->GetExternalRefs().size());
    // The write table maps file index to fileID and the read table maps it back; both are set so
    // that a reference written now also resolves.
    m_WriteTables[active].Set(targetFileIndex, fileID);
    m_ReadTables[active].Set(fileID, targetFileIndex);
    return fileID;
}

// The active files form a stack because reading one object can start a read from another file.
// Each push needs its pop, or later references resolve against the wrong file.
void PersistentManager::PushActiveFile(int fileIndex)
{
    Mutex::AutoLock lock(m_MainMutex);
    m_ActiveFiles.push_back(fileIndex);
}

void PersistentManager::PopActiveFile()
{
    Mutex::AutoLock lock(m_MainMutex);
    if (!m_ActiveFiles.empty())
        m_ActiveFiles.pop_back();
}

void PersistentManager::EnsureMinimumInstanceID()
{
    {
        Mutex::AutoLock lock(m_MainMutex);
        // The inner scope drops the main mutex before the call into Object below.
        m_Remapper->SetMinimumNextInstanceID(kMinimumInstanceIDAfterManagers);
    }
    Object::ResetRunTimeInstanceIDCounter();
}

// ---------------------------------------------------------------------------
// Files

SerializedFile* PersistentManager::OpenFileStream(int fileIndex)
{
    // Opens on demand and returns the open stream on later calls. A failure leaves the slot null
    // and is not remembered, so the next call tries again.
    Mutex::AutoLock lock(m_MainMutex);
    if (fileIndex < 0 || size_t(fileIndex) >= m_Streams.size())
        return nullptr;
    if (m_Streams[size_t(fileIndex)] != nullptr)
        return m_Streams[size_t(fileIndex)];

    std::string path = PathIDToPathName(fileIndex);
    if (path.empty())
        return nullptr;
    std::string realPath = RemapToAbsolutePath(path);
    if (!FileExists(realPath))
        return nullptr;

    const uint32_t options = IsBuiltinResourcePath(path) ? uint32_t(kIsBuiltinResourcesFile) : 0u;
    ResourceImageGroup images = OpenResourceImages(realPath);
    // Streams live on the heap and the slot holds only a pointer, so the file reference passed to
    // RegisterExternals stays valid when m_Streams grows.
    SerializedFile* file = TEVLO_NEW(SerializedFile, kMemSerialization)();
    if (!file->InitializeRead(realPath, images, kSerializedFileBlockSize, size_t(m_CacheBlockCount), options, 0))
    {
        // The file owns the images by now and releases them.
        TEVLO_DELETE(file, kMemSerialization);
        return nullptr;
    }
    m_Streams[size_t(fileIndex)] = file;
    RegisterExternals(fileIndex, *file);
    return file;
}

// Gives the externals fileIDs from 1 up in list order and enters them in both tables. If two
// entries name the same file, both fileIDs read back to it, and writing uses the later one.
void PersistentManager::RegisterExternals(int fileIndex, SerializedFile& file)
{
    const SerializedExternalList& externals = file.GetExternalRefs();
    for (size_t k = 0; k < externals.size(); ++k)
    {
        // Inserting may grow the tables, so they are indexed afresh each time.
        int32_t target = InsertPathName(externals[k].pathName, true);
        m_WriteTables[size_t(fileIndex)].Set(target, int32_t(k + 1));
        m_ReadTables[size_t(fileIndex)].Set(int32_t(k + 1), target);
    }
    // Entered after the loop, so a file that lists itself as an external still writes references
    // to its own objects with fileID 0.
    m_WriteTables[size_t(fileIndex)].Set(fileIndex, 0);
    m_ReadTables[size_t(fileIndex)].Set(0, fileIndex);
}

// The caller holds the main mutex and passes a valid index. The slot itself stays, so the file
// index and the instance IDs mapped to it keep their meaning; reopening fills the tables again.
void PersistentManager::DestroyStream(int fileIndex)
{
    TEVLO_DELETE(m_Streams[size_t(fileIndex)], kMemSerialization);
    m_Streams[size_t(fileIndex)] = nullptr;
    m_WriteTables[size_t(fileIndex)].pairs.clear();
    m_ReadTables[size_t(fileIndex)].pairs.clear();
}

// The manager keeps ownership. The pointer is good until the stream is destroyed, which
// UnloadStream or UnloadUnusedStreams may do once the lock is released.
SerializedFile* PersistentManager::GetSerializedFile(const std::string& path)
{
    Mutex::AutoLock lock(m_MainMutex);
    return OpenFileStream(InsertPathName(path, true));
}

bool PersistentManager::IsStreamOpen(const std::string& path)
{
    Mutex::AutoLock lock(m_MainMutex);
    // Looks up without creating, so that asking about an unknown path does not add a file slot.
    int index = InsertPathName(path, false);
    return index >= 0 && m_Streams[size_t(index)] != nullptr;
}

void PersistentManager::SetPathRemap(const std::string& path, const std::string& realPath)
{
    Mutex::AutoLock lock(m_MainMutex);
    // Erased first because emplace would keep an existing entry. An empty realPath therefore just
    // removes the remap. A stream that is already open is not affected.
    m_PathRemap.erase(path);
    if (!realPath.empty())
        m_PathRemap.emplace(path, realPath);
}

std::string PersistentManager::RemapToAbsolutePath(const std::string& path)
{
    Mutex::AutoLock lock(m_MainMutex);
    auto found = m_PathRemap.find(path);
    // A remapped path is used exactly as given to SetPathRemap, without going through
    // ToAbsolutePath.
    if (found != m_PathRemap.end())
        return found->second;
    return ToAbsolutePath(path);
}

bool PersistentManager::LoadMemoryBlockStream(const std::string& path, uint8_t** blocks, uint32_t baseOffset, size_t length)
{
    Mutex::AutoLock lock(m_MainMutex);
    int index = InsertPathName(path, true);
    // Replacing an open stream would strand the objects still read from it.
    if (m_Streams[size_t(index)] != nullptr)
        return false;
    SerializedFile* file = TEVLO_NEW(SerializedFile, kMemSerialization)();
    const uint32_t options = IsBuiltinResourcePath(path) ? uint32_t(kIsBuiltinResourcesFile) : 0u;
    if (!file->InitializeReadFromMemoryBlocks(blocks, length, baseOffset, options))
    {
        TEVLO_DELETE(file, kMemSerialization);
        return false;
    }
    // From here on OpenFileStream finds the slot filled and returns this stream without looking
    // for a file on disk.
    m_Streams[size_t(index)] = file;
    RegisterExternals(index, *file);
    // Taken while the main mutex is held. IsFileLoaded and UnloadStream use the same order; taking
    // the two the other way round could deadlock.
    Mutex::AutoLock memoryLock(m_MemoryStreamMutex);
    m_MemoryStreamPaths.insert(path);
    return true;
}

// Answers for streams made by LoadMemoryBlockStream only; a file opened from disk gives false
// here, and IsStreamOpen covers both kinds.
bool PersistentManager::IsFileLoaded(const std::string& path)
{
    Mutex::AutoLock lock(m_MainMutex);
    Mutex::AutoLock memoryLock(m_MemoryStreamMutex);
    return m_MemoryStreamPaths.count(path) != 0;
}

void PersistentManager::UnloadStream(const std::string& path)
{
    Mutex::AutoLock lock(m_MainMutex);
    int index = InsertPathName(path, false);
    if (index < 0 || m_Streams[size_t(index)] == nullptr)
        return;
    DestroyStream(index);
    Mutex::AutoLock memoryLock(m_MemoryStreamMutex);
    m_MemoryStreamPaths.erase(path);
    // The path passed in and the form kept for the index may differ in case, so both spellings are
    // erased.
    m_MemoryStreamPaths.erase(PathIDToPathName(index));
}

// A file closed here can still be read later, since OpenFileStream opens it again on demand.
// Memory streams are kept because that route reads only from disk and could not bring them back.
void PersistentManager::UnloadUnusedStreams()
{
    Mutex::AutoLock lock(m_MainMutex);
    int destroyed = 0;
    int stillOpen = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        SerializedFile* file = m_Streams[i];
        if (file == nullptr)
            continue;
        // A file being read right now (an awake on this thread may get here)
        // stays open until its read is over.
        bool active = std::find(m_ActiveFiles.begin(), m_ActiveFiles.end(), int(i)) != m_ActiveFiles.end();
        if (file->IsMemoryStream() || active)
        {
            ++stillOpen;
            continue;
        }
        DestroyStream(int(i));
        ++destroyed;
    }
    ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n", destroyed,
        stillOpen, 0);
}

// ---------------------------------------------------------------------------
// Objects

Object* PersistentManager::ReadObjectNoAwake(int32_t instanceID, bool& read)
{
    // Set to true only when this call itself reads the object from its file. The object is then
    // not yet awake, and waking it is up to the caller; an object that was already there comes
    // back with false.
    read = false;
    // Comes first, so that an object already read by the loading thread is used instead of being
    // read from the file a second time.
    if (Object* integrated = ActivateThreadLoadedObject(instanceID))
        return integrated;
    // A second object under an ID that is already live (or still being read
    // elsewhere) would never enter the instance-ID map.
    if (Object* live = Object::FindObjectByInstanceID(instanceID))
        return live;
    if (FindObjectBeingLoaded(instanceID) != nullptr)
        return nullptr;

    int32_t fileIndex = -1;
    int32_t localIdentifier = 0;
    if (!m_Remapper->InstanceIDToFileIdentifier(instanceID, fileIndex, localIdentifier))
        return nullptr;
    SerializedFile* file = OpenFileStream(fileIndex);
    if (file == nullptr)
        return nullptr;

    // While the file is on the stack, references read by the object resolve against it, and
    // UnloadUnusedStreams leaves it open.
    PushActiveFile(fileIndex);
    Object* object = nullptr;
    bool changedLayout = false;
    file->ReadObject(localIdentifier, instanceID, kCreateObjectDefault, true, &changedLayout, object);
    PopActiveFile();
    read = object != nullptr;
    return object;
}

// Holds the main mutex through reading, repair and waking. The result is null when the ID has no
// file entry or its object cannot be read.
Object* PersistentManager::ReadObject(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainMutex);
    // Asked for while a group is being read (a class that looks at a link
    // as it reads): a game object or component joins the group and wakes
    // with it; anything else (a script asset a behaviour reads its fields
    // by, a mesh) wakes at once, as its reader expects.
    if (m_ReadingGroup != nullptr)
    {
        bool read = false;
        Object* object = ReadObjectNoAwake(instanceID, read);
        if (read && IsLinkedKind(*object))
            m_ReadingGroup->push_back(object);
        else if (read)
            object->AwakeFromLoad(kDidLoadFromDiskOnMainThreadAwakeMode);
        return object;
    }

    // An object read on its own comes with what its links name: a game
    // object with its components, a component with its game object, a
    // transform with its parent and children, and so on, so that a whole
    // hierarchy is in memory, its links repaired as after a scene load,
    // before the first of it wakes. Otherwise each object would wake as it
    // is read, with its game object, transform or parent half read, and a
    // damaged link (a parent cycle, a game object without a transform)
    // would reach the awake code as it stands.
    std::vector<Object*> group;
    // Points at a local vector, so it has to be reset on each way out and before the group wakes.
    m_ReadingGroup = &group;
    bool read = false;
    Object* object = ReadObjectNoAwake(instanceID, read);
    if (read && !IsLinkedKind(*object))
    {
        m_ReadingGroup = nullptr;
        object->AwakeFromLoad(kDidLoadFromDiskOnMainThreadAwakeMode);
        return object;
    }
    if (read)
        group.push_back(object);
    std::vector<int> linked;
    bool hasLinks = false;
    // Walked by index because the loop body appends to the group. If game object 100 names
    // transform 101, which names child 102, the group grows to 100, 101, 102. Links back to 100
    // find it live, come back with read false and add nothing, so cycles end.
    for (size_t i = 0; i < group.size(); ++i)
    {
        linked.clear();
        AppendLinkedInstanceIDs(*group[i], linked);
        // Remembers that a link was named even if its target could not be read or was already
        // live; such an object still needs the repair.
        hasLinks = hasLinks || !linked.empty();
        // m_ReadingGroup is still set here, so game objects and components requested by an object
        // that wakes in this loop join the group, and the outer loop follows their links too.
        for (int id : linked)
        {
            Object* other = ReadObjectNoAwake(id, read);
            if (read && IsLinkedKind(*other))
                group.push_back(other);
            else if (read)
                other->AwakeFromLoad(kDidLoadFromDiskOnMainThreadAwakeMode);
        }
    }
    // Reset before anything in the group wakes: a ReadObject call from an awake then builds its
    // own group instead of adding to one that is no longer walked.
    m_ReadingGroup = nullptr;
    // Nothing was read: the object was already live or integrated, or is null, and there is nobody
    // to wake.
    if (group.empty())
        return object;
    // A lone object that names no links has nothing to repair and skips the queue.
    if (!hasLinks && group.size() == 1)
    {
        group[0]->AwakeFromLoad(kDidLoadFromDiskOnMainThreadAwakeMode);
        return object;
    }

    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    queue.Reserve(int(group.size()));
    for (Object* member : group)
        queue.Add(*member);
    RepairLoadedObjectLinks(queue);
    queue.AwakeAll(kDidLoadFromDiskOnMainThreadAwakeMode);
    queue.Clear();
    // The repair may have destroyed the object asked for (a component that
    // its game object does not list).
    return Object::FindObjectByInstanceID(instanceID);
}

// Reads the stored data into the existing object, so its address and instance ID stay the same,
// then wakes it again. Both failures found after the null check are reported, and they leave the
// object as it was.
bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t instanceID = object->GetInstanceID();
    int32_t fileIndex = -1;
    int32_t localIdentifier = 0;
    if (!m_Remapper->InstanceIDToFileIdentifier(instanceID, fileIndex, localIdentifier))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", instanceID);
        return false;
    }
    SerializedFile* file = OpenFileStream(fileIndex);
    // Checked before the read, so that an object the file no longer offers is not read into a live
    // one.
    if (file == nullptr || !file->IsAvailable(localIdentifier))
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", instanceID);
        return false;
    }
    PushActiveFile(fileIndex);
    bool changedLayout = false;
    file->ReadObject(localIdentifier, instanceID, kCreateObjectDefault, true, &changedLayout, object);
    PopActiveFile();
    object->AwakeFromLoad(kDidLoadFromDiskOnMainThreadAwakeMode);
    return true;
}

// Cuts the tie between an instance ID and its place in a file. The object itself stays alive and
// is only marked as not persistent.
void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Mutex::AutoLock lock(m_MainMutex);
    Object* object = Object::FindObjectByInstanceID(instanceID);
    // Only a live object that is already unpersistent ends here. With no object in memory the work
    // goes on, so the mapping of an object that was not loaded can be dropped too.
    if (object != nullptr && !object->IsPersistent())
        return;
    // Mode 1 also marks the object destroyed in its file, opening the file if need be. This has to
    // come before Remove, which drops the mapping that gives the file and local identifier.
    if (mode == 1)
    {
        int32_t fileIndex = -1;
        int32_t localIdentifier = 0;
        if (m_Remapper->InstanceIDToFileIdentifier(instanceID, fileIndex, localIdentifier))
            if (SerializedFile* file = OpenFileStream(fileIndex))
                file->MarkObjectDestroyed(localIdentifier);
    }
    m_Remapper->Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

// Tells whether a read could produce the object, without reading it. The file may be opened to
// find out.
bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainMutex);
    if (IsInstanceIDBeingLoaded(instanceID))
        return true;
    int32_t fileIndex = -1;
    int32_t localIdentifier = 0;
    if (!m_Remapper->InstanceIDToFileIdentifier(instanceID, fileIndex, localIdentifier))
        return false;
    SerializedFile* file = OpenFileStream(fileIndex);
    if (file == nullptr || !file->IsAvailable(localIdentifier))
        return false;
    // The file can hold an object whose class is not registered here or is abstract; no instance
    // of it could be made, so it counts as unavailable.
    const ClassRecord* record = Object::GetClassRecord(file->GetClassIDOfObject(localIdentifier));
    return record != nullptr && !record->isAbstract;
}

// ---------------------------------------------------------------------------
// The global instance

PersistentManager* GetPersistentManager()
{
    // The acquire pairs with the release store in the constructor, so another thread that sees the
    // pointer also sees what was written before that store.
    return g_PersistentManager.load(std::memory_order_acquire);
}

// The base constructor installs the new instance as the global, so the result may be ignored and
// fetched later with GetPersistentManager.
PersistentManager* CreatePersistentManager(int cacheBlockCount)
{
    return TEVLO_NEW(PathNamePersistentManager, kMemSerialization)(cacheBlockCount);
}

// The destructor clears the global and the hooks, so nothing is reset here. Pointers to streams
// obtained from the manager end with it.
void DestroyPersistentManager()
{
    PersistentManager* manager = GetPersistentManager();
    TEVLO_DELETE(manager, kMemSerialization);
}
