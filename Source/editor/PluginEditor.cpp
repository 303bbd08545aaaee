#include "PluginEditor.h"

namespace
{
/** The opening size of one dimension from the processor's stored value.

    Nothing stored (0) gives the default. A stored size is otherwise used as it
    is, off the aspect ratio or below the minimum too, as older states may hold
    such sizes. Two values only come from damaged states and are not used: a
    negative one (an unusable window) falls back to the default, and one above
    the largest window is cut to it, since a window of that size could not
    even be allocated.
*/
int openingDimension (int stored, int fallback, int maximum) noexcept
{
    if (stored <= 0)
        return fallback;

    return juce::jmin (stored, maximum);
}
} // namespace

//==============================================================================
KestraneAudioProcessorEditor::KestraneAudioProcessorEditor (KestraneAudioProcessor& p)
    : AudioProcessorEditor (p)
    , audioProcessor (p)
    , apvts (p.apvts)
    , guiState (p.guiState)
    , mainPanel (p, guiState, apvts)
{
    setLookAndFeel (&baseLookAndFeel);

    // The ratio is taken in single precision, as the window has always used it.
    constexpr float aspectRatio = static_cast<float> (maximumWidth) / static_cast<float> (maximumHeight);
    sizeConstrainer.setFixedAspectRatio (static_cast<double> (aspectRatio));
    sizeConstrainer.setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setConstrainer (&sizeConstrainer);
    setResizable (true, true);

    // Applied without the constrainer; it acts on later resizes only. The first
    // resized() runs here and stores this size in the processor.
    setSize (openingDimension (audioProcessor.editorWidth.load(), defaultWidth, maximumWidth),
             openingDimension (audioProcessor.editorHeight.load(), defaultHeight, maximumHeight));

    addAndMakeVisible (mainPanel);
}

KestraneAudioProcessorEditor::~KestraneAudioProcessorEditor()
{
    // No component may still refer to the look-and-feel when it goes.
    setLookAndFeel (nullptr);
}

void KestraneAudioProcessorEditor::resized()
{
    const int width = getWidth();
    const int height = getHeight();

    if (width == 0 || height == 0)
        return;

    audioProcessor.editorWidth.store (width);
    audioProcessor.editorHeight.store (height);

    scale = static_cast<float> (width) / static_cast<float> (DesignSpace::width);
    mainPanel.setBounds (0, 0, DesignSpace::width, DesignSpace::height);
    mainPanel.setTransform (juce::AffineTransform::scale (scale));
}
