#pragma once
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A fresh folder for this test binary's files (under TEVLO_TEST_TMP when set).
inline std::string TestTempFolder()
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string folder = root != nullptr ? root : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    folder += "/serialize-" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0755);
    return folder;
}
