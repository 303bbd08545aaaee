// KestraneScreenshot: opens the editor of a Kestrane.vst3 in a top-level
// window, lets it paint, and saves a PNG of what the window shows.
//
//   KestraneScreenshot <output.png> [<Kestrane.vst3>] [--wait <milliseconds>]
//                      [--width <pixels>] [--play] [--click <x>,<y>]...
//
// Without a bundle it loads the one this build made. --width resizes the
// window as a host would; --play plays a drum loop through the plug-in with
// the host's transport running; each --click clicks the left button at a
// point of the editor's design space (editor/DesignSpace.h), in order,
// halfway through the wait. Run it under an X display (scripts/screenshot
// uses Xvfb).

#include "editor/DesignSpace.h"

#include <AudioFeeder.h>
#include <EditorWindow.h>
#include <InputEvents.h>
#include <WindowCapture.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
constexpr int defaultWaitMs = 2000;
constexpr auto designWidth = static_cast<float> (DesignSpace::width);
constexpr auto designHeight = static_cast<float> (DesignSpace::height);

struct Options
{
    juce::File output;
    juce::File bundle{ juce::String (KESTRANE_VST3_BUNDLE) };
    int waitMs = defaultWaitMs;
    int width = 0; // 0 keeps the size the editor opens at
    bool play = false;
    std::vector<juce::Point<float>> clicks;
};

std::optional<juce::Point<float>> parsePoint (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, ",", {});
    if (parts.size() != 2 || ! parts[0].containsOnly ("0123456789.") || ! parts[1].containsOnly ("0123456789."))
        return std::nullopt;
    return juce::Point<float> (parts[0].getFloatValue(), parts[1].getFloatValue());
}

std::optional<Options> parseOptions (const juce::StringArray& args)
{
    Options options;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--wait" && i + 1 < args.size())
            options.waitMs = juce::jmax (0, args[++i].getIntValue());
        else if (args[i] == "--width" && i + 1 < args.size())
            options.width = juce::jmax (0, args[++i].getIntValue());
        else if (args[i] == "--play")
            options.play = true;
        else if (args[i] == "--click" && i + 1 < args.size())
        {
            const auto point = parsePoint (args[++i]);
            if (! point)
                return std::nullopt;
            options.clicks.push_back (*point);
        }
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
            return fail ("usage: KestraneScreenshot <output.png> [<Kestrane.vst3>] [--wait <milliseconds>] "
                         "[--width <pixels>] [--play] [--click <x>,<y>]...");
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

        // A host resizes the plug-in's view; the plug-in keeps its aspect ratio.
        if (options.width > 0)
            editor->setSize (options.width,
                             juce::roundToInt (static_cast<float> (options.width) * designHeight / designWidth));

        if (options.play)
            feeder = std::make_unique<AudioFeeder> (*plugin, AudioFeeder::beatLoop (plugin->getSampleRate()));

        if (! options.clicks.empty() && ! InputEvents::isAvailable())
            return fail ("this display takes no input events");

        // The message loop keeps running meanwhile: the editor and its
        // timers, attachments and OpenGL drawing get to paint.
        startTimer (options.clicks.empty() ? options.waitMs : options.waitMs / 2);
    }

    void shutdown() override
    {
        feeder.reset();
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

        if (! options.clicks.empty())
            return clickAll();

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

    /** Clicks every point given, then leaves the rest of the wait to the
        plug-in before the capture. */
    void clickAll()
    {
        const auto scale = static_cast<float> (editor->getWidth()) / designWidth;
        const auto& displays = juce::Desktop::getInstance().getDisplays();

        for (const auto point : options.clicks)
        {
            const auto global = editor->localPointToGlobal (point * scale);
            InputEvents::movePointer (displays.logicalToPhysical (global).roundToInt());
            InputEvents::setButton (1, true);
            InputEvents::setButton (1, false);
        }
        InputEvents::flush();

        options.clicks.clear();
        startTimer (options.waitMs - options.waitMs / 2);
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
    std::unique_ptr<AudioFeeder> feeder;
};
} // namespace

START_JUCE_APPLICATION (ScreenshotApplication)
