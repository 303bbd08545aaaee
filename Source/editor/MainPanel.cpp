/*
 * Builds the editor's main page from its background, bars, waveform view and dials, and keeps the
 * attack and release dials disabled while Params::selectsOpto() holds for the digitalOpto
 * parameter. The order in which the constructor adds the children is their stacking order, back to
 * front; resized() then places them. A parameter change enters at parameterChanged(), crosses to
 * the user interface through Util::AsyncUI and ends in applyDigitalOpto(), which the constructor
 * also calls once for the initial state.
 */
#include "MainPanel.h"

#include "LookAndFeel.h"
#include "Util.h"

#include <BinaryData.h>

MainPanel::MainPanel (KestraneAudioProcessor& processor, juce::ValueTree& state,
                      juce::AudioProcessorValueTreeState& parameters)
    : guiState (state)
    , apvts (parameters)
    , navBar (processor, guiState, apvts)
    , optoReleaseComponent (processor, guiState)
    , waveformComponent (processor, guiState)
    , presetManagerView (parameters)
    , sidechainHpDial (processor, guiState, Params::idOf (Params::ID::sidechainHP))
    , thresholdDial (processor, guiState, Params::idOf (Params::ID::threshold))
    , ratioDial (processor, guiState, Params::idOf (Params::ID::ratio))
    , kneeDial (processor, guiState, Params::idOf (Params::ID::knee))
    , attackDial (processor, guiState, Params::idOf (Params::ID::attack))
    , releaseDial (processor, guiState, Params::idOf (Params::ID::release))
    , makeupGainDial (processor, guiState, Params::idOf (Params::ID::makeupGain))
    , backgroundImage (
          juce::ImageCache::getFromMemory (BinaryData::PanelBackground_png, BinaryData::PanelBackground_pngSize))
{
    background.setImage (backgroundImage);
    addAndMakeVisible (background);
    addAndMakeVisible (navBar);
    addAndMakeVisible (waveformComponent);
    addAndMakeVisible (presetManagerView);

    optoLabel.setJustificationType (juce::Justification::centred);
    optoLabel.setFont (BaseLookAndFeel::getFont (500, 23));
    optoLabel.setColour (juce::Label::textColourId, BaseLookAndFeel::schemeColour ("Gray2"));
    addAndMakeVisible (optoLabel);

    // The high-pass dial gets its frequency texts once it is a child, so they
    // become children of the panel, right after the dial, unclipped by its box.
    addAndMakeVisible (sidechainHpDial);
    // The numbers are fractions of the travel, not values: 0.4 puts "120hz" two fifths of the way
    // round. The texts are fixed, so a change to the parameter's range or skew needs new ones
    // here.
    sidechainHpDial.scaleTicks = { { 0.0f, "20hz" },  { 0.2f, "40hz" },  { 0.4f, "120hz" },
                                   { 0.6f, "300hz" }, { 0.8f, "500hz" }, { 1.0f, "1khz" } };
    sidechainHpDial.setupScaleLabels();
    sidechainHpDial.resized();

    const auto darkDials = { &thresholdDial, &ratioDial, &kneeDial, &attackDial, &releaseDial, &makeupGainDial };
    // The dark colours take effect at a dial's next resized(), which follows when the panel's
    // resized() gives the dial its bounds.
    for (auto* dial : darkDials)
        dial->setUseBlackWaveformBackground();
    for (auto* dial : darkDials)
        addAndMakeVisible (dial);
    addAndMakeVisible (optoReleaseComponent);

    // The version text is drawn at a quarter of full opacity (64 of 255).
    versionLabel.setColour (juce::Label::textColourId,
                            BaseLookAndFeel::schemeColour ("Gray105").withAlpha (static_cast<juce::uint8> (0x40)));
    versionLabel.setFont (BaseLookAndFeel::getFont (600, 16));
    versionLabel.setJustificationType (juce::Justification::left);
    versionLabel.setText (juce::String ("v") + JucePlugin_VersionString, juce::dontSendNotification);
    addAndMakeVisible (versionLabel); // last, so it lies on top of everything

    const auto digitalOptoId = Params::idOf (Params::ID::digitalOpto);
    Util::AsyncUI::prepare (*this); // the listener may post from the host's threads
    // Registering before reading the current value leaves no gap: an earlier change is already in
    // the value read below, and a later one arrives through parameterChanged().
    apvts.addParameterListener (digitalOptoId, this);
    applyDigitalOpto (apvts.getRawParameterValue (digitalOptoId)->load());
}

// A destructor's body runs before the members are destroyed, so the listener is removed while the
// dials still exist.
MainPanel::~MainPanel() { apvts.removeParameterListener (Params::idOf (Params::ID::digitalOpto), this); }

// Nothing here reads the panel's own size: the children go to stored rectangles, so resizing the
// panel does not by itself move or scale them.
void MainPanel::resized()
{
    navBar.setBounds (navBarBounds);
    sidechainHpDial.setBounds (sidechainHpBounds);
    thresholdDial.setBounds (thresholdBounds);
    ratioDial.setBounds (ratioBounds);
    kneeDial.setBounds (kneeBounds);
    attackDial.setBounds (attackBounds);
    releaseDial.setBounds (releaseBounds);
    makeupGainDial.setBounds (makeupGainBounds);
    optoLabel.setBounds (optoLabelBounds);
    optoReleaseComponent.setBounds (optoBounds);
    // The drawable stretches its picture to this box, whereas setBounds() would not scale it.
    background.setBoundingBox (backgroundBounds);
    waveformComponent.setBounds (waveformBounds);
    presetManagerView.setBounds (presetManagerViewBounds);
    versionLabel.setBounds (versionLabelBounds);
}

// The host can change a parameter from its audio thread, so no component may be touched directly
// here.
void MainPanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != Params::idOf (Params::ID::digitalOpto))
        return;

    // The value is captured by copy, so each posted call applies the value of its own
    // notification.
    Util::AsyncUI::call (this,
                         [this, newValue]
                         {
                             applyDigitalOpto (newValue);

                             // The bounds are read inside the posted call, together with the other
                             // component access. Each dial's area is widened by 10 on every side
                             // and cut to the panel, so its immediate surroundings are redrawn
                             // too.
                             const auto panelBounds = getLocalBounds();
                             repaint (attackBounds.expanded (10).getIntersection (panelBounds));
                             repaint (releaseBounds.expanded (10).getIntersection (panelBounds));
                         });
}

void MainPanel::applyDigitalOpto (float digitalOptoValue)
{
    // Both dials get the same state from one decision, and setDisabled() ignores a state they
    // already have, so repeated calls do no harm.
    const bool disabled = Params::selectsOpto (digitalOptoValue);
    attackDial.setDisabled (disabled);
    releaseDial.setDisabled (disabled);
}
