/*
 * Drives the preset manager against a real preset folder on disk and checks the files, the
 * parameter state tree and the current preset name after each operation. Before each test the
 * fixture proves that the home folder is a private one and deletes the preset folder's parent; the
 * test then arranges the disk and calls openManager(), whose constructor creates the folder and
 * installs the factory presets. Loads and saves run through the manager, while their effects are
 * read back from the processor's parameters, its state tree and the files. Tests of refused or
 * failed operations take a snapshot first and compare it afterwards, so a partial change shows as
 * well. The tests share one folder on disk, so they depend on that deletion and must not run at
 * the same time with the same home.
 */
#include "engine/PluginProcessor.h"
#include "engine/state/PresetManager.h"
#include "factory-presets/FactoryPresetTable.h"
#include "support/ParameterValues.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>

namespace juce
{
// Readable failure messages for lists of names.
inline void PrintTo (const StringArray& names, std::ostream* os) { *os << names.joinIntoString (" | "); }
} // namespace juce

namespace
{
// The order ignores case: the listing test below expects "lower case" between "FET" and "Mastering
// Gentle", where a comparison by character code would put it last.
const juce::StringArray factoryNamesInListOrder{ "American Bus",
                                                 "British Bus - Fast",
                                                 "British Bus - Slow",
                                                 "Default",
                                                 "FET",
                                                 "Mastering Gentle",
                                                 "Mastering Headroom",
                                                 "Opto",
                                                 "Tube Bus",
                                                 "VCA" };

// Takes the generated resource name, such as "VCA_preset", not a file name. An unknown name leaves
// the size at 0 and gives an empty string.
juce::String embeddedText (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    return juce::String::fromUTF8 (data, size);
}

// The embedded file that came from the file of that name.
juce::String embeddedFile (const juce::String& fileName)
{
    // The two generated arrays run in parallel, so the index of the original file name also finds
    // the resource name that getNamedResource needs.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (fileName == BinaryData::originalFilenames[i])
            return embeddedText (BinaryData::namedResourceList[i]);
    // An empty result cannot pass for a preset that was installed with content, so a wrong file
    // name fails the comparison that uses it.
    return {};
}

// Every file and folder below a folder (hidden ones included) with its size,
// to show that nothing was written or removed.
std::map<juce::String, juce::int64> snapshotOf (const juce::File& folder)
{
    // Keyed by full path, so two snapshots differ when an entry is added, removed, renamed or
    // resized. A rewrite of the same length does not show; where that matters the test compares
    // the text too.
    std::map<juce::String, juce::int64> entries;
    // Folders get -1 because an empty file already has size 0; a file replaced by a folder of the
    // same name is then still a difference.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        entries[entry.getFile().getFullPathName()] = entry.isDirectory() ? -1 : entry.getFileSize();
    return entries;
}

// Makes writes beyond the given size fail for this process, the way a full
// disk does: the write is cut short and the stream is not told (POSIX).
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        // Must come before the limit is set: by default SIGXFSZ ends the process at the first
        // write beyond it. Ignored, the write fails with an error that the code under test can
        // meet. The signal stays ignored after the scope ends.
        std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        // Lowers the soft limit only. The hard limit is passed through unchanged, because an
        // unprivileged process could not raise it again in the destructor.
        const rlimit limited{ bytes, previous.rlim_max };
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    // Lifts the limit at the end of the scope. It holds for the whole process, so the scope should
    // enclose nothing but the write under test.
    ~ScopedFileSizeLimit() { setrlimit (RLIMIT_FSIZE, &previous); }

private:
    rlimit previous{};
};

//==============================================================================
class PresetManagerTest : public ::testing::Test
{
protected:
    // A failed ASSERT returns from here at once, so the deletion below is not reached, and
    // GoogleTest then skips the test body. The checks must therefore stay above the deletion.
    void SetUp() override
    {
        // The test main points HOME at a private folder; anything else would
        // mean writing into (and below, deleting from) a real user's documents.
        ASSERT_TRUE (home.getFullPathName().contains ("kestrane-test-"));
        // The preset folder comes from the documents location, which need not follow HOME, so it
        // is checked separately from the home folder.
        ASSERT_TRUE (folder.isAChildOf (home));

        // Start from a machine that never ran the plug-in.
        makerFolder.deleteRecursively();
        // The result of the deletion is not looked at, so this catches a folder that could not be
        // removed and would carry files over from an earlier test.
        ASSERT_FALSE (makerFolder.exists());
    }

