// include_order_check <root>: checks every source file's includes and every
// folder's CMake links under <root> against the layer order; prints each
// refusal and exits with 1 when there is one.
#include <cstdio>
#include "Tools/IncludeOrder/IncludeOrder.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: include_order_check <source root>\n");
        return 2;
    }
    const IncludeOrderReport report = CheckIncludeOrder(argv[1]);
    if (report.sourceFiles == 0)
    {
        std::fprintf(stderr, "include_order_check: no source files under '%s'\n", argv[1]);
        return 2;
    }
    for (const IncludeOrderViolation& v : report.violations)
        std::printf("%s:%d: %s\n", v.file.c_str(), v.line, v.message.c_str());
    std::printf("%d source files and %d CMake files checked, %zu refused\n", report.sourceFiles, report.cmakeFiles, report.violations.size());
    return report.violations.empty() ? 0 : 1;
}
