// KestraneArtGen: draws one of the editor's artworks and writes it as PNG.
//
//   KestraneArtGen <artwork> <output.png> <typeface folder>
//
// The typeface folder holds Manrope-Regular.ttf and Manrope-Bold.ttf. The
// output is the same, byte for byte, on every run.

#include "ArtKit.h"
#include "ControlArt.h"
#include "IconArt.h"
#include "KnobArt.h"
#include "PanelArt.h"

#include <iostream>

namespace
{
struct Artwork
{
    const char* name;
    juce::Image (*draw) (const ArtKit::Typefaces&);
};

// Every artwork the build can ask for, by the name of its resource file.
constexpr Artwork artworks[] = {
    { "PanelBackground", drawPanelBackground },
    { "KnobLight", drawKnobLight },
    { "KnobDark", drawKnobDark },
    { "PowerActive", drawPowerActive },
    { "PowerBypassed", drawPowerBypassed },
    { "PresetArrowDown", drawPresetArrowDown },
    { "PresetArrowLeft", drawPresetArrowLeft },
    { "PresetArrowRight", drawPresetArrowRight },
    { "ToggleTrack", drawToggleTrack },
};

int fail (const juce::String& message)
{
    std::cerr << "KestraneArtGen: " << message << std::endl;
    return 1;
}

int run (int argc, char* argv[])
{
    if (argc != 4)
        return fail ("usage: KestraneArtGen <artwork> <output.png> <typeface folder>");

    const juce::String name (argv[1]);
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    const auto fontFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]);

    const auto* artwork =
        std::find_if (std::begin (artworks), std::end (artworks), [&] (const Artwork& a) { return name == a.name; });
    if (artwork == std::end (artworks))
        return fail ("unknown artwork '" + name + "'");

    const auto faces = ArtKit::Typefaces::loadFrom (fontFolder);
    if (! faces.isComplete())
        return fail ("Manrope-Regular.ttf and Manrope-Bold.ttf not readable in '" + fontFolder.getFullPathName() + "'");

    const auto image = artwork->draw (faces);
    if (! image.isValid())
        return fail ("drawing '" + name + "' failed");

    if (! ArtKit::writePng (image, output))
        return fail ("cannot write '" + output.getFullPathName() + "'");

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Sets up and later releases JUCE's shared font machinery.
    const juce::ScopedJuceInitialiser_GUI juce;
    return run (argc, argv);
}
