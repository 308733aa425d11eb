#include "minigame/StackRules.h"
#include "minigame/kit/CustomGridLayout.h"
#include "minigame/kit/MeshUVAdjuster.h"

#include <gtest/gtest.h>

using TreskCasualGameKit::CustomGridLayout;
using TreskCasualGameKit::MeshUVAdjuster;
using Zentrel::Minigame::StackRules;

namespace {

constexpr float eps = 1e-4f;

TEST(StackRulesTest, PlacementOutcomeAroundItsThresholds) {
    using P = StackRules::Placement;
    const float perfect = 0.1f, size = 1.0f; // both blocks 1 wide: the half sum is 1
    const struct {
        float d;
        P expected;
    } cases[] = {
        {0.0f, P::Perfect},    {perfect - eps, P::Perfect},
        {perfect, P::Cut},     {perfect + eps, P::Cut},
        {1.0f - eps, P::Cut},  {1.0f, P::Cut}, // a kept part of no width
        {1.0f + eps, P::Miss}, {5.0f, P::Miss},
    };
    for (auto& c : cases)
        EXPECT_EQ(StackRules::Classify(c.d, size, size, perfect), c.expected) << "d = " << c.d;
    // Different sizes: the half sum of 0.6 and 1 is 0.8.
    EXPECT_EQ(StackRules::Classify(0.8f, 0.6f, 1.0f, perfect), P::Cut);
    EXPECT_EQ(StackRules::Classify(0.8f + eps, 0.6f, 1.0f, perfect), P::Miss);
}

TEST(StackRulesTest, CutKeepsTheOverlapAndDropsTheOverhang) {
    const struct {
        float a, e, b;
        int side;
        float kept, keptCentre, leftover, leftoverCentre;
    } cases[] = {
        {0, 1, 0.3f, 1, 0.7f, 0.15f, 0.3f, 0.65f},     // the worked example
        {0, 1, -0.3f, -1, 0.7f, -0.15f, 0.3f, -0.65f}, // mirrored
        {2, 0.5f, 2.1f, 1, 0.4f, 2.05f, 0.1f, 2.3f},   // a narrowed base away from the origin
        {0, 1, 1.0f, 1, 0.0f, 0.5f, 1.0f, 1.0f},       // kept part of no width
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "a=" << c.a << " e=" << c.e << " b=" << c.b);
        auto cut = StackRules::CutAt(c.a, c.e, c.b);
        EXPECT_EQ(cut.side, c.side);
        EXPECT_NEAR(cut.keptSize, c.kept, eps);
        EXPECT_NEAR(cut.keptCentre, c.keptCentre, eps);
        EXPECT_NEAR(cut.leftoverSize, c.leftover, eps);
        EXPECT_NEAR(cut.leftoverCentre, c.leftoverCentre, eps);
        // Kept half-way between the centres; the two pieces together span the moving block.
        EXPECT_NEAR(cut.keptCentre, (c.a + c.b) / 2, eps);
    }
}

TEST(StackRulesTest, SpeedOverThirtyBlocksOfAFirstGame) {
    StackRules::Speed s{3.0f, 3.6f, 0.25f, 5, 20};
    // Spawn 0 comes with the start and sees score 0; spawn k comes with tap k and sees the score
    // before it, k − 1.
    const float expected[31] = {3,    3,    3,    3,    3,     3,     3.25f, 3.25f, 3.25f, 3.25f, 3.25f,
                                3.5f, 3.5f, 3.5f, 3.5f, 3.5f,  3.6f,  3.6f,  3.6f,  3.6f,  3.6f,  3,
                                3,    3,    3,    3,    3.25f, 3.25f, 3.25f, 3.25f, 3.25f};
    float speed = s.defaultBlockSpeed - s.blockSpeedDelta; // as a game is prepared
    for (int spawn = 0; spawn <= 30; ++spawn) {
        int scoreSeen = spawn == 0 ? 0 : spawn - 1;
        speed = StackRules::NextSpeed(speed, scoreSeen, s);
        EXPECT_FLOAT_EQ(speed, expected[spawn]) << "spawn " << spawn;
        EXPECT_LE(speed, s.maxBlockSpeed);
    }
}

