// Fuzz target: PresetManager::loadPreset on a preset file with arbitrary
// contents, as a user's preset folder may hold anything.
//
// Invariants, beyond "no crash and no sanitizer report":
// - a file the loader must reject changes no parameter, no preset name, no
//   stored editor size and nothing else in the parameter tree;
// - an accepted file makes its file name the preset name, gives the state
//   exactly the file root's other attributes, gives every parameter it names
//   the value it names (clamped to the range; the default for a value that is
//   not a number), leaves every parameter it does not name as it was and
//   every parameter finite and inside its range, keeps the state's type and
//   never touches the stored editor size;
// - what was loaded saves as a preset that loads back to the same settings.

#include "FuzzSupport.h"
#include "ProcessorSnapshot.h"
#include "engine/state/PresetManager.h"
#include "engine/state/SafeXml.h"

#include <cmath>
#include <cstdio>
#include <memory>

using namespace KestraneFuzz;

namespace
{
const juce::String fuzzedName{ "Fuzzed" };
const juce::String savedName{ "Fuzzed again" };

juce::File presetFile (const juce::String& name)
{
    return PresetManager::defaultDirectory().getChildFile (name + "." + PresetManager::extension);
}

void checkAccepted (KestraneAudioProcessor& processor, PresetManager& manager, const juce::XmlElement& root,
                    const ProcessorSnapshot& before)
{
    const auto after = ProcessorSnapshot::of (processor);
    const auto fileTree = juce::ValueTree::fromXml (root);
    const auto& state = processor.apvts.state;

    KESTRANE_FUZZ_CHECK (manager.getCurrentPreset() == fuzzedName && after.presetName == fuzzedName,
                         "a loaded preset is named after its file");
    KESTRANE_FUZZ_CHECK (state.getType() == juce::Identifier ("Parameters"), "the state keeps its type");
    KESTRANE_FUZZ_CHECK (after.editorWidth == before.editorWidth && after.editorHeight == before.editorHeight,
                         "loading a preset leaves the stored editor size alone");

    // The state's properties are the file root's attributes, the name aside.
    const juce::Identifier presetName{ PresetManager::presetNameProperty };
    for (int i = 0; i < fileTree.getNumProperties(); ++i)
    {
        const auto name = fileTree.getPropertyName (i);
        if (name != presetName)
            KESTRANE_FUZZ_CHECK (state.getProperty (name).toString() == fileTree.getProperty (name).toString(),
                                 "the state takes every attribute of the file's root");
    }
    for (int i = 0; i < state.getNumProperties(); ++i)
        KESTRANE_FUZZ_CHECK (state.getPropertyName (i) == presetName
                                 || fileTree.hasProperty (state.getPropertyName (i)),
                             "the state keeps no property the file's root lacks");

    checkParametersFollow (fileTree, before, processor);
    checkParametersInRange (processor);
}

// Saving what was loaded and loading it back gives the same settings.
void checkRoundTrip (KestraneAudioProcessor& processor, PresetManager& manager)
{
    const auto loaded = ProcessorSnapshot::of (processor);

    KESTRANE_FUZZ_CHECK (manager.savePreset (savedName).wasOk(), "a preset of a plain name saves");
    KESTRANE_FUZZ_CHECK (SafeXml::parseFile (presetFile (savedName)) != nullptr,
                         "a saved preset is one the loader accepts");

    applyBaseline (processor);
    manager.loadPreset (savedName);
    const auto reloaded = ProcessorSnapshot::of (processor);
    KESTRANE_FUZZ_CHECK (reloaded.presetName == savedName, "a saved preset loads under its name");

    loaded.checkSameValuesAs (reloaded, "a saved parameter value loads unchanged");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One instance and one manager for all inputs (the manager installs the
    // factory presets into the private preset folder once), brought back to
    // the same baseline each time.
    static KestraneAudioProcessor processor;
    static PresetManager manager (processor.apvts);

    const auto file = presetFile (fuzzedName);
    // replaceWithData deletes the file for no data; an empty file is a case of its own.
    const bool written = size == 0 ? (file.deleteFile() && file.create().wasOk()) : file.replaceWithData (data, size);
    KESTRANE_FUZZ_CHECK (written, "the fuzzed preset file can be written");

    applyBaseline (processor);
    const auto before = ProcessorSnapshot::of (processor);
    const auto root = SafeXml::parseFile (file);

    manager.loadPreset (fuzzedName);

    if (root == nullptr)
    {
        KESTRANE_FUZZ_CHECK (ProcessorSnapshot::of (processor).isIdenticalTo (before),
                             "a file the loader rejects changes nothing");
        return 0;
    }

    checkAccepted (processor, manager, *root, before);
    checkRoundTrip (processor, manager);
    return 0;
}
