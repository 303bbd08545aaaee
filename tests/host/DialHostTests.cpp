#include "EditorDriver.h"

#include <algorithm>
#include <cstdlib>

namespace
{
/** A dial as the panel places it, in design units. */
struct Dial
{
    const char* id;
    float left; // every dial is 127 x 136 units with its top at y 115

    /** The centre of its knob, where the pointer grabs it. */
    juce::Point<float> knob() const { return { left + 63.0f, 115.0f + 62.0f }; }

    /** Where its value popup shows. */
    juce::Rectangle<float> popup() const { return { left + 30.0f, 115.0f + 67.0f, 66.0f, 32.0f }; }
};

const Dial dials[] = { { "sidechain_hp", 74.0f }, { "threshold", 262.0f }, { "ratio", 388.0f },
                       { "knee", 514.0f },        { "attack", 1090.0f },   { "release", 1216.0f },
                       { "makeup-gain", 1342.0f } };

const Dial& dialOf (const juce::String& id)
{
    for (const auto& dial : dials)
        if (id == dial.id)
            return dial;
    throw std::invalid_argument ("no dial " + id.toStdString());
}

/** Somewhere on the panel that holds no control. */
const juce::Point<float> awayFromTheDials{ 870.0f, 900.0f };

/** How many pixels of two captures of one area differ visibly. Redrawing a
    part of the art may move a pixel along its edge by a level or two.
*/
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    const auto differ = [] (juce::uint8 p, juce::uint8 q) { return std::abs (static_cast<int> (p) - q) > 2; };
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (differ (p.getRed(), q.getRed()) || differ (p.getGreen(), q.getGreen())
                || differ (p.getBlue(), q.getBlue()))
                ++count;
        }
    return count;
}
/** What an area shows once every popup has gone: the pointer moves off the
    dials and the area is captured until it stays the same over more than a
    popup's second.
*/
juce::Image withoutPopups (EditorDriver& driver, juce::Rectangle<float> area)
{
    driver.moveTo (awayFromTheDials);
    auto previous = driver.capture (area);
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        driver.settle (1300);
        auto now = driver.capture (area);
        if (differingPixels (now, previous) == 0)
            return now;
        previous = now;
    }
    return previous;
}
} // namespace

class DialHostTest : public HostedPlugin
{
protected:
    juce::String valueText (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.getText (p.getValue(), 100);
    }

    /** What the clicks of a double-click send: each begins and ends a gesture, without a value. */
    static constexpr const char* clickGestures = "begin end begin end";

    /** Double-clicks a dial, types into the field it opens and closes it
        with a key; the recorder starts empty at the double-click.

        The recorder is not cleared between the clicks and the typing: a
        hosted plug-in may handle a click only when later input reaches it
        (a second click's release has waited for the typing), so its gesture
        could arrive after any clear. The plug-in reads the clicks, the keys
        and the closing key in the order they were sent, so the clicks'
        gestures come first however late they are; afterTheClicks() reads
        what followed them.
    */
    void typeInto (EditorDriver& driver, GestureRecorder& recorder, const juce::String& id, const juce::String& text,
                   EditorDriver::Key key)
    {
        recorder.clear();
        driver.doubleClick (dialOf (id).knob());
        driver.typeText (text);
        EXPECT_TRUE (juce::String (clickGestures).startsWith (recorder.kindsOf (id)))
            << id << " \"" << text << "\": nothing but the clicks before the field closes, " << recorder.kindsOf (id);
        driver.pressKey (key);
        EXPECT_TRUE (driver.waitUntil ([&] { return recorder.kindsOf (id).startsWith (clickGestures); }))
            << id << ": the clicks themselves change nothing, " << recorder.kindsOf (id);
        driver.settle (200);
    }

    /** What the host heard of a parameter after the clicks of typeInto. */
    static juce::String afterTheClicks (const GestureRecorder& recorder, const juce::String& id)
    {
        const auto kinds = recorder.kindsOf (id);
        if (! kinds.startsWith (clickGestures))
            return "not after the clicks: " + kinds;
        return kinds.substring (juce::String (clickGestures).length()).trimStart();
    }
};

