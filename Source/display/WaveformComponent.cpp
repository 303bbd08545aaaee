/*
 * Drives a scrolling level and gain display from samples the audio processor queues for it. The
 * constructor builds the child components, takes over the current settings and starts a timer;
 * each tick reads the queue and passes it to takeSamples(), which writes the history ring first
 * and then cuts the same samples into column-sized regions for the visualiser. resized() and
 * changeSpeed() share the ring, its write index and the region table with that path, but redraw
 * the picture from the history. The cutting depends on the samples per column that resized() works
 * out. Parameter and tree changes go a separate way, posted to the visualiser through
 * Util::AsyncUI.
 */
#include "WaveformComponent.h"

#include "editor/Util.h"

#include <algorithm>
#include <cstring>

namespace
{
// The parameters the display listens to; only "threshold" is acted on.
constexpr Params::ID listenedParameters[] = { Params::ID::threshold, Params::ID::ratio, Params::ID::attack,
                                              Params::ID::release,   Params::ID::knee,  Params::ID::makeupGain };

// Layout, in the component's own units.
constexpr int buttonTop = 15;
// With buttonTop this ends the button row at 15 + 30 = 45, exactly visualiserTop; a taller button
// would overlap the visualiser.
constexpr int buttonHeight = 30;
constexpr int visualiserLeft = 5;
constexpr int visualiserTop = 45;
// The decibel labels stand in this margin. The literal 32 in resized() is this margin less
// visualiserLeft and the 5-unit gap, 42 - 5 - 5, so the two must change together.
constexpr int visualiserRightMargin = 42;
constexpr int visualiserBottomMargin = 10;
constexpr int labelWidth = 40;
constexpr int labelHeight = 12;
} // namespace

//==============================================================================
WaveformComponent::WaveformComponent (KestraneAudioProcessor& p, juce::ValueTree& state)
    : processor (p)
    , apvts (p.apvts)
    , guiState (state)
{
    // A new display shows silence without gain reduction until data arrives.
    historyBuffer.clear();
    juce::FloatVectorOperations::fill (historyBuffer.getWritePointer (DisplayHandover::gain), 1.0f, historyLength);

    addAndMakeVisible (visualiser);

    const auto makeLabel = [this] (const juce::String& text)
    {
        auto label = std::make_unique<juce::Label>();
        label->setText (text, juce::dontSendNotification);
        label->setFont (juce::Font (juce::FontOptions (12.0f)));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setColour (juce::Label::textColourId, textColour);
        addAndMakeVisible (*label);
        return label;
    };

    for (size_t k = 0; k < upperLabels.size(); ++k)
    {
        upperLabels[k] = makeLabel (labelTexts[k]);
        // The position is a fraction, so it is worked out once here and resized() only scales it
        // by half the visualiser's height.
        gridPositions[k] = CompressionVisualiser::gridPositionOf (CompressionVisualiser::gridDecibels[k]);
    }
    // The lower half mirrors the first four levels; the last text, "-36dB", gets a label in the
    // upper half only.
    for (size_t k = 0; k < lowerLabels.size(); ++k)
        lowerLabels[k] = makeLabel (labelTexts[k]);

    zoomInButton = makeButton ("+");
    zoomOutButton = makeButton ("-");
    pauseButton = makeButton ("||");
    beatsButton = makeButton ("Beats", &Params::beatsOnWaveformId);
    barsButton = makeButton ("Bars", &Params::barsOnWaveformId);

    // A lower index means a shorter span, so zooming in counts down. At either end changeSpeed()
    // ignores the click, as it does for "-" on a new display, which starts at the last index.
    zoomInButton->onClick = [this] { changeSpeed (currentSpeedIndex - 1); };
    zoomOutButton->onClick = [this] { changeSpeed (currentSpeedIndex + 1); };
    pauseButton->onClick = [this] { togglePause(); };

    // The click has already flipped the toggle; setting the property reaches
    // the visualiser through valueTreePropertyChanged.
    beatsButton->onClick = [this]
    { guiState.setProperty (Params::beatsOnWaveformId, beatsButton->getToggleState(), nullptr); };
    barsButton->onClick = [this]
    { guiState.setProperty (Params::barsOnWaveformId, barsButton->getToggleState(), nullptr); };

    Util::AsyncUI::prepare (*this); // the parameter listener may post from the host's threads
    // Registered before the threshold is read below: a change arriving in between is then either
    // part of that read or delivered through parameterChanged().
    for (const auto id : listenedParameters)
        apvts.addParameterListener (Params::idOf (id), this);

    visualiser.setThresholdDecibels (apvts.getRawParameterValue (thresholdParameterId)->load());
    visualiser.setThresholdHovered (false);
    visualiser.setBeatLinesVisible (guiState.getProperty (Params::beatsOnWaveformId, true));
    visualiser.setBarLinesVisible (guiState.getProperty (Params::barsOnWaveformId, true));

    // JUCE keeps tree listeners with the ValueTree object they were added to, not with the data it
    // shares. The member is therefore the one to register on and to remove from, not the
    // constructor's argument.
    guiState.addListener (this);
    startTimer (8);
}

