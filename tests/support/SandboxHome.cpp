/*
 * Builds a unique temporary folder tree and points the process environment into it, then deletes
 * the tree on destruction while leaving the variables as set.
 */
#include "SandboxHome.h"

#include <cstdlib>
#include <stdlib.h>

SandboxHome::SandboxHome()
{
    auto pattern = (std::filesystem::temp_directory_path() / "kestrane-test-XXXXXX").string();
    // mkdtemp fills in the X's inside this string's own buffer, so root can be taken only
    // afterwards.
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    root = pattern;

    const auto folder = home();
    std::filesystem::create_directories (folder / "Documents");
    std::filesystem::create_directories (folder / ".config");
    setenv ("HOME", folder.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (folder / ".local/share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (folder / ".cache").c_str(), 1);
    setenv ("XDG_DOCUMENTS_DIR", (folder / "Documents").c_str(), 1);
}

SandboxHome::~SandboxHome()
{
    std::error_code ignored;
    std::filesystem::remove_all (root, ignored);
}
