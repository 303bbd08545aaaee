// KestraneScreenshot: opens the editor of a Kestrane.vst3 in a top-level
// window, lets it paint, and saves a PNG of what the window shows.
//
//   KestraneScreenshot <output.png> [<Kestrane.vst3>] [--wait <milliseconds>]
//
// Without a bundle it loads the one this build made. Run it under an X
// display (scripts/screenshot uses Xvfb).

#include "WindowCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
constexpr int defaultWaitMs = 2000;

struct Options
{
    juce::File output;
    juce::File bundle{ juce::String (KESTRANE_VST3_BUNDLE) };
    int waitMs = defaultWaitMs;
};

std::optional<Options> parseOptions (const juce::StringArray& args)
{
    Options options;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--wait" && i + 1 < args.size())
            options.waitMs = juce::jmax (0, args[++i].getIntValue());
        else if (args[i].startsWith ("--"))
            return std::nullopt;
        else
            positional.add (args[i]);
    }

    if (positional.isEmpty() || positional.size() > 2)
        return std::nullopt;

    const auto here = juce::File::getCurrentWorkingDirectory();
    options.output = here.getChildFile (positional[0]);
    if (positional.size() == 2)
        options.bundle = here.getChildFile (positional[1]);
    return options;
}

/** The window the editor lives in, as a host would show it: sized by the
    editor, native frame (none at all without a window manager). */
class EditorWindow : public juce::DocumentWindow
{
public:
    explicit EditorWindow (juce::AudioProcessorEditor& editor)
        : DocumentWindow ("Kestrane", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }

    ~EditorWindow() override { clearContentComponent(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWindow)
};

class ScreenshotApplication : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "KestraneScreenshot"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto parsed = parseOptions (getCommandLineParameterArray());
        if (! parsed)
            return fail ("usage: KestraneScreenshot <output.png> [<Kestrane.vst3>] [--wait <milliseconds>]");
        options = *parsed;

        juce::String error;
        plugin = loadPlugin (options.bundle, error);
        if (plugin == nullptr)
            return fail (error);

        // Hosts show a generic view when a plug-in has no editor of its own.
        editor.reset (plugin->createEditorIfNeeded());
        if (editor == nullptr)
            editor = std::make_unique<juce::GenericAudioProcessorEditor> (*plugin);

        window = std::make_unique<EditorWindow> (*editor);

        // The message loop keeps running meanwhile: the editor and its
        // timers, attachments and OpenGL drawing get to paint.
        startTimer (options.waitMs);
    }

    void shutdown() override
    {
        window.reset();
        editor.reset();
        plugin.reset();
    }

    void systemRequestedQuit() override { quit(); }

private:
    static std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, juce::String& error)
    {
        if (! bundle.exists())
        {
            error = "no plug-in at '" + bundle.getFullPathName() + "'";
            return nullptr;
        }

        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());
        auto& vst3 = *formats.getFormat (0);

        juce::OwnedArray<juce::PluginDescription> found;
        vst3.findAllTypesForFile (found, bundle.getFullPathName());
        if (found.isEmpty())
        {
            error = "no VST3 plug-in class in '" + bundle.getFullPathName() + "'";
            return nullptr;
        }

        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        auto instance = formats.createPluginInstance (*found[0], sampleRate, blockSize, error);
        if (instance != nullptr)
            instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }

    void timerCallback() override
    {
        stopTimer();

        auto* peer = window->getPeer();
        const auto area = window->getLocalArea (editor.get(), editor->getLocalBounds());
        const auto image = peer != nullptr ? captureWindowArea (*peer, area) : juce::Image();
        if (! image.isValid())
            return fail ("could not read the window back from the display");

        options.output.getParentDirectory().createDirectory();
        juce::TemporaryFile temporary (options.output);
        {
            auto stream = temporary.getFile().createOutputStream();
            juce::PNGImageFormat png;
            if (stream == nullptr || ! png.writeImageToStream (image, *stream))
                return fail ("cannot write '" + options.output.getFullPathName() + "'");
        }
        if (! temporary.overwriteTargetFileWithTemporary())
            return fail ("cannot write '" + options.output.getFullPathName() + "'");

        std::cout << "KestraneScreenshot: " << image.getWidth() << " x " << image.getHeight() << " written to "
                  << options.output.getFullPathName() << std::endl;
        quit();
    }

    void fail (const juce::String& message)
    {
        std::cerr << "KestraneScreenshot: " << message << std::endl;
        setApplicationReturnValue (1);
        quit();
    }

    Options options;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EditorWindow> window;
};
} // namespace

START_JUCE_APPLICATION (ScreenshotApplication)
