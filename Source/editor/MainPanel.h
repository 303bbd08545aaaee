#pragma once

#include "DesignSpace.h"
#include "LargeDial.h"
#include "NavBar.h"
#include "OptoReleaseComponent.h"
#include "PresetManagerView.h"
#include "display/WaveformComponent.h"
#include "engine/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The one component that fills the editor: it owns every control and the
    waveform display, places them at fixed places in the 1731 x 958 design
    space, and shows the panel artwork behind them. The editor scales it to
    the window, so its layout never changes.

    The stacking order, back to front (children are added in it): the artwork,
    the navigation bar, the waveform display, the preset browser, the
    "OPTICAL" label, the high-pass dial with its scale texts, the threshold,
    ratio, knee, attack, release and make-up gain dials, the digital/opto
    toggle, and the version label on top. The artwork is a child too, so the
    panel itself paints nothing.

    It also follows "digital_opto": the attack and release dials are disabled
    while "Opto" is selected, since that character uses fixed time constants.
*/
class MainPanel : public juce::Component, private juce::AudioProcessorValueTreeState::Listener
{
public:
    MainPanel (KestraneAudioProcessor&, juce::ValueTree& guiState, juce::AudioProcessorValueTreeState&);
    ~MainPanel() override;

    void resized() override;

private:
    /** May be called on any thread; the work is posted to the message thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Sets the disabled state of the attack and release dials from a value of
        "digital_opto": "Opto" disables them.
    */
    void applyDigitalOpto (float digitalOptoValue);

    juce::ValueTree guiState;
    juce::AudioProcessorValueTreeState& apvts;

    // Places in design units; the children that fill them are added as they are built.
    const juce::Rectangle<int> navBarBounds{ 606, 43, 518, 28 };
    const juce::Rectangle<int> versionLabelBounds{ 1125, 43, 300, 28 };
    const juce::Rectangle<int> presetManagerViewBounds{ 663, 91, 406, 212 };
    const juce::Rectangle<int> waveformBounds{ 70, 307, 1598, 559 };
    const juce::Rectangle<int> sidechainHpBounds{ 74, 115, 127, 136 };
    const juce::Rectangle<int> thresholdBounds{ 262, 115, 127, 136 };
    const juce::Rectangle<int> ratioBounds{ 388, 115, 127, 136 };
    const juce::Rectangle<int> kneeBounds{ 514, 115, 127, 136 };
    const juce::Rectangle<int> attackBounds{ 1090, 115, 127, 136 };
    const juce::Rectangle<int> releaseBounds{ 1216, 115, 127, 136 };
    const juce::Rectangle<int> makeupGainBounds{ 1342, 115, 127, 136 };
    const juce::Rectangle<int> optoLabelBounds{ 1557, 155, 76, 21 };
    const juce::Rectangle<int> optoBounds{ 1575, 188, 39, 24 };

    NavBar navBar;
    juce::Label optoLabel{ "OptoLabel", "OPTICAL" };
    OptoReleaseComponent optoReleaseComponent;
    WaveformComponent waveformComponent;
    PresetManagerView presetManagerView;
    LargeDial sidechainHpDial, thresholdDial, ratioDial, kneeDial, attackDial, releaseDial, makeupGainDial;

    // The artwork is drawn at twice the design space, so it keeps its full
    // resolution up to the largest window.
    juce::DrawableImage background;
    juce::Image backgroundImage;
    const juce::Rectangle<float> backgroundBounds{ 0.0f, 0.0f, DesignSpace::width, DesignSpace::height };

    juce::Label versionLabel{ "Version", "Version" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};
