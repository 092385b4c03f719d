/*
 * Exercises the preference store through its public calls and through the text file it writes, and
 * checks the installed-store functions that the rest of the program goes through. A typical test
 * takes a fresh path from TempPath, fills one store, syncs it, then builds a second store on the
 * same path to see what reached the disk. Other tests write the file by hand and look at what the
 * store makes of it. The installed store is process-wide state, so a test that installs one has to
 * take it out again before that store is destroyed.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include "Platform/Host/FilePreferenceStore.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Gives a path in a folder named after the process id, so parallel runs do not share files. The
// mkdir results are ignored because the folder usually exists after the first call. The unlink
// removes a file left under that name, so a test starts without one; the folder variants rely on
// the path itself not being created here.
std::string TempPath(const char* name)
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string folder = root != nullptr ? root : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    folder += "/host-" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0755);
    std::string path = folder + "/" + name;
    ::unlink(path.c_str());
    return path;
}

// Installs a store for the length of a scope and puts the previous one back, also when an ASSERT
// leaves the test early. Declare it after the store it installs: destruction runs in reverse, so
// the store is uninstalled before it dies.
class ScopedInstalledStore
{
public:
    explicit ScopedInstalledStore(PreferenceStore* store) : m_Previous(SetPreferenceStore(store)) {}
    ~ScopedInstalledStore() { SetPreferenceStore(m_Previous); }

private:
    PreferenceStore* m_Previous;
};

// Binary mode keeps the bytes as they are on disk, which the exact comparisons need. A file that
// cannot be opened reads as an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the text is flushed before a
    // store opens the file. An existing file is truncated first.
    std::ofstream(path, std::ios::binary) << text;
}
}

TEST(FilePreferenceStore, GettersAnswerOnlyTheirOwnKind)
{
    // An empty path makes a store without a file. The braces matter: with parentheses this line
    // would declare a function instead of an object.
    FilePreferenceStore store{std::string()};
    store.SetInt("level", 7);
    // 0.25 is exact in binary, so it can be compared with EXPECT_EQ.
    store.SetFloat("volume", 0.25f);
    store.SetString("name", "Rook");

    EXPECT_EQ(store.GetInt("level", -1), 7);
    // "level" holds an int, so asking for a float or a string gives the caller's default and
    // converts nothing: -1.0 comes back here, not 7.0.
    EXPECT_EQ(store.GetFloat("level", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("level", "none"), "none");
    EXPECT_EQ(store.GetFloat("volume", 0), 0.25f);
    EXPECT_EQ(store.GetInt("volume", 3), 3);
    EXPECT_EQ(store.GetString("name", ""), "Rook");
    EXPECT_EQ(store.GetInt("name", 4), 4);
    EXPECT_EQ(store.GetInt("missing", 9), 9);

    // A new value of another kind replaces the old one.
    store.SetString("level", "high");
    EXPECT_EQ(store.GetInt("level", -1), -1);
    EXPECT_EQ(store.GetString("level", ""), "high");

    EXPECT_TRUE(store.HasKey("volume"));
    store.DeleteKey("volume");
    EXPECT_FALSE(store.HasKey("volume"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("name"));
    EXPECT_TRUE(store.Sync());  // no file: nothing to write, not a failure
}

TEST(FilePreferenceStore, ValuesSurviveSyncAndReload)
{
    const std::string path = TempPath("roundtrip.prefs");
    // Holds the characters that the line format itself uses (blank, line feed, percent sign) along
    // with control bytes, a multi-byte UTF-8 letter and a zero byte. The zero is appended as a
    // char because a string literal would be cut off at it.
    const std::string awkward = std::string("two words\nnext line 100% \x01\x7f\xc3\xa9") + '\0' + "tail";
    // 0.1 has no exact binary form, and the last two are the largest and the smallest positive
    // float. The exact comparison after reloading therefore fails if the text form drops digits or
    // flushes the tiny value to zero.
    const float floats[] = {0.1f, -3.5e-12f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()};
    {
        FilePreferenceStore store(path);
        store.SetInt("min", std::numeric_limits<int>::min());
        store.SetInt("max", std::numeric_limits<int>::max());
        // The empty string is a valid key and has to survive the file like the others.
        store.SetInt("", 5);
        store.SetString("key with blanks %", awkward);
        store.SetString("empty", "");
        for (int i = 0; i < 4; ++i)
            store.SetFloat("f" + std::to_string(i), floats[i]);
        store.SetFloat("inf", std::numeric_limits<float>::infinity());
        ASSERT_TRUE(store.Sync());
        // No ".tmp" file beside the preferences may be left over after a successful sync.
        EXPECT_FALSE(std::ifstream(path + ".tmp").good());
    }
    FilePreferenceStore reloaded(path);
    EXPECT_EQ(reloaded.GetInt("min", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(reloaded.GetInt("max", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(reloaded.GetInt("", 0), 5);
    EXPECT_EQ(reloaded.GetString("key with blanks %", ""), awkward);
    // HasKey tells a stored empty string from a missing key, and the default "x" below would show
    // up if the entry had been lost.
    EXPECT_TRUE(reloaded.HasKey("empty"));
    EXPECT_EQ(reloaded.GetString("empty", "x"), "");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reloaded.GetFloat("f" + std::to_string(i), 0), floats[i]) << i;
    EXPECT_TRUE(std::isinf(reloaded.GetFloat("inf", 0)));
}

// An at-sign in a key is an underscore for every caller, and a file that
// still holds keys with at-signs reads under the underscored keys.
TEST(FilePreferenceStore, AtSignsInKeysAreUnderscores)
{
    const std::string path = TempPath("atsign.prefs");
    // The format in short: a header line with a version, then one line per value with a kind
    // letter (i, f or s), the key and the value.
    WriteText(path, "TevloPreferences 1\ni best@easy 40\ns slot@2.sav data\n");
    FilePreferenceStore store(path);
    EXPECT_EQ(store.GetInt("best_easy", 0), 40);
    EXPECT_EQ(store.GetInt("best@easy", 0), 40);
    EXPECT_EQ(store.GetString("slot_2.sav", ""), "data");
    store.SetInt("a@b@", 7);
    EXPECT_EQ(store.GetInt("a_b_", 0), 7);
    // The two spellings can be mixed within one key: "a_b@" finds what was stored as "a@b@".
    EXPECT_TRUE(store.HasKey("a_b@"));
    store.DeleteKey("a_b_");
    EXPECT_FALSE(store.HasKey("a@b@"));
    ASSERT_TRUE(store.Sync());
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Syncing writes the underscored keys, so the at-signs that came in with the old file are gone
    // from the new one.
    EXPECT_EQ(text.find('@'), std::string::npos) << text;
}

TEST(FilePreferenceStore, UnsyncedChangesStayOutOfTheFile)
{
    const std::string path = TempPath("unsynced.prefs");
    {
        FilePreferenceStore store(path);
        store.SetInt("kept", 1);
        ASSERT_TRUE(store.Sync());
        store.SetInt("lost", 2);
        // Both changes come after the last sync. The store's destructor does not write, so the
        // file still has "kept" and has no "lost".
        store.DeleteKey("kept");
    }
    FilePreferenceStore reloaded(path);
    EXPECT_EQ(reloaded.GetInt("kept", 0), 1);
    EXPECT_FALSE(reloaded.HasKey("lost"));
}

TEST(FilePreferenceStore, CorruptFilesKeepWhatCanBeRead)
{
    struct Case
    {
        const char* text;
        int expectedLevel;
        bool reportsCorruption;
    };
    // A broken line is reported and skipped while the good lines around it count: in the third
    // case "i level" has no value, yet the earlier 3 stays. The number 99999999999 does not fit an
    // int and is dropped instead of being cut down. Another version in the header, or no header,
    // makes the whole file unreadable, so the default -1 comes back.
    const Case cases[] = {
        {"TevloPreferences 1\ni level 3\n", 3, false},
        {"TevloPreferences 1\ni level 3", 3, false},  // no final line feed
        {"TevloPreferences 1\ni level 3\ni level\n", 3, true},
        {"TevloPreferences 1\ni level 3x\n", -1, true},
        {"TevloPreferences 1\ni level 99999999999\n", -1, true},
        {"TevloPreferences 1\nq level 3\ni other 4\n", -1, true},
        {"TevloPreferences 1\ns name %4\ni level 3\n", 3, true},
        {"TevloPreferences 1\ns name %zz\ni level 3\n", 3, true},
        {"TevloPreferences 1\nf level 1.5\n", -1, false},  // a float is not an int
        {"TevloPreferences 2\ni level 3\n", -1, true},
        {"garbage", -1, true},
        {"", -1, true},
    };
    const std::string path = TempPath("corrupt.prefs");
    for (const Case& c : cases)
    {
        WriteText(path, c.text);
        // The capture has to exist before the store, because the file is read and reported on in
        // the constructor.
        LogCapture log;
        FilePreferenceStore store(path);
        EXPECT_EQ(store.GetInt("level", -1), c.expectedLevel) << c.text;
        EXPECT_EQ(log.Count() != 0, c.reportsCorruption) << c.text;
    }
}

TEST(FilePreferenceStore, FailedSyncReportsAndKeepsTheValues)
{
    // The file's folder does not exist: the new file cannot be made.
    const std::string path = TempPath("absent-folder") + "/deeper/prefs";
    FilePreferenceStore store(path);
    store.SetInt("level", 2);
    LogCapture log;
    EXPECT_FALSE(store.Sync());
    EXPECT_TRUE(log.Contains("Preferences could not be saved"));
    // A failed write does not cost the values in memory.
    EXPECT_EQ(store.GetInt("level", 0), 2);
}

// The end-of-frame write: changes are pending until a write succeeds; a
// failing disk is reported once however often the write is retried, never
// taken for a success, and the values reach the file once it can be made.
TEST(FilePreferenceStore, ChangedValuesAreRetriedUntilWrittenAndAFailureIsReportedOnce)
{
    // TempPath makes only the parent, so this folder is missing until the mkdir further down, and
    // writes into it fail up to then.
    const std::string folder = TempPath("late-folder");
    const std::string path = folder + "/prefs";
    FilePreferenceStore store(path);
    ScopedInstalledStore installed(&store);
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_TRUE(SyncChangedPreferences()) << "nothing to write";
    store.SetInt("currentCurrency", 7);
    EXPECT_TRUE(store.HasUnsavedChanges());
    {
        LogCapture log;
        EXPECT_FALSE(SyncChangedPreferences());
        EXPECT_FALSE(SyncChangedPreferences());
        EXPECT_FALSE(SyncChangedPreferences());
        EXPECT_EQ(log.Count(), 1) << "one report for the failing disk";
        EXPECT_TRUE(store.HasUnsavedChanges());
    }
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    EXPECT_TRUE(SyncChangedPreferences());
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(ReadText(path), "TevloPreferences 1\ni currentCurrency 7\n");
    // Unchanged values are not written again.
    ::unlink(path.c_str());
    // The file was removed behind the store's back, so a needless write would bring it back. Its
    // absence afterwards shows that nothing was written.
    EXPECT_TRUE(SyncChangedPreferences());
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST(FilePreferenceStore, SyncReplacesTheWholeFile)
{
    const std::string path = TempPath("replace.prefs");
    WriteText(path, "TevloPreferences 1\ni old 1\ni older 2\n");
    FilePreferenceStore store(path);
    store.DeleteKey("older");
    store.SetInt("new", 3);
    ASSERT_TRUE(store.Sync());
    // "new" comes before "old" although it was set later: the output follows the keys, not the
    // order of the calls. The deleted key leaves no line behind.
    EXPECT_EQ(ReadText(path), "TevloPreferences 1\ni new 3\ni old 1\n");
}

TEST(PreferenceStore, InstalledStoreAnswersUntilRemoved)
{
    // With nothing installed this reaches the built-in store, which outlives the test; hence the
    // DeleteKey at the end.
    GetPreferenceStore().SetInt("memory", 1);
    FilePreferenceStore installed{std::string()};
    installed.SetInt("memory", 2);
    // The returned previous store is null only if earlier tests removed theirs.
    EXPECT_EQ(SetPreferenceStore(&installed), nullptr);
    EXPECT_EQ(GetPreferenceStore().GetInt("memory", 0), 2);
    EXPECT_EQ(SetPreferenceStore(nullptr), &installed);
    EXPECT_EQ(GetPreferenceStore().GetInt("memory", 0), 1);
    GetPreferenceStore().DeleteKey("memory");
}

// Markers read true only for exactly "yes" and false only for exactly "no".
TEST(PreferenceStore, MarkersAreExactlyYesOrNo)
{
    FilePreferenceStore installed{std::string()};
    SetPreferenceStore(&installed);
    struct Case
    {
        const char* stored; // null: no value
        bool defaultValue, expected;
    };
    // The default is chosen so that a fallback can be told from a parsed value: "Yes" with default
    // false gives false and "YES" with default true gives true, so neither was read as a marker.
    const Case cases[] = {{"yes", false, true}, {"no", true, false}, {"Yes", false, false}, {"YES", true, true}, {"No", false, false},
        {"", true, true}, {" yes", false, false}, {nullptr, true, true}, {nullptr, false, false}};
    for (const Case& c : cases)
    {
        // Clears the marker of the previous case, without which the null cases would still find
        // it.
        installed.DeleteAll();
        if (c.stored != nullptr)
            installed.SetString("marker", c.stored);
        EXPECT_EQ(GetPlayerPrefsBool("marker", c.defaultValue), c.expected) << (c.stored ? c.stored : "(none)") << " " << c.defaultValue;
    }
    installed.SetInt("marker", 1);
    EXPECT_TRUE(GetPlayerPrefsBool("marker", true)) << "another kind gives the default";
    EXPECT_EQ(GetPlayerPrefsString("marker"), "");
    SetPlayerPrefsBool("marker", true);
    EXPECT_EQ(installed.GetString("marker", ""), "yes");
    SetPlayerPrefsBool("marker", false);
    EXPECT_EQ(GetPlayerPrefsString("marker"), "no");
    SetPlayerPrefsString("marker", "later");
    EXPECT_TRUE(GetPlayerPrefsBool("marker", true));
    // The store is a local of this test, so it must be uninstalled before the test returns.
    SetPreferenceStore(nullptr);
}

namespace
{
// Points the per-user folders at a scratch home for one test.
class ScopedEnvironment
{
public:
    // Remembers whether the variable was set at all, since an empty value and an unset variable
    // have to be restored differently. The old text is copied before setenv, which may invalidate
    // the pointer from getenv. The name is kept as a pointer, so it must outlive the object, as a
    // literal does.
    ScopedEnvironment(const char* name, const std::string& value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_Had = old != nullptr;
        if (m_Had)
            m_Old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_Had)
            ::setenv(m_Name, m_Old.c_str(), 1);
        else
            ::unsetenv(m_Name);
    }

private:
    const char* m_Name;
    bool m_Had = false;
    std::string m_Old;
};
}

// The save library may delete its default folder (the documents folder) or
// write a save named "preferences" there: neither may reach the preferences.
TEST(FilePreferenceStore, PreferencesSurviveDeletingTheDocumentsFolder)
{
    const std::string home = TempPath("home");
    ScopedEnvironment data("XDG_DATA_HOME", home + "/share");
    ScopedEnvironment config("XDG_CONFIG_HOME", home + "/config");
    OverrideUserFolders("", "");

    const std::string documents = GetPersistentDataPath();
    const std::string path = GetPreferencesFilePath();
    ASSERT_FALSE(documents.empty());
    ASSERT_EQ(path, home + "/config/tevlo/preferences");
    // rfind with position 0 is a prefix test: a result of 0 would mean that the preferences lie
    // under the documents folder. The check above for an empty path matters here, because an empty
    // prefix matches everything.
    ASSERT_NE(path.rfind(documents, 0), 0u) << "preferences inside the documents folder " << documents;
    {
        FilePreferenceStore store(path);
        store.SetInt("level", 7);
        store.SetString("name", "kept");
        ASSERT_TRUE(store.Sync());
    }
    WriteText(JoinPath(documents, "preferences"), "a save of the game");
    ASSERT_TRUE(DeleteFileOrDirectory(documents));
    ASSERT_FALSE(DirectoryExists(documents));

    // The path is asked for again after the deletion, so the test also covers that it does not
    // change with the documents folder gone.
    FilePreferenceStore reloaded(GetPreferencesFilePath());
    EXPECT_EQ(reloaded.GetInt("level", 0), 7);
    EXPECT_EQ(reloaded.GetString("name", ""), "kept");
}