    // Kept out of SetUp so that a test can arrange the disk first. The new manager is built before
    // the assignment destroys an old one, so a test that reopens calls manager.reset() first to
    // avoid two at once.
    void openManager() { manager = std::make_unique<PresetManager> (processor.apvts); }

    // Joined by hand: getChildFile would read a leading "~" as the home folder.
    juce::File presetFile (const juce::String& name) const
    {
        return juce::File (folder.getFullPathName() + "/" + name + ".preset");
    }

    // The id must be one of the processor's parameters: for an unknown one the lookup returns
    // null, which is dereferenced here.
    float valueOf (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

    void setValue (const juce::String& id, float value) { setPlainValue (processor.apvts, id, value); }

    // Everything a load or save may change: the parameter state tree (values
    // included) and the current preset.
    juce::String stateSnapshot()
    {
        // copyState() first writes the current parameter values into the tree, so a change made
        // just before by setValue is included. The manager must be open.
        return processor.apvts.copyState().toXmlString() + "|" + manager->getCurrentPreset();
    }

    // These four are initialised in the order of declaration, and sandbox and makerFolder are
    // derived from home and folder, so each must stay below the one it uses.
    const juce::File home{ "~" };
    // One level above home, so that a snapshot of it also catches files written outside the home
    // folder.
    const juce::File sandbox{ home.getParentDirectory() };
    const juce::File folder{ PresetManager::defaultDirectory() };
    const juce::File makerFolder{ folder.getParentDirectory() };

    // Declared before the manager, which works on this processor's parameter state, so that the
    // manager is destroyed first.
    KestraneAudioProcessor processor;
    std::unique_ptr<PresetManager> manager;
};

//==============================================================================
TEST_F (PresetManagerTest, FirstOpeningCreatesTheFolderAndTheTenFactoryPresets)
{
    EXPECT_EQ (folder.getFileName(), "Kestrane");
    EXPECT_EQ (makerFolder.getFileName(), "Orlenby");
    EXPECT_EQ (makerFolder.getParentDirectory(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    openManager();

    ASSERT_TRUE (folder.isDirectory());
    EXPECT_EQ (manager->getAllPresets(), factoryNamesInListOrder);

    // Exactly the ten files, each the embedded document unchanged; no
    // temporary file is left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 10);
    // The expected text comes from the embedded file, found by file name, so a preset installed
    // under the wrong name fails as well as one with altered content.
    for (const auto& preset : FactoryPresetTable::presets)
        EXPECT_EQ (presetFile (preset.presetName).loadFileAsString(),
                   embeddedFile (FactoryPresetTable::fileNameOf (preset)))
            << preset.presetName;
}

// Opening fills in only the names that are free. The three changes cover a file that exists with
// other content, a file that is gone, and a name taken by a folder.
TEST_F (PresetManagerTest, ReopeningKeepsChangedFactoryFilesAndRestoresDeletedOnes)
{
    openManager();
    manager.reset();

    presetFile ("FET").replaceWithText ("edited by the user");
    presetFile ("VCA").deleteFile();
    presetFile ("Opto").deleteFile();
    // A folder now holds the name, so the preset can neither be restored nor listed; the folder
    // itself must survive.
    presetFile ("Opto").createDirectory();

    openManager();

    EXPECT_EQ (presetFile ("FET").loadFileAsString(), "edited by the user");
    EXPECT_EQ (presetFile ("VCA").loadFileAsString(), embeddedText ("VCA_preset"));
    EXPECT_TRUE (presetFile ("Opto").isDirectory());
    EXPECT_FALSE (manager->getAllPresets().contains ("Opto"));
}

TEST_F (PresetManagerTest, InstallIgnoresUnknownResourcesAndExistingFiles)
{
    openManager();

    // The first three calls name no embedded resource. The fourth names a real one, so only its
    // target, which leads out of the preset folder, can be the reason that nothing is written.
    PresetManager::installPresetFromBinary (nullptr, "A.preset");
    PresetManager::installPresetFromBinary ("", "B.preset");
    PresetManager::installPresetFromBinary ("No_such_preset", "C.preset");
    PresetManager::installPresetFromBinary ("FET_preset", "../Escaped.preset");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 10);
    // "../" from the preset folder leads to the maker folder, which the count above does not look
    // into.
    EXPECT_FALSE (makerFolder.getChildFile ("Escaped.preset").exists());

    presetFile ("FET").replaceWithText ("kept");
    PresetManager::installPresetFromBinary ("FET_preset", "FET.preset");
    EXPECT_EQ (presetFile ("FET").loadFileAsString(), "kept");

    // The target name need not match the resource: with a free, plain name the same resource that
    // was just skipped is written.
    PresetManager::installPresetFromBinary ("FET_preset", "Copy of FET.preset");
    EXPECT_EQ (presetFile ("Copy of FET").loadFileAsString(), embeddedText ("FET_preset"));
}

TEST_F (PresetManagerTest, ListsOnlyPresetFilesAndKeepsDotsInNames)
{
    openManager();
    presetFile ("v1.2 take").replaceWithText ("x");
    presetFile ("lower case").replaceWithText ("x");
    folder.getChildFile ("Notes.txt").replaceWithText ("x");
    // A folder ending in ".preset" must not be listed, nor the preset file inside it, since the
    // listing does not descend.
    presetFile ("Subfolder").createDirectory();
    presetFile ("Subfolder").getChildFile ("Inner.preset").replaceWithText ("x");

    auto expected = factoryNamesInListOrder;
    // insert places the new name before the one found. Only the ".preset" ending is cut off, so
    // "v1.2 take" keeps its first dot.
    expected.insert (expected.indexOf ("Mastering Gentle"), "lower case");
    expected.insert (expected.indexOf ("VCA"), "v1.2 take");
    EXPECT_EQ (manager->getAllPresets(), expected);
}

//==============================================================================
TEST_F (PresetManagerTest, FactoryPresetsSetEveryParameterToTheFileValue)
{
    openManager();

    for (const auto& preset : FactoryPresetTable::presets)
    {
        SCOPED_TRACE (preset.presetName);

        // Every parameter starts at the end of its range farthest from the
        // file's value (the switches opposite, make-up 24 dB), so a load that
        // skipped any of them shows.
        for (const auto& [id, text] : FactoryPresetTable::parameterValues (preset))
        {
            auto* param = processor.apvts.getParameter (id);
            const auto fileValue = juce::String (text).getFloatValue();
            // The setter takes the normalised value from 0 to 1. A switch stored as 0 converts to
            // 0, below 0.5, and is set to 1; one stored as 1 is set to 0.
            param->setValueNotifyingHost (param->convertTo0to1 (fileValue) < 0.5f ? 1.0f : 0.0f);
            // Without this difference the check after the load could pass although the load had
            // not touched the parameter.
            ASSERT_NE (valueOf (id), fileValue) << id;
        }

        manager->loadPreset (preset.presetName);

        EXPECT_EQ (manager->getCurrentPreset(), preset.presetName);
        for (const auto& [id, text] : FactoryPresetTable::parameterValues (preset))
            EXPECT_FLOAT_EQ (valueOf (id), juce::String (text).getFloatValue()) << id;
    }
}

// The expected numbers are written out here, independently of the table from which the previous
// test takes both its starting points and its expectations.
TEST_F (PresetManagerTest, LoadingFetSetsAllElevenParameters)
{
    openManager();
    manager->loadPreset ("FET");

    EXPECT_FLOAT_EQ (valueOf ("attack"), 0.0008f);
    EXPECT_FLOAT_EQ (valueOf ("release"), 0.05f);
    EXPECT_FLOAT_EQ (valueOf ("threshold"), -15.0f);
    EXPECT_FLOAT_EQ (valueOf ("ratio"), 4.0f);
    EXPECT_FLOAT_EQ (valueOf ("knee"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf ("makeup-gain"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf ("sidechain_hp"), 20.0f);
    EXPECT_EQ (valueOf ("digital_opto"), 0.0f);
    EXPECT_EQ (valueOf ("internal_bypass"), 0.0f);
    EXPECT_EQ (valueOf ("delta"), 0.0f);
    EXPECT_EQ (valueOf ("sidechain"), 0.0f);
}

TEST_F (PresetManagerTest, LoadsThatFindNoPresetChangeNothing)
{
    openManager();
    manager->loadPreset ("Opto");
    // Differs from what "Opto" was loaded with or at least is set after it, so the snapshot holds
    // a preset name and a hand-set value that a failed load could disturb.
    setValue ("threshold", -33.0f);

    // Readable presets outside the folder, which a name must not reach.
    const auto outside = embeddedText ("FET_preset");
    // These three hold a valid preset, so a name that did reach one would load it and change the
    // snapshot instead of failing for another reason.
    makerFolder.getChildFile ("Outside.preset").replaceWithText (outside);
    home.getChildFile ("Home.preset").replaceWithText (outside);
    sandbox.getChildFile ("Absolute.preset").replaceWithText (outside);

    presetFile ("A Folder").createDirectory();
    presetFile ("Broken").replaceWithText ("<?xml version=\"1.0\"?>\n<Parameters presetName=\"Broken\">\n  <PARAM id=");
    presetFile ("Not XML").replaceWithText ("threshold = -10");
    presetFile ("Empty").create();

    // Taken once the files are in place and compared after each case, so a change made by one name
    // is reported from that name onwards.
    const auto before = stateSnapshot();

    const auto unreadable = "its file could not be read as a preset";
    const auto missing = "its file is not there";

    // The names lack ".preset", which the manager appends. "./FET/../../Outside" steps into FET
    // and back, then up once, and so points at the same file as "../Outside". Names leading out of
    // the folder are reported as missing here, while savePreset rejects them as not plain.
    const std::pair<juce::String, const char*> cases[] = {
        { "", "the name is empty" },
        { "Missing", missing },
        { "A Folder", missing },
        { "Broken", unreadable },
        { "Not XML", unreadable },
        { "Empty", unreadable },
        { "../Outside", missing },
        { "~/Home", missing },
        { "./FET/../../Outside", missing },
        { sandbox.getChildFile ("Absolute").getFullPathName(), missing },
    };

    for (const auto& [name, reason] : cases)
    {
        EXPECT_EQ (manager->loadPreset (name).getErrorMessage(), reason) << "name: " << name;
        EXPECT_EQ (stateSnapshot(), before) << "name: " << name;
    }

    // A valid name still loads after the failures, so the cases above were not refused merely
    // because the manager had stopped loading.
    EXPECT_TRUE (manager->loadPreset ("FET").wasOk());
}

TEST_F (PresetManagerTest, TheFileNameIsThePresetNameWhateverTheFileSays)
{
    openManager();
    presetFile ("Mine").replaceWithText ("<Parameters presetName=\"Someone else's\">"
                                         "<PARAM id=\"ratio\" value=\"6.0\"/></Parameters>");

    manager->loadPreset ("Mine");

    EXPECT_EQ (manager->getCurrentPreset(), "Mine");
    EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), "Mine");
    EXPECT_FLOAT_EQ (valueOf ("ratio"), 6.0f);
}

TEST_F (PresetManagerTest, ParametersTheFileDoesNotNameKeepTheirValues)
{
    openManager();
    setValue ("threshold", -33.0f);
    setValue ("knee", 9.0f);
    // Three different entries: ratio with a value, knee without one, and an id that no parameter
    // has. Threshold is left out altogether.
    presetFile ("Partial").replaceWithText ("<Parameters><PARAM id=\"ratio\" value=\"6.0\"/>"
                                            "<PARAM id=\"knee\"/><PARAM id=\"unknown\" value=\"1\"/></Parameters>");

    manager->loadPreset ("Partial");

    EXPECT_FLOAT_EQ (valueOf ("ratio"), 6.0f);
    // Absent from the file, so the value set by hand stays, unlike knee, which is named and
    // therefore loses its 9.
    EXPECT_FLOAT_EQ (valueOf ("threshold"), -33.0f);
    EXPECT_FLOAT_EQ (valueOf ("knee"), 6.0f); // named without a value: the default
    EXPECT_TRUE (processor.apvts.state.getChildWithProperty ("id", "unknown").isValid());
    // The eleven parameters plus the unknown entry: those the file left out have an entry in the
    // tree again after the load.
    EXPECT_EQ (processor.apvts.state.getNumChildren(), 12);
}

TEST_F (PresetManagerTest, AnyWellFormedLayoutLoadsAndTheStateKeepsItsType)
{
    openManager();
    // The root has another tag and a "knee" attribute of its own, and one entry lists value before
    // id. Knee must become 12 from the PARAM entry, not 1 from the root.
    presetFile ("Loose").replaceWithText ("<state knee=\"1\">\n<PARAM value=\"12.0\" id=\"knee\"/>\n"
                                          "<PARAM id=\"attack\" value=\"0.1\"/></state>\n");

    manager->loadPreset ("Loose");

    // The root tag of the file must not replace the type of the tree, which is also the tag that a
    // saved preset carries.
    EXPECT_EQ (processor.apvts.state.getType().toString(), "Parameters");
    EXPECT_FLOAT_EQ (valueOf ("knee"), 12.0f);
    EXPECT_FLOAT_EQ (valueOf ("attack"), 0.1f);
    EXPECT_EQ (manager->getCurrentPreset(), "Loose");
}

TEST_F (PresetManagerTest, TheStoredEditorSizeFollowsTheFileButTheEditorDoesNot)
{
    openManager();
    // Unlike the 865 by 479 stored in the FET file, so a load that copied the stored size to the
    // processor would show at the end.
    processor.editorWidth = 1200;
    processor.editorHeight = 664;
    presetFile ("No Size").replaceWithText ("<Parameters><PARAM id=\"ratio\" value=\"2.0\"/></Parameters>");

    manager->loadPreset ("FET");
    EXPECT_EQ (processor.apvts.state.getProperty ("widthState").toString(), "865");
    EXPECT_EQ (processor.apvts.state.getProperty ("heightState").toString(), "479");

    // Loaded after FET on purpose: the size properties exist by now, so their absence shows that
    // the load removed them rather than merged the two trees.
    manager->loadPreset ("No Size");
    EXPECT_FALSE (processor.apvts.state.hasProperty ("widthState"));
    EXPECT_FALSE (processor.apvts.state.hasProperty ("heightState"));
    EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), "No Size");

