/*
 * Checks what a host gets from the built plug-in, by two routes. The Module tests load the shared
 * library and call its factory through the raw VST3 interfaces, so they must pair each reference
 * they take with a release and initialize with terminate. The HostedPlugin tests go through JUCE's
 * hosting and cover the host's queries, parameters, bus layouts and saved state, starting each
 * from a fresh, prepared instance.
 */
#include "HostHarness.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{
using Set = juce::AudioChannelSet;

TEST (Host, ScanReportsTheProduct)
{
    const auto description = HostHarness::describePlugin();

    EXPECT_EQ (description.name, "Kestrane");
    EXPECT_EQ (description.descriptiveName, "Kestrane");
    EXPECT_EQ (description.manufacturerName, "Orlenby");
    EXPECT_EQ (description.version, "1.0.6");
    EXPECT_EQ (description.category, "Fx|Dynamics");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
}

/** The module opened directly, for what JUCE's hosting layer does not show. */
class Module : public ::testing::Test
{
protected:
    // Each step needs the one before it, and a failed assertion returns at once and skips the test
    // body. The factory then stays null, which TearDown checks for.
    void SetUp() override
    {
        ASSERT_TRUE (library.open (HostHarness::pluginBinary().getFullPathName()));
        using GetFactory = Steinberg::IPluginFactory* (*) ();
        auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    // The factory's code lives in the library, so it is released here, before the library member
    // is destroyed and unloads it.
    void TearDown() override
    {
        if (factory != nullptr)
            factory->release();
    }

    /** The class of the given VST3 category; fails the test if there is not exactly one. */
    Steinberg::PClassInfo classOfCategory (const char* category)
    {
        // Matches are collected rather than returned at the first hit, so that a duplicate class
        // is noticed too.
        std::vector<Steinberg::PClassInfo> matches;
        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info;
            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk && std::strcmp (info.category, category) == 0)
                matches.push_back (info);
        }
        // An ASSERT cannot be used in a function that returns a value, so the test goes on after a
        // failure here, with an empty PClassInfo if nothing matched.
        EXPECT_EQ (matches.size(), 1u) << category;
        return matches.empty() ? Steinberg::PClassInfo{} : matches.front();
    }

    juce::DynamicLibrary library;
    Steinberg::IPluginFactory* factory = nullptr;
};

// The class ids are part of every saved host project: they must never change.
TEST_F (Module, FactoryClassIdentifiers)
{
    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Orlenby");

    // INLINE_UID puts the four words into the byte order the platform uses for ids, so the same
    // numbers hold on every system. The two ids differ only in the second word.
    const Steinberg::TUID componentId =
        INLINE_UID (0xABCDEF01, 0x9182FAEB, 0x4D616E75 /* Manu */, 0x51747276 /* Qtrv */);
    const Steinberg::TUID controllerId = INLINE_UID (0xABCDEF01, 0x1234ABCD, 0x4D616E75, 0x51747276);

    const auto component = classOfCategory ("Audio Module Class");
    EXPECT_STREQ (component.name, "Kestrane");
    // Ids are raw bytes that may include zeros, so they are compared over their full 16 bytes and
    // not as strings.
    EXPECT_EQ (std::memcmp (component.cid, componentId, sizeof (Steinberg::TUID)), 0);

    const auto controller = classOfCategory ("Component Controller Class");
    EXPECT_STREQ (controller.name, "Kestrane");
    EXPECT_EQ (std::memcmp (controller.cid, controllerId, sizeof (Steinberg::TUID)), 0);
}

// Hosts' conformance checks read the program list: one list with one
// program, which must have a name.
TEST_F (Module, ProgramListHasOneNamedProgram)
{
    const auto componentClass = classOfCategory ("Audio Module Class");
    Steinberg::Vst::IComponent* component = nullptr;
    ASSERT_EQ (factory->createInstance (componentClass.cid, Steinberg::Vst::IComponent::iid,
                                        reinterpret_cast<void**> (&component)),
               Steinberg::kResultOk);
    // A component must be initialized before it is used otherwise; null means that no host context
    // is given.
    ASSERT_EQ (component->initialize (nullptr), Steinberg::kResultOk);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    // A successful queryInterface adds a reference, so units needs a release of its own.
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)),
               Steinberg::kResultOk);

    EXPECT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list{};
    EXPECT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name{};
    // The program is looked up by the list's id, as reported above, and not by the list's index.
    EXPECT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    EXPECT_EQ (
        juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
        "Default");

    // The extra interface goes first, then terminate undoes initialize, and the last release gives
    // up the component.
    units->release();
    component->terminate();
    component->release();
}

//==============================================================================
TEST_F (HostedPlugin, HostQueries)
{
    EXPECT_EQ (plugin->getName(), "Kestrane");
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    // Two channels of the stereo main input plus two of the stereo side-chain.
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 4);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

TEST_F (HostedPlugin, ParametersAsTheHostSeesThem)
{
    // The order of the rows matters: row i is compared with the host's parameter i, so a reordered
    // parameter fails even if its texts are right.
    struct
    {
        const char* id;
        const char* name;
        const char* defaultText;
    } expected[] = {
        { "sidechain_hp", "High Pass", "20 Hz" }, { "threshold", "Threshold", "-20.00 dB" },
        { "ratio", "Ratio", "3.00 : 1" },         { "knee", "Knee", "6.00 dB" },
        { "attack", "Attack", "15 ms" },          { "release", "Release", "200 ms" },
        { "makeup-gain", "Makeup", "3.00 dB" },   { "digital_opto", "Digital/Opto", "Digital" },
        { "internal_bypass", "Bypass", "Off" },   { "delta", "Delta", "Off" },
        { "sidechain", "Sidechain", "Off" },
    };

    const auto& params = plugin->getParameters();
    // The eleven come first, in order; the VST3 client adds its own bypass after them.
    ASSERT_GE (params.size(), 11);
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[static_cast<int> (i)]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), HostHarness::vst3ParameterId (e.id));
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getCurrentValueAsText(), e.defaultText);
        // Nothing has touched this instance yet, so each value must still be its default.
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue());
        EXPECT_TRUE (p->isAutomatable());
    }
    // This is the client's bypass, separate from "internal_bypass" in the table: 11 + 1 gives the
    // 12 below.
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (params.size(), 12);
}

