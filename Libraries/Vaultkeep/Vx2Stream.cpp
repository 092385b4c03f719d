#include "Libraries/Vaultkeep/Vx2Stream.h"
#include <cerrno>
#include <unistd.h>
#include "Libraries/Vaultkeep/Vx2Cache.h"
#include "Libraries/Vaultkeep/Vx2Crypto.h"
#include "Platform/Host/Preferences.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
Vx2ResourcesStream::Loader g_ResourceLoader = nullptr;

size_t ChunkSize(const Vx2Settings& settings)
{
    return settings.bufferSize > 0 ? size_t(settings.bufferSize) : 4098;
}

bool CopyChunked(Vx2ByteStream& from, Vx2ByteStream& to, size_t chunk)
{
    Vx2Bytes buffer(chunk);
    from.SetPosition(0);
    for (;;)
    {
        size_t n = from.Read(buffer.data(), buffer.size());
        if (n == 0)
            return true;
        if (!to.Write(buffer.data(), n))
            return false;
    }
}
}

std::unique_ptr<Vx2Stream> Vx2Stream::Create(const Vx2Settings& settings, Operation operation, Vx2Error& error)
{
    error = kVx2Ok;
    if (settings.filenameData.pathType == Vx2FilenameData::URL || settings.saveLocation == Vx2Settings::Memory)
    {
        std::unique_ptr<Vx2MemoryStream> s(new Vx2MemoryStream(settings));
        s->m_Stream.reset(new Vx2MemoryBytes());
        return s;
    }
    switch (settings.saveLocation)
    {
    case Vx2Settings::PlayerPrefs:
    {
        std::unique_ptr<Vx2PlayerPrefsStream> s(new Vx2PlayerPrefsStream(settings));
        if (operation == Read)
            error = s->Open();
        else
            s->m_Stream.reset(new Vx2MemoryBytes());
        if (error)
            return nullptr;
        return s;
    }
    case Vx2Settings::File:
    {
        std::unique_ptr<Vx2FileStream> s(new Vx2FileStream(settings));
        error = s->Open(operation);
        if (error)
            return nullptr;
        return s;
    }
    case Vx2Settings::Resources:
    {
        std::unique_ptr<Vx2ResourcesStream> s(new Vx2ResourcesStream(settings));
        error = s->Open();
        if (error)
            return nullptr;
        return s;
    }
    default:
        error = kVx2InvalidArgument;
        return nullptr;
    }
}

std::unique_ptr<Vx2Stream> Vx2Stream::Create(const uint8_t* bytes, size_t length, const Vx2Settings& settings)
{
    std::unique_ptr<Vx2MemoryStream> s(new Vx2MemoryStream(settings));
    s->m_Stream.reset(new Vx2MemoryBytes(bytes, length, true));
    return s;
}

Vx2Error Vx2Stream::ReadAllBytes(Vx2Bytes& out)
{
    m_Stream->SetPosition(0);
    int64_t length = m_Stream->Length();
    if (length > INT32_MAX)
        return kVx2Overflow;
    out.resize(size_t(length));
    size_t n = m_Stream->Read(out.data(), out.size());
    out.resize(n);
    return kVx2Ok;
}

bool Vx2Stream::CopyTo(Vx2ByteStream& destination, bool chunked)
{
    if (chunked)
        return CopyChunked(*m_Stream, destination, ChunkSize(m_Settings));
    Vx2Bytes all;
    if (ReadAllBytes(all) != kVx2Ok)
        return false;
    return destination.Write(all.data(), all.size());
}

// Files.

Vx2FileStream::~Vx2FileStream()
{
    // A low-memory writer that never stored leaves nothing behind.
    if (!m_TemporaryPath.empty())
    {
        m_Stream.reset();
        ::unlink(m_TemporaryPath.c_str());
    }
}