    EXPECT_EQ (processor.editorWidth, 1200);
    EXPECT_EQ (processor.editorHeight, 664);
}

//==============================================================================
TEST_F (PresetManagerTest, SavingReplacesThePresetAndNamesIt)
{
    openManager();
    // Opto has digital_opto on and FET has it off, so the "1.0" found in the saved FET file below
    // proves that the current state was written, not just the edited threshold.
    manager->loadPreset ("Opto");
    setValue ("threshold", -30.0f);

    const auto result = manager->savePreset ("FET");

    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (manager->getCurrentPreset(), "FET");
    const auto text = presetFile ("FET").loadFileAsString();
    const auto xml = juce::parseXML (text);
    // Fatal on failure because the lines below dereference the parsed document.
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (text, xml->toString()); // the writer's own layout
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "FET");
    EXPECT_FLOAT_EQ (static_cast<float> (xml->getChildByAttribute ("id", "threshold")->getDoubleAttribute ("value")),
                     -30.0f);
    EXPECT_EQ (xml->getChildByAttribute ("id", "digital_opto")->getStringAttribute ("value"), "1.0");

    // Only the ten presets remain: the temporary file took the old file's place.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 10);

    // The saved file loads back to the saved values.
    setValue ("threshold", -5.0f);
    manager->loadPreset ("FET");
    EXPECT_FLOAT_EQ (valueOf ("threshold"), -30.0f);
}

