#pragma once

#include <cstddef>

// Intrusive circular doubly linked list. Nodes live inside the listed objects,
// so joining, leaving and moving between lists never allocates and a node can
// leave its list without knowing which list that is.
//
// A node is in a list exactly when its previous link is set; a node in no list
// has both links null. A list's root node closes the circle: root.next is the
// first node, root.prev the last, and an empty root links to itself.

class ListElement
{
public:
    ListElement() = default;
    // Copies of a listed object are not listed: links are never copied.
    ListElement(const ListElement&) {}
    ListElement& operator=(const ListElement&) { return *this; }
    // A destroyed node must not leave dangling links in its list.
    ~ListElement() { RemoveFromList(); }

    bool IsInList() const { return m_Prev != nullptr; }

    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

    ListElement* GetPrev() const { return m_Prev; }
    ListElement* GetNext() const { return m_Next; }

private:
    friend class ListBase;
    friend class ListWalkerBase;

    ListElement* m_Prev = nullptr;
    ListElement* m_Next = nullptr;
};

// A list node that points back at the object holding it; used when one object
// takes part in several lists.
template<class T>
class ListNode : public ListElement
{
public:
    explicit ListNode(T* data = nullptr) : m_Data(data) {}

    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }
    T& operator*() const { return *m_Data; }
    T* operator->() const { return m_Data; }

private:
    T* m_Data;
};

class ListBase
{
public:
    ListBase() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~ListBase() { Clear(); }
    ListBase(const ListBase&) = delete;
    ListBase& operator=(const ListBase&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }

    // Appends the node, first taking it out of whatever list holds it (this one
    // included), so pushing a listed node moves it to the back of this list.
    void PushBack(ListElement& node)
    {
        if (&node == &m_Root)
            return;
        node.RemoveFromList();
        node.m_Prev = m_Root.m_Prev;
        node.m_Next = &m_Root;
        m_Root.m_Prev->m_Next = &node;
        m_Root.m_Prev = &node;
    }

    // Unlinks every node (each becomes "in no list") and empties the root.
    void Clear()
    {
        ListElement* node = m_Root.m_Next;
        while (node != &m_Root)
        {
            ListElement* next = node->m_Next;
            node->m_Prev = nullptr;
            node->m_Next = nullptr;
            node = next;
        }
        m_Root.m_Prev = m_Root.m_Next = &m_Root;
    }

    // Moves every node of `from` to the back of this list, in their order,
    // in constant time; `from` is left empty.
    void SpliceBack(ListBase& from)
    {
        if (&from == this || from.empty())
            return;
        ListElement* first = from.m_Root.m_Next;
        ListElement* last = from.m_Root.m_Prev;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
        from.m_Root.m_Prev = from.m_Root.m_Next = &from.m_Root;
    }

    ListElement* FirstElement() const { return m_Root.m_Next; }
    ListElement* LastElement() const { return m_Root.m_Prev; }
    const ListElement* Root() const { return &m_Root; }
    ListElement* Root() { return &m_Root; }

private:
    friend class ListWalkerBase;
    ListElement m_Root;
};

// A typed view of a list whose nodes are of type T (a ListNode<X> or a class
// derived from ListElement).
template<class T>
class List : public ListBase
{
public:
    class iterator
    {
    public:
        explicit iterator(ListElement* node = nullptr) : m_Node(node) {}
        T& operator*() const { return *static_cast<T*>(m_Node); }
        T* operator->() const { return static_cast<T*>(m_Node); }
        iterator& operator++()
        {
            m_Node = m_Node->GetNext();
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            m_Node = m_Node->GetNext();
            return old;
        }
        iterator& operator--()
        {
            m_Node = m_Node->GetPrev();
            return *this;
        }
        bool operator==(const iterator& o) const { return m_Node == o.m_Node; }
        bool operator!=(const iterator& o) const { return m_Node != o.m_Node; }

    private:
        ListElement* m_Node;
    };

    void push_back(T& node) { PushBack(node); }
    iterator begin() const { return iterator(FirstElement()); }
    iterator end() const { return iterator(const_cast<ListElement*>(Root())); }
    T& front() const { return *static_cast<T*>(FirstElement()); }
    T& back() const { return *static_cast<T*>(LastElement()); }
};

// Walks a list while the list may change under it: the nodes are moved onto a
// private root first and handed back to the list one by one, so a node removed
// during the walk is skipped when not yet reached, a node added during the walk
// is not visited, and the visited nodes keep their order.
class ListWalkerBase
{
public:
    explicit ListWalkerBase(ListBase& list) : m_List(list)
    {
        m_Root.m_Prev = m_Root.m_Next = &m_Root;
        if (list.empty())
            return;
        ListElement& root = list.m_Root;
        m_Root.m_Next = root.m_Next;
        m_Root.m_Prev = root.m_Prev;
        m_Root.m_Next->m_Prev = &m_Root;
        m_Root.m_Prev->m_Next = &m_Root;
        root.m_Prev = root.m_Next = &root;
    }
    // Nodes not yet handed out (the walk was cut short) end up in no list.
    ~ListWalkerBase()
    {
        ListElement* node = m_Root.m_Next;
        while (node != &m_Root)
        {
            ListElement* next = node->m_Next;
            node->m_Prev = nullptr;
            node->m_Next = nullptr;
            node = next;
        }
        m_Root.m_Prev = m_Root.m_Next = nullptr;
    }
    ListWalkerBase(const ListWalkerBase&) = delete;
    ListWalkerBase& operator=(const ListWalkerBase&) = delete;

protected:
    ListElement* NextElement()
    {
        if (m_Root.m_Next == &m_Root)
            return nullptr;
        ListElement* node = m_Root.m_Next;
        m_List.PushBack(*node);
        return node;
    }

private:
    ListBase& m_List;
    ListElement m_Root;
};

template<class T>
class ListWalker : public ListWalkerBase
{
public:
    explicit ListWalker(List<T>& list) : ListWalkerBase(list) {}
    T* Next() { return static_cast<T*>(NextElement()); }
};
