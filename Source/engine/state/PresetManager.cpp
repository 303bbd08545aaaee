#include "PresetManager.h"

#include "ParameterState.h"
#include "SafeXml.h"
#include "StateKeys.h"

#include <BinaryData.h>

#include <cstring>

namespace
{
juce::File findPresetFolder()
{
#if JUCE_LINUX || JUCE_BSD
    // Platform spot: on Linux the framework's shared documents location is /opt,
    // which ordinary users cannot write, so presets live in the user's own
    // documents folder instead.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#else
    const auto documents = juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#endif
    return documents.getChildFile ("Orlenby").getChildFile ("Kestrane");
}

// The file of that name directly inside the preset folder, or File() when the
// name would point anywhere else (separators, ".."). The path is joined by hand
// because File::getChildFile reads a leading "~" or "/" as a path of its own.
juce::File childOfPresetFolder (const juce::String& fileName)
{
    const auto& folder = PresetManager::defaultDirectory();
    const juce::File child{ folder.getFullPathName() + juce::File::getSeparatorString() + fileName };

    if (child.getParentDirectory() != folder || child.getFileName() != fileName)
        return {};

    return child;
}

// A name a preset may be saved under on any platform: not empty, no path
// separators or control characters, and not "." or "..".
bool isValidNewPresetName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf ("/\\"))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    return true;
}

// Writes the bytes into a temporary file beside the target and moves it over
// the target only once every byte is on disk. The stream does not report a
// short write, so the file's size is checked as well; a failed write leaves
// any existing target untouched.
bool replaceFileWithBytes (const juce::File& target, const void* data, size_t numBytes, int temporaryFileFlags)
{
    juce::TemporaryFile temporary (target, temporaryFileFlags);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.write (data, numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getFile().getSize() != static_cast<juce::int64> (numBytes))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

juce::Result emptyNameRefused() { return juce::Result::fail ("the name is empty"); }

// The embedded resource whose name is exactly the given one. The generated
// look-up compares name hashes only, so the name is matched here first.
const char* findResource (const char* resourceName, int& numBytes)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (std::strcmp (BinaryData::namedResourceList[i], resourceName) == 0)
            return BinaryData::getNamedResource (BinaryData::namedResourceList[i], numBytes);

    return nullptr;
}
} // namespace

//==============================================================================
const juce::String PresetManager::extension{ "preset" };
const juce::String PresetManager::presetNameProperty{ StateKeys::presetName };

const juce::File& PresetManager::defaultDirectory()
{
    // Worked out on first use rather than at load time, so that it reflects the
    // environment the program runs with (tests point HOME at a sandbox).
    static const juce::File folder = findPresetFolder();
    return folder;
}

//==============================================================================
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : apvts (state)
{
    if (! defaultDirectory().exists())
        defaultDirectory().createDirectory();

    // The factory presets are the embedded preset files, installed in the
    // order they are embedded, each under its own file name.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (const auto fileName = juce::String::fromUTF8 (BinaryData::originalFilenames[i]);
            fileName.endsWith ("." + extension))
            installPresetFromBinary (BinaryData::namedResourceList[i], fileName);

    apvts.state.addListener (this);
    currentPreset.referTo (apvts.state.getPropertyAsValue (presetNameProperty, nullptr));
}

PresetManager::~PresetManager() { apvts.state.removeListener (this); }

//==============================================================================
void PresetManager::installPresetFromBinary (const char* resourceName, const juce::String& fileName)
{
    if (resourceName == nullptr || *resourceName == 0)
        return;

    int numBytes = 0;
    const auto* data = findResource (resourceName, numBytes);

    if (data == nullptr)
        return;

    const auto target = childOfPresetFolder (fileName);

    // A file the user changed, or anything else of that name, is left alone.
    if (target == juce::File() || target.exists())
        return;

    replaceFileWithBytes (target, data, static_cast<size_t> (numBytes), juce::TemporaryFile::useHiddenFile);
}

juce::Result PresetManager::loadPreset (const juce::String& presetName)
{
    if (presetName.isEmpty())
        return emptyNameRefused();

    const auto file = childOfPresetFolder (presetName + "." + extension);

    if (! file.existsAsFile())
        return juce::Result::fail ("its file is not there");

    const auto xml = SafeXml::parseFile (file);

    if (xml == nullptr)
        return juce::Result::fail ("its file could not be read as a preset");

    // The new state keeps its own type whatever the file's root is called.
    auto newState = apvts.state.createCopy();
    newState.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);
    ParameterState::replace (apvts, newState);

    // replaceState re-bound currentPreset, so this names the new state; the
    // file's own "presetName" gives way to its file name.
    currentPreset = presetName;
    return juce::Result::ok();
}

juce::StringArray PresetManager::getAllPresets() const
{
    juce::StringArray names;

    for (const auto& file : defaultDirectory().findChildFiles (juce::File::findFiles, false, "*." + extension))
        names.add (file.getFileNameWithoutExtension());

    names.sort (true);
    return names;
}

juce::Result PresetManager::savePreset (const juce::String& presetName)
{
    if (presetName.isEmpty())
        return emptyNameRefused();

    const auto notAPlainName = juce::Result::fail ("the name is not a plain file name");

    if (! isValidNewPresetName (presetName))
        return notAPlainName;

    const auto target = childOfPresetFolder (presetName + "." + extension);

    if (target == juce::File())
        return notAPlainName;

    const juce::Identifier nameId{ presetNameProperty };
    const auto hadName = apvts.state.hasProperty (nameId);
    const auto previousName = apvts.state.getProperty (nameId);

    // The new name must be in the state before the copy that is written is taken.
    currentPreset = presetName;

    if (const auto xml = apvts.copyState().createXml())
    {
        const auto text = xml->toString();

        if (replaceFileWithBytes (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), 0))
            return juce::Result::ok();
    }

    // Nothing was saved, so the state keeps the name it had.
    if (hadName)
        apvts.state.setProperty (nameId, previousName, nullptr);
    else
        apvts.state.removeProperty (nameId, nullptr);

    return juce::Result::fail ("the file could not be written");
}

juce::String PresetManager::getCurrentPreset() const { return currentPreset.toString(); }

void PresetManager::valueTreeRedirected (juce::ValueTree&)
{
    currentPreset.referTo (apvts.state.getPropertyAsValue (presetNameProperty, nullptr));
}
