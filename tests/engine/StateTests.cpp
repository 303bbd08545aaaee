#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>
