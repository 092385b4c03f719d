#pragma once
#include <cstdint>

// One node of a search: a polygon or connection reached at `pos` with
// `cost` from the start and `total` = cost + heuristic.
struct NavNode
{
    float pos[3];
    float cost;
    float total;
    // The path search's estimate from this node to its goal, kept from the
    // first time the node is reached: it depends on the node and the goal
    // alone, and each later visit would only compute it again.
    float heuristic;
    // Low 30 bits: the parent's index + 1 (0 = none); bit 30 open, bit 31 closed.
    uint32_t flags;
    unsigned int id;

    static constexpr uint32_t kParentMask = 0x3fffffffu;
    static constexpr uint32_t kOpen = 1u << 30;
    static constexpr uint32_t kClosed = 1u << 31;

    uint32_t parentIndexPlusOne() const { return flags & kParentMask; }
    void setParentIndexPlusOne(uint32_t parent) { flags = (flags & ~kParentMask) | (parent & kParentMask); }
    bool isOpen() const { return (flags & kOpen) != 0; }
    bool isClosed() const { return (flags & kClosed) != 0; }
};

// The nodes of a search, found by reference through a hash of chains.
class NavNodePool
{
public:
    static constexpr uint16_t kNullIndex = 0xffff;
    // At most 65535 nodes: chains are 16-bit. hashSize is a power of two.
    static NavNodePool* create(int maxNodes, int hashSize);
    static void destroy(NavNodePool* pool);

    void clear();
    // The node of `id`, or a fresh one (null when the pool is full).
    NavNode* getNode(unsigned int id);
    NavNode* findNode(unsigned int id) const;
    NavNode* getNodeAtIdx(uint32_t indexPlusOne) const { return indexPlusOne == 0 ? nullptr : &m_nodes[indexPlusOne - 1]; }
    uint32_t getNodeIdx(const NavNode* node) const { return node == nullptr ? 0 : uint32_t(node - m_nodes) + 1; }
    int getMaxNodes() const { return m_maxNodes; }
    int getHashSize() const { return m_hashSize; }
    int getNodeCount() const { return m_nodeCount; }
    // The hash chains, for walking every node: the first node index of a
    // bucket and the next in its chain (kNullIndex ends both).
    uint16_t getFirst(int bucket) const { return m_first[bucket]; }
    uint16_t getNext(int index) const { return m_next[index]; }

private:
    NavNodePool() = default;
    NavNode* m_nodes = nullptr;
    uint16_t* m_first = nullptr;
    uint16_t* m_next = nullptr;
    int m_maxNodes = 0;
    int m_hashSize = 0;
    int m_nodeCount = 0;
};

// A binary min-heap of nodes on their totals.
class NavNodeQueue
{
public:
    static NavNodeQueue* create(int capacity);
    static void destroy(NavNodeQueue* queue);

    void clear() { m_size = 0; }
    bool empty() const { return m_size == 0; }
    int size() const { return m_size; }
    NavNode* top() const { return m_heap[0]; }
    NavNode* pop();
    // False when the heap is full.
    bool push(NavNode* node);
    // Moves a node whose total went down up to its place.
    void modify(NavNode* node);

private:
    NavNodeQueue() = default;
    void bubbleUp(int i, NavNode* node);
    void trickleDown(int i, NavNode* node);
    NavNode** m_heap = nullptr;
    int m_capacity = 0;
    int m_size = 0;
};

// The chain hash of a reference.
uint32_t NavHashRef(uint32_t a);
