#include "PresetManagerView.h"

#include "LookAndFeel.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
constexpr int animationPeriodMs = 16;
constexpr juce::int64 animationLengthMs = 200;
constexpr int listRowHeight = 30;

// Where a row's name starts, from the row's left edge.
constexpr float rowTextIndent = 20.0f;

std::unique_ptr<juce::Drawable> loadIcon (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
}

juce::TextEditor* findTextEditor (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor;

        if (auto* inner = findTextEditor (*child))
            return inner;
    }

    return nullptr;
}
} // namespace

//==============================================================================
PresetManagerViewBackground::PresetManagerViewBackground()
    : arrow (loadIcon (BinaryData::PresetArrowDown_png, BinaryData::PresetArrowDown_pngSize))
{
    // The rounded corners leave a few pixels unpainted. Marking the panel opaque
    // is still safe: only the browser itself, which paints nothing, lies
    // directly behind it, and the panel artwork behind that is still drawn.
    setOpaque (true);
    setInterceptsMouseClicks (true, false);
}

PresetManagerViewBackground::~PresetManagerViewBackground() = default;

void PresetManagerViewBackground::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void PresetManagerViewBackground::paint (juce::Graphics& g)
{
    constexpr float cornerSize = 9.0f;

    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const juce::Rectangle<float> panel (1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f));

    g.setColour (BaseLookAndFeel::schemeColour ("White"));
    g.fillRoundedRectangle (panel, cornerSize);
    g.setColour (BaseLookAndFeel::schemeColour ("PresetDropdownText"));
    g.drawRoundedRectangle (panel, cornerSize, 1.0f);

    if (arrow == nullptr || arrowArea.isEmpty())
        return;

    arrow->setTransformToFit (arrowArea, juce::RectanglePlacement::centred);
    const auto centre = arrowArea.getCentre();
    arrow->draw (g, 1.0f,
                 juce::AffineTransform::rotation (openAmount * -juce::MathConstants<float>::pi, centre.x, centre.y));
}

//==============================================================================
PresetManagerView::PresetListBox::PresetListBox (PresetManagerView& ownerView)
    : juce::ListBox ({}, nullptr)
    , owner (ownerView)
{
    setModel (this);
    setRowHeight (listRowHeight);
    setInterceptsMouseClicks (true, true);

    // The rows are child components; hover tracking needs their moves too.
    addMouseListener (this, true);
}

PresetManagerView::PresetListBox::~PresetListBox()
{
    removeMouseListener (this);

    // The model part of this object goes before the list part.
    setModel (nullptr);
}

void PresetManagerView::PresetListBox::mouseMove (const juce::MouseEvent& event)
{
    const int y = event.getEventRelativeTo (this).getPosition().y + getViewport()->getViewPositionY();

    int row = y / getRowHeight();
    if (row < 0 || row >= getNumRows())
        row = -1;

    if (row == hoveredRow)
        return;

    const auto previous = std::exchange (hoveredRow, row);
    repaintRow (previous);
    repaintRow (row);
}

void PresetManagerView::PresetListBox::mouseExit (const juce::MouseEvent&)
{
    if (hoveredRow != -1)
        repaintRow (std::exchange (hoveredRow, -1));
}

void PresetManagerView::PresetListBox::repaintRow (int row)
{
    if (row >= 0)
        repaint (getRowPosition (row, true).getIntersection (getLocalBounds()));
}

int PresetManagerView::PresetListBox::getNumRows() { return owner.presetNames.size(); }

void PresetManagerView::PresetListBox::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                                                         bool rowIsSelected)
{
    const auto text = BaseLookAndFeel::schemeColour ("PresetDropdownText");
    const bool hovered = rowNumber == hoveredRow;

    if (hovered && rowIsSelected)
        g.setColour (text.withAlpha (static_cast<juce::uint8> (0x80)));
    else if (rowIsSelected)
        g.setColour (text.withAlpha (static_cast<juce::uint8> (0x4c)));
    else if (hovered)
        g.setColour (text.withAlpha (static_cast<juce::uint8> (0x26)));
    else
        g.setColour (BaseLookAndFeel::schemeColour ("PresetDropdownBg"));

    g.fillRect (0, 0, width, height);

    if (! juce::isPositiveAndBelow (rowNumber, owner.presetNames.size()))
        return;

    g.setColour (text);
    g.drawText (owner.presetNames[rowNumber],
                juce::Rectangle<float> (rowTextIndent, 0.0f, static_cast<float> (width) - rowTextIndent,
                                        static_cast<float> (height)),
                juce::Justification::centredLeft, true);
}

void PresetManagerView::PresetListBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (row, owner.presetNames.size()))
        return;

    owner.loadListedPreset (owner.presetNames[row]);

    if (owner.isOpen)
        owner.close();
}

void PresetManagerView::PresetListBox::listBoxItemDoubleClicked (int, const juce::MouseEvent&) {}

void PresetManagerView::PresetListBox::backgroundClicked (const juce::MouseEvent&) {}

juce::String PresetManagerView::PresetListBox::getTooltipForRow (int) { return {}; }