TEST_F (DialHostTest, DraggingEachDialChangesItsParameterInOneGesture)
{
    EditorDriver driver (*plugin);
    GestureRecorder recorder (*plugin);

    for (const auto& dial : dials)
    {
        const auto before = parameter (dial.id).getValue();
        recorder.clear();

        driver.drag (dial.knob(), dial.knob() - juce::Point<float> (0.0f, 60.0f));
        ASSERT_TRUE (driver.waitUntil ([&] { return recorder.kindsOf (dial.id) == "begin value end"; }))
            << dial.id << ": " << recorder.kindsOf (dial.id);
        EXPECT_GT (parameter (dial.id).getValue(), before) << dial.id << ": dragging up turns it up";

        for (const auto& other : dials)
        {
            if (&other != &dial)
            {
                EXPECT_EQ (recorder.kindsOf (other.id), "") << other.id << " while dragging " << dial.id;
            }
        }
    }
}

TEST_F (DialHostTest, TypedValueIsOneGestureAfterReturn)
{
    EditorDriver driver (*plugin);
    GestureRecorder recorder (*plugin);

    const struct
    {
        const char* id;
        const char* typed;
        const char* shows;
    } cases[] = {
        { "threshold", "-30", "-30.00 dB" },
        { "threshold", "-70", "-60.00 dB" }, // clamped into the range
        { "attack", "250", "250 ms" },       // typed in milliseconds
        { "attack", "500", "250 ms" },
        { "release", "1000", "1000 ms" },
        { "ratio", "8", "8.00 : 1" },
        { "sidechain_hp", "300hz", "300 Hz" },      // the text after the number is ignored
        { "sidechain_hp", "1.00 kHz", "1.00 kHz" }, // its own display text reads back
        { "sidechain_hp", "40", "40 Hz" },
        { "sidechain_hp", "1k", "1.00 kHz" },
        { "knee", "3", "3.00 dB" },
        { "makeup-gain", "12.5", "12.50 dB" },
    };

    for (const auto& c : cases)
    {
        typeInto (driver, recorder, c.id, c.typed, EditorDriver::Key::returnKey);
        ASSERT_TRUE (driver.waitUntil ([&] { return afterTheClicks (recorder, c.id) == "begin value end"; }))
            << c.id << " \"" << c.typed << "\": " << recorder.kindsOf (c.id);
        EXPECT_EQ (valueText (c.id), c.shows) << c.id << " \"" << c.typed << "\"";
        const auto events = recorder.eventsOf (c.id);
        EXPECT_EQ (std::count_if (events.begin(), events.end(),
                                  [] (const auto& event) { return event.kind == GestureRecorder::Event::value; }),
                   1)
            << "one value";
        driver.settle (200);
    }
}

TEST_F (DialHostTest, TextWithoutANumberChangesNothingAndTheValueShowsAgain)
{
    EditorDriver driver (*plugin);
    GestureRecorder recorder (*plugin);
    HostHarness::setParameterText (*plugin, "ratio", "4");
    const auto ratioBefore = parameter ("ratio").getValue();
    const auto thresholdBefore = parameter ("threshold").getValue();

    const auto hidden = withoutPopups (driver, dialOf ("threshold").popup());

    for (const auto* text : { "abc", "dB" })
    {
        typeInto (driver, recorder, "threshold", text, EditorDriver::Key::returnKey);
        driver.moveTo (awayFromTheDials);

        EXPECT_EQ (afterTheClicks (recorder, "threshold"), "") << '"' << text << '"';
        EXPECT_EQ (parameter ("threshold").getValue(), thresholdBefore) << '"' << text << "\" is not 0 dB";
        EXPECT_GT (differingPixels (driver.capture (dialOf ("threshold").popup()), hidden), 100)
            << "the popup shows the value again";
        EXPECT_TRUE (driver.waitUntil (
            [&] { return differingPixels (driver.capture (dialOf ("threshold").popup()), hidden) == 0; }))
            << "and goes a second later";
    }

    typeInto (driver, recorder, "ratio", "abc", EditorDriver::Key::returnKey);
    EXPECT_EQ (afterTheClicks (recorder, "ratio"), "");
    EXPECT_EQ (parameter ("ratio").getValue(), ratioBefore) << "not 1 : 1";
}

