#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Reading a state blob from the host. The parameter values in it are read
    with ParameterState, as those of preset files are.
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

} // namespace StateRestore