TEST_F (PresetManagerTest, ANewPresetIsListed)
{
    openManager();
    // One name has dots, where an ending could be cut off wrongly, and one starts with "~", which
    // JUCE can read as the home folder. Both must end up in the preset folder under their full
    // name.
    for (const auto* name : { "My Drums v2.1", "~Tilde" })
    {
        EXPECT_TRUE (manager->savePreset (name).wasOk()) << name;
        EXPECT_TRUE (presetFile (name).existsAsFile()) << name;
        EXPECT_TRUE (manager->getAllPresets().contains (name)) << name;
        EXPECT_EQ (manager->getCurrentPreset(), name);
    }
}

TEST_F (PresetManagerTest, ASaveCutShortLeavesTheOldPresetAndTheName)
{
    openManager();
    manager->loadPreset ("Opto");
    const auto before = presetFile ("FET").loadFileAsString();
    setValue ("threshold", -30.0f);

    // Declared outside the block so that the checks run after the limit is lifted.
    juce::Result result = juce::Result::ok();
    {
        // 64 bytes is less than a preset with its eleven parameters needs, so the write is cut
        // short part way through.
        ScopedFileSizeLimit limit (64);
        result = manager->savePreset ("FET");
    }

    EXPECT_EQ (result.getErrorMessage(), "the file could not be written");
    EXPECT_EQ (presetFile ("FET").loadFileAsString(), before);
    // Still ten, so the partly written temporary file was removed as well.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 10);
    EXPECT_EQ (manager->getCurrentPreset(), "Opto");
    // Checked in the tree too, since a name set there before the write had succeeded would go out
    // with the next host state.
    EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), "Opto");
}

