#include "EditorDriver.h"
#include "HostHarness.h"
#include "support/MessagePump.h"

namespace
{
/** The plug-in's own state tree, from the component state inside the host's state. */
std::unique_ptr<juce::XmlElement> pluginStateXml (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);

    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    if (hostXml == nullptr || hostXml->getChildByName ("IComponent") == nullptr)
        return nullptr;

    juce::MemoryBlock component;
    component.fromBase64Encoding (hostXml->getChildByName ("IComponent")->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize()));
}

/** Restores the plug-in from its own state tree, handed over as the host's state. */
void restorePluginState (juce::AudioPluginInstance& plugin, const juce::XmlElement& pluginState)
{
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (pluginState, component);

    juce::XmlElement hostXml ("VST3PluginState");
    hostXml.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (hostXml, hostState);
    plugin.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
}

/** The editor as the host holds it. Its size is what the plug-in's view
    reports; the plug-in builds its editor when the host asks for the view.
*/
struct OpenEditor
{
    explicit OpenEditor (juce::AudioPluginInstance& p)
        : plugin (p)
        , editor (p.createEditorIfNeeded())
    {
    }

    ~OpenEditor()
    {
        if (editor != nullptr)
            plugin.editorBeingDeleted (editor.get());
        editor.reset();
        MessagePump::runFor (20);
    }

    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST_F (HostedPlugin, EditorOpensAtItsDefaultSizeAndTheStateRemembersIt)
{
    OpenEditor open (*plugin);
    ASSERT_NE (open.editor, nullptr);
    EXPECT_EQ (open.editor->getWidth(), 1125);
    EXPECT_EQ (open.editor->getHeight(), 622);

    auto xml = pluginStateXml (*plugin);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("widthState"), 1125);
    EXPECT_EQ (xml->getIntAttribute ("heightState"), 622);
}

TEST_F (HostedPlugin, EditorReopensAtTheSizeARestoredStateHolds)
{
    auto xml = pluginStateXml (*plugin);
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("widthState", 1731);
    xml->setAttribute ("heightState", 958);

    restorePluginState (*plugin, *xml);

    // Opening and closing again, as hosts do, keeps the size.
    for (int opening = 0; opening < 2; ++opening)
    {
        OpenEditor open (*plugin);
        ASSERT_NE (open.editor, nullptr);
        EXPECT_EQ (open.editor->getWidth(), 1731);
        EXPECT_EQ (open.editor->getHeight(), 958);
    }
}

TEST_F (HostedPlugin, HostResizesWithinTheEditorsLimitsAndRatio)
{
    OpenEditor open (*plugin);
    ASSERT_NE (open.editor, nullptr);
    EXPECT_TRUE (open.editor->isResizable());

    // The host asks the plug-in's view to constrain each size it tries. The
    // framework's client fits the width to the height at the ratio, so the
    // smallest size may come out one pixel wider than 865.
    open.editor->setBoundsConstrained ({ 0, 0, 100, 100 });
    EXPECT_NEAR (open.editor->getWidth(), 865, 1);
    EXPECT_EQ (open.editor->getHeight(), 479);

    open.editor->setBoundsConstrained ({ 0, 0, 8000, 8000 });
    EXPECT_EQ (open.editor->getWidth(), 3462);
    EXPECT_EQ (open.editor->getHeight(), 1916);
}

TEST_F (HostedPlugin, DraggingTheResizeCornerStaysWithinTheLimitsAndTheStateRemembersIt)
{
    EditorDriver driver (*plugin, 1125);
    const juce::Point<float> corner (EditorDriver::designWidth - 4.0f, EditorDriver::designHeight - 4.0f);

    // Far towards the top left: the window stops at its smallest size.
    driver.drag (corner, { 10.0f, 10.0f });
    ASSERT_TRUE (driver.waitUntil ([&] { return driver.editor().getHeight() == 479; }));
    EXPECT_NEAR (driver.editor().getWidth(), 865, 1);

    // Back out again: the width follows the pointer, the height keeps the ratio.
    driver.drag (corner, corner * 1.5f);
    ASSERT_TRUE (driver.waitUntil ([&] { return driver.editor().getWidth() > 1200; }));
    EXPECT_NEAR (static_cast<float> (driver.editor().getWidth()) / static_cast<float> (driver.editor().getHeight()),
                 3462.0f / 1916.0f, 0.004f);

    auto xml = pluginStateXml (*plugin);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("widthState"), driver.editor().getWidth());
    EXPECT_EQ (xml->getIntAttribute ("heightState"), driver.editor().getHeight());
}

TEST_F (HostedPlugin, EditorOpensAndClosesWhileAudioPlays)
{
    // As validators do: the audio thread keeps running through every opening
    // and closing of the editor, and the plug-in keeps producing sound.
    AudioFeeder feeder (*plugin, AudioFeeder::noise (0.5f));

    for (int opening = 0; opening < 3; ++opening)
    {
        EditorDriver driver (*plugin, opening == 1 ? 3462 : 1125);
        driver.settle (200);
    }

    juce::AudioBuffer<float> block (4, 512);
    AudioFeeder::noise (0.5f) (block, 0);
    juce::MidiBuffer midi;
    plugin->processBlock (block, midi);
    EXPECT_GT (block.getMagnitude (0, 0, 512), 0.0f);
}
