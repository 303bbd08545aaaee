// Writes the ten factory preset files from FactoryPresetTable with the
// framework's XML writer in its default text layout, and the list of them in
// the table's order, which the build embeds.
//
// Usage: KestraneWriteFactoryPresets <folder>   (normally Resources/presets)

#include "FactoryPresetTable.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& preset : FactoryPresetTable::presets)
    {
        const auto file = folder.getChildFile (FactoryPresetTable::fileNameOf (preset));

        if (! FactoryPresetTable::createXml (preset)->writeTo (file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << "\n";
    }

    const auto list = folder.getChildFile (FactoryPresetTable::listFileName);

    if (! list.replaceWithText (FactoryPresetTable::listText(), false, false, "\n"))
    {
        std::cerr << "cannot write " << list.getFullPathName() << "\n";
        return 1;
    }

    std::cout << list.getFullPathName() << "\n";
    return 0;
}