TEST_F (PresetManagerTest, AFailedFirstSaveLeavesNoName)
{
    openManager();
    // A folder of that name, holding something, cannot be replaced by a file.
    presetFile ("Taken").createDirectory();
    // The content is what makes the replacement fail; an empty folder might be removed to make
    // room.
    presetFile ("Taken").getChildFile ("kept.txt").replaceWithText ("kept");

    EXPECT_EQ (manager->savePreset ("Taken").getErrorMessage(), "the file could not be written");

    EXPECT_EQ (presetFile ("Taken").getChildFile ("kept.txt").loadFileAsString(), "kept");
    // The ten presets and the folder "Taken". The count does not descend, so kept.txt is not part
    // of it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 11);
    EXPECT_EQ (manager->getCurrentPreset(), "");
    // The property must be absent, not merely empty: the failed save may not leave a trace in the
    // tree.
    EXPECT_FALSE (processor.apvts.state.hasProperty ("presetName"));
}

TEST_F (PresetManagerTest, WithoutAPresetFolderNothingIsWrittenOrListed)
{
    // A file where the maker folder should be: no preset folder can be made.
    makerFolder.getParentDirectory().createDirectory();
    makerFolder.replaceWithText ("in the way");
    // Taken before the manager opens, so that its attempt to create the folder and install the
    // presets is covered too.
    const auto before = snapshotOf (sandbox);

    openManager();
    EXPECT_EQ (manager->savePreset ("Anything").getErrorMessage(), "the file could not be written");
    manager->loadPreset ("FET");

    EXPECT_EQ (snapshotOf (sandbox), before);
    // The snapshot compares sizes only, so the text is checked separately.
    EXPECT_EQ (makerFolder.loadFileAsString(), "in the way");
    EXPECT_TRUE (manager->getAllPresets().isEmpty());
    EXPECT_EQ (manager->getCurrentPreset(), "");
}

