/*
 * Keeps typed values in a map in memory and carries them to and from a line-based text file.
 * Loading runs once, from the constructor, through the parser, the line reader and the unescaper;
 * saving runs the other way, through the formatter and the atomic replace. The setters and deletes
 * change only the map and raise m_Dirty, so the disk sees nothing until Sync. One mutex guards the
 * map and both flags in the public calls, and keys pass through StoredKey on the way in, so
 * lookups must use it too.
 */
#include "Platform/Host/FilePreferenceStore.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringUtilities.h"

namespace
{
// The first line of a file has to match this byte for byte, or the reader drops everything in it.
// Changing the text therefore loses preferences saved under the old one.
const char kFileHeader[] = "TevloPreferences 1";
const char kPreferencesFolderName[] = "tevlo";
const char kPreferencesFileName[] = "preferences";
// A preferences file holds a few hundred short values; anything far larger is
// not one of ours and is not read into memory.
constexpr off_t kMaximumFileSize = off_t(64) << 20;

// Blanks and newlines separate fields and lines, and '%' starts an escape, so none of them may
// stand bare in a key or value. Bytes from 0x80 up pass unescaped, which keeps UTF-8 text
// readable; the parameter is unsigned because as negative chars they would compare below the
// blank.
bool NeedsEscape(unsigned char c)
{
    return c <= ' ' || c == '%' || c == 0x7f;
}

// "a b%" becomes "a%20b%25": the high four bits of a byte choose the first digit, the low four the
// second.
void AppendEscaped(std::string& out, const std::string& text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (char ch : text)
    {
        unsigned char c = static_cast<unsigned char>(ch);
        if (NeedsEscape(c))
        {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
        else
            out += ch;
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reverses AppendEscaped: "100%25" gives "100%". On false, `out` may hold the part decoded so far
// and must not be used.
bool Unescape(const char* begin, const char* end, std::string& out)
{
    out.clear();
    for (const char* p = begin; p < end; ++p)
    {
        if (*p != '%')
        {
            out += *p;
            continue;
        }
        // The '%' and both its digits must lie before `end`; a field that stops at "%2" is refused
        // instead of being read past its end.
        if (end - p < 3)
            return false;
        int high = HexDigit(p[1]);
        int low = HexDigit(p[2]);
        if (high < 0 || low < 0)
            return false;
        out += char((high << 4) | low);
        p += 2;
    }
    return true;
}

// "i lives 3" gives the key "lives" and the int 3. On false, key and value may be half filled, so
// the caller has to drop both.
bool ParseLine(const char* begin, const char* end, std::string& key, FilePreferenceStore::Value& value)
{
    // "<kind> <key> <value>", key and value escaped so that neither holds a blank.
    if (end - begin < 3 || begin[1] != ' ')
        return false;
    const char* keyBegin = begin + 2;
    const char* keyEnd = static_cast<const char*>(std::memchr(keyBegin, ' ', size_t(end - keyBegin)));
    if (keyEnd == nullptr || !Unescape(keyBegin, keyEnd, key))
        return false;
    // May equal `end`: "s name " is a valid line that holds an empty string, while an empty number
    // fails in from_chars.
    const char* text = keyEnd + 1;
    switch (begin[0])
    {
    case FilePreferenceStore::kIntValue:
    {
        value.kind = FilePreferenceStore::kIntValue;
        auto result = std::from_chars(text, end, value.intValue);
        // The whole field must be the number: "3x" stops early and is refused, and a number too
        // large for an int comes back as an error. from_chars also ignores the locale, so the file
        // reads the same everywhere.
        return result.ec == std::errc() && result.ptr == end;
    }
    case FilePreferenceStore::kFloatValue:
    {
        value.kind = FilePreferenceStore::kFloatValue;
        auto result = std::from_chars(text, end, value.floatValue);
        return result.ec == std::errc() && result.ptr == end;
    }
    case FilePreferenceStore::kStringValue:
        value.kind = FilePreferenceStore::kStringValue;
        return Unescape(text, end, value.stringValue);
    default:
        return false;
    }
}

bool WriteAll(int fd, const char* data, size_t size)
{
    // write may take only part of the data, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    while (size > 0)
    {
        ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// The rename is durable only once the folder's entry is on disk too.
bool SyncContainingFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "a/b" gives "a", "/b" gives "/", and a bare "b" gives the current folder.
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file system that cannot sync folders (EINVAL) has nothing more to do.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    // close may change errno, and Sync prints it as the reason for a failure.
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Writes the text to a file beside `path` and renames it over `path`.
bool ReplaceFileAtomically(const std::string& path, const std::string& text)
{
    // The temporary file sits in the same folder because rename cannot replace a file across file
    // systems. A leftover from an interrupted write is simply truncated by the open.
    const std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The data must be on disk before the rename; otherwise a crash could leave the final name
    // pointing at contents that were never written.
    bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when the write
    // failed; its own error also counts as a failure.
    ok = (::close(fd) == 0) && ok;
    // Once the rename has succeeded the new text is in place, so a false from the folder sync
    // means only that its durability is not confirmed.
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0)
        return SyncContainingFolder(path);
    int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
}

// Unset, empty and relative values are all refused, which sends the caller on to its next source.
bool IsAbsoluteFolder(const char* value) { return value != nullptr && value[0] == '/'; }
}

bool ReplaceFileContentsAtomically(const std::string& path, const std::string& text) { return ReplaceFileAtomically(path, text); }

std::string GetPreferencesFilePath()
{
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); IsAbsoluteFolder(config))
        base = config;
    else
    {
        const char* home = std::getenv("HOME");
        if (!IsAbsoluteFolder(home))
        {
            // Used when HOME gives no absolute folder: the user database names the home instead.
            // The entry belongs to the C library, so its text is copied into `base` right away.
            const passwd* entry = ::getpwuid(::getuid());
            home = entry != nullptr ? entry->pw_dir : nullptr;
        }
        if (!IsAbsoluteFolder(home))
            return std::string();
        base = JoinPath(home, ".config");
    }
    const std::string folder = JoinPath(base, kPreferencesFolderName);
    if (!DirectoryExists(folder) && !CreateDirectoryRecursive(folder))
        return std::string();
    return JoinPath(folder, kPreferencesFileName);
}

// The map is sorted, so equal sets of values give identical text. An int 3 under "lives" becomes
// the line "i lives 3".
std::string FormatPreferenceFile(const std::map<std::string, FilePreferenceStore::Value>& values)
{
    std::string text = kFileHeader;
    text += '\n';
    char number[64];
    for (const auto& [key, value] : values)
    {
        text += char(value.kind);
        text += ' ';
        AppendEscaped(text, key);
        text += ' ';
        switch (value.kind)
        {
        case FilePreferenceStore::kIntValue:
            text.append(number, std::to_chars(number, number + sizeof(number), value.intValue).ptr);
            break;
        case FilePreferenceStore::kFloatValue:
            // Shortest text that reads back as the same float.
            text.append(number, std::to_chars(number, number + sizeof(number), value.floatValue).ptr);
            break;
        case FilePreferenceStore::kStringValue:
            AppendEscaped(text, value.stringValue);
            break;
        }
        text += '\n';
    }
    return text;
}

// The platform's store knows no at-sign in a key: each one becomes an
// underscore, so keys that differ only there share one value, whoever asks.
static std::string StoredKey(const std::string& key)
{
    std::string stored = key;
    std::replace(stored.begin(), stored.end(), '@', '_');
    return stored;
}

// Blank lines are passed over without being counted, and a last line without a newline is still
// read. If two lines end up with the same stored key, the later one wins.
void ParsePreferenceFile(const std::string& text, std::map<std::string, FilePreferenceStore::Value>& values, int& badLines)
{
    values.clear();
    // Even a store without values writes its header line.
    badLines = text.empty() ? 1 : 0;
    const char* p = text.data();
    const char* end = p + text.size();
    bool first = true;
    while (p < end)
    {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (lineEnd == nullptr)
            lineEnd = end;
        if (first)
        {
            first = false;
            if (size_t(lineEnd - p) != std::strlen(kFileHeader) || std::memcmp(p, kFileHeader, size_t(lineEnd - p)) != 0)
            {
                // Not a preferences file: nothing in it can be trusted.
                badLines = 1;
                return;
            }
        }
        else if (lineEnd > p)
        {
            std::string key;
            FilePreferenceStore::Value value;
            if (ParseLine(p, lineEnd, key, value))
                values[StoredKey(key)] = std::move(value);
            else
                ++badLines;
        }
        p = lineEnd + 1;
    }
}

FilePreferenceStore::FilePreferenceStore(const std::string& path)
    : m_Path(path)
{
    Load();
}

FilePreferenceStore::~FilePreferenceStore() = default;

// Takes no lock because it runs only from the constructor, before another thread can know the
// store. Whatever goes wrong, m_Dirty stays false, so a file that could not be used is not
// overwritten until a value changes.
void FilePreferenceStore::Load()
{
    if (m_Path.empty())
        return;
    struct stat info;
    if (::stat(m_Path.c_str(), &info) != 0)
        return;  // no preferences saved yet
    // Checked before reading, so that a folder, a pipe or a huge file never reaches ReadWholeFile.
    if (!S_ISREG(info.st_mode) || info.st_size > kMaximumFileSize)
    {
        ErrorString(FormatString("Preferences file '%s' is not a preferences file; starting without saved preferences.", m_Path.c_str()));
        return;
    }
    std::string text;
    if (!ReadWholeFile(text, m_Path))
    {
        ErrorString(FormatString("Preferences file '%s' could not be read; starting without saved preferences.", m_Path.c_str()));
        return;
    }
    int badLines = 0;
    ParsePreferenceFile(text, m_Values, badLines);
    if (badLines > 0)
        ErrorString(FormatString("Preferences file '%s' is corrupt: %d unreadable entries were dropped.", m_Path.c_str(), badLines));
}

bool FilePreferenceStore::SetInt(const std::string& key, int value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Value& entry = m_Values[StoredKey(key)];
    // Clears what an earlier value of another kind left behind, such as a long string under a key
    // that now holds an int.
    entry = Value();
    entry.kind = kIntValue;
    entry.intValue = value;
    m_Dirty = true;
    return true;
}

bool FilePreferenceStore::SetFloat(const std::string& key, float value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Value& entry = m_Values[StoredKey(key)];
    entry = Value();
    entry.kind = kFloatValue;
    entry.floatValue = value;
    m_Dirty = true;
    return true;
}

bool FilePreferenceStore::SetString(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Value& entry = m_Values[StoredKey(key)];
    entry = Value();
    entry.kind = kStringValue;
    entry.stringValue = value;
    m_Dirty = true;
    return true;
}

// A value of another kind counts as missing and is not converted: after SetFloat("volume", 1),
// GetInt("volume", 7) returns 7, although HasKey says true.
int FilePreferenceStore::GetInt(const std::string& key, int defaultValue) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Values.find(StoredKey(key));
    return it != m_Values.end() && it->second.kind == kIntValue ? it->second.intValue : defaultValue;
}

float FilePreferenceStore::GetFloat(const std::string& key, float defaultValue) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Values.find(StoredKey(key));
    return it != m_Values.end() && it->second.kind == kFloatValue ? it->second.floatValue : defaultValue;
}