Vx2Error Vx2FileStream::Open(Operation operation)
{
    m_Operation = operation;
    const Vx2FilenameData& names = m_Settings.filenameData;
    // A group commit that died half-way is finished before anything reads or
    // replaces one of its files.
    Vx2FileSystem::CompleteInterruptedGroups(names.directoryPath());
    if (operation == Read)
    {
        if (m_Settings.optimizeMode == Vx2Settings::LowMemory)
        {
            std::unique_ptr<Vx2FileBytes> file(new Vx2FileBytes());
            if (!file->Open(names.filePath, Vx2FileBytes::kOpenExisting))
                return errno == ENOENT ? kVx2NotFound : kVx2IOError;
            m_Stream = std::move(file);
            return kVx2Ok;
        }
        Vx2Bytes bytes;
        int error = 0;
        if (!Vx2FileSystem::ReadWholeFile(names.filePath, bytes, error))
            return error == ENOENT ? kVx2NotFound : kVx2IOError;
        std::unique_ptr<Vx2MemoryBytes> memory(new Vx2MemoryBytes());
        memory->Write(bytes.data(), bytes.size());
        memory->SetPosition(0);
        m_Stream = std::move(memory);
        return kVx2Ok;
    }
    if (m_Settings.optimizeMode == Vx2Settings::LowMemory)
    {
        std::string folder = names.directoryPath();
        if (!Vx2FileSystem::CreateFolder(folder))
            return kVx2IOError;
        int fd = Vx2FileSystem::CreateTemporaryBeside(folder, Vx2FileSystem::NameOf(names.filePath), m_TemporaryPath);
        if (fd < 0)
            return kVx2IOError;
        std::unique_ptr<Vx2FileBytes> file(new Vx2FileBytes());
        file->Adopt(fd, m_TemporaryPath);
        m_Stream = std::move(file);
        return kVx2Ok;
    }
    m_Stream.reset(new Vx2MemoryBytes());
    return kVx2Ok;
}

bool Vx2FileStream::MayRequireOverwrite()
{
    return Vx2FileSystem::IsFile(m_Settings.filenameData.filePath);
}

Vx2Error Vx2FileStream::Store()
{
    if (m_Operation != Write)
        return kVx2InvalidArgument;
    const std::string& path = m_Settings.filenameData.filePath;
    std::string folder = m_Settings.filenameData.directoryPath();
    if (!Vx2FileSystem::CreateFolder(folder))
        return kVx2IOError;
    Vx2Cache::DeleteCachedFile(path);
    bool append = m_Settings.fileMode == Vx2Settings::Append && Vx2FileSystem::IsFile(path);
    bool lowMemory = m_Settings.optimizeMode == Vx2Settings::LowMemory;

    if (lowMemory && !append)
    {
        // The written bytes already sit in a temporary file beside the save.
        int fd = static_cast<Vx2FileBytes&>(*m_Stream).Release();
        std::string temporary = m_TemporaryPath;
        m_TemporaryPath.clear();
        m_Stream.reset(new Vx2MemoryBytes());
        return Vx2FileSystem::CommitTemporary(fd, temporary, path) ? kVx2Ok : kVx2IOError;
    }
    if (!lowMemory && !append)
    {
        Vx2Bytes all;
        if (Vx2Error e = ReadAllBytes(all))
            return e;
        return Vx2FileSystem::ReplaceFileContents(path, all.data(), all.size()) ? kVx2Ok : kVx2IOError;
    }

    // Appending: the old bytes, then the new ones, into a fresh temporary file.
    std::string temporary;
    int fd = Vx2FileSystem::CreateTemporaryBeside(folder, Vx2FileSystem::NameOf(path), temporary);
    if (fd < 0)
        return kVx2IOError;
    Vx2FileBytes out;
    out.Adopt(fd, temporary);
    Vx2FileBytes old;
    bool ok = old.Open(path, Vx2FileBytes::kOpenExisting) && CopyChunked(old, out, ChunkSize(m_Settings)) && CopyTo(out, lowMemory);
    old.Close();
    fd = out.Release();
    if (!ok)
    {
        ::close(fd);
        ::unlink(temporary.c_str());
        return kVx2IOError;
    }
    return Vx2FileSystem::CommitTemporary(fd, temporary, path) ? kVx2Ok : kVx2IOError;
}

// Memory.

