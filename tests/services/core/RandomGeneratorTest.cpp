#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/RandomGenerator.hpp"

namespace zep {
namespace {

struct Draw {
    double r;
    std::uint32_t state;
};

void expectDraws(RandomGenerator& generator, const std::vector<Draw>& draws) {
    for (const Draw& d : draws) {
        EXPECT_EQ(static_cast<double>(generator.nextUniform()), d.r);
        EXPECT_EQ(generator.state(), d.state);
    }
}

TEST(RandomGenerator, StartsFromItsFixedState) {
    RandomGenerator generator;
    EXPECT_EQ(generator.state(), 0x050000U);
    expectDraws(generator, {{0.7055475115776062, 11837123},
                            {0.5334240198135376, 8949370},
                            {0.5795186161994934, 9722709}});
}

TEST(RandomGenerator, SeedingWithNoonSetsTheMiddleBits) {
    RandomGenerator generator;
    generator.seed(43200.0);
    EXPECT_EQ(generator.state(), 0x58E500U);
    const double first = generator.nextUniform();
    const double second = generator.nextUniform();
    EXPECT_EQ(first, 0.5505334734916687);
    EXPECT_EQ(second, 0.5140911340713501);
}

TEST(RandomGenerator, SeedingKeepsTheLowByte) {
    RandomGenerator generator;
    generator.nextUniform();  // leaves 0xB49EC3
    generator.seed(0.0);
    EXPECT_EQ(generator.state(), 0x0000C3U);
    generator.seed(43200.0);
    EXPECT_EQ(generator.state(), 0x58E5C3U);
}

TEST(RandomGenerator, SameSeedFromSameLowByteRepeatsTheSequence) {
    RandomGenerator first;
    RandomGenerator again;
    RandomGenerator otherLowByte;
    otherLowByte.nextUniform();
    for (RandomGenerator* g : {&first, &again, &otherLowByte})
        g->seed(65536.0078125);

    std::vector<double> a;
    std::vector<double> b;
    std::vector<double> c;
    for (int i = 0; i < 50; ++i) {
        a.push_back(first.nextUniform());
        b.push_back(again.nextUniform());
        c.push_back(otherLowByte.nextUniform());
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(RandomGenerator, DrawsAreTheStateOverTwoToThe24AndCoverEveryState) {
    RandomGenerator generator;
    const std::uint32_t start = generator.state();
    std::uint32_t period = 0;
    std::uint32_t inexactDraws = 0;
    do {
        const double r = generator.nextUniform();
        ++period;
        if (r * 16777216.0 != static_cast<double>(generator.state())) ++inexactDraws;
    } while (generator.state() != start && period <= (1U << 24U));
    EXPECT_EQ(period, 1U << 24U);
    EXPECT_EQ(inexactDraws, 0U);
}

}  // namespace
}  // namespace zep
