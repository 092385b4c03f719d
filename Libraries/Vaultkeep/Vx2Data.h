#pragma once
#include <map>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Vx2Collections.h"

// Every entry of a content, read without knowing the types in advance.
struct Vx2DataEntry
{
    Vx2Keys::Key kind = Vx2Keys::_Null;
    // The value, or the elements in stored order (stacks bottom first).
    std::vector<Vx2Value> values;
    // The dictionary's keys, pairwise with `values`.
    std::vector<Vx2Value> keys;
};

class Vx2Data
{
public:
    // Reads every entry of the reader's content (a later copy of a tag
    // replaces an earlier one).
    Vx2Error ReadAll(Vx2Reader& reader);

    // A tag keeps the place where it was first added; a later value of it
    // replaces the earlier one there.
    void Add(const std::string& tag, Vx2DataEntry entry);
    bool TagExists(const std::string& tag) const { return loadedData.count(tag) != 0; }
    // In the order the tags were first added (file order after ReadAll).
    std::vector<std::string> GetTags() const { return m_Order; }

    // Typed loaders; kVx2NotFound (logged) for a missing tag, kVx2TypeMismatch
    // for another kind or element type.
    template<class T>
    Vx2Error Load(const std::string& tag, T& out) const
    {
        const Vx2DataEntry* e = Find(tag);
        if (!e)
            return kVx2NotFound;
        if (e->kind != Vx2Keys::_Null || e->values.size() != 1)
            return kVx2TypeMismatch;
        return Convert(e->values[0], out);
    }
    template<class T>
    Vx2Error LoadArray(const std::string& tag, std::vector<T>& out) const { return LoadElements(tag, Vx2Keys::_NativeArray, out); }
    template<class T>
    Vx2Error LoadList(const std::string& tag, std::vector<T>& out) const { return LoadElements(tag, Vx2Keys::_List, out); }
    template<class T>
    Vx2Error LoadQueue(const std::string& tag, std::deque<T>& out) const { return LoadElements(tag, Vx2Keys::_Queue, out); }
    template<class T>
    Vx2Error LoadStack(const std::string& tag, std::vector<T>& out) const { return LoadElements(tag, Vx2Keys::_Stack, out); }
    template<class Set>
    Vx2Error LoadHashSet(const std::string& tag, Set& out) const
    {
        std::vector<typename Set::value_type> items;
        Vx2Error error = LoadElements(tag, Vx2Keys::_HashSet, items);
        out.clear();
        out.insert(items.begin(), items.end());
        return error;
    }
    template<class Map>
    Vx2Error LoadDictionary(const std::string& tag, Map& out) const
    {
        out.clear();
        const Vx2DataEntry* e = Find(tag);
        if (!e)
            return kVx2NotFound;
        if (e->kind != Vx2Keys::_Dictionary)
            return kVx2TypeMismatch;
        for (size_t i = 0; i < e->values.size(); ++i)
        {
            typename Map::key_type k{};
            typename Map::mapped_type v{};
            if (Convert(e->keys[i], k) || Convert(e->values[i], v))
                return kVx2TypeMismatch;
            out.emplace(std::move(k), std::move(v));
        }
        return kVx2Ok;
    }

    std::map<std::string, Vx2DataEntry> loadedData;

private:
    std::vector<std::string> m_Order;
    const Vx2DataEntry* Find(const std::string& tag) const;
    template<class T>
    static Vx2Error Convert(const Vx2Value& value, T& out)
    {
        const T* v = std::get_if<T>(&value);
        if (!v)
            return kVx2TypeMismatch;
        out = *v;
        return kVx2Ok;
    }
    template<class Seq>
    Vx2Error LoadElements(const std::string& tag, Vx2Keys::Key kind, Seq& out) const
    {
        out.clear();
        const Vx2DataEntry* e = Find(tag);
        if (!e)
            return kVx2NotFound;
        if (e->kind != kind)
            return kVx2TypeMismatch;
        for (const Vx2Value& value : e->values)
        {
            typename Seq::value_type item{};
            if (Convert(value, item))
                return kVx2TypeMismatch;
            out.push_back(std::move(item));
        }
        return kVx2Ok;
    }
};
