/*
 * Runs path searches a few iterations at a time for callers that hold only a handle, and copies
 * what a search explored for debugging. A request fills a free slot; update() takes the slots in
 * turn and starts, advances and finalizes their searches on one shared query; getPathResult()
 * copies the path out and frees the slot. Two values carry a slot's state: ref is 0 when it is
 * free, and status is 0 while it is queued, then in progress, then success or failure. Requests
 * are refused until init() has succeeded.
 */
#include "Runtime/Navigation/Core/NavPathQueue.h"
#include <cstring>
#include <new>
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMemory.h"

// Snapshots are built with placement new in NavAlloc memory, so the destructor is called by hand
// and the block goes back through NavFree, not delete. The arrays go first, as their pointers live
// in the block. Nulling the holder makes a second release do nothing.
void NavReleaseSnapshot(NavPathSnapshotHolder& holder)
{
    if (holder == nullptr)
        return;
    NavFree(holder->parents);
    NavFree(holder->positions);
    holder->~NavPathSnapshot();
    NavFree(holder);
    holder = nullptr;
}

namespace
{
// Gives either a snapshot with both arrays or null; a half-built one is released here.
NavPathSnapshot* NewSnapshot(int nodeCount)
{
    void* memory = NavAlloc(sizeof(NavPathSnapshot));
    if (memory == nullptr)
        return nullptr;
    NavPathSnapshot* snapshot = new (memory) NavPathSnapshot();
    snapshot->parents = static_cast<int*>(NavAlloc(sizeof(int) * size_t(nodeCount)));
    snapshot->positions = static_cast<float*>(NavAlloc(sizeof(float) * 3 * size_t(nodeCount)));
    if (snapshot->parents == nullptr || snapshot->positions == nullptr)
    {
        NavPathSnapshotHolder holder = snapshot;
        NavReleaseSnapshot(holder);
        return nullptr;
    }
    snapshot->nodeCount = nodeCount;
    return snapshot;
}
} // namespace

void NavCaptureSnapshot(NavPathSnapshotHolder& holder, unsigned int startRef, unsigned int endRef, const float* startPos,
    const float* endPos, const dtNavMeshQuery* navquery)
{
    // Read before the release below destroys it, so that the agent index carries over to the new
    // capture.
    const int agentIndex = holder != nullptr ? holder->agentIndex : -1;
    NavReleaseSnapshot(holder);
    const NavNodePool* pool = navquery != nullptr ? navquery->getNodePool() : nullptr;
    if (pool == nullptr)
        return;
    // Node pool index -> snapshot index, for the parents.
    const int maxNodes = pool->getMaxNodes();
    int* order = static_cast<int*>(NavAlloc(sizeof(int) * size_t(maxNodes)));
    if (order == nullptr)
        return;
    for (int i = 0; i < maxNodes; ++i)
        order[i] = -1;
    // Numbers the nodes in the order of the hash walk: if bucket 0 chains pool nodes 5 and 2,
    // order[5] is 0 and order[2] is 1. This takes a pass of its own because a parent can come
    // later in the walk than its child.
    int count = 0;
    for (int b = 0; b < pool->getHashSize(); ++b)
        for (uint16_t i = pool->getFirst(b); i != NavNodePool::kNullIndex && count < maxNodes; i = pool->getNext(i))
            order[i] = count++;
    NavPathSnapshot* snapshot = NewSnapshot(count);
    if (snapshot == nullptr)
    {
        NavFree(order);
        return;
    }
    snapshot->agentIndex = agentIndex;
    snapshot->startRef = startRef;
    snapshot->endRef = endRef;
    NavCopy(snapshot->startPos, startPos);
    NavCopy(snapshot->endPos, endPos);
    // The walk has to match the one above, so that k meets each node at the number order[] gave
    // it.
    int k = 0;
    for (int b = 0; b < pool->getHashSize(); ++b)
        for (uint16_t i = pool->getFirst(b); i != NavNodePool::kNullIndex && k < count; i = pool->getNext(i), ++k)
        {
            const NavNode* node = pool->getNodeAtIdx(uint32_t(i) + 1);
            NavCopy(&snapshot->positions[k * 3], node->pos);
            const uint32_t parent = node->parentIndexPlusOne();
            // The link is the parent's pool index plus one, 0 for none: link 6 means pool node 5
            // and is stored as order[5]. A node without a parent gets -1.
            snapshot->parents[k] = parent != 0 && parent <= uint32_t(maxNodes) ? order[parent - 1] : -1;
        }
    NavFree(order);
    holder = snapshot;
}