std::string FilePreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Values.find(StoredKey(key));
    return it != m_Values.end() && it->second.kind == kStringValue ? it->second.stringValue : defaultValue;
}

bool FilePreferenceStore::HasKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Values.find(StoredKey(key)) != m_Values.end();
}

void FilePreferenceStore::DeleteKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Deleting a key that is not there leaves the store unchanged and causes no write at the next
    // Sync.
    if (m_Values.erase(StoredKey(key)) != 0)
        m_Dirty = true;
}

void FilePreferenceStore::DeleteAll()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Has to be tested before the clear, which would make the map look empty every time.
    if (!m_Values.empty())
        m_Dirty = true;
    m_Values.clear();
}

bool FilePreferenceStore::Sync()
{
    // The write happens under the lock: two syncs must not rename their files
    // in the other order than they took their snapshots.
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Path.empty() || !m_Dirty)
        return true;
    // On failure m_Dirty stays set, so the next Sync tries again with the values of that moment.
    if (ReplaceFileAtomically(m_Path, FormatPreferenceFile(m_Values)))
    {
        m_Dirty = false;
        m_FailureReported = false;
        return true;
    }
    if (!m_FailureReported)
        ErrorString(FormatString("Preferences could not be saved to '%s': %s", m_Path.c_str(), std::strerror(errno)));
    m_FailureReported = true;
    return false;
}

bool FilePreferenceStore::HasUnsavedChanges() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A store without a path has nowhere to save, so it reports no unsaved changes however often
    // it is written to.
    return m_Dirty && !m_Path.empty();
}
