// The player's command-line options: what each reads, and the message a
// bad value gets instead of a run with a half-understood command line.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Classes/PlayerRun.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"

namespace
{
// Sets the stored command line for one read and puts the process's back.
class PlayerOptionsRead : public ::testing::Test
{
protected:
    // Only the count and the array pointer are saved, not the strings, so the destructor can
    // restore them only while the process's own argument array still exists.
    PlayerOptionsRead() : m_SavedCount(GetCommandLineArgumentCount()), m_Saved(GetCommandLineArguments()) {}
    ~PlayerOptionsRead() override { SetupCommandLine(m_SavedCount, m_Saved); }

    // Builds an argument list from the strings, stores it as the process's command line and parses
    // that. The strings and the pointer array are members so that the pointers handed over stay
    // valid after this returns, until the next call replaces them.
    bool Read(std::vector<std::string> arguments, PlayerOptions& options, std::string& error)
    {
        m_Strings = std::move(arguments);
        // The program name takes index 0, as in a real argv. It is inserted before any c_str() is
        // taken, because inserting moves the strings and would leave earlier pointers dangling.
        m_Strings.insert(m_Strings.begin(), "player");
        // The old pointers refer to strings that the assignment above has already replaced, so
        // they must go before new ones are added.
        m_Argv.clear();
        for (const std::string& s : m_Strings)
            m_Argv.push_back(s.c_str());
        SetupCommandLine(int(m_Argv.size()), m_Argv.data());
        // Both outputs start afresh, so a caller can reuse one options object for several reads
        // without a port or seed from the last one showing through.
        options = PlayerOptions();
        error.clear();
        return ReadPlayerOptions(options, error);
    }

private:
    int m_SavedCount;
    const char** m_Saved;
    std::vector<std::string> m_Strings;
    std::vector<const char*> m_Argv;
};

TEST_F(PlayerOptionsRead, BadValuesAreRefusedWithWhatTheOptionNeeds)
{
    struct Case
    {
        std::vector<std::string> arguments;
        // The start of the expected message; the text after it is left open.
        const char* needs;
    };
    // Many values sit just outside a limit: 4294967296 is one more than the largest 32-bit seed
    // and 65536 one more than the largest port. Trailing characters are refused as well, as in
    // "12x", "1/60s" or a third screen dimension. Port 0 is refused for connecting, yet the next
    // test accepts it for a server.
    const Case cases[] = {
        {{"-frames"}, "-frames needs a count of frames"},
        {{"-frames", "-3"}, "-frames needs a count of frames"},
        {{"-frames", "12x"}, "-frames needs a count of frames"},
        {{"-screen"}, "-screen needs <width>x<height>"},
        {{"-screen", "1136"}, "-screen needs <width>x<height>"},
        {{"-screen", "1136x"}, "-screen needs <width>x<height>"},
        {{"-screen", "0x640"}, "-screen needs <width>x<height>"},
        {{"-screen", "1136x640x2"}, "-screen needs <width>x<height>"},
        {{"-screen", "9000x640"}, "-screen needs <width>x<height>"},
        {{"-fixed-delta", "0.0166"}, "-fixed-delta needs 1/<steps a second>"},
        {{"-fixed-delta", "1/0"}, "-fixed-delta needs 1/<steps a second>"},
        {{"-fixed-delta", "1/60s"}, "-fixed-delta needs 1/<steps a second>"},
        {{"-fixed-delta", "2/60"}, "-fixed-delta needs 1/<steps a second>"},
        {{"-seed"}, "-seed needs a whole number"},
        {{"-seed", "4294967296"}, "-seed needs a whole number"},
        {{"-seed", "7.5"}, "-seed needs a whole number"},
        {{"-data-home"}, "-data-home needs a folder"},
        {{"-data-home", "/proc/no-such-folder/home"}, "-data-home: the folder /proc/no-such-folder/home cannot be created"},
        {{"-net-server"}, "-net-server needs a port"},
        {{"-net-server", "65536"}, "-net-server needs a port"},
        {{"-net-server", "-1"}, "-net-server needs a port"},
        {{"-net-connect", "127.0.0.1"}, "-net-connect needs <address>:<port>"},
        {{"-net-connect", ":25000"}, "-net-connect needs <address>:<port>"},
        {{"-net-connect", "127.0.0.1:0"}, "-net-connect needs <address>:<port>"},
        {{"-net-connect", "127.0.0.1:7x"}, "-net-connect needs <address>:<port>"},
        {{"-net-server", "0", "-net-connect", "127.0.0.1:25000"}, "-net-server and -net-connect exclude each other"},
        {{"-network-allow"}, "-network-allow needs hosts separated by commas"},
        {{"-network-allow", "a,,b"}, "-network-allow needs hosts separated by commas"},
        {{"-network-allow", "a,"}, "-network-allow needs hosts separated by commas"},
        {{"-network-bind"}, "-network-bind needs an IPv4 address"},
        {{"-network-bind", "localhost"}, "-network-bind needs an IPv4 address"},
        {{"-network-bind", "127.1"}, "-network-bind needs an IPv4 address"},
        {{"-network-bind", "::1"}, "-network-bind needs an IPv4 address"},
    };
    for (const Case& c : cases)
    {
        PlayerOptions options;
        std::string error;
        std::string shown;
        for (const std::string& a : c.arguments)
            shown += a + " ";
        EXPECT_FALSE(Read(c.arguments, options, error)) << shown;
        // Compares only as many characters as the expected text has. An error shorter than that,
        // or an empty one, fails too.
        EXPECT_EQ(error.compare(0, std::string(c.needs).size(), c.needs), 0) << shown << ": " << error;
    }
}

TEST_F(PlayerOptionsRead, ThePlaythroughsOptionsAreReadAsGiven)
{
    // Two levels that may both be missing, so the option has to create the parent folder as well
    // as the last one.
    const std::string home = ::testing::TempDir() + "player_options_home/inner";
    PlayerOptions options;
    std::string error;
    // Takes the edge values that must still pass: 0 frames is a valid count, and 4294967295 is the
    // largest seed that fits in 32 bits.
    ASSERT_TRUE(Read({"-bundle", "/b", "-frames", "0", "-screen", "1136x640", "-fixed-delta", "1/60", "-seed", "4294967295", "-data-home", home,
                         "-nosound"},
        options, error))
        << error;
    EXPECT_EQ(options.bundle, "/b");
    EXPECT_EQ(options.frames, 0);
    EXPECT_TRUE(options.screenSizeGiven);
    EXPECT_EQ(options.screenWidth, 1136);
    EXPECT_EQ(options.screenHeight, 640);
    EXPECT_EQ(options.fixedStepsPerSecond, 60);
    EXPECT_TRUE(options.hasSeed);
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_EQ(options.dataHome, home);
    EXPECT_TRUE(DirectoryExists(home)) << "the data home is made when missing";
    EXPECT_TRUE(options.noSound);

    ASSERT_TRUE(Read({"-net-server", "0"}, options, error)) << error;
    // Port 0 is a value a user can give, so -1 stands for "not given" in both port fields. The
    // same object is read again below, and the server port goes back to -1.
    EXPECT_EQ(options.netServerPort, 0);
    EXPECT_EQ(options.netConnectPort, -1);
    ASSERT_TRUE(Read({"-net-connect", "localhost:25000"}, options, error)) << error;
    // A host name is enough for connecting, while the bind option in the test above refuses
    // "localhost" and wants a numeric address.
    EXPECT_EQ(options.netConnectAddress, "localhost");
    EXPECT_EQ(options.netConnectPort, 25000);
    EXPECT_EQ(options.netServerPort, -1);

    // Without them: the project's screen, the display's time, the calendar
    // seed, the user's folders, sound and no shortcut keys.
    ASSERT_TRUE(Read({"-bundle", "/b"}, options, error)) << error;
    EXPECT_FALSE(options.screenSizeGiven);
    // Since 0 frames can be asked for, no limit has to be a different value, -1. The seed has a
    // separate flag for the same reason: no 32-bit value is left over to mean "none".
    EXPECT_EQ(options.frames, -1);
    EXPECT_EQ(options.fixedStepsPerSecond, 0);
    EXPECT_FALSE(options.hasSeed);
    EXPECT_TRUE(options.dataHome.empty());
    EXPECT_FALSE(options.noSound);
}
} // namespace

