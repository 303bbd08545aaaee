/*
 * Drives the plug-in's preset browser with real clicks and keys, then checks the outcome in three
 * places: the state the host reads, the preset folder on disk and captured pixels. The fixture
 * empties that folder before creating the instance, so each test meets the factory presets as the
 * opening editor installs them. Input goes through the driver, and results are polled with its
 * waitUntil, because they may arrive after the click returns. Captures taken beforehand serve as
 * references for whether the header changed. The expected neighbours of a preset all rest on the
 * alphabetical order of the files.
 */
#include "EditorDriver.h"
#include "HostHarness.h"

#include <WindowCapture.h>

namespace
{
// The preset browser lies at (663, 91) in the editor; these are its parts in
// the editor's design units.
const juce::Point<float> presetName{ 663.0f + 150.0f, 91.0f + 16.0f };
// The three buttons lie 24 units apart, and the last 11 in each sum moves from a button's corner
// into it: the click points are (1000, 107), (1024, 107) and (1048, 107).
const juce::Point<float> previousButton{ 663.0f + 326.0f + 11.0f, 91.0f + 5.0f + 11.0f };
const juce::Point<float> nextButton{ 663.0f + 350.0f + 11.0f, 91.0f + 5.0f + 11.0f };
const juce::Point<float> saveButton{ 663.0f + 374.0f + 11.0f, 91.0f + 5.0f + 11.0f };
const juce::Point<float> thresholdDial{ 325.0f, 180.0f };

// Rows count from 0 and are 30 units high; the 15 aims at a row's middle. Row 0 gives y = 91 + 40
// + 15 = 146, row 3 gives 236. The list must be open and not scrolled.
juce::Point<float> listRow (int row) { return { 663.0f + 10.0f + 60.0f, 91.0f + 40.0f + 30.0f * row + 15.0f }; }

/** The preset's name on the header, left of the buttons. */
const juce::Rectangle<float> nameArea{ 663.0f + 24.0f, 91.0f + 1.0f, 280.0f, 31.0f };

/** The first row of the dropdown list, left of where a scroll bar could be. */
const juce::Rectangle<float> firstRowArea{ 663.0f + 10.0f, 91.0f + 40.0f, 300.0f, 30.0f };

// SetUp deletes the parent of this folder, so a change to the path also changes what is deleted.
juce::File presetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Orlenby")
        .getChildFile ("Kestrane");
}

// Sorted without regard to case, since the order in which a directory lists its files is not
// fixed. Subfolders are not searched, and a missing folder gives an empty list.
juce::StringArray presetFilesInFolder()
{
    juce::StringArray names;
    for (const auto& file : presetFolder().findChildFiles (juce::File::findFiles, false, "*.preset"))
        names.add (file.getFileName());
    names.sort (true);
    return names;
}

/** True when an area shows text of the dropdown: its grey is far darker than
    anything of the light panel behind the browser. */
bool showsText (const juce::Image& area)
{
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            if (area.getPixelAt (x, y).getPerceivedBrightness() < 0.55f)
                return true;
    return false;
}

// Exact comparison without tolerance, so both captures must show the same area at the same window
// size. Differing sizes count as different, which also keeps the pixel reads below within both
// images.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** The "presetName" the host finds in the plug-in's state. */
juce::String presetNameInState (juce::AudioPluginInstance& plugin)
{
    // Asks for a fresh state on each call, so it can be polled. A state that cannot be read gives
    // "(no state)", while a readable one without the attribute gives an empty string; tests rely
    // on that difference.
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto component = HostHarness::componentStateOf (hostState);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize()));
    return xml != nullptr ? xml->getStringAttribute ("presetName") : juce::String ("(no state)");
}

// The id must name an existing parameter, as the pointer is used unchecked.
juce::String textOf (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    return HostHarness::findParameter (plugin, id)->getCurrentValueAsText();
}
} // namespace

//==============================================================================
class HostedPresetBrowser : public HostedPlugin
{
protected:
    void SetUp() override
    {
        // The test program's home is private; start from a machine that never
        // opened the editor.
        ASSERT_TRUE (presetFolder().getFullPathName().contains ("kestrane-test-"));
        // Runs before the base SetUp, so that the instance is created with no presets on disk. The
        // assertion above returns from SetUp when the path lacks the test marker, and nothing is
        // deleted then.
        presetFolder().getParentDirectory().deleteRecursively();
        HostedPlugin::SetUp();
    }

    bool dropdownShows (EditorDriver& driver) { return showsText (driver.capture (firstRowArea)); }

