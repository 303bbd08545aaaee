/*
 * Opens the plugin editor on a real processor and checks its size rules, the scaling of its panel,
 * its resize limits and the life of its look-and-feel. The processor's editorWidth and
 * editorHeight carry the size: the editor reads them as it is built and writes back what it takes,
 * so a test sets them before construction, and they outlive the editor. The panel inside keeps its
 * 1731 x 958 design size and is scaled by the editor's width alone. Further tests follow what the
 * components and the default look-and-feel point to while the editor goes away.
 */
#include "EditorTestSupport.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace EditorTestSupport;

namespace
{

// Placed at the origin, so that comparing two results compares just the sizes.
juce::Rectangle<int> sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }
} // namespace

//==============================================================================
struct OpeningCase
{
    int storedWidth, storedHeight;
    int width, height;
};

// GoogleTest finds this by its name and prints the case with it; without it a failure would show
// the struct's raw bytes.
void PrintTo (const OpeningCase& c, std::ostream* os) { *os << "stored " << c.storedWidth << " x " << c.storedHeight; }

class EditorOpening : public ::testing::TestWithParam<OpeningCase>
{
};

TEST_P (EditorOpening, OpensAtTheStoredSizeAndStoresWhatItOpensAt)
{
    const auto& c = GetParam();
    KestraneAudioProcessor processor;
    processor.editorWidth = c.storedWidth;
    processor.editorHeight = c.storedHeight;

    KestraneAudioProcessorEditor editor (processor);
    EXPECT_EQ (sizeOf (editor), juce::Rectangle<int> (c.width, c.height));
    EXPECT_EQ (editor.getPosition(), juce::Point<int>());
    EXPECT_EQ (processor.editorWidth, c.width);
    EXPECT_EQ (processor.editorHeight, c.height);

    auto* panel = findChild<MainPanel> (editor);
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1731, 958));
    // The height plays no part: 1500 x 622 gives 1500 / 1731, about 0.867, for both axes.
    EXPECT_EQ (panel->getTransform(), juce::AffineTransform::scale (static_cast<float> (c.width) / 1731.0f));
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorOpening,
                          ::testing::Values (OpeningCase{ 0, 0, 1125, 622 },      // nothing stored
                                             OpeningCase{ 1500, 0, 1500, 622 },   // each dimension falls back alone
                                             OpeningCase{ 0, 700, 1125, 700 },    //
                                             OpeningCase{ 994, 550, 994, 550 },   // a stored size
                                             OpeningCase{ 700, 300, 700, 300 },   // below the limits: unchanged
                                             OpeningCase{ 2000, 900, 2000, 900 }, // off the ratio: unchanged
                                             OpeningCase{ -5, 622, 1125, 622 },   // damaged: negative
                                             OpeningCase{ 50000, 40000, 3462, 1916 }), // damaged: huge
                          [] (const auto& test)
                          {
                              // Test names may hold letters, digits and underscores, so a minus
                              // sign is spelled out: -5 x 622 becomes "storedminus5x622".
                              const auto dimension = [] (int v)
                              { return v < 0 ? "minus" + std::to_string (-v) : std::to_string (v); };
                              return "stored" + dimension (test.param.storedWidth) + "x"
                                     + dimension (test.param.storedHeight);
                          });

TEST (Editor, ScaleFollowsTheWidth)
{
    KestraneAudioProcessor processor;
    KestraneAudioProcessorEditor editor (processor);
    auto* panel = findChild<MainPanel> (editor);
    ASSERT_NE (panel, nullptr);

    const struct
    {
        int width, height;
        float scale;
    } cases[] = { { 865, 479, 0.49971116f }, { 1731, 958, 1.0f }, { 3462, 1916, 2.0f }, { 1125, 622, 0.64991334f } };

    const auto childBounds = [panel]
    {
        std::vector<juce::Rectangle<int>> bounds;
        for (auto* child : panel->getChildren())
            bounds.push_back (child->getBoundsInParent());
        return bounds;
    };
    // Taken at the opening size of 1125 x 622, where the scale is about 0.65, so a layout that
    // worked in screen pixels would differ at the other sizes.
    const auto layoutAtOpening = childBounds();

    for (const auto& c : cases)
    {
        editor.setSize (c.width, c.height);
        EXPECT_FLOAT_EQ (panel->getTransform().mat00, c.scale) << c.width;
        EXPECT_EQ (panel->getTransform(), juce::AffineTransform::scale (static_cast<float> (c.width) / 1731.0f));
        EXPECT_EQ (processor.editorWidth, c.width);
        EXPECT_EQ (processor.editorHeight, c.height);

        // The panel lays out in design units at every size.
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1731, 958));
        // Maps the editor's area back through the transform: 865 / 0.4997 is 1731 again, so the
        // panel spans the editor's whole width.
        EXPECT_EQ (panel->getLocalArea (&editor, editor.getLocalBounds()).getWidth(), 1731);
        EXPECT_EQ (childBounds(), layoutAtOpening);
    }
}

TEST (Editor, ZeroSizedResizeChangesNothing)
{
    KestraneAudioProcessor processor;
    KestraneAudioProcessorEditor editor (processor);
    auto* panel = findChild<MainPanel> (editor);
    ASSERT_NE (panel, nullptr);
    // At the design size the scale is 1, so the untouched transform can be compared with a plain
    // identity below.
    editor.setSize (1731, 958);

    for (const auto& size : { juce::Rectangle<int> (0, 500), juce::Rectangle<int> (900, 0) })
    {
        // A width of 0 would otherwise scale the panel by 0, and either size would be stored for
        // the next opening.
        editor.setSize (size.getWidth(), size.getHeight());
        EXPECT_EQ (processor.editorWidth, 1731);
        EXPECT_EQ (processor.editorHeight, 958);
        EXPECT_EQ (panel->getTransform(), juce::AffineTransform());
    }
}

