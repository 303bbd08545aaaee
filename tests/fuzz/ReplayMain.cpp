// The main program of a fuzz target built without libFuzzer: runs every input
// file named on the command line, and every file inside each folder named
// there, once through the target, in name order. Options in libFuzzer's form
// ("-runs=0" and the like) are ignored, so the same command line serves both
// builds. A broken invariant or a sanitizer report aborts the program.

#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
std::vector<std::filesystem::path> collectInputs (int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;

    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path arg (argv[i]);
        if (argv[i][0] == '-')
            continue;

        if (std::filesystem::is_directory (arg))
        {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator (arg))
                if (entry.is_regular_file())
                    files.push_back (entry.path());

            std::sort (files.begin(), files.end());
            inputs.insert (inputs.end(), files.begin(), files.end());
        }
        else
        {
            inputs.push_back (arg);
        }
    }

    return inputs;
}

bool replay (const std::filesystem::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    if (! stream)
        return false;

    const std::vector<char> bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());

    // An allocation of exactly the input's size, so the address sanitizer sees
    // any read past its end, as it does under libFuzzer.
    auto input = std::make_unique<std::uint8_t[]> (std::max<std::size_t> (bytes.size(), 1));
    std::copy (bytes.begin(), bytes.end(), input.get());
    LLVMFuzzerTestOneInput (input.get(), bytes.size());
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    LLVMFuzzerInitialize (&argc, &argv);

    const auto inputs = collectInputs (argc, argv);
    if (inputs.empty())
    {
        std::fprintf (stderr, "usage: %s <corpus folder or input file>...\n", argv[0]);
        return 2;
    }

    for (const auto& file : inputs)
    {
        std::printf ("replaying %s\n", file.string().c_str());
        std::fflush (stdout);
        if (! replay (file))
        {
            std::fprintf (stderr, "cannot read %s\n", file.string().c_str());
            return 1;
        }
    }

    std::printf ("replayed %zu inputs\n", inputs.size());
    return 0;
}
