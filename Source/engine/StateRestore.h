#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The reading side of the plug-in state: pieces of restoring a state blob from
    the host, shared with loading a preset file (the same parameter tree).
*/
namespace StateRestore
{
/** The XML inside a state blob in the framework's wrapper ("VC2!", the text
    length as a 32-bit little-endian number, the text, a zero byte), or null
    when the blob holds none. A length beyond the blob is cut to the blob, and
    the text ends early at a zero byte. The text is read with SafeXml.
*/
std::unique_ptr<juce::XmlElement> readBlob (const void* data, int sizeInBytes);

/** A stored editor size from its property: leading white space skipped, an
    optional minus sign, then the digits up to the first other character; 0
    when the text does not start with a number. Numbers beyond the int range
    are clamped to it.
*/
int readStoredSize (const juce::var& property);

/** Readies a parameter tree from outside before it replaces the live state,
    so that the replacement does what a restore promises:
    - a parameter the tree has no child for keeps its current value (the
      framework would reset it to its default), through a new "PARAM" child
      holding that value;
    - a "value" that is not a number (NaN), or whose exponent is too long for
      the framework's conversion to read safely, counts as missing, so the
      parameter takes its default value.
*/
void prepareParameters (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);
} // namespace StateRestore
