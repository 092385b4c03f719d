#pragma once
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Vx2.h"

// Saves to several files that reach the disk as one: after a crash at any
// point every file of the group holds its old content or every file its new
// one. The saves are staged (each merged with what its file holds, as a
// single save is) and nothing touches the disk until Commit. Members are
// plain files of one folder, each at most once, in the default file mode;
// any other save fails the group, which then writes nothing.
class Vx2Group
{
public:
    template<class T>
    Vx2Error Save(const T& value, const std::string& identifier, const Vx2Settings* settings = nullptr)
    {
        return Stage(identifier, settings, [&](Vx2Writer& w, const std::string& tag) { Vx2Tagged::WriteValue(w, tag, value); });
    }
    template<class T>
    Vx2Error SaveList(const std::vector<T>& value, const std::string& identifier, const Vx2Settings* settings = nullptr)
    {
        return Stage(identifier, settings, [&](Vx2Writer& w, const std::string& tag) { Vx2Tagged::WriteSequence(w, tag, Vx2Keys::_List, value); });
    }
    template<class T>
    Vx2Error SaveArray(const std::vector<T>& value, const std::string& identifier, const Vx2Settings* settings = nullptr)
    {
        return Stage(identifier, settings, [&](Vx2Writer& w, const std::string& tag) { Vx2Tagged::WriteArray(w, tag, value); });
    }

    // Writes the staged files as one group; the first failure of a stage or
    // of the commit. A group commits once; it is empty afterwards.
    Vx2Error Commit();
    size_t Size() const { return m_Files.size(); }

private:
    struct File
    {
        std::string path;
        Vx2Bytes bytes;
    };

    template<class Write>
    Vx2Error Stage(const std::string& identifier, const Vx2Settings* settings, Write&& write)
    {
        if (m_Error)
            return m_Error;
        Vx2Settings s = Vx2::SettingsFor(identifier, settings);
        if (Vx2Error error = Admit(s))
            return Fail(error);
        Vx2Writer writer(s);
        if (writer.Status())
            return Fail(writer.Status());
        write(writer, writer.settings.tag());
        if (Vx2Error error = writer.Merge(true))
            return Fail(error);
        File file;
        file.path = s.filenameData.filePath;
        if (Vx2Error error = writer.Stream().ReadAllBytes(file.bytes))
            return Fail(error);
        m_Files.push_back(std::move(file));
        return kVx2Ok;
    }
    // Checks that the settings name a file the group can take and keeps the
    // whole content in memory.
    Vx2Error Admit(Vx2Settings& settings) const;
    Vx2Error Fail(Vx2Error error)
    {
        if (m_Error == kVx2Ok)
            m_Error = error;
        return m_Error;
    }

    std::vector<File> m_Files;
    Vx2Error m_Error = kVx2Ok;
};
