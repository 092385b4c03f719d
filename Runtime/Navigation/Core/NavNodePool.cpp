/*
 * Provides the two stores a graph search runs on: a fixed block of nodes found by reference, and a
 * binary heap that gives back the node with the lowest total. The heap holds bare pointers and
 * owns no nodes, so clearing or destroying the pool calls for emptying the queue as well. Both are
 * sized once in create, which returns null on a bad size or a failed allocation, and neither grows
 * afterwards.
 */
#include "Runtime/Navigation/Core/NavNodePool.h"
#include <cstring>
#include <new>
#include "Runtime/Navigation/Core/NavMemory.h"

uint32_t NavHashRef(uint32_t a)
{
    a += ~(a << 15);
    a ^= (a >> 10);
    a += (a << 3);
    a ^= (a >> 6);
    a += ~(a << 11);
    a ^= (a >> 16);
    return a;
}

NavNodePool* NavNodePool::create(int maxNodes, int hashSize)
{
    // Buckets are picked by masking with hashSize - 1, which reaches all of them only for a power
    // of two. With at most 65535 nodes the highest index is 65534, so 0xffff stays free to end a
    // chain.
    if (maxNodes < 1 || maxNodes > 65535 || hashSize < 1 || (hashSize & (hashSize - 1)) != 0)
        return nullptr;
    void* memory = NavAlloc(sizeof(NavNodePool));
    if (memory == nullptr)
        return nullptr;
    NavNodePool* pool = new (memory) NavNodePool();
    pool->m_nodes = static_cast<NavNode*>(NavAlloc(sizeof(NavNode) * size_t(maxNodes)));
    pool->m_next = static_cast<uint16_t*>(NavAlloc(sizeof(uint16_t) * size_t(maxNodes)));
    pool->m_first = static_cast<uint16_t*>(NavAlloc(sizeof(uint16_t) * size_t(hashSize)));
    if (pool->m_nodes == nullptr || pool->m_next == nullptr || pool->m_first == nullptr)
    {
        destroy(pool);
        return nullptr;
    }
    pool->m_maxNodes = maxNodes;
    pool->m_hashSize = hashSize;
    std::memset(pool->m_next, 0xff, sizeof(uint16_t) * size_t(maxNodes));
    pool->clear();
    return pool;
}

void NavNodePool::destroy(NavNodePool* pool)
{
    if (pool == nullptr)
        return;
    NavFree(pool->m_nodes);
    NavFree(pool->m_next);
    NavFree(pool->m_first);
    pool->~NavNodePool();
    NavFree(pool);
}

void NavNodePool::clear()
{
    // Resetting the bucket heads is enough: old entries become unreachable, and getNode rewrites
    // each slot as it hands it out again.
    std::memset(m_first, 0xff, sizeof(uint16_t) * size_t(m_hashSize));
    m_nodeCount = 0;
}

NavNode* NavNodePool::findNode(unsigned int id) const
{
    const uint32_t bucket = NavHashRef(id) & uint32_t(m_hashSize - 1);
    for (uint16_t i = m_first[bucket]; i != kNullIndex; i = m_next[i])
        if (m_nodes[i].id == id)
            return &m_nodes[i];
    return nullptr;
}

NavNode* NavNodePool::getNode(unsigned int id)
{
    const uint32_t bucket = NavHashRef(id) & uint32_t(m_hashSize - 1);
    for (uint16_t i = m_first[bucket]; i != kNullIndex; i = m_next[i])
        if (m_nodes[i].id == id)
            return &m_nodes[i];
    if (m_nodeCount >= m_maxNodes)
        return nullptr;
    const uint16_t i = uint16_t(m_nodeCount++);
    NavNode* node = &m_nodes[i];
    node->pos[0] = node->pos[1] = node->pos[2] = 0.0f;
    node->cost = 0.0f;
    node->total = 0.0f;
    node->heuristic = 0.0f;
    node->flags = 0;
    node->id = id;
    // The link must be set before the head is overwritten, or the rest of the chain is lost.
    m_next[i] = m_first[bucket];
    m_first[bucket] = i;
    return node;
}

NavNodeQueue* NavNodeQueue::create(int capacity)
{
    if (capacity < 1)
        return nullptr;
    void* memory = NavAlloc(sizeof(NavNodeQueue));
    if (memory == nullptr)
        return nullptr;
    NavNodeQueue* queue = new (memory) NavNodeQueue();
    queue->m_heap = static_cast<NavNode**>(NavAlloc(sizeof(NavNode*) * (size_t(capacity) + 1)));
    if (queue->m_heap == nullptr)
    {
        destroy(queue);
        return nullptr;
    }
    queue->m_capacity = capacity;
    return queue;
}

void NavNodeQueue::destroy(NavNodeQueue* queue)
{
    if (queue == nullptr)
        return;
    NavFree(queue->m_heap);
    queue->~NavNodeQueue();
    NavFree(queue);
}

void NavNodeQueue::bubbleUp(int i, NavNode* node)
{
    int parent = (i - 1) / 2;
    while (i > 0 && m_heap[parent]->total > node->total)
    {
        m_heap[i] = m_heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_heap[i] = node;
}

// The hole sinks to a leaf along the smaller children without looking at node; bubbleUp then lifts
// node from there to its place.
void NavNodeQueue::trickleDown(int i, NavNode* node)
{
    int child = i * 2 + 1;
    while (child < m_size)
    {
        if (child + 1 < m_size && m_heap[child]->total > m_heap[child + 1]->total)
            ++child;
        m_heap[i] = m_heap[child];
        i = child;
        child = i * 2 + 1;
    }
    bubbleUp(i, node);
}

NavNode* NavNodeQueue::pop()
{
    if (m_size == 0)
        return nullptr;
    NavNode* result = m_heap[0];
    --m_size;
    // The last entry, now just past the end, refills the root.
    if (m_size > 0)
        trickleDown(0, m_heap[m_size]);
    return result;
}

bool NavNodeQueue::push(NavNode* node)
{
    // One slot more than the pool has nodes: a full pool always fits.
    if (m_size > m_capacity)
        return false;
    ++m_size;
    bubbleUp(m_size - 1, node);
    return true;
}

void NavNodeQueue::modify(NavNode* node)
{
    // Nodes do not record their heap position, hence the scan. A raised total is not handled, as
    // nothing here moves a node down; a node not in the heap is ignored.
    for (int i = 0; i < m_size; ++i)
        if (m_heap[i] == node)
        {
            bubbleUp(i, node);
            return;
        }
}
