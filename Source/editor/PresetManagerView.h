#pragma once

#include "engine/state/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The rounded light panel behind the preset browser: the header strip while
    the dropdown is closed, the whole browser while it is open. It draws the
    small arrow at the left of the header, turned by the open animation, and
    passes clicks on itself to the browser's open/close toggle.
*/
class PresetManagerViewBackground : public juce::Component
{
public:
    PresetManagerViewBackground();
    ~PresetManagerViewBackground() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** How far the dropdown is open, 0 (arrow down) to 1 (arrow up). */
    void setOpenAmount (float newOpenAmount) noexcept { openAmount = newOpenAmount; }
    float getOpenAmount() const noexcept { return openAmount; }

    /** Called on every click on the panel; the browser sets it to its toggle. */
    std::function<void()> onClick;

private:
    std::unique_ptr<juce::Drawable> arrow;
    const juce::Rectangle<float> arrowArea{ 12.0f, 10.0f, 12.0f, 12.0f };
    float openAmount = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerViewBackground)
};

//==============================================================================
/** The preset browser: a 406 x 212 unit area of which, closed, only the 32
    unit header shows, with the current preset's name and the previous, next
    and save buttons. A click on the header opens the list of all presets below
    it; a second click on the header, a click on a row or a click anywhere
    outside the browser closes it again, while the header's arrow turns over in
    200 ms.

    The save button asks for a name in a file dialog and saves the preset
    under it in the preset folder. A save the preset manager refuses or fails,
    and a preset that does not load, are reported in a message box.

    It owns the PresetManager, so building it creates the preset folder and
    installs the factory presets. Everything runs on the message thread.
*/
class PresetManagerView : public juce::Component, private juce::Button::Listener, private juce::Timer
{
public:
    /** The time the open/close animation follows, in milliseconds. */
    using Clock = std::function<juce::int64()>;

    explicit PresetManagerView (juce::AudioProcessorValueTreeState&, Clock clock = juce::Time::currentTimeMillis);
    ~PresetManagerView() override;

    /** Only reached as the desktop's global mouse listener while the dropdown
        is open: a mouse-down anywhere outside the browser closes it.
    */
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    /** One step of the open/close animation, every 16 ms while it runs. */
    void timerCallback() override;

    /** The previous, next and save buttons. */
    void buttonClicked (juce::Button*) override;

    /** Reads the preset folder anew and refreshes the dropdown list. */
    void loadPresetList();

    /** True from the click that opens the dropdown to the one that closes it. */
    bool isDropdownOpen() const noexcept { return isOpen; }

    /** True while the arrow turns; clicks on the header are ignored meanwhile. */
    bool isDropdownAnimating() const noexcept { return isAnimating; }

    using juce::Timer::isTimerRunning;

    //==============================================================================
    /** The dropdown list of preset names: its own model, it highlights the row
        under the mouse and loads the preset of a clicked row.
    */
    class PresetListBox : public juce::ListBox, public juce::ListBoxModel
    {
    public:
        explicit PresetListBox (PresetManagerView& owner);
        ~PresetListBox() override;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

        int getNumRows() override;
        void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void backgroundClicked (const juce::MouseEvent&) override;
        juce::String getTooltipForRow (int row) override;
        juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected,
                                                 juce::Component* existingComponentToUpdate) override;

        /** The row under the mouse, or -1. */
        int getHoveredRow() const noexcept { return hoveredRow; }

    private:
        void repaintRow (int row);

        PresetManagerView& owner;
        int hoveredRow = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListBox)
    };

private:
    void configureButton (juce::Button&);

    /** Opens or closes the dropdown on a click on the header, unless the arrow
        is still turning.
    */
    void toggle();

    /** Closes the dropdown at once; the arrow turns back from where it is. */
    void close();

    void startAnimation (float target);

    /** Loads the next (+1) or previous (-1) preset of the folder, wrapping at
        both ends; an unknown current name steps to the first or last one. A
        preset that does not load is passed over, once round the list at most.
    */
    void stepPreset (int direction);

    /** Loads a preset chosen in the list. One that does not load leaves the
        label as it is and the list is read again.
    */
    void loadListedPreset (juce::String name);

    void launchSaveDialog();

    /** Where the desktop has no native dialog, the framework shows its own
        file browser, made of stock widgets: it gets the dialogs' light look
        and the keyboard focus goes to its name field.
    */
    void prepareFrameworkFileBrowser (juce::FileChooserDialogBox&);
    void saveChosenPreset (const juce::FileChooser&);

    /** Tells the user in a message box that the named preset was not "saved"
        or "loaded", and why.
    */
    void reportFailure (const juce::String& action, const juce::String& name, const juce::Result&);

    /** Shows the preset manager's current preset, or "No Preset". */
    void showCurrentPreset();

    juce::StringArray presetNames;
    PresetManager presetManager;
    juce::Label currentPresetLabel{ "Current Preset", "Current Preset" };

    juce::DrawableButton saveButton{ "Save", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton previousButton{ "Previous Preset", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton nextButton{ "Next Preset", juce::DrawableButton::ImageOnButtonBackground };
    std::unique_ptr<juce::Drawable> saveIcon, previousIcon, nextIcon;

    // The framework's own dialogs are made of stock widgets, for which the
    // editor's colours are not made; they get this light look instead. It
    // outlives the dialogs, which are members below.
    juce::LookAndFeel_V4 dialogLookAndFeel{ juce::LookAndFeel_V4::getLightColourScheme() };

    // Kept while its dialog is open; a new save replaces it.
    std::unique_ptr<juce::FileChooser> fileChooser;

    // Places in the browser's own units.
    const juce::Rectangle<int> previousButtonBounds{ 326, 5, 22, 22 };
    const juce::Rectangle<int> nextButtonBounds{ 350, 5, 22, 22 };
    const juce::Rectangle<int> saveButtonBounds{ 374, 5, 22, 22 };
    const juce::Rectangle<int> openBackgroundBounds{ 0, 0, 406, 212 };
    const juce::Rectangle<int> closedBackgroundBounds{ 0, 0, 406, 32 };
    const juce::Rectangle<int> labelBounds{ 24, 1, 322, 31 };

    PresetManagerViewBackground background;
    std::unique_ptr<PresetListBox> presetList;
    const juce::Rectangle<int> listBounds{ 10, 40, 386, 160 };

    bool isOpen = false;
    bool isAnimating = false;
    float animationTarget = 0.0f;
    juce::int64 animationStartMs = 0;
    Clock clock;

    // Tells the user why a save or a load did not happen; closes with the browser.
    std::unique_ptr<juce::AlertWindow> failureAlert;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerView)
};
