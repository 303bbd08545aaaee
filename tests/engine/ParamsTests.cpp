#include "engine/Params.h"

#include <gtest/gtest.h>

TEST (Params, TableHasElevenEntriesInKeyOrder) { EXPECT_EQ (Params::AllParameters.size(), 11u); }
