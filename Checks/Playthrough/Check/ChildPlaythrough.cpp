/*
 * The same executable plays two roles: the parent prepares the data, then starts itself again with
 * --child, and that process's exit status picks the message printed.
 */
#include "Checks/Playthrough/Check/ChildPlaythrough.h"
#include <cstdio>
#include <vector>
#include "Checks/Support/GameRunCheck.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

int ReportVerdict(const char* check, const std::string& failure, const std::string& passed)
{
    std::printf("%s: %s\n", check, (failure.empty() ? passed : failure).c_str());
    return failure.empty() ? 0 : 1;
}

std::string EmptyHome(const std::string& work)
{
    const std::string home = work + "/home";
    // The -f keeps a home that does not exist yet from being an error; the folder is not created
    // again here.
    RunShowingOutputOnFailure({"/bin/rm", "-rf", home});
    return home;
}

int RunChildPlaythrough(int argc, char** argv, const ChildPlaythrough& check)
{
    // Tested first, because four arguments would leave which empty below and end in the usage
    // message.
    if (argc == 4 && std::string(argv[1]) == "--child")
        return check.child(argv[2], argv[3]);
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "null")
    {
        const std::string self = argv[0];
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
        return ReportCheckFailure(check.check, "usage: " + self.substr(self.rfind('/') + 1) + " null");
    }
    const std::string work = CheckRootFolder() + "/" + check.folder + "_" + which;
    if (const std::string failure = BuildGameData(work, which); !failure.empty())
        return ReportCheckFailure(check.check, failure);
    std::string output;
    if (RunChildShowingOutput({argv[0], "--child", work, EmptyHome(work)}, {}, output) != 0)
        return ReportCheckFailure(check.check, check.failed);
    std::printf("%s: %s\n", check.check, check.passed);
    return 0;
}
