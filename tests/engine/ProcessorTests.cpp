#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (Processor, Constructs)
{
    KestraneAudioProcessor p;
    EXPECT_EQ (p.getParameters().size(), 11);
}
