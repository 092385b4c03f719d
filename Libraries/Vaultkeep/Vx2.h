#pragma once
#include <deque>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Vx2Collections.h"
#include "Libraries/Vaultkeep/Vx2Data.h"
#include "Libraries/Vaultkeep/Vx2File.h"

// The library's entry points. Each call builds its settings from the
// identifier (or from a copy of the given settings with the identifier parsed
// into it; the caller's object never changes), opens one writer or reader,
// does one thing and closes it on every path.
namespace Vx2
{
Vx2Settings SettingsFor(const std::string& identifier, const Vx2Settings* settings);

template<class Write>
Vx2Error SaveWith(const std::string& identifier, const Vx2Settings* settings, Write&& write)
{
    Vx2Writer writer(SettingsFor(identifier, settings));
    // A writer without a stream (an unknown location) takes no entry.
    if (writer.Status())
        return writer.Status();
    write(writer, writer.settings.tag());
    if (writer.Status())
        return writer.Status();
    return writer.Save(true);
}

template<class Read>
Vx2Error LoadWith(const std::string& identifier, const Vx2Settings* settings, Read&& read)
{
    Vx2Reader reader(SettingsFor(identifier, settings));
    if (reader.Status())
        return reader.Status();
    return read(reader, reader.settings.tag());
}

template<class T>
Vx2Error Save(const T& value, const std::string& identifier, const Vx2Settings* settings = nullptr)
{
    return SaveWith(identifier, settings, [&](Vx2Writer& w, const std::string& tag) { Vx2Tagged::WriteValue(w, tag, value); });
}
template<class T>
Vx2Error SaveArray(const std::vector<T>& value, const std::string& identifier, const Vx2Settings* settings = nullptr)
{
    return SaveWith(identifier, settings, [&](Vx2Writer& w, const std::string& tag) { Vx2Tagged::WriteArray(w, tag, value); });
}
template<class T>
Vx2Error Save2DArray(const Vx2Array2D<T>& value, const std::string& identifier, const Vx2Settings* settings = nullptr)
{
    return SaveWith(identifier, settings, [&](Vx2Writer& w, const std::string& tag) { Vx2Tagged::Write2DArray(w, tag, value); });
}
template<class T>
Vx2Error SaveList(const std::vector<T>& value, const std::string& identifier, const Vx2Settings* settings = nullptr)
{
    return SaveWith(identifier, settings, [&](Vx2Writer& w, const std::string& tag) { Vx2Tagged::WriteSequence(w, tag, Vx2Keys::_List, value); });
}
template<class Set>
Vx2Error SaveHashSet(const Set& value, const std::string& identifier, const Vx2Settings* settings = nullptr)
{
    return SaveWith(identifier, settings, [&](Vx2Writer& w, const std::string& tag) { Vx2Tagged::WriteSequence(w, tag, Vx2Keys::_HashSet, value); });
}
template<class T>
Vx2Error SaveQueue(const std::deque<T>& value, const std::string& identifier, const Vx2Settings* settings = nullptr)
{
    return SaveWith(identifier, settings, [&](Vx2Writer& w, const std::string& tag) { Vx2Tagged::WriteSequence(w, tag, Vx2Keys::_Queue, value); });
}
// A stack as a vector, bottom first (its back is the top).
template<class T>
Vx2Error SaveStack(const std::vector<T>& value, const std::string& identifier, const Vx2Settings* settings = nullptr)
{
    return SaveWith(identifier, settings, [&](Vx2Writer& w, const std::string& tag) { Vx2Tagged::WriteSequence(w, tag, Vx2Keys::_Stack, value); });
}
template<class Map>
Vx2Error SaveDictionary(const Map& value, const std::string& identifier, const Vx2Settings* settings = nullptr)
{
    return SaveWith(identifier, settings, [&](Vx2Writer& w, const std::string& tag) { Vx2Tagged::WriteDictionary(w, tag, value); });
}

template<class T>
Vx2Error Load(const std::string& identifier, T& out, const Vx2Settings* settings = nullptr)
{
    return LoadWith(identifier, settings, [&](Vx2Reader& r, const std::string& tag) { return Vx2Tagged::ReadValue(r, tag, out); });
}
template<class T>
Vx2Error LoadArray(const std::string& identifier, std::vector<T>& out, const Vx2Settings* settings = nullptr)
{
    return LoadWith(identifier, settings, [&](Vx2Reader& r, const std::string& tag) { return Vx2Tagged::ReadArray(r, tag, out); });
}
template<class T>
Vx2Error Load2DArray(const std::string& identifier, Vx2Array2D<T>& out, const Vx2Settings* settings = nullptr)
{
    return LoadWith(identifier, settings, [&](Vx2Reader& r, const std::string& tag) { return Vx2Tagged::Read2DArray(r, tag, out); });
}
template<class T>
Vx2Error LoadList(const std::string& identifier, std::vector<T>& out, const Vx2Settings* settings = nullptr)
{
    return LoadWith(identifier, settings, [&](Vx2Reader& r, const std::string& tag) {
        return Vx2Tagged::ReadSequence(r, tag, Vx2Keys::_List, out, [](auto& c, T&& e) { c.push_back(std::move(e)); return true; });
    });
}
template<class Set>
Vx2Error LoadHashSet(const std::string& identifier, Set& out, const Vx2Settings* settings = nullptr)
{
    return LoadWith(identifier, settings, [&](Vx2Reader& r, const std::string& tag) {
        return Vx2Tagged::ReadSequence(r, tag, Vx2Keys::_HashSet, out, [](auto& c, typename Set::value_type&& e) { c.insert(std::move(e)); return true; });
    });
}
template<class T>
Vx2Error LoadQueue(const std::string& identifier, std::deque<T>& out, const Vx2Settings* settings = nullptr)
{
    return LoadWith(identifier, settings, [&](Vx2Reader& r, const std::string& tag) {
        return Vx2Tagged::ReadSequence(r, tag, Vx2Keys::_Queue, out, [](auto& c, T&& e) { c.push_back(std::move(e)); return true; });
    });
}
template<class T>
Vx2Error LoadStack(const std::string& identifier, std::vector<T>& out, const Vx2Settings* settings = nullptr)
{
    return LoadWith(identifier, settings, [&](Vx2Reader& r, const std::string& tag) {
        return Vx2Tagged::ReadSequence(r, tag, Vx2Keys::_Stack, out, [](auto& c, T&& e) { c.push_back(std::move(e)); return true; });
    });
}
template<class Map>
Vx2Error LoadDictionary(const std::string& identifier, Map& out, const Vx2Settings* settings = nullptr)
{
    return LoadWith(identifier, settings, [&](Vx2Reader& r, const std::string& tag) { return Vx2Tagged::ReadDictionary(r, tag, out); });
}

// Untyped operations.
Vx2Error SaveRaw(const uint8_t* bytes, size_t length, const std::string& identifier, const Vx2Settings* settings = nullptr);
Vx2Error SaveRaw(const std::string& text, const std::string& identifier, const Vx2Settings* settings = nullptr);
Vx2Error AppendRaw(const uint8_t* bytes, size_t length, const std::string& identifier, const Vx2Settings* settings = nullptr);
Vx2Error AppendRaw(const std::string& text, const std::string& identifier, const Vx2Settings* settings = nullptr);
Vx2Error LoadRaw(const std::string& identifier, Vx2Bytes& out, const Vx2Settings* settings = nullptr);
Vx2Error LoadAll(const std::string& identifier, Vx2Data& out, const Vx2Settings* settings = nullptr);
Vx2Error CacheFile(const std::string& identifier);
Vx2Error Exists(const std::string& identifier, bool& exists, const Vx2Settings* settings = nullptr);
Vx2Error Delete(const std::string& identifier, const Vx2Settings* settings = nullptr);
Vx2Error DeleteDefaultFolder();
Vx2Error Rename(const std::string& identifier, const std::string& newIdentifier, const Vx2Settings* settings = nullptr);
Vx2Error GetFiles(const std::string& identifier, std::vector<std::string>& out, const Vx2Settings* settings = nullptr);
Vx2Error GetFiles(const std::string& identifier, const std::string& extension, std::vector<std::string>& out);
Vx2Error GetFolders(const std::string& identifier, std::vector<std::string>& out, const Vx2Settings* settings = nullptr);
Vx2Error GetTags(const std::string& identifier, std::vector<std::string>& out, const Vx2Settings* settings = nullptr);
}