TEST_F (HostedPlugin, BusLayouts)
{
    // The accepted rows have the same main input and output, with the side-chain equal, narrower
    // or off; the rejected rows differ between main input and output.
    struct
    {
        const char* name;
        Set in, sidechain, out;
        bool accepted;
    } cases[] = {
        { "stereo, stereo side-chain", Set::stereo(), Set::stereo(), Set::stereo(), true },
        { "stereo, side-chain off", Set::stereo(), Set::disabled(), Set::stereo(), true },
        { "stereo, mono side-chain", Set::stereo(), Set::mono(), Set::stereo(), true },
        { "mono", Set::mono(), Set::mono(), Set::mono(), true },
        { "mono in, stereo out", Set::mono(), Set::stereo(), Set::stereo(), false },
        { "stereo in, mono out", Set::stereo(), Set::stereo(), Set::mono(), false },
    };

    // VST3 lets a host try bus arrangements only while the component is inactive, and SetUp has
    // already prepared this one.
    plugin->releaseResources();
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // The main bus comes first; a disabled side-chain still takes its place in the list, so
        // the number of buses stays the same.
        layout.inputBuses = { c.in, c.sidechain };
        layout.outputBuses = { c.out };
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted) << c.name;
    }
}

//==============================================================================
std::vector<juce::String> parameterTexts (juce::AudioPluginInstance& plugin)
{
    // Texts are what a user sees, so differences too small to show in them do not count.
    std::vector<juce::String> texts;
    for (auto* p : plugin.getParameters())
        texts.push_back (p->getCurrentValueAsText());
    return texts;
}

TEST_F (HostedPlugin, StateRoundTripThroughTheComponentState)
{
    // Each value differs from its default, such as a ratio of 8 against 3, so a restore that did
    // nothing would fail the comparison.
    HostHarness::setParameterText (*plugin, "threshold", "-31.5");
    HostHarness::setParameterText (*plugin, "ratio", "8");
    HostHarness::setParameterText (*plugin, "digital_opto", "Opto");
    HostHarness::setParameterText (*plugin, "delta", "On");

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    // The component state is our blob, then the client's private section.
    const auto component = HostHarness::componentStateOf (saved);
    // Stops the test before the comparison below could read past the end of a short block.
    ASSERT_GT (component.getSize(), 9u);
    EXPECT_EQ (std::memcmp (component.getData(), "VC2!", 4), 0);
    const juce::String marker ("JUCEPrivateData");
    // The state is binary and may hold zero bytes, which would end a string search early.
    // std::search covers the whole block and returns its end if the marker is not found.
    const auto* bytes = static_cast<const char*> (component.getData());
    EXPECT_NE (
        std::search (bytes, bytes + component.getSize(), marker.toRawUTF8(), marker.toRawUTF8() + marker.length()),
        bytes + component.getSize());

    // A second instance starts from the defaults, so the values can only have come from the saved
    // state.
    auto restored = HostHarness::createInstance();
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    EXPECT_EQ (parameterTexts (*restored), parameterTexts (*plugin));
    // Fixed texts catch the case where both instances agree but the first never took the new
    // values.
    EXPECT_EQ (HostHarness::findParameter (*restored, "threshold")->getCurrentValueAsText(), "-31.50 dB");
    EXPECT_EQ (HostHarness::findParameter (*restored, "digital_opto")->getCurrentValueAsText(), "Opto");
}

TEST_F (HostedPlugin, GarbageStateChangesNothing)
{
    // Moves the knee off its default of 6 dB, so that a fall back to the defaults would show up as
    // a change.
    HostHarness::setParameterText (*plugin, "knee", "12");
    const auto before = parameterTexts (*plugin);

    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (1234);
    std::vector<juce::MemoryBlock> garbage;
    for (int size : { 0, 3, 9, 64, 4096 })
    {
        juce::MemoryBlock block (static_cast<size_t> (size));
        random.fillBitsRandomly (block.getData(), block.getSize());
        garbage.push_back (block);
    }
    // These two begin with the four bytes that a real component state begins with, unlike random
    // data. The length is given because the text holds zero bytes: 4 + 4 + 4 and the closing zero
    // make 13, while the next one is 4 + 4 + 6 = 14 without it.
    garbage.push_back (juce::MemoryBlock ("VC2!\x05\x00\x00\x00<Par", 13));
    garbage.push_back (juce::MemoryBlock ("VC2!\xff\xff\xff\x7f<GUI/>", 14));

    for (const auto& g : garbage)
    {
        // Straight into the host's state, and wrapped as the component's own state.
        plugin->setStateInformation (g.getData(), static_cast<int> (g.getSize()));
        // The wrapper itself is well formed, so the hosting layer can unpack it and hand the bytes
        // on to the plug-in.
        const auto wrapped = HostHarness::hostStateWithComponent (g);
        plugin->setStateInformation (wrapped.getData(), static_cast<int> (wrapped.getSize()));
        // Comparing after each block, not once at the end, lets the message tell which size did
        // the damage.
        EXPECT_EQ (parameterTexts (*plugin), before) << "garbage of " << g.getSize() << " bytes";
    }
}
} // namespace