// A deep copy, so each holder frees its own arrays. An empty source or a failed allocation leaves
// the target empty.
void NavCopySnapshot(NavPathSnapshotHolder& to, const NavPathSnapshotHolder& from)
{
    // Otherwise the release below would free the source of the copy.
    if (&to == &from)
        return;
    NavReleaseSnapshot(to);
    if (from == nullptr)
        return;
    NavPathSnapshot* copy = NewSnapshot(from->nodeCount);
    if (copy == nullptr)
        return;
    copy->agentIndex = from->agentIndex;
    copy->startRef = from->startRef;
    copy->endRef = from->endRef;
    NavCopy(copy->startPos, from->startPos);
    NavCopy(copy->endPos, from->endPos);
    std::memcpy(copy->parents, from->parents, sizeof(int) * size_t(from->nodeCount));
    std::memcpy(copy->positions, from->positions, sizeof(float) * 3 * size_t(from->nodeCount));
    to = copy;
}

void NavSetSnapshotAgentIndex(NavPathSnapshotHolder& holder, int index)
{
    if (holder != nullptr)
        holder->agentIndex = index;
}

NavPathQueue::~NavPathQueue() { purge(); }

// Leaves nextHandle alone, so numbering goes on across a new init().
void NavPathQueue::purge()
{
    destroyNavMeshQuery(navquery);
    navquery = nullptr;
    for (Slot& slot : queue)
    {
        NavFree(slot.path);
        NavReleaseSnapshot(slot.snapshot);
        // Comes after the frees, because it overwrites the pointers; it also marks the slot free.
        slot = Slot();
    }
    maxPathSize = 0;
}

bool NavPathQueue::init(int maxPath, int maxSearchNodes, const dtNavMesh* mesh)
{
    purge();
    if (maxPath <= 0)
        return false;
    navMesh = mesh;
    navquery = createNavMeshQuery(mesh, maxSearchNodes);
    if (navquery == nullptr)
        return false;
    for (Slot& slot : queue)
    {
        slot.path = static_cast<unsigned int*>(NavAlloc(sizeof(unsigned int) * size_t(maxPath)));
        if (slot.path == nullptr)
        {
            // Gives back the query and the paths that earlier slots already got.
            purge();
            return false;
        }
    }
    maxPathSize = maxPath;
    queueHead = 0;
    return true;
}

NavPathQueue::Slot* NavPathQueue::findSlot(int handle)
{
    // Free slots have ref 0, so looking for 0 would find one of them.
    if (handle == 0)
        return nullptr;
    for (Slot& slot : queue)
        if (slot.ref == handle)
            return &slot;
    return nullptr;
}

const NavPathQueue::Slot* NavPathQueue::findSlot(int handle) const { return const_cast<NavPathQueue*>(this)->findSlot(handle); }

int NavPathQueue::request(unsigned int startRef, unsigned int endRef, const float* startPos, const float* endPos, const dtQueryFilter& filter,
    bool debug)
{
    if (navquery == nullptr)
        return 0;
    Slot* slot = nullptr;
    for (Slot& candidate : queue)
        if (candidate.ref == 0)
        {
            slot = &candidate;
            break;
        }
    if (slot == nullptr)
        return 0;
    // 2147483647 is followed by -2147483648, and -1 by 1. The step is unsigned because signed
    // overflow is undefined.
    const int handle = nextHandle;
    // Counts on through the negative numbers and never hands out 0.
    nextHandle = int(uint32_t(nextHandle) + 1u);
    if (nextHandle == 0)
        nextHandle = 1;
    slot->ref = handle;
    NavCopy(slot->startPos, startPos);
    NavCopy(slot->endPos, endPos);
    slot->startRef = startRef;
    slot->endRef = endRef;
    slot->filter = filter;
    slot->debug = debug ? 1 : 0;
    slot->status = 0;
    slot->npath = 0;
    slot->keepAlive = 0;
    slot->stamp = 0;
    slot->staleMarked = false;
    return handle;
}