juce::Component* PresetManagerView::PresetListBox::refreshComponentForRow (int, bool,
                                                                           juce::Component* existingComponentToUpdate)
{
    // Rows are painted, never built from components, so there is none to reuse.
    jassert (existingComponentToUpdate == nullptr);
    juce::ignoreUnused (existingComponentToUpdate);
    return nullptr;
}

//==============================================================================
PresetManagerView::PresetManagerView (juce::AudioProcessorValueTreeState& apvts, Clock clockToUse)
    : presetManager (apvts)
    , clock (std::move (clockToUse))
{
    // Clicks on empty parts of the browser's area reach what lies behind it.
    setInterceptsMouseClicks (false, true);

    saveIcon = loadIcon (BinaryData::SaveIcon_svg, BinaryData::SaveIcon_svgSize);
    saveIcon->replaceColour (juce::Colours::black, BaseLookAndFeel::schemeColour ("Gray105"));
    saveButton.setImages (saveIcon.get());
    previousIcon = loadIcon (BinaryData::PresetArrowLeft_png, BinaryData::PresetArrowLeft_pngSize);
    previousButton.setImages (previousIcon.get());
    nextIcon = loadIcon (BinaryData::PresetArrowRight_png, BinaryData::PresetArrowRight_pngSize);
    nextButton.setImages (nextIcon.get());

    configureButton (previousButton);
    configureButton (nextButton);
    configureButton (saveButton);

    loadPresetList();

    presetList = std::make_unique<PresetListBox> (*this);
    presetList->setInterceptsMouseClicks (true, true);
    presetList->setMouseClickGrabsKeyboardFocus (false);

    addAndMakeVisible (background);
    background.toBack();
    background.onClick = [this] { toggle(); };

    addChildComponent (*presetList);

    // The label lets clicks through to the header behind it, which opens the
    // dropdown; it overlaps the previous button, which still gets its clicks.
    addAndMakeVisible (currentPresetLabel);
    showCurrentPreset();
    currentPresetLabel.toFront (false);
    currentPresetLabel.setInterceptsMouseClicks (false, false);
    currentPresetLabel.setColour (juce::Label::textColourId, BaseLookAndFeel::schemeColour ("PresetDropdownText"));
}

PresetManagerView::~PresetManagerView()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);

    saveButton.removeListener (this);
    previousButton.removeListener (this);
    nextButton.removeListener (this);
    previousButton.setLookAndFeel (nullptr);
    nextButton.setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
}

void PresetManagerView::configureButton (juce::Button& button)
{
    // Transparent colours leave only the icon in the button's normal state.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);

    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (button);
    button.addListener (this);
}

void PresetManagerView::loadPresetList()
{
    presetNames = presetManager.getAllPresets();

    if (presetList != nullptr)
    {
        presetList->updateContent();
        presetList->repaint();
    }
}

void PresetManagerView::showCurrentPreset()
{
    const auto name = presetManager.getCurrentPreset();
    currentPresetLabel.setText (name.isNotEmpty() ? name : "No Preset", juce::dontSendNotification);
}

//==============================================================================
void PresetManagerView::resized()
{
    background.setBounds (isOpen ? openBackgroundBounds : closedBackgroundBounds);
    previousButton.setBounds (previousButtonBounds);
    nextButton.setBounds (nextButtonBounds);
    saveButton.setBounds (saveButtonBounds);
    currentPresetLabel.setBounds (labelBounds);

    if (isOpen)
    {
        presetList->toFront (false);
        presetList->setBounds (listBounds);
    }
}

void PresetManagerView::startAnimation (float target)
{
    isAnimating = true;
    animationTarget = target;
    animationStartMs = clock();
    startTimer (animationPeriodMs);
}

void PresetManagerView::toggle()
{
    if (isAnimating)
        return;

    isOpen = ! isOpen;
    startAnimation (isOpen ? 1.0f : 0.0f);

    if (isOpen)
    {
        loadPresetList();
        presetList->setVisible (true);
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    }
    else
    {
        presetList->setVisible (false);
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
    }

    resized();
}

void PresetManagerView::close()
{
    isOpen = false;
    startAnimation (0.0f);

    presetList->setVisible (false);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    resized();
}

void PresetManagerView::timerCallback()
{
    if (isAnimating)
    {
        const auto elapsed = clock() - animationStartMs;

        // Eases out in both directions. A clock that went back (the wall clock
        // was set) ends the animation rather than stretching it.
        if (elapsed >= 0 && elapsed < animationLengthMs)
        {
            const auto x =
                std::pow (1.0f - static_cast<float> (elapsed) / static_cast<float> (animationLengthMs), 3.0f);
            background.setOpenAmount (isOpen ? 1.0f - x : x);
            background.repaint();
            return;
        }

        background.setOpenAmount (animationTarget);
        background.repaint();
        isAnimating = false;
    }

    stopTimer();
}

