/*
 * Steps a default-configured simulation ten frames and expects exactly ten counted.
 */
#include <gtest/gtest.h>
#include "sim/Simulation.h"
TEST(Smoke, Runs) {
    quill::SimOptions o;
    quill::Simulation sim(o);
    sim.runFrames(10);
    EXPECT_EQ(sim.frames(), 10);
}