void NavPathQueue::update(int maxIters)
{
    if (navquery == nullptr)
        return;
    for (int i = 0; i < kMaxQueue; ++i)
    {
        Slot& slot = queue[queueHead % kMaxQueue];
        if (slot.ref == 0)
        {
            queueHead = (queueHead + 1) % kMaxQueue;
            continue;
        }
        if (NavStatusSucceeded(slot.status) || NavStatusFailed(slot.status))
        {
            // A result nobody collected is dropped after a few updates.
            if (slot.keepAlive++ > 1)
            {
                // The counter is tested before it grows, so 0 and 1 pass and the third visit after
                // the search ended drops the result. The path array stays with the slot for its
                // next request.
                slot.ref = 0;
                slot.status = 0;
                NavReleaseSnapshot(slot.snapshot);
            }
            queueHead = (queueHead + 1) % kMaxQueue;
            continue;
        }
        if (slot.status == 0)
        {
            slot.status = navquery->initSlicedFindPath(slot.startRef, slot.endRef, slot.startPos, slot.endPos, &slot.filter);
            // Taken at the start of the search, so the path carries the stamp of the mesh it began
            // on, not of the mesh at its end.
            slot.stamp = slot.staleMarked || navMesh == nullptr ? 0 : navMesh->getChangeStamp();
        }
        if (NavStatusInProgress(slot.status))
        {
            int iters = 0;
            slot.status = navquery->updateSlicedFindPath(maxIters, &iters);
            // What one search leaves over goes to the next slot: of 100 iterations, a search that
            // ends after 30 leaves 70.
            maxIters -= iters;
        }
        if (NavStatusSucceeded(slot.status))
        {
            // Finalizing and capturing both happen before the next slot can start a search on the
            // same query and its node pool.
            slot.status = navquery->finalizeSlicedFindPath(slot.path, &slot.npath, maxPathSize);
            if (slot.debug != 0)
                NavCaptureSnapshot(slot.snapshot, slot.startRef, slot.endRef, slot.startPos, slot.endPos, navquery);
        }
        // Returns without moving queueHead, so the next update resumes at this slot and an
        // unfinished search keeps the query.
        if (maxIters <= 0)
            return;
        queueHead = (queueHead + 1) % kMaxQueue;
    }
}

NavStatus NavPathQueue::getRequestStatus(int handle) const
{
    const Slot* slot = findSlot(handle);
    return slot != nullptr ? slot->status : kNavFailure;
}

NavStatus NavPathQueue::getPathResult(int handle, unsigned int* path, int* npath, int* stamp, NavPathSnapshotHolder* snapshotOut, int maxPath)
{
    Slot* slot = findSlot(handle);
    if (slot == nullptr)
        return kNavFailure;
    // Only the detail bits, such as kNavPartialResult, are passed on. The outcome itself has to be
    // read with getRequestStatus() beforehand, as the handle is unknown after this call.
    const NavStatus details = slot->status & kNavStatusDetailMask;
    const int n = slot->npath < maxPath ? slot->npath : (maxPath > 0 ? maxPath : 0);
    if (n > 0)
        std::memcpy(path, slot->path, sizeof(unsigned int) * size_t(n));
    *npath = n;
    if (stamp != nullptr)
        *stamp = slot->stamp;
    if (snapshotOut != nullptr)
    {
        NavReleaseSnapshot(*snapshotOut);
        *snapshotOut = slot->snapshot;
        // The caller owns the snapshot now; without this the release below would free it.
        slot->snapshot = nullptr;
    }
    NavReleaseSnapshot(slot->snapshot);
    slot->ref = 0;
    slot->status = 0;
    return kNavSuccess | details;
}

// A request not started yet is marked too: its search runs with the filter
// copied when it was queued, so its path is as outdated as a running one's.
void NavPathQueue::markStale(int handle)
{
    Slot* slot = findSlot(handle);
    if (slot == nullptr || NavStatusSucceeded(slot->status) || NavStatusFailed(slot->status))
        return;
    // Zero marks a running search. A queued one also needs the flag, because update() writes the
    // stamp when it starts.
    slot->stamp = 0;
    slot->staleMarked = true;
}