WaveformComponent::~WaveformComponent()
{
    beatsButton->setLookAndFeel (nullptr);
    barsButton->setLookAndFeel (nullptr);

    // Detached while the members still exist, because a parameter change can arrive from another
    // thread until the listener is removed.
    for (const auto id : listenedParameters)
        apvts.removeParameterListener (Params::idOf (id), this);
    guiState.removeListener (this);
    stopTimer();
}

std::unique_ptr<juce::TextButton> WaveformComponent::makeButton (const juce::String& text,
                                                                 const juce::Identifier* switchProperty)
{
    auto button = std::make_unique<juce::TextButton> (text);
    // A null property means a plain push button. The pointer is read only during this call and is
    // not kept.
    const auto isSwitch = switchProperty != nullptr;

    // The switches show their state by the strength of their text alone.
    if (isSwitch)
        button->setLookAndFeel (&lightTextLookAndFeel);

    button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    button->setColour (juce::TextButton::textColourOffId,
                       isSwitch ? textColour.withAlpha (static_cast<juce::uint8> (0x80)) : textColour);
    button->setColour (juce::TextButton::textColourOnId, isSwitch ? textColour : juce::Colours::transparentBlack);
    button->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);

    if (isSwitch)
    {
        button->setClickingTogglesState (true);
        // A missing property counts as on, the same default the constructor and
        // valueTreePropertyChanged() use; with differing defaults a button could disagree with its
        // lines.
        button->setToggleState (guiState.getProperty (*switchProperty, true), juce::dontSendNotification);
    }

    addAndMakeVisible (*button);
    return button;
}

//==============================================================================
void WaveformComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    zoomOutButton->setBounds (0, buttonTop, 30, buttonHeight);
    zoomInButton->setBounds (34, buttonTop, 30, buttonHeight);
    pauseButton->setBounds (68, buttonTop, 30, buttonHeight);
    beatsButton->setBounds (102, buttonTop, 60, buttonHeight);
    barsButton->setBounds (166, buttonTop, 60, buttonHeight);

    // Clamped so that a component smaller than its margins gets an empty visualiser, not a
    // negative size. A width of 847 gives 847 - 5 - 42 = 800 columns.
    const auto visW = std::max (w - visualiserLeft - visualiserRightMargin, 0);
    const auto visH = std::max (h - visualiserTop - visualiserBottomMargin, 0);
    visualiser.setBounds (visualiserLeft, visualiserTop, visW, visH);

    // All the speeds are laid out, not just the current one, so changeSpeed() can switch by index
    // without measuring anything again.
    for (size_t s = 0; s < regions.size(); ++s)
    {
        auto& region = regions[s];
        region.numPixels = visW;
        region.height = visH;
        region.spanSeconds = spanSecondsBySpeed[s];
        // Whole samples per column, rounded down. At the same width a column of the 4 s span holds
        // about a quarter of the samples of a 16 s one, so the picture scrolls about four times as
        // fast. The result is 0 without a width or with more columns than samples, and
        // takeSamples() then fills no region.
        region.samplesPerPixel =
            visW > 0 ? static_cast<int> (spanSecondsBySpeed[s] * DisplayHandover::displaySampleRate / visW) : 0;
        region.interpolationStep = interpolationStepBySpeed[s];
    }

    if (visW > 0)
        visualiser.rebuildCacheFromWaveformBuffer (historyBuffer, historyWriteIndex,
                                                   regions[static_cast<size_t> (currentSpeedIndex)]);

    // A partly filled region starts again; its samples stay in the history.
    regionFill = 0;

    // Each label is centred on its grid line, 5 units right of the visualiser.
    const auto labelX = std::max (w - visualiserLeft, visualiserRightMargin) - 32;
    const auto half = static_cast<float> (visH) * 0.5f;
    const auto centre = half + static_cast<float> (visualiserTop);
    const auto top = static_cast<float> (visualiserTop);
    const auto halfLabel = static_cast<float> (labelHeight / 2);

    for (size_t k = 0; k < upperLabels.size(); ++k)
        upperLabels[k]->setBounds (labelX, static_cast<int> (gridPositions[k] * half + top - halfLabel), labelWidth,
                                   labelHeight);
    // Reflects the upper position about the centre line. With visH = 200 the centre is 145; level
    // position 0 gives 145 - 45 + 145 - 6 = 239, so the 12-unit label is centred on 245, the
    // visualiser's bottom edge.
    for (size_t k = 0; k < lowerLabels.size(); ++k)
        lowerLabels[k]->setBounds (labelX,
                                   static_cast<int> (centre - (gridPositions[k] * half + top) + centre - halfLabel),
                                   labelWidth, labelHeight);

    if (w > 0 && w != lastWidth)
        visualiser.requestFrame();
    lastWidth = w;
}

