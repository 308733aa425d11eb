#include "MatPictures.h"

#include "engine/tracking/SyntheticScenery.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

using namespace Engine;
namespace fs = std::filesystem;

// The measuring tool on a tiny set: three markers, a flat picture it must refuse, and scenes with
// and without a marker. Run with --explain, which must leave the JSON lines as they are and say
// on standard error how each search went.
TEST(RecognizeTool, PrintsOneJsonLinePerSceneAndRefusalsForBadMarkers) {
    const fs::path dir = fs::temp_directory_path() / ("zentrel-recognize-" + std::to_string(::getpid()));
    fs::create_directories(dir / "markers");
    fs::create_directories(dir / "scenes");
    for (std::uint32_t i = 0; i < 3; ++i)
        MatPictures::Write(dir / "markers" / ("product-" + std::to_string(i) + ".png"),
                           MatPictures::Png(SyntheticScenery::Marker({400, 300}, 50 + i)));
    MatPictures::Write(dir / "markers" / "blank.png",
                       MatPictures::Png(cv::Mat(200, 200, CV_8UC3, cv::Scalar(90, 90, 90))));

    const auto k = CameraIntrinsics::FromFieldOfView(640, 480);
    const MarkerPose pose = SyntheticScenery::PoseFromAngles(15, -10, 30, {0.0, 0.01, 0.32});
    cv::Mat withMarker = SyntheticScenery::Clutter({640, 480}, 3);
    const auto truth = SyntheticScenery::ProjectCorners({400, 300}, 0.15, pose, k);
    SyntheticScenery::DrawPicture(withMarker, SyntheticScenery::Marker({400, 300}, 51), truth);
    MatPictures::Write(dir / "scenes" / "a-with.jpg", MatPictures::Jpeg(withMarker, 95));
    MatPictures::Write(dir / "scenes" / "b-without.png",
                       MatPictures::Png(SyntheticScenery::Clutter({640, 480}, 4)));

    const std::string command = std::string("'") + ZENTREL_RECOGNIZE_TOOL + "' --markers '" +
                                (dir / "markers").string() + "' --scenes '" + (dir / "scenes").string() +
                                "' --explain 2>'" + (dir / "explained.txt").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::vector<nlohmann::json> lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        lines.push_back(nlohmann::json::parse(buffer));
    const int status = ::pclose(pipe);
    std::ifstream explainedFile(dir / "explained.txt");
    const std::string explained((std::istreambuf_iterator<char>(explainedFile)),
                                std::istreambuf_iterator<char>());
    fs::remove_all(dir);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["marker"], "blank");
    EXPECT_NE(lines[0]["refused"].get<std::string>().find("not enough distinctive features"),
              std::string::npos);

    const auto& found = lines[1];
    EXPECT_EQ(found["scene"], "a-with.jpg");
    EXPECT_EQ(found["found"], "product-1");
    // Recognising a 640x480 frame takes a measurable time, and a tool that prints a made-up figure
    // would print the same one for every scene.
    EXPECT_GT(found["ms"].get<double>(), 0.0);
    EXPECT_LT(found["ms"].get<double>(), 60'000.0);
    ASSERT_EQ(found["corners"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(found["corners"][i][0].get<double>(), truth[i].x, 6.0) << i;
        EXPECT_NEAR(found["corners"][i][1].get<double>(), truth[i].y, 6.0) << i;
    }
    const auto& empty = lines[2];
    EXPECT_EQ(empty.size(), 4u) << empty.dump();
    EXPECT_EQ(empty["scene"], "b-without.png");
    EXPECT_TRUE(empty["found"].is_null());
    EXPECT_TRUE(empty["corners"].is_null());
    ASSERT_TRUE(empty["ms"].is_number()) << empty.dump();
    EXPECT_GT(empty["ms"].get<double>(), 0.0);

    // The found scene ranks its marker first, checked and accepted; the other references that
    // were checked say why they lost. The empty scene's candidates are all refused.
    const auto withAt = explained.find("a-with.jpg: "), withoutAt = explained.find("b-without.png: ");
    ASSERT_NE(withAt, std::string::npos) << explained;
    ASSERT_NE(withoutAt, std::string::npos) << explained;
    const std::string with = explained.substr(withAt, withoutAt - withAt),
                      without = explained.substr(withoutAt);
    EXPECT_NE(with.find("\n  #1 product-1 score "), std::string::npos) << with;
    EXPECT_NE(with.find(" inliers: found\n"), std::string::npos) << with;
    EXPECT_EQ(without.find(": found\n"), std::string::npos) << without;
}
