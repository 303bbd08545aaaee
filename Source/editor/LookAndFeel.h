#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/** The look-and-feel of every editor component: named colours, the two
    embedded typefaces and the drawing of a few stock widgets.

    The colour table, the typeface table and getFont() are static, so
    components and the waveform display use them without an instance.
    Constructing an instance makes it the framework's default look-and-feel.
*/
class BaseLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BaseLookAndFeel();
    ~BaseLookAndFeel() override;

    /** The named colours, by key. Read them with schemeColour(). */
    static const std::map<juce::String, juce::Colour> colourScheme;

    /** The colour for a key of colourScheme, compared exactly (case
        included); opaque black for a key that is not in the table.
    */
    static juce::Colour schemeColour (const juce::String& key);

    /** The embedded faces by weight key: 400 Regular, 500 Bold. Built on first
        use and kept until the module is unloaded; read-only afterwards.
    */
    static const std::map<int, juce::Typeface::Ptr>& typefaceMap();

    /** A font of the embedded family: weights above 400 give the Bold face,
        others the Regular face; the height is 0.9 x size, truncated to a
        whole number.
    */
    static juce::Font getFont (int weight, float size);

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    /** Sliders leave no marks: their owners draw them from images. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseLookAndFeel)
};