void PresetManagerView::mouseDown (const juce::MouseEvent& event)
{
    const auto* origin = event.eventComponent;
    const auto position = origin != nullptr ? origin->localPointToGlobal (event.position) : event.position;
    const auto browserArea = localAreaToGlobal (openBackgroundBounds.toFloat()).toNearestInt().toFloat();

    // The header, the buttons and the list handle clicks on themselves.
    if (browserArea.contains (position))
        return;

    if (isOpen)
        close();
}

//==============================================================================
void PresetManagerView::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        launchSaveDialog();
    else if (button == &nextButton)
        stepPreset (1);
    else if (button == &previousButton)
        stepPreset (-1);
}

void PresetManagerView::stepPreset (int direction)
{
    const auto names = presetManager.getAllPresets();
    const int count = names.size();
    const int current = names.indexOf (presetManager.getCurrentPreset()); // case matters

    // The first try follows the current preset; an unknown current name
    // (index -1) starts from the first preset going forwards and from the
    // last one going back.
    int index = direction > 0 ? (current < count - 1 ? current + 1 : 0) : (current <= 0 ? count - 1 : current - 1);

    // Presets that do not load are passed over, so that one bad file cannot
    // keep the arrows from reaching the rest; the first of them is reported.
    juce::String failedName;
    auto failure = juce::Result::ok();

    for (int tries = 0; tries < count; ++tries, index = (index + direction + count) % count)
    {
        const auto result = presetManager.loadPreset (names[index]);

        if (result.wasOk())
            break;

        if (failedName.isEmpty())
        {
            failedName = names[index];
            failure = result;
        }
    }

    showCurrentPreset();
    loadPresetList();

    if (failedName.isNotEmpty())
        reportFailure ("loaded", failedName, failure);
}

void PresetManagerView::loadListedPreset (juce::String name)
{
    // The folder may have changed since the list was read, or the file may
    // hold no preset: nothing is loaded and the label keeps the current one.
    // The name is a copy, as reading the list again replaces the listed names.
    if (const auto result = presetManager.loadPreset (name); result.failed())
    {
        loadPresetList();
        reportFailure ("loaded", name, result);
        return;
    }

    currentPresetLabel.setText (name, juce::dontSendNotification);
}

void PresetManagerView::launchSaveDialog()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Please enter the name of the preset to save",
                                                       PresetManager::defaultDirectory(),
                                                       "*." + PresetManager::extension, true, false, nullptr);

    // Save mode alone is not a complete request for the framework's own file
    // browser (shown where the desktop has no native dialog): with files
    // selectable it also lists the presets that may be overwritten. Native
    // save dialogs ignore the flag.
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser) { saveChosenPreset (chooser); });

    // That browser opens as the topmost modal window.
    if (auto* browser = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
        prepareFrameworkFileBrowser (*browser);
}

void PresetManagerView::prepareFrameworkFileBrowser (juce::FileChooserDialogBox& browser)
{
    browser.setLookAndFeel (&dialogLookAndFeel);
    browser.setBackgroundColour (dialogLookAndFeel.findColour (juce::AlertWindow::backgroundColourId));

    // The title takes its colour when the content is laid out.
    if (auto* content = browser.getContentComponent())
        content->resized();

    // As in a native save dialog, the name can be typed at once and Escape
    // cancels: the window hands its keyboard focus on to the name field, which
    // would otherwise take Escape for itself.
    if (auto* nameField = findTextEditor (browser))
    {
        browser.setWantsKeyboardFocus (false);
        nameField->grabKeyboardFocus();
        nameField->onEscapeKey = [window = juce::Component::SafePointer<juce::Component> (&browser)]
        {
            if (window != nullptr)
                window->exitModalState (0);
        };
    }
}

void PresetManagerView::saveChosenPreset (const juce::FileChooser& chooser)
{
    // Only the name counts: presets always go into the preset folder.
    const auto name = chooser.getResult().getFileNameWithoutExtension();

    if (name.isNotEmpty())
    {
        const auto result = presetManager.savePreset (name);

        if (result.failed())
            reportFailure ("saved", name, result);
    }

    loadPresetList();

    // The current preset, which a refused or failed save leaves as it was.
    if (name.isNotEmpty())
        showCurrentPreset();
}

void PresetManagerView::reportFailure (const juce::String& action, const juce::String& name, const juce::Result& result)
{
    failureAlert = std::make_unique<juce::AlertWindow> (
        "Preset not " + action, "\"" + name + "\" was not " + action + ": " + result.getErrorMessage() + ".",
        juce::MessageBoxIconType::WarningIcon, this);
    failureAlert->setLookAndFeel (&dialogLookAndFeel);
    failureAlert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey),
                             juce::KeyPress (juce::KeyPress::escapeKey));

    // Shown without waiting for it; it goes on OK, or with the browser. A box
    // that a newer one replaced has already gone, so its callback leaves the
    // newer one alone.
    failureAlert->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [view = juce::Component::SafePointer<PresetManagerView> (this),
             alert = juce::Component::SafePointer<juce::AlertWindow> (failureAlert.get())] (int)
            {
                if (view != nullptr && alert != nullptr)
                    view->failureAlert.reset();
            }),
        false);
}