TEST (Editor, ConstrainerKeepsLimitsAndRatio)
{
    KestraneAudioProcessor processor;
    KestraneAudioProcessorEditor editor (processor);

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The ratio is divided in float and then widened, which differs from the double quotient by
    // about 6e-8; the tolerance of 1e-15 in the next check tells the two apart.
    EXPECT_EQ (constrainer->getFixedAspectRatio(), static_cast<double> (3462.0f / 1916.0f));
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1.806889295578003, 1e-15);
    EXPECT_EQ (constrainer->getMinimumWidth(), 865);
    EXPECT_EQ (constrainer->getMinimumHeight(), 479);
    EXPECT_EQ (constrainer->getMaximumWidth(), 3462);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1916);

    EXPECT_TRUE (editor.isResizable());
    EXPECT_NE (findChild<juce::ResizableCornerComponent> (editor), nullptr);

    // Dragging the bottom-right corner, as the resize corner and hosts do.
    editor.setBoundsConstrained ({ 0, 0, 100, 100 });
    EXPECT_EQ (sizeOf (editor), juce::Rectangle<int> (865, 479));
    editor.setBoundsConstrained ({ 0, 0, 5000, 5000 });
    EXPECT_EQ (sizeOf (editor), juce::Rectangle<int> (3462, 1916));

    // Unlike a stored size, which opens off the ratio as it is, a resize through the constrainer
    // is corrected. Whole pixels can't hit the ratio exactly, hence the tolerance.
    editor.setBoundsConstrained ({ 0, 0, 2000, 900 });
    EXPECT_NEAR (static_cast<double> (editor.getWidth()) / editor.getHeight(), 3462.0 / 1916.0, 0.002);
    EXPECT_EQ (processor.editorWidth, editor.getWidth());
    EXPECT_EQ (processor.editorHeight, editor.getHeight());
}

TEST (Editor, ComponentsDrawWithTheEditorsLookAndFeel)
{
    KestraneAudioProcessor processor;
    KestraneAudioProcessorEditor editor (processor);
    auto* panel = findChild<MainPanel> (editor);
    ASSERT_NE (panel, nullptr);

    auto* lookAndFeel = dynamic_cast<BaseLookAndFeel*> (&editor.getLookAndFeel());
    ASSERT_NE (lookAndFeel, nullptr);
    // getLookAndFeel climbs the parents to the nearest one set and ends at the default, so the
    // same pointer means that the panel doesn't fall back to another.
    EXPECT_EQ (&panel->getLookAndFeel(), lookAndFeel);
}

TEST (Editor, LookAndFeelIsClearedBeforeTheComponentsGo)
{
    // Records which look-and-feel the panel reaches while it is being deleted.
    struct Watcher : juce::ComponentListener
    {
        void componentBeingDeleted (juce::Component& component) override
        {
            // Called from the Component destructor before the panel leaves its parent, so the
            // lookup still climbs through the editor.
            seen = &component.getLookAndFeel();
            called = true;
        }

        juce::LookAndFeel* seen = nullptr;
        bool called = false;
    };

    KestraneAudioProcessor processor;
    juce::LookAndFeel_V4 otherDefault;
    // Declared before the editor, because the panel calls it while the editor is destroyed;
    // otherDefault has to outlive the editor too.
    Watcher watcher;

    auto editor = std::make_unique<KestraneAudioProcessorEditor> (processor);
    auto* editorLookAndFeel = &editor->getLookAndFeel();
    auto* panel = findChild<MainPanel> (*editor);
    ASSERT_NE (panel, nullptr);
    panel->addComponentListener (&watcher);

    // With another default, the panel only reaches the editor's own
    // look-and-feel if the editor still holds it.
    juce::LookAndFeel::setDefaultLookAndFeel (&otherDefault);
    editor.reset();
    // Put back before otherDefault goes out of scope, so that JUCE isn't left with a default that
    // no longer exists.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    ASSERT_TRUE (watcher.called);
    EXPECT_EQ (watcher.seen, &otherDefault);
    EXPECT_NE (watcher.seen, editorLookAndFeel);
}

TEST (Editor, DefaultLookAndFeelIsNotTheEditorsAfterItCloses)
{
    KestraneAudioProcessor processor;
    auto editor = std::make_unique<KestraneAudioProcessorEditor> (processor);
    // Each of ours becomes the default as it is built; the waveform display's comes last.
    EXPECT_NE (
        dynamic_cast<WaveformComponent::LightTextButtonLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()),
        nullptr);
    editor.reset();
    EXPECT_EQ (dynamic_cast<BaseLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (Editor, ProcessorCreatesItAndTheNextEditorReopensAtTheLastSize)
{
    KestraneAudioProcessor processor;
    ASSERT_TRUE (processor.hasEditor());

    {
        // createEditor hands over ownership. The inner scope closes the first editor before the
        // second opens, and the processor alone carries the size across.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (dynamic_cast<KestraneAudioProcessorEditor*> (editor.get()), nullptr);
        EXPECT_EQ (sizeOf (*editor), juce::Rectangle<int> (1125, 622));
        editor->setBoundsConstrained ({ 0, 0, 1731, 958 });
    }

    std::unique_ptr<juce::AudioProcessorEditor> reopened (processor.createEditor());
    EXPECT_EQ (sizeOf (*reopened), juce::Rectangle<int> (1731, 958));
}