TEST_F (DialHostTest, EscapeClosesTheFieldAndChangesNothing)
{
    EditorDriver driver (*plugin);
    HostHarness::setParameterText (*plugin, "attack", "0.0153"); // shows "15 ms"
    const auto before = parameter ("attack").getValue();
    ASSERT_EQ (valueText ("attack"), "15 ms");
    GestureRecorder recorder (*plugin);

    typeInto (driver, recorder, "attack", "100", EditorDriver::Key::escape);
    driver.settle (300);

    EXPECT_EQ (afterTheClicks (recorder, "attack"), "");
    EXPECT_EQ (parameter ("attack").getValue(), before) << "still 15.3 ms, not the 15 ms it showed";

    // The field is closed: what is typed now goes nowhere.
    driver.typeText ("5");
    driver.pressKey (EditorDriver::Key::returnKey);
    EXPECT_EQ (afterTheClicks (recorder, "attack"), "");
}

TEST_F (DialHostTest, DisabledDialIgnoresDragsAndDoubleClicksButShowsItsPopup)
{
    parameter ("digital_opto").setValueNotifyingHost (1.0f); // "Opto"
    EditorDriver driver (*plugin);
    GestureRecorder recorder (*plugin);

    for (const auto* id : { "attack", "release" })
    {
        const auto& dial = dialOf (id);
        const auto before = parameter (id).getValue();

        const auto hidden = withoutPopups (driver, dial.popup());

        driver.moveTo (dial.knob());
        EXPECT_TRUE (driver.waitUntil ([&] { return differingPixels (driver.capture (dial.popup()), hidden) > 100; }))
            << id << ": the popup shows on hover";

        driver.drag (dial.knob(), dial.knob() - juce::Point<float> (0.0f, 60.0f));
        driver.doubleClick (dial.knob());
        driver.typeText ("100");
        driver.pressKey (EditorDriver::Key::returnKey);
        driver.settle (300);

        EXPECT_EQ (recorder.kindsOf (id), "") << id;
        EXPECT_EQ (parameter (id).getValue(), before) << id;
    }

    // Back to "Digital": the dials take drags again.
    parameter ("digital_opto").setValueNotifyingHost (0.0f);
    driver.settle (300);
    recorder.clear();
    driver.drag (dialOf ("attack").knob(), dialOf ("attack").knob() - juce::Point<float> (0.0f, 60.0f));
    EXPECT_TRUE (driver.waitUntil ([&] { return recorder.kindsOf ("attack") == "begin value end"; }));
}

TEST_F (DialHostTest, PopupShowsOnHoverAndGoesASecondLater)
{
    EditorDriver driver (*plugin);
    const auto& knee = dialOf ("knee");
    const auto shown = [&] (const juce::Image& hidden)
    { return differingPixels (driver.capture (knee.popup()), hidden) > 100; };

    const auto hidden = withoutPopups (driver, knee.popup());

    const auto entry = juce::Time::getMillisecondCounterHiRes();
    driver.moveTo (knee.knob());
    ASSERT_TRUE (driver.waitUntil ([&] { return shown (hidden); }));

    // Leaving leaves it to its timer, which a busy machine may run late; the
    // framework's timer thread, which wakes at least every 100 ms, may count
    // up to one such wait from before the timer started.
    driver.moveTo (awayFromTheDials);
    EXPECT_TRUE (shown (hidden)) << "still there when the pointer has left";
    EXPECT_TRUE (driver.waitUntil ([&] { return differingPixels (driver.capture (knee.popup()), hidden) == 0; }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - entry, 850.0) << "a second after the pointer came";
}

TEST_F (DialHostTest, HostChangesMoveTheDotWithoutThePopup)
{
    EditorDriver driver (*plugin);
    const auto& threshold = dialOf ("threshold");
    const juce::Rectangle<float> knobFace{ threshold.left + 18.0f, 115.0f + 17.0f, 90.0f, 90.0f };
    const auto popupBefore = withoutPopups (driver, threshold.popup());
    const auto knobBefore = driver.capture (knobFace);

    // From -20 dB to -10 dB: the dot moves along the top right of the knob,
    // clear of the popup's place.
    HostHarness::setParameterText (*plugin, "threshold", "-10");
    EXPECT_TRUE (driver.waitUntil ([&] { return differingPixels (driver.capture (knobFace), knobBefore) > 20; }))
        << "the dot moved";
    EXPECT_EQ (differingPixels (driver.capture (threshold.popup()), popupBefore), 0) << "no popup";
}
