// Writes the ten factory preset files from FactoryPresetTable with the
// framework's XML writer in its default text layout.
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

    return 0;
}
