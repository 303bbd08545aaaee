#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>

namespace
{
// Points HOME and the XDG folders at a fresh temporary folder before JUCE
// starts, so no test can read or write the real user's documents, caches or
// settings. The folder is removed when the program ends.
class SandboxHome
{
public:
    SandboxHome()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "kestrane-test-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        root = pattern;

        const auto home = root / "home";
        std::filesystem::create_directories (home / "Documents");
        std::filesystem::create_directories (home / ".config");
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        setenv ("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    }

    ~SandboxHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (root, ignored);
    }

private:
    std::filesystem::path root;
};
} // namespace

// Every test program runs with JUCE initialised and the main thread as the
// message thread, as it is inside a host.
int main (int argc, char** argv)
{
    SandboxHome sandbox;
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
