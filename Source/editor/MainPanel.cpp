#include "MainPanel.h"

#include "LookAndFeel.h"
#include "Util.h"

#include <BinaryData.h>

MainPanel::MainPanel (KestraneAudioProcessor& processor, juce::ValueTree& state,
                      juce::AudioProcessorValueTreeState& parameters)
    : guiState (state)
    , apvts (parameters)
    , waveformComponent (processor, guiState)
    , backgroundImage (
          juce::ImageCache::getFromMemory (BinaryData::PanelBackground_png, BinaryData::PanelBackground_pngSize))
{
    background.setImage (backgroundImage);
    addAndMakeVisible (background);
    addAndMakeVisible (waveformComponent);

    optoLabel.setJustificationType (juce::Justification::centred);
    optoLabel.setFont (BaseLookAndFeel::getFont (500, 23));
    optoLabel.setColour (juce::Label::textColourId, BaseLookAndFeel::schemeColour ("Gray2"));
    addAndMakeVisible (optoLabel);

    versionLabel.setColour (juce::Label::textColourId,
                            BaseLookAndFeel::schemeColour ("Gray105").withAlpha (static_cast<juce::uint8> (0x40)));
    versionLabel.setFont (BaseLookAndFeel::getFont (600, 16));
    versionLabel.setJustificationType (juce::Justification::left);
    versionLabel.setText (juce::String ("v") + JucePlugin_VersionString, juce::dontSendNotification);
    addAndMakeVisible (versionLabel); // last, so it lies on top of everything

    const auto digitalOptoId = Params::idOf (Params::ID::digitalOpto);
    Util::AsyncUI::prepare (*this); // the listener may post from the host's threads
    apvts.addParameterListener (digitalOptoId, this);
    applyDigitalOpto (apvts.getRawParameterValue (digitalOptoId)->load());
}

MainPanel::~MainPanel() { apvts.removeParameterListener (Params::idOf (Params::ID::digitalOpto), this); }

void MainPanel::resized()
{
    optoLabel.setBounds (optoLabelBounds);
    background.setBoundingBox (backgroundBounds);
    waveformComponent.setBounds (waveformBounds);
    versionLabel.setBounds (versionLabelBounds);
}

void MainPanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != Params::idOf (Params::ID::digitalOpto))
        return;

    Util::AsyncUI::call (this,
                         [this, newValue]
                         {
                             applyDigitalOpto (newValue);

                             const auto panelBounds = getLocalBounds();
                             repaint (attackBounds.expanded (10).getIntersection (panelBounds));
                             repaint (releaseBounds.expanded (10).getIntersection (panelBounds));
                         });
}

void MainPanel::applyDigitalOpto (float digitalOptoValue) { attackReleaseDisabled = digitalOptoValue > 0.5f; }