// Each case writes the settings file, or leaves it out, reads a command line that names the
// bundle, and compares the merged result together with the warning. The warning must match in
// full, so a good file must give an empty one.
TEST_F(PlayerOptionsRead, TheNetworkSettingComesFromTheDataFolderAndTheOptionsOverrideIt)
{
    const std::string bundle = ::testing::TempDir() + "player_options_network";
    const std::string file = bundle + "/Data/" + kNetworkSettingsFileName;
    ASSERT_TRUE(CreateDirectoryRecursive(bundle + "/Data"));
    DeleteFileOrDirectory(file);
    struct Case
    {
        const char* what;
        const char* fileText; // null: no file
        std::vector<std::string> arguments;
        // Kept apart from the list, so that "no host setting at all" is checked as its own state
        // and not just as an empty list.
        bool hasHosts;
        std::vector<std::string> hosts;
        std::string bind; // empty: not set
        std::string warning;
    };
    const Case cases[] = {
        {"neither", nullptr, {}, false, {}, "", ""},
        {"the file", "# hosts\nallow 127.0.0.2 vm\nallow Game.Example.\nbind 127.0.0.2 # here\n", {}, true,
            {"127.0.0.2", "vm", "Game.Example."}, "127.0.0.2", ""},
        {"the options over the file", "allow far.example\nbind 127.0.0.2\n", {"-network-allow", "vm,127.0.0.3", "-network-bind", "127.0.0.4"}, true,
            {"vm", "127.0.0.3"}, "127.0.0.4", ""},
        {"one option over half the file", "allow far.example\nbind 127.0.0.2\n", {"-network-bind", "127.0.0.4"}, true, {"far.example"},
            "127.0.0.4", ""},
        {"a broken file is left out whole", "allow vm\nbind everywhere\n", {}, false, {}, "",
            file + ", line 2: bind needs one IPv4 address; the game reaches this machine only"},
        {"an unknown setting", "open all\n", {"-network-bind", "127.0.0.4"}, false, {}, "127.0.0.4",
            file + ", line 1: unknown setting \"open\" (allow or bind); the game reaches this machine only"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes what an earlier case left, so that a null text really means there is no file.
        DeleteFileOrDirectory(file);
        if (c.fileText != nullptr)
        {
            ASSERT_TRUE(WriteWholeFile(c.fileText, std::string(c.fileText).size(), file));
        }
        // The bundle path comes first in every case, because the settings file is looked up in the
        // Data folder beneath it.
        std::vector<std::string> arguments = {"-bundle", bundle};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        PlayerOptions options;
        std::string error, warning;
        ASSERT_TRUE(Read(arguments, options, error)) << error;
        const NetworkPolicy::Settings settings = ReadNetworkSettings(options, warning);
        EXPECT_EQ(settings.hasAllowedHosts, c.hasHosts);
        EXPECT_EQ(settings.allowedHosts, c.hosts);
        // An empty expected address doubles as "not set", so the flag is derived from it and needs
        // no column in the table.
        EXPECT_EQ(settings.hasBindAddress, !c.bind.empty());
        EXPECT_EQ(settings.bindAddress, c.bind);
        EXPECT_EQ(warning, c.warning);
    }
    DeleteFileOrDirectory(bundle);
}
