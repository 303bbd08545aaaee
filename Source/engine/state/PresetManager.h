#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Keeps the preset folder with its factory presets, and loads and saves presets
    as files of the parameter state.

    A preset named N is the file "N.preset" directly in the preset folder. The
    name of the preset last loaded or saved lives in the state tree's
    "presetName" property, so it travels with the plug-in state.

    Every operation runs on the message thread. A failure leaves the state and
    the files as they were; a load or a save that fails says why.
*/
class PresetManager : public juce::ValueTree::Listener
{
public:
    /** Creates the preset folder if needed, writes any missing factory preset
        and follows the state's "presetName".
    */
    explicit PresetManager (juce::AudioProcessorValueTreeState& state);
    ~PresetManager() override;

    /** The preset folder: "Orlenby/Kestrane" in the documents folder shared by
        all users (the user's own documents folder on Linux). Worked out once, on
        first use, and the same for the rest of the run.
    */
    static const juce::File& defaultDirectory();

    /** File extension of preset files, without the dot. */
    static const juce::String extension;

    /** The state property that holds the current preset's name. */
    static const juce::String presetNameProperty;

    /** Writes the embedded resource of that exact name as the given file in the
        preset folder, unless something of that name is already there.
    */
    static void installPresetFromBinary (const char* resourceName, const juce::String& fileName);

    /** Loads the named preset into the parameter state and makes it the current
        preset. An empty name, a name without a file or a file that cannot be
        read as a preset changes nothing; the result then says which, in a few
        words for the user.
    */
    juce::Result loadPreset (const juce::String& presetName);

    /** The names of all presets in the folder, sorted ignoring letter case. */
    juce::StringArray getAllPresets() const;

    /** Saves the parameter state as the named preset, replacing a preset of the
        same name, and makes it the current preset. A name that is not a plain
        file name, or a file that cannot be written, changes nothing; the result
        then says which of the two it was, in a few words for the user.
    */
    juce::Result savePreset (const juce::String& presetName);

    /** The name of the preset last loaded, saved or restored; empty if none. */
    juce::String getCurrentPreset() const;

    /** Follows the state when its tree is replaced (a preset load or a host
        restore): the current preset is then the new tree's "presetName".
    */
    void valueTreeRedirected (juce::ValueTree& treeWhichHasBeenChanged) override;

private:
    juce::AudioProcessorValueTreeState& apvts;
    juce::Value currentPreset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
