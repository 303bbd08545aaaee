#pragma once

#include <filesystem>

/** Points HOME and the XDG folders at a fresh temporary folder for the life
    of the object, so a test program can neither read nor write the real
    user's documents, caches or settings. Create it before JUCE starts and
    before anything asks for a special folder. The folder is removed again
    when the object is destroyed.
*/
class SandboxHome
{
public:
    SandboxHome();
    ~SandboxHome();

    SandboxHome (const SandboxHome&) = delete;
    SandboxHome& operator= (const SandboxHome&) = delete;

    /** The private home folder. */
    std::filesystem::path home() const { return root / "home"; }

private:
    std::filesystem::path root;
};