    /** Waits until the host finds the named preset in the plug-in's state. */
    bool loaded (EditorDriver& driver, const juce::String& name)
    {
        // Returns at once if the state already holds this name, so it proves a load only when the
        // name was different before.
        return driver.waitUntil ([&] { return presetNameInState (*plugin) == name; });
    }

    /** Waits until the plug-in's message box that a preset did not load is
        on the screen, then closes it with Return as a user would. */
    bool reportedAndClosed (EditorDriver& driver)
    {
        const auto boxShows = [] { return shownWindowTitles().contains ("Preset not loaded"); };
        if (! driver.waitUntil (boxShows))
            return false;

        // The key goes to whatever has the keyboard focus, hence the wait for the box first. The
        // wait afterwards keeps a following click from arriving while the box is still up.
        driver.pressKey (EditorDriver::Key::returnKey);
        return driver.waitUntil ([&] { return ! boxShows(); });
    }
};

TEST_F (HostedPresetBrowser, OpeningTheEditorInstallsTheTenFactoryPresets)
{
    // The instance already exists here, so this shows that creating the plug-in alone does not
    // make the folder.
    ASSERT_FALSE (presetFolder().exists());
    EditorDriver driver (*plugin);

    EXPECT_EQ (presetFilesInFolder(),
               juce::StringArray ({ "American Bus.preset", "British Bus - Fast.preset", "British Bus - Slow.preset",
                                    "Default.preset", "FET.preset", "Mastering Gentle.preset",
                                    "Mastering Headroom.preset", "Opto.preset", "Tube Bus.preset", "VCA.preset" }));
}

TEST_F (HostedPresetBrowser, NextAndPreviousLoadPresetsTheHostSees)
{
    EditorDriver driver (*plugin);

    driver.click (nextButton);
    EXPECT_TRUE (loaded (driver, "American Bus")) << "no preset yet: the first one";
    EXPECT_EQ (textOf (*plugin, "ratio"), "2.50 : 1");

    driver.click (nextButton);
    EXPECT_TRUE (loaded (driver, "British Bus - Fast"));
    EXPECT_EQ (textOf (*plugin, "knee"), "4.00 dB");

    // Two steps back from "British Bus - Fast": to "American Bus", then round to the last preset.
    // Only the end of the journey is checked.
    driver.click (previousButton);
    driver.click (previousButton);
    EXPECT_TRUE (loaded (driver, "VCA")) << "the first wraps to the last";
    EXPECT_EQ (textOf (*plugin, "ratio"), "4.00 : 1");
    EXPECT_EQ (textOf (*plugin, "knee"), "0.00 dB");
}

TEST_F (HostedPresetBrowser, TheArrowsPassAPresetThatDoesNotLoad)
{
    EditorDriver driver (*plugin);
    // A bare ampersand is not well-formed XML, so parsing fails. The file is added with the editor
    // already open, so the browser has to notice it without being reopened.
    presetFolder().getChildFile ("Broken.preset").replaceWithText ("slow & gentle");

    for (const auto* name : { "American Bus", "British Bus - Fast", "British Bus - Slow" })
    {
        driver.click (nextButton);
        ASSERT_TRUE (loaded (driver, name));
    }

    // One click both skips the broken file and reports it. The box must be closed before the next
    // arrow is clicked.
    driver.click (nextButton);
    EXPECT_TRUE (loaded (driver, "Default")) << "past \"Broken\", which sorts next";
    EXPECT_EQ (textOf (*plugin, "ratio"), "3.00 : 1");
    EXPECT_TRUE (reportedAndClosed (driver));

    driver.click (previousButton);
    EXPECT_TRUE (loaded (driver, "British Bus - Slow")) << "and back past it";
    EXPECT_EQ (textOf (*plugin, "ratio"), "2.50 : 1");
    EXPECT_TRUE (reportedAndClosed (driver));
}

TEST_F (HostedPresetBrowser, ARowThatDoesNotLoadChangesNothingTheHostSees)
{
    EditorDriver driver (*plugin);
    driver.click (nextButton);
    ASSERT_TRUE (loaded (driver, "American Bus"));
    presetFolder().getChildFile ("Broken.preset").replaceWithText ("slow & gentle");
    // Taken after the broken file is written and before the list opens, so that the click on the
    // row is the only attempt to load between the two states. Comparing all bytes catches a
    // changed parameter as well as a changed name.
    juce::MemoryBlock before;
    plugin->getStateInformation (before);
    const auto nameBefore = driver.capture (nameArea);

    driver.click (presetName);
    ASSERT_TRUE (driver.waitUntil ([&] { return dropdownShows (driver); }));
    driver.click (listRow (3)); // "Broken", after the three "... Bus" presets

    EXPECT_TRUE (reportedAndClosed (driver));
    EXPECT_TRUE (driver.waitUntil ([&] { return ! dropdownShows (driver); })) << "the list closes";
    juce::MemoryBlock after;
    plugin->getStateInformation (after);
    EXPECT_EQ (after, before);
    EXPECT_TRUE (sameImage (driver.capture (nameArea), nameBefore)) << "the header still shows \"American Bus\"";
}

