#pragma once
#include <cstdint>
#include "Runtime/Navigation/Core/NavMeshQuery.h"

// What a finished path search explored, kept for debugging: every node of
// the search's pool with its position and the index of its parent here.
struct NavPathSnapshot
{
    int agentIndex = -1;
    unsigned int startRef = 0;
    unsigned int endRef = 0;
    float startPos[3] = {0, 0, 0};
    float endPos[3] = {0, 0, 0};
    int* parents = nullptr;
    float* positions = nullptr;
    int nodeCount = 0;
};
// A holder is a single pointer, null when empty.
using NavPathSnapshotHolder = NavPathSnapshot*;

void NavCaptureSnapshot(NavPathSnapshotHolder& holder, unsigned int startRef, unsigned int endRef, const float* startPos,
    const float* endPos, const dtNavMeshQuery* navquery);
void NavCopySnapshot(NavPathSnapshotHolder& to, const NavPathSnapshotHolder& from);
void NavSetSnapshotAgentIndex(NavPathSnapshotHolder& holder, int index);
void NavReleaseSnapshot(NavPathSnapshotHolder& holder);

// Full path searches spread over frames: eight request slots served a
// bounded number of search iterations per update on one query of its own.
class NavPathQueue
{
public:
    static constexpr int kMaxQueue = 8;

    NavPathQueue() = default;
    ~NavPathQueue();
    NavPathQueue(const NavPathQueue&) = delete;
    NavPathQueue& operator=(const NavPathQueue&) = delete;

    bool init(int maxPathSize, int maxSearchNodes, const dtNavMesh* navMesh);
    // The request's handle, 0 when every slot is busy.
    int request(unsigned int startRef, unsigned int endRef, const float* startPos, const float* endPos, const dtQueryFilter& filter,
        bool debug);
    void update(int maxIters);
    NavStatus getRequestStatus(int handle) const;
    // Copies the path, hands over the snapshot (when one was kept and
    // snapshotOut is given) and frees the slot.
    NavStatus getPathResult(int handle, unsigned int* path, int* npath, int* stamp, NavPathSnapshotHolder* snapshotOut, int maxPath);
    void markStale(int handle);

    dtNavMeshQuery* getNavQuery() { return navquery; }
    int getNextHandle() const { return nextHandle; }
    // Where handle numbering goes on from, for checking how it wraps.
    void setNextHandle(int handle) { nextHandle = handle == 0 ? 1 : handle; }

private:
    struct Slot
    {
        int ref = 0;
        float startPos[3] = {0, 0, 0};
        float endPos[3] = {0, 0, 0};
        unsigned int startRef = 0;
        unsigned int endRef = 0;
        unsigned int* path = nullptr;
        int npath = 0;
        NavStatus status = 0;
        int keepAlive = 0;
        int stamp = 0;
        dtQueryFilter filter;
        uint8_t debug = 0;
        NavPathSnapshotHolder snapshot = nullptr;
        // Marked stale before its search began: the stamp stays 0.
        bool staleMarked = false;
    };
    void purge();
    Slot* findSlot(int handle);
    const Slot* findSlot(int handle) const;

    Slot queue[kMaxQueue];
    int nextHandle = 1;
    int maxPathSize = 0;
    int queueHead = 0;
    dtNavMeshQuery* navquery = nullptr;
    const dtNavMesh* navMesh = nullptr;
};