Vx2Error Vx2MemoryStream::Store()
{
    Vx2MemoryBytes copy;
    if (!CopyTo(copy, m_Settings.optimizeMode == Vx2Settings::LowMemory))
        return kVx2IOError;
    m_StoredBytes = copy.Bytes();
    m_HasStored = true;
    return kVx2Ok;
}

Vx2Error Vx2MemoryStream::ReadAllBytes(Vx2Bytes& out)
{
    if (m_HasStored)
    {
        out = m_StoredBytes;
        return kVx2Ok;
    }
    return Vx2Stream::ReadAllBytes(out);
}

// Preferences.

Vx2Error Vx2PlayerPrefsStream::Open()
{
    const std::string& key = m_Settings.filenameData.playerPrefsPath;
    std::unique_ptr<Vx2MemoryBytes> memory(new Vx2MemoryBytes());
    PreferenceStore& store = GetPreferenceStore();
    if (store.HasKey(key))
    {
        TalvernSecurity::Bytes bytes;
        if (!TalvernSecurity::Base64Decode(store.GetString(key, std::string()), bytes))
            return kVx2InvalidArgument;
        // Trailing zero bytes are kept: raw data may end in them, and the tag
        // walk stops at a zero byte by itself.
        memory->Write(bytes.data(), bytes.size());
        memory->SetPosition(0);
    }
    m_Stream = std::move(memory);
    return kVx2Ok;
}

bool Vx2PlayerPrefsStream::MayRequireOverwrite()
{
    return m_Settings.filenameData.HasTag() && GetPreferenceStore().HasKey(m_Settings.filenameData.playerPrefsPath);
}

void Vx2PlayerPrefsStream::StoreRaw(const std::string& key, const uint8_t* data, size_t length)
{
    GetPreferenceStore().SetString(key, TalvernSecurity::Base64Encode(data, length));
}

Vx2Error Vx2PlayerPrefsStream::AppendRaw(const std::string& key, const uint8_t* data, size_t length)
{
    PreferenceStore& store = GetPreferenceStore();
    if (!store.HasKey(key))
    {
        StoreRaw(key, data, length);
        return kVx2Ok;
    }
    TalvernSecurity::Bytes bytes;
    if (!TalvernSecurity::Base64Decode(store.GetString(key, std::string()), bytes))
        return kVx2InvalidArgument;
    bytes.insert(bytes.end(), data, data + length);
    StoreRaw(key, bytes.data(), bytes.size());
    return kVx2Ok;
}

Vx2Error Vx2PlayerPrefsStream::Store()
{
    Vx2Bytes all;
    if (Vx2Error e = ReadAllBytes(all))
        return e;
    const std::string& key = m_Settings.filenameData.playerPrefsPath;
    if (m_Settings.fileMode == Vx2Settings::Append)
        return AppendRaw(key, all.data(), all.size());
    StoreRaw(key, all.data(), all.size());
    return kVx2Ok;
}

// Resources.

void Vx2ResourcesStream::SetLoader(Loader loader) { g_ResourceLoader = loader; }
Vx2ResourcesStream::Loader Vx2ResourcesStream::GetLoader() { return g_ResourceLoader; }

Vx2Error Vx2ResourcesStream::Open()
{
    if (m_Settings.filenameData.extension != ".bytes")
        ErrorString("Vaultkeep 2 Error: Can only load files from Resources with the extension '.bytes'.");
    Vx2Bytes bytes;
    if (!g_ResourceLoader || !g_ResourceLoader(m_Settings.filenameData.resourcesPath(), bytes))
    {
        ErrorString(kVx2DoesNotExistMessage);
        return kVx2NotFound;
    }
    m_Stream.reset(new Vx2MemoryBytes(bytes.data(), bytes.size(), true));
    return kVx2Ok;
}

Vx2Error Vx2ResourcesStream::Store()
{
    ErrorString("Vaultkeep 2 Error: You cannot save to Resources at runtime.");
    return kVx2Ok;
}

bool Vx2ResourcesStream::MayRequireOverwrite()
{
    ErrorString("Vaultkeep 2 Error: You cannot save to Resources at runtime.");
    return false;
}