TEST_F (PresetManagerTest, NamesThatAreNotPlainFileNamesSaveNothing)
{
    openManager();
    manager->loadPreset ("Opto");
    // Covers the whole sandbox because several names below would write to the maker folder, the
    // home folder or beside it if they were accepted.
    const auto files = snapshotOf (sandbox);
    const auto state = stateSnapshot();

    const auto absolute = sandbox.getChildFile ("Absolute").getFullPathName();
    // "~/Home" is refused for its slash, whereas a leading "~" alone is accepted, as "~Tilde"
    // shows above. The backslash is refused although POSIX allows it in a file name.
    for (const auto& name : juce::StringArray{ "", "../Escaped", "Sub/Name", "~/Home", "..", ".", "back\\slash",
                                               "line\nbreak", "tab\tname", absolute })
    {
        const auto result = manager->savePreset (name);
        EXPECT_EQ (result.getErrorMessage(), name.isEmpty() ? "the name is empty" : "the name is not a plain file name")
            << "name: " << name;
        EXPECT_EQ (snapshotOf (sandbox), files) << "name: " << name;
        EXPECT_EQ (stateSnapshot(), state) << "name: " << name;
    }
}

//==============================================================================
TEST_F (PresetManagerTest, TheCurrentPresetFollowsLoadSaveAndHostRestore)
{
    openManager();
    EXPECT_EQ (manager->getCurrentPreset(), "");

    // Two host states are captured, this one before a preset has a name and a later one named
    // "Mine", to restore a name and to restore its absence.
    juce::MemoryBlock unnamed;
    processor.getStateInformation (unnamed);

    manager->loadPreset ("FET");
    EXPECT_EQ (manager->getCurrentPreset(), "FET");

    manager->savePreset ("Mine");
    EXPECT_EQ (manager->getCurrentPreset(), "Mine");

    juce::MemoryBlock named;
    processor.getStateInformation (named);

    // Moves the name away from "Mine" so that the restore has something to change.
    manager->loadPreset ("Opto");
    processor.setStateInformation (named.getData(), static_cast<int> (named.getSize()));
    EXPECT_EQ (manager->getCurrentPreset(), "Mine");

    // The manager now follows the restored tree, not the one it started with.
    manager->savePreset ("After Restore");
    EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), "After Restore");

    // A state without a name must clear the current one; keeping "After Restore" would label
    // values that did not come from it.
    processor.setStateInformation (unnamed.getData(), static_cast<int> (unnamed.getSize()));
    EXPECT_EQ (manager->getCurrentPreset(), "");

    // Once the manager is gone, restores no longer reach it.
    manager.reset();
    // The processor outlives the manager, as its declaration order ensures, and restoring must
    // still work with no manager attached.
    processor.setStateInformation (named.getData(), static_cast<int> (named.getSize()));
    EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), "Mine");
}
} // namespace
