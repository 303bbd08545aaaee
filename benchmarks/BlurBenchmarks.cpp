// KestraneEditorBenchmarks: the frosted backdrop of a dial's value popup, one
// CachedBlur::update of a popup-sized snapshot (66 x 32 design units) at one,
// two and four pixels per unit, as it runs on every step of a drag.

#include "editor/CachedBlur.h"

#include <BinaryData.h>
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr int popupWidth = 66, popupHeight = 32;

/** What the popup covers on a dial: the middle of the knob art, at a scale. */
juce::Image popupSnapshot (int scale)
{
    const auto art = juce::ImageCache::getFromMemory (BinaryData::KnobDark_png, BinaryData::KnobDark_pngSize);
    juce::Image snapshot (juce::Image::ARGB, popupWidth * scale, popupHeight * scale, true, juce::SoftwareImageType());
    juce::Graphics g (snapshot);
    // The popup sits at (30, 67) in the dial; the art is drawn from (1, -2) at
    // four pixels per unit.
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    g.drawImageTransformed (art, juce::AffineTransform::scale (0.25f).translated (1.0f - 30.0f, -2.0f - 67.0f));
    return snapshot;
}

void blurUpdate (benchmark::State& state)
{
    const auto scale = static_cast<int> (state.range (0));
    const auto snapshot = popupSnapshot (scale);
    melatonin::CachedBlur blur (8);
    blur.update (snapshot); // the first update of a size allocates its buffers

    for (auto _ : state)
    {
        blur.update (snapshot);
        benchmark::DoNotOptimize (blur.getImage());
        benchmark::ClobberMemory();
    }

    state.SetLabel (std::to_string (snapshot.getWidth()) + " x " + std::to_string (snapshot.getHeight()) + " px");
    state.SetItemsProcessed (state.iterations() * snapshot.getWidth() * snapshot.getHeight());
}
} // namespace

BENCHMARK (blurUpdate)->Arg (1)->Arg (2)->Arg (4)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
