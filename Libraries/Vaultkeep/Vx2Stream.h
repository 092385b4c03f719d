#pragma once
#include <memory>
#include "Libraries/Vaultkeep/Vx2ByteStream.h"
#include "Libraries/Vaultkeep/Vx2Error.h"
#include "Libraries/Vaultkeep/Vx2Settings.h"

// The bytes of one save location while a writer or reader works on them, and
// how they are brought in and committed.
class Vx2Stream
{
public:
    enum Operation { Read = 0, Write = 1 };

    // The stream the settings select; null with `error` set when the location
    // cannot be opened (a missing file gives kVx2NotFound).
    static std::unique_ptr<Vx2Stream> Create(const Vx2Settings& settings, Operation operation, Vx2Error& error);
    // A memory stream over a copy of the bytes.
    static std::unique_ptr<Vx2Stream> Create(const uint8_t* bytes, size_t length, const Vx2Settings& settings);

    virtual ~Vx2Stream() = default;
    virtual Vx2Error Store() = 0;
    virtual bool MayRequireOverwrite() = 0;
    virtual Vx2Error ReadAllBytes(Vx2Bytes& out);

    Vx2ByteStream& Bytes() { return *m_Stream; }
    int64_t Length() const { return m_Stream->Length(); }
    const Vx2Settings& Settings() const { return m_Settings; }

protected:
    explicit Vx2Stream(const Vx2Settings& settings) : m_Settings(settings) {}
    // Copies the whole content to `destination`, in one piece or in chunks.
    bool CopyTo(Vx2ByteStream& destination, bool chunked);

    Vx2Settings m_Settings;
    std::unique_ptr<Vx2ByteStream> m_Stream;
};

class Vx2FileStream : public Vx2Stream
{
public:
    ~Vx2FileStream() override;
    Vx2Error Store() override;
    bool MayRequireOverwrite() override;
    const std::string& TemporaryPath() const { return m_TemporaryPath; }

private:
    friend class Vx2Stream;
    explicit Vx2FileStream(const Vx2Settings& settings) : Vx2Stream(settings) {}
    Vx2Error Open(Operation operation);

    Operation m_Operation = Read;
    std::string m_TemporaryPath;
};

class Vx2MemoryStream : public Vx2Stream
{
public:
    Vx2Error Store() override;
    bool MayRequireOverwrite() override { return false; }
    Vx2Error ReadAllBytes(Vx2Bytes& out) override;
    bool HasStoredBytes() const { return m_HasStored; }

private:
    friend class Vx2Stream;
    explicit Vx2MemoryStream(const Vx2Settings& settings) : Vx2Stream(settings) {}
    Vx2Bytes m_StoredBytes;
    bool m_HasStored = false;
};

class Vx2PlayerPrefsStream : public Vx2Stream
{
public:
    Vx2Error Store() override;
    bool MayRequireOverwrite() override;
    // Raw forms: the key holds the Base64 text of the bytes.
    static void StoreRaw(const std::string& key, const uint8_t* data, size_t length);
    static Vx2Error AppendRaw(const std::string& key, const uint8_t* data, size_t length);

private:
    friend class Vx2Stream;
    explicit Vx2PlayerPrefsStream(const Vx2Settings& settings) : Vx2Stream(settings) {}
    Vx2Error Open();
};

// Assets shipped with the application; read only. The engine installs the
// loader; without one every asset is missing.
class Vx2ResourcesStream : public Vx2Stream
{
public:
    using Loader = bool (*)(const std::string& resourcesPath, Vx2Bytes& out);
    static void SetLoader(Loader loader);
    static Loader GetLoader();

    Vx2Error Store() override;
    bool MayRequireOverwrite() override;

private:
    friend class Vx2Stream;
    explicit Vx2ResourcesStream(const Vx2Settings& settings) : Vx2Stream(settings) {}
    Vx2Error Open();
};
