// Build-time tool: reads the character database's UnicodeData.txt and writes
// the general categories of the Basic Multilingual Plane as runs
// { first code unit, category } in the numbering of
// System.Globalization.UnicodeCategory. Code points the file does not list
// are "not assigned" (29). A second output gets the simple case mappings
// (fields 12 and 13) as rows { code unit, upper, lower } in ascending order,
// only for code units with a mapping that stays inside the plane.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char* const kCategoryNames[] = {"Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Zs", "Zl", "Zp", "Cc",
    "Cf", "Cs", "Co", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Cn"};
constexpr int kNotAssigned = 29;

int CategoryOf(const std::string& name)
{
    for (int i = 0; i < 30; ++i)
        if (name == kCategoryNames[i])
            return i;
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        fprintf(stderr, "usage: %s UnicodeData.txt categories.inc cases.inc\n", argv[0]);
        return 2;
    }
    FILE* in = fopen(argv[1], "r");
    if (!in)
    {
        fprintf(stderr, "cannot read %s (install the unicode-data package)\n", argv[1]);
        return 1;
    }
    static unsigned char category[0x10000];
    memset(category, kNotAssigned, sizeof(category));
    static unsigned upper[0x10000];
    static unsigned lower[0x10000];
    char line[1024];
    long rangeFirst = -1;
    int lines = 0;
    while (fgets(line, sizeof(line), in))
    {
        // code;name;category;...
        char* f1 = strchr(line, ';');
        if (!f1)
            continue;
        char* f2 = strchr(f1 + 1, ';');
        if (!f2)
            continue;
        char* f3 = strchr(f2 + 1, ';');
        if (!f3)
            continue;
        long code = strtol(line, nullptr, 16);
        std::string name(f1 + 1, f2);
        int cat = CategoryOf(std::string(f2 + 1, f3));
        if (cat < 0)
        {
            fprintf(stderr, "unknown category in line: %s", line);
            return 1;
        }
        ++lines;
        if (name.find(", First>") != std::string::npos)
        {
            rangeFirst = code;
            continue;
        }
        long first = code;
        if (name.find(", Last>") != std::string::npos && rangeFirst >= 0)
            first = rangeFirst;
        rangeFirst = -1;
        for (long c = first; c <= code && c < 0x10000; ++c)
            category[c] = static_cast<unsigned char>(cat);
        if (code < 0x10000 && first == code)
        {
            // Fields 12 and 13 (counted from 0): simple upper and lower case.
            const char* field = line;
            for (int k = 0; k < 12 && field; ++k)
            {
                field = strchr(field, ';');
                if (field)
                    ++field;
            }
            if (field)
            {
                const char* next = strchr(field, ';');
                long up = next && next > field ? strtol(field, nullptr, 16) : 0;
                long low = next && next[1] != ';' && next[1] != '\0' ? strtol(next + 1, nullptr, 16) : 0;
                if (up > 0 && up < 0x10000)
                    upper[code] = unsigned(up);
                if (low > 0 && low < 0x10000)
                    lower[code] = unsigned(low);
            }
        }
    }
    fclose(in);
    if (lines < 1000)
    {
        fprintf(stderr, "%s holds too few characters\n", argv[1]);
        return 1;
    }
    std::string out = "// Generated from UnicodeData.txt at build time; do not edit.\n";
    int runs = 0;
    for (long c = 0; c < 0x10000; ++c)
    {
        if (c > 0 && category[c] == category[c - 1])
            continue;
        char entry[40];
        snprintf(entry, sizeof(entry), "{0x%04lX, %d},%s", c, category[c], (++runs % 6) == 0 ? "\n" : " ");
        out += entry;
    }
    out += "\n";
    std::string cases = "// Generated from UnicodeData.txt at build time; do not edit.\n";
    int rows = 0;
    for (long c = 0; c < 0x10000; ++c)
    {
        if (upper[c] == 0 && lower[c] == 0)
            continue;
        char entry[48];
        snprintf(entry, sizeof(entry), "{0x%04lX, 0x%04X, 0x%04X},%s", c, upper[c] ? upper[c] : unsigned(c),
            lower[c] ? lower[c] : unsigned(c), (++rows % 4) == 0 ? "\n" : " ");
        cases += entry;
    }
    cases += "\n";
    if (rows < 100)
    {
        fprintf(stderr, "%s holds too few case mappings\n", argv[1]);
        return 1;
    }
    const std::string* outputs[2] = {&out, &cases};
    for (int k = 0; k < 2; ++k)
    {
        FILE* o = fopen(argv[2 + k], "w");
        if (!o || fwrite(outputs[k]->data(), 1, outputs[k]->size(), o) != outputs[k]->size() || fclose(o) != 0)
        {
            fprintf(stderr, "cannot write %s\n", argv[2 + k]);
            return 1;
        }
    }
    return 0;
}
