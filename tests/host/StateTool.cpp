// Plays the editor's part beside a hosted plug-in: the preset browser's
// manager runs here, on the plug-in's own shared code, in a process of its own
// (the host tests build JUCE with plug-in hosting, which the shared code
// cannot share a process with).
//
//   KestraneStateTool save-after-loading <preset> <state file>
//       loads the preset through the manager and writes the processor's state
//   KestraneStateTool current-preset <state file>
//       restores the state into a fresh processor and prints what its
//       manager reports as the current preset

#include "engine/PluginProcessor.h"
#include "engine/state/PresetManager.h"

#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);

    KestraneAudioProcessor processor;
    PresetManager manager (processor.apvts);

    if (args.size() == 3 && args[0] == "save-after-loading")
    {
        manager.loadPreset (args[1]);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return juce::File (args[2]).replaceWithData (state.getData(), state.getSize()) ? 0 : 1;
    }

    if (args.size() == 2 && args[0] == "current-preset")
    {
        juce::MemoryBlock state;
        if (! juce::File (args[1]).loadFileAsData (state))
            return 1;
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        std::cout << manager.getCurrentPreset() << std::flush;
        return 0;
    }

    std::cerr << "usage: KestraneStateTool save-after-loading <preset> <file> | current-preset <file>\n";
    return 2;
}