//==============================================================================
void WaveformComponent::changeSpeed (int newSpeedIndex)
{
    // Checked while the index is still signed; the cast to size_t below would turn -1 into a huge
    // index.
    if (newSpeedIndex < 0 || newSpeedIndex >= static_cast<int> (regions.size()))
        return;

    currentSpeedIndex = newSpeedIndex;
    const auto& region = regions[static_cast<size_t> (currentSpeedIndex)];
    if (region.numPixels > 0)
        visualiser.rebuildCacheFromWaveformBuffer (historyBuffer, historyWriteIndex, region);
    // The count belongs to the region just left. Kept, it could exceed the new samplesPerPixel and
    // make the run length in takeSamples() negative: 300 samples held against 200 per column would
    // give -100.
    regionFill = 0;
}

void WaveformComponent::togglePause()
{
    paused = ! paused;
    // The button's name still holds the "||" it was created with, so resuming restores the text
    // from there.
    pauseButton->setButtonText (paused ? ">" : pauseButton->getName());
}

//==============================================================================
void WaveformComponent::timerCallback()
{
    auto& region = regions[static_cast<size_t> (currentSpeedIndex)];
    if (region.numPixels == 0 || region.height == 0)
        return;

    // Grown before the hand-over is locked, so a preparation never waits for an allocation.
    const auto spp = region.samplesPerPixel;
    if (region.sampleBuffers[0].getNumSamples() < spp)
        for (auto& buffer : region.sampleBuffers)
            buffer.setSize (1, spp);

    // A host preparing on another thread resizes the hand-over: skip this tick then.
    const juce::SpinLock::ScopedTryLockType lock (processor.waveformPreparationLock);
    if (! lock.isLocked())
        return;

    const auto& data = processor.waveformData;
    // The counter is only a request, capped at the hand-over's capacity. prepareToRead() may grant
    // less, so everything after it works with the granted amount, split into two blocks where the
    // ring wraps.
    const auto want = std::min (processor.pendingDisplaySamples.load(), data.capacity);

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    processor.waveformFifo.prepareToRead (want, start1, size1, start2, size2);
    const auto taken = size1 + size2;

    // While paused the boundaries stay set in the processor, for the first
    // region completed after the pause.
    if (! paused)
    {
        // exchange() reads and clears in one step, so a boundary set at the same moment is not
        // lost. The latches are set before the samples are taken, so a region completed in this
        // very tick already carries the mark; several beats within one region merge into one.
        if (processor.beatCrossed.exchange (false))
            beatPending = true;
        if (processor.barCrossed.exchange (false))
            barPending = true;
    }

    if (taken > 0)
    {
        const std::array<const float*, 3> signals{ data.buffers[0].getReadPointer (0),
                                                   data.buffers[1].getReadPointer (0),
                                                   data.buffers[2].getReadPointer (0) };
        takeSamples (signals, start1, size1);
        takeSamples (signals, start2, size2);
    }

    processor.pendingDisplaySamples.fetch_sub (taken);
    // Must follow the copying: it gives the space back to the writer, which may then overwrite
    // those samples.
    processor.waveformFifo.finishedRead (taken);
}