TEST(StackRulesTest, CashSteps) {
    const struct {
        int score, frequency;
        bool earns;
    } cases[] = {{10, 10, true}, {20, 10, true}, {15, 10, false}, {9, 10, false},
                 {7, 0, false},  {0, 0, false},  {3, 1, true}};
    for (auto& c : cases)
        EXPECT_EQ(StackRules::EarnsCash(c.score, c.frequency), c.earns) << c.score << " / " << c.frequency;
    // Score step 3 against frequency 10: 9 → 12 passes 10 without landing on it.
    int score = 0, cash = 0;
    for (int i = 0; i < 10; ++i)
        if (StackRules::EarnsCash(score += 3, 10)) ++cash;
    EXPECT_EQ(cash, 1); // only 30
}

TEST(StackRulesTest, ZoomTargetIsClamped) {
    EXPECT_FLOAT_EQ(StackRules::ZoomTarget(0, 0.5f, 7, 20), 7);
    EXPECT_FLOAT_EQ(StackRules::ZoomTarget(24, 0.5f, 7, 20), 12);
    EXPECT_FLOAT_EQ(StackRules::ZoomTarget(100, 0.5f, 7, 20), 20);
}

TEST(CustomGridLayoutTest, CellsOfSevenChildrenInThreeColumns) {
    float w = CustomGridLayout::CellSize(320, 3, 10, 5);
    EXPECT_NEAR(w, 96.67f, 0.01f);
    EXPECT_NEAR(CustomGridLayout::ContainerHeight(7, 3, 10, 5, w), 320.0f, 0.01f);
    EXPECT_NEAR(CustomGridLayout::ContainerHeight(6, 3, 10, 5, w), 20 + 5 + 2 * w, 0.01f);
}

TEST(MeshUVAdjusterTest, RangesOfAThreeByOneByThreeBlock) {
    auto uv = MeshUVAdjuster::ScaledUVs({3, 1, 3});
    ASSERT_EQ(uv.size(), 24u);
    // Along x: v of vertex 4 to vertex 5; along z: u of vertex 4 to vertex 8; height: u of 2.
    EXPECT_FLOAT_EQ(uv[4].y, 0);
    EXPECT_FLOAT_EQ(uv[5].y, 1);
    EXPECT_FLOAT_EQ(uv[4].x, 0);
    EXPECT_FLOAT_EQ(uv[8].x, 1);
    EXPECT_FLOAT_EQ(uv[0].x, 0);
    EXPECT_FLOAT_EQ(uv[2].x, 1.0f / 3);
    EXPECT_FLOAT_EQ(uv[17].x, 1.0f / 3);
    EXPECT_FLOAT_EQ(uv[22].y, 1);
    // More vertices than the table: the rest stay at (0, 0).
    auto more = MeshUVAdjuster::ScaledUVs({3, 1, 3}, 26);
    EXPECT_EQ(more[25], (Engine::Vector2{0, 0}));
}

TEST(MeshUVAdjusterTest, CutsSplitTheRangeSoThePictureRunsOn) {
    auto base = MeshUVAdjuster::ScaledUVs({3, 1, 3});
    MeshUVAdjuster::UVs p, q;
    MeshUVAdjuster::SplitFromX(base, 0.9f, 3.0f, p, q); // P keeps 30 %
    EXPECT_FLOAT_EQ(p[4].y, 0);
    EXPECT_FLOAT_EQ(p[5].y, 0.3f);
    EXPECT_FLOAT_EQ(q[4].y, 0.3f);
    EXPECT_FLOAT_EQ(q[5].y, 1);
    for (int i : {1, 3, 7, 9, 11, 14, 15})
        EXPECT_FLOAT_EQ(p[i].y, 0.3f) << i;
    for (int i : {0, 2, 6, 8, 10, 12, 13})
        EXPECT_FLOAT_EQ(q[i].y, 0.3f) << i;
    // The sides along z are untouched by a cut along x.
    EXPECT_EQ(p[16], base[16]);
    EXPECT_EQ(q[22], base[22]);

    MeshUVAdjuster::SplitFromZ(base, 2.1f, 3.0f, p, q); // P keeps 70 %
    EXPECT_FLOAT_EQ(p[8].x, 0.7f);
    EXPECT_FLOAT_EQ(p[16].y, 0.7f);
    EXPECT_FLOAT_EQ(q[4].x, 0.7f);
    EXPECT_FLOAT_EQ(q[19].y, 0.7f);
    EXPECT_FLOAT_EQ(q[8].x, 1);

    // A base of no width gives P nothing instead of dividing by zero.
    MeshUVAdjuster::SplitFromX(base, 0, 0, p, q);
    EXPECT_FLOAT_EQ(p[5].y, 0);
    EXPECT_TRUE(std::isfinite(q[4].y));
}

} // namespace