TEST_F (HostedPresetBrowser, AClickOnTheNameOpensTheListAndARowLoadsItsPreset)
{
    EditorDriver driver (*plugin);
    ASSERT_FALSE (dropdownShows (driver));

    driver.click (presetName);
    ASSERT_TRUE (driver.waitUntil ([&] { return dropdownShows (driver); }));

    driver.click (listRow (2));
    EXPECT_TRUE (loaded (driver, "British Bus - Slow"));
    EXPECT_EQ (textOf (*plugin, "knee"), "4.00 dB");
    EXPECT_TRUE (driver.waitUntil ([&] { return ! dropdownShows (driver); })) << "the list closes";
}

TEST_F (HostedPresetBrowser, AClickOnADialClosesTheOpenList)
{
    EditorDriver driver (*plugin);
    driver.click (presetName);
    ASSERT_TRUE (driver.waitUntil ([&] { return dropdownShows (driver); }));

    driver.click (thresholdDial);
    EXPECT_TRUE (driver.waitUntil ([&] { return ! dropdownShows (driver); }));
    // Empty rather than "(no state)": the state was readable and names no preset.
    EXPECT_EQ (presetNameInState (*plugin), "") << "nothing was loaded";
}

TEST_F (HostedPresetBrowser, TheFrameworksFileBrowserSavesATypedName)
{
    EditorDriver driver (*plugin);
    driver.click (nextButton);
    ASSERT_TRUE (loaded (driver, "American Bus"));
    // Moves the ratio away from the loaded preset's 2.50, so the saved file can be told from a
    // mere copy of "American Bus".
    HostHarness::setParameterText (*plugin, "ratio", "7.5");

    const auto nameBefore = driver.capture (nameArea);

    driver.click (saveButton);
    driver.typeText ("My Bus");
    driver.pressKey (EditorDriver::Key::returnKey);

    const auto saved = presetFolder().getChildFile ("My Bus.preset");
    // Only "My Bus" was typed; the extension has to come from the plug-in.
    ASSERT_TRUE (driver.waitUntil ([&] { return saved.existsAsFile(); }));
    EXPECT_TRUE (loaded (driver, "My Bus"));
    EXPECT_TRUE (driver.waitUntil ([&] { return ! sameImage (driver.capture (nameArea), nameBefore); }))
        << "the header shows the new name";

    const auto xml = juce::parseXML (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "My Bus");
    // The file holds the plain value 7.5, not the normalised one the host uses.
    EXPECT_FLOAT_EQ (static_cast<float> (xml->getChildByAttribute ("id", "ratio")->getDoubleAttribute ("value")), 7.5f);

    // The new preset takes its place among the others, between "Mastering
    // Headroom" and "Opto".
    driver.click (nextButton);
    // Loading "Opto" first changes the ratio's source, so the step back has to read 7.50 from the
    // saved file.
    EXPECT_TRUE (loaded (driver, "Opto"));
    driver.click (previousButton);
    EXPECT_TRUE (loaded (driver, "My Bus"));
    EXPECT_EQ (textOf (*plugin, "ratio"), "7.50 : 1");
}

TEST_F (HostedPresetBrowser, EscapeInTheFileBrowserSavesNothing)
{
    EditorDriver driver (*plugin);
    driver.click (nextButton);
    ASSERT_TRUE (loaded (driver, "American Bus"));

    const auto nameBefore = driver.capture (nameArea);

    driver.click (saveButton);
    driver.typeText ("Not Saved");
    driver.pressKey (EditorDriver::Key::escape);
    // There is no event to wait for when nothing should happen; the pause gives an unwanted save
    // time to show up.
    driver.settle (300);

    EXPECT_EQ (presetFilesInFolder().size(), 10);
    EXPECT_EQ (presetNameInState (*plugin), "American Bus");
    EXPECT_TRUE (sameImage (driver.capture (nameArea), nameBefore)) << "the header still shows the old name";

    // The browser is usable again: the dialog no longer blocks the editor.
    driver.click (nextButton);
    // The step starts from "American Bus", so the cancelled save did not move the browser's
    // position either.
    EXPECT_TRUE (loaded (driver, "British Bus - Fast"));
}