void WaveformComponent::takeSamples (const std::array<const float*, 3>& signals, int start, int numSamples)
{
    for (int done = 0; done < numSamples;)
    {
        // Stops at the ring's end, so a block that crosses it is copied in two runs, the second
        // from index 0. An empty block skips the loop.
        const auto run = std::min (numSamples - done, historyLength - historyWriteIndex);
        for (int c = 0; c < 3; ++c)
            std::memcpy (historyBuffer.getWritePointer (c, historyWriteIndex),
                         signals[static_cast<size_t> (c)] + start + done, sizeof (float) * static_cast<size_t> (run));
        historyWriteIndex = (historyWriteIndex + run) % historyLength;
        done += run;
    }

    auto& region = regions[static_cast<size_t> (currentSpeedIndex)];
    const auto spp = region.samplesPerPixel;
    // The history above has already been written, so it goes on during a pause and a later rebuild
    // finds those samples. Only the column-by-column scrolling stops, and regionFill keeps its
    // place.
    if (paused || spp <= 0)
        return;

    // A region completed in the middle of a run is handed over at once; the
    // rest of the run starts the next one.
    for (int done = 0; done < numSamples;)
    {
        // Takes no more than the region still needs. With 100 samples per column, 70 already held
        // and 250 arriving, the runs are 30, 100, 100 and 20: three columns are pushed and 20
        // samples wait for the next call.
        const auto run = std::min (numSamples - done, spp - regionFill);
        for (size_t c = 0; c < 3; ++c)
            std::memcpy (region.sampleBuffers[c].getWritePointer (0, regionFill), signals[c] + start + done,
                         sizeof (float) * static_cast<size_t> (run));
        regionFill += run;
        done += run;

        if (regionFill >= spp)
        {
            region.barFlag = barPending;
            region.beatFlag = beatPending;
            visualiser.pushNewDisplayRegionData (region);
            regionFill = 0;
            // Cleared after the first region pushed, so one boundary marks a single column even
            // when a tick completes several.
            barPending = false;
            beatPending = false;
        }
    }
}

//==============================================================================
void WaveformComponent::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != thresholdParameterId)
        return;

    // The value is captured by copy, as JUCE may call this on whichever thread changed the
    // parameter, while the visualiser belongs to the message thread.
    Util::AsyncUI::call (this, [this, newValue] { visualiser.setThresholdDecibels (newValue); });
}

void WaveformComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // LargeDial sets this property in mouseEnter() and mouseExit() when it is the threshold's
    // dial, which links the dial to the marker through the tree alone.
    if (property == Params::thresholdHoverId)
    {
        const bool hovered = tree.getProperty (property, false);
        Util::AsyncUI::call (this, [this, hovered] { visualiser.setThresholdHovered (hovered); });
    }
    else if (property == Params::beatsOnWaveformId)
    {
        const bool visible = tree.getProperty (property, true);
        Util::AsyncUI::call (this, [this, visible] { visualiser.setBeatLinesVisible (visible); });
    }
    else if (property == Params::barsOnWaveformId)
    {
        const bool visible = tree.getProperty (property, true);
        Util::AsyncUI::call (this, [this, visible] { visualiser.setBarLinesVisible (visible); });
    }
}

//==============================================================================
void WaveformComponent::LightTextButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool,
                                                                    bool)
{
    // The text height follows the button: 30 units high gives a 22.5 unit font.
    g.setFont (getFont (300, static_cast<float> (button.getHeight()) * 0.75f));

    const auto colourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // Disabling halves whatever alpha the state's colour has, so a switch that is off and disabled
    // shows at about a quarter strength.
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1, 0.0f);
}
