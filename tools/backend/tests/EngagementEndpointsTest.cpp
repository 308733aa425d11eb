/*
 * Exercises the requests that record what a signed-in user does: story uploads, game results,
 * action logs and discount codes. The tests post through the fixture's backend and token, then
 * look at the reply and also at the database through Scalar, so a right status with wrong rows
 * still fails. For stories, results and logs, refused input is followed by a count or total that
 * must not have moved. A story travels in two pieces: product id and caption in the query string,
 * the file in a multipart body built by StoryBody.
 */
#include "TestBackend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

using nlohmann::json;

namespace {

json Body(const httplib::Result& res) {
    return res ? json::parse(res->body) : json();
}

std::string Picture() {
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // not an error.
    std::ifstream in(std::string(ZENTREL_BACKEND_SEED_DIR) + "/media/rose.jpg", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One file part the way the app's upload makes it: a file name, no field name.
std::string StoryBody(const std::string& disposition, const std::string& data) {
    // The body ends in the closing delimiter and a line break. Refusal cases below cut it at fixed
    // distances from that end, so a change here changes what they test.
    return "--zentrelBoundary42\r\nContent-Disposition: " + disposition +
           "\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n--zentrelBoundary42--\r\n";
}

// The header names the boundary without the two dashes that precede it in the body.
const char* const kStoryType = "multipart/form-data; boundary=zentrelBoundary42";

class Engagement : public ::testing::Test {
protected:
    TestBackend backend;
    // Needs a running backend, so it must stay declared after it. Each test has its own fixture,
    // so the row counts reflect only that test's requests.
    std::string token = backend.SignIn().access;

    httplib::Result Story(const std::string& query, const std::string& body,
                          const std::string& type = kStoryType) {
        return backend.PostRaw("//api/v2/gamification/product/story/create?" + query, body, type, token);
    }
};

} // namespace

TEST_F(Engagement, StoryIsStoredWithProductCaptionAndFileName) {
    const std::string picture = Picture();
    ASSERT_FALSE(picture.empty());
    // Holds characters with a meaning in a query string (& = % ?) and Greek letters, so the
    // caption survives only if encoding and decoding match.
    const std::string caption = "Fish & chips = 100% tasty? ναι!";
    auto res = Story("productId=3&caption=" + TestBackend::EncodeValue(caption),
                     StoryBody("form-data; filename=\"IMG 0042.jpg\"", picture));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(Body(res).at("caption"), caption);
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM stories"), 1);
    EXPECT_EQ(backend.Scalar("SELECT product_id FROM stories"), 3);
    // Compares lengths in bytes, so a conversion that changes the size of the picture would show.
    EXPECT_EQ(backend.Scalar("SELECT length(data) FROM stories"), static_cast<std::int64_t>(picture.size()));
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM stories WHERE caption = 'Fish & chips = 100% tasty? ναι!' "
                             "AND file_name = 'IMG 0042.jpg'"),
              1);

    // A named part and an empty caption are fine too.
    auto named =
        Story("productId=1&caption=", StoryBody("form-data; name=\"file\"; filename=\"a.jpg\"", picture));
    EXPECT_EQ(named->status, 200) << named->body;
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM stories WHERE product_id = 1 AND caption = ''"), 1);
}

TEST_F(Engagement, StoryRefusalsStoreNothing) {
    const std::string picture = Picture();
    // A valid upload, reused by the cases whose fault lies in the query, so that only the query
    // can cause the refusal.
    const std::string good = StoryBody("form-data; filename=\"a.jpg\"", picture);
    struct Case {
        const char* what;
        std::string query, body, type;
        int status;
    };
    // Cutting 8 characters drops "ry42--" and the line break, which leaves the last delimiter
    // incomplete. Cutting 4 drops only "--" and the line break, which turns the closing delimiter
    // into one that opens another part, here a second file. Content that is not a picture gets
    // 415, and so does an empty file. %E0%A4 unescapes to the first two bytes of a three-byte
    // UTF-8 character, so the caption is not valid text.
    const Case cases[] = {
        {"no product id", "caption=x", good, kStoryType, 400},
        {"product id not a number", "productId=3x&caption=x", good, kStoryType, 400},
        {"unknown product", "productId=404&caption=x", good, kStoryType, 404},
        {"caption too long", "productId=1&caption=" + std::string(501, 'a'), good, kStoryType, 400},
        {"not multipart", "productId=1&caption=x", picture, "application/octet-stream", 400},
        {"no closing delimiter", "productId=1&caption=x", good.substr(0, good.size() - 8), kStoryType, 400},
        {"no file part", "productId=1&caption=x", StoryBody("form-data; name=\"caption\"", "hello"),
         kStoryType, 400},
        {"two file parts", "productId=1&caption=x",
         good.substr(0, good.size() - 4) + "\r\nContent-Disposition: form-data; filename=\"b.jpg\"\r\n\r\n" +
             picture + "\r\n--zentrelBoundary42--\r\n",
         kStoryType, 400},
        {"not a picture", "productId=1&caption=x",
         StoryBody("form-data; filename=\"a.jpg\"", "#!/bin/sh\nrm -rf /\n"), kStoryType, 415},
        {"empty file", "productId=1&caption=x", StoryBody("form-data; filename=\"a.jpg\"", ""), kStoryType,
         415},
        {"broken escape in caption", "productId=1&caption=%E0%A4", good, kStoryType, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = Story(c.query, c.body, c.type);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
    }
    // One count after the loop covers the whole table: a row left by a single case would fail it.
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM stories"), 0);
}

TEST_F(Engagement, GameAchievementsAddUpAndBadNumbersAreRefused) {
    auto post = [&](TestBackend::Fields fields) {
        return backend.PostForm("/api/v2/gamification/product/gameachievement/create", fields, token);
    };
    ASSERT_EQ(post({{"ProductId", "7"}, {"PlayTime", "45"}, {"AchievementPoints", "120"}})->status, 200);
    // Product id 0 is accepted, and the two results add up to 120 + 30 = 150.
    ASSERT_EQ(post({{"ProductId", "0"}, {"PlayTime", "3"}, {"AchievementPoints", "30"}})->status, 200);
    EXPECT_EQ(Body(backend.Get("//api/v2/account/info/en-GB", token)).at("achievementPoints"), 150);
    EXPECT_EQ(
        backend.Scalar(
            "SELECT COUNT(*) FROM achievements WHERE product_id = 7 AND play_time = 45 AND points = 120"),
        1);

    // Numbers must be plain digits as a whole: "1e9" may not be read as 1, nor the space in " 7"
    // skipped. A missing field, a negative value and a number beyond 32 bits are refused as well.
    const TestBackend::Fields refused[] = {
        {{"PlayTime", "45"}, {"AchievementPoints", "120"}},
        {{"ProductId", "7"}, {"PlayTime", "45"}, {"AchievementPoints", "-5"}},
        {{"ProductId", "7"}, {"PlayTime", "45"}, {"AchievementPoints", "1e9"}},
        {{"ProductId", "7"}, {"PlayTime", "45"}, {"AchievementPoints", "99999999999"}},
        {{"ProductId", "7"}, {"PlayTime", "-1"}, {"AchievementPoints", "1"}},
        {{"ProductId", " 7"}, {"PlayTime", "45"}, {"AchievementPoints", "1"}},
        {{"ProductId", "-3"}, {"PlayTime", "45"}, {"AchievementPoints", "1"}},
    };
    for (const auto& fields : refused) {
        SCOPED_TRACE(TestBackend::Encode(fields));
        auto res = post(fields);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(Body(res).at("Code"), 400);
    }
    // Still 150, so none of the refused requests added points before failing.
    EXPECT_EQ(Body(backend.Get("//api/v2/account/info/en-GB", token)).at("achievementPoints"), 150);
}

TEST_F(Engagement, ActionLogIsStored) {
    ASSERT_EQ(
        backend
            .PostForm("/api/v2/analytics/log/create", {{"ProductId", "5"}, {"Action", "View.Product"}}, token)
            ->status,
        200);
    EXPECT_EQ(
        backend.Scalar("SELECT COUNT(*) FROM action_logs WHERE product_id = 5 AND action = 'View.Product'"),
        1);
    EXPECT_EQ(backend.PostForm("/api/v2/analytics/log/create", {{"ProductId", "5"}}, token)->status, 400);
    EXPECT_EQ(backend
                  .PostForm("/api/v2/analytics/log/create",
                            {{"ProductId", "5"}, {"Action", std::string(101, 'x')}}, token)
                  ->status,
              400);
    // Only the first entry is stored; the one without an action and the one with 101 characters
    // left no row.
    EXPECT_EQ(backend.Scalar("SELECT COUNT(*) FROM action_logs"), 1);
}

TEST_F(Engagement, DiscountCodeTiedToTheBeaconShopOrGeneral) {
    auto shops = Body(backend.Get("//api/v2/shops/en-GB", token));
    const std::string beacon = shops[1].at("beaconId");
    const int shopId = shops[1].at("shopId");
    auto discount = [&](TestBackend::Fields fields) {
        auto res = backend.PostForm("/api/v2/discount/create", fields, token);
        EXPECT_EQ(res->status, 200) << res->body;
        return Body(res);
    };

    const json general = discount({{"ProductId", "5"}});
    EXPECT_EQ(general.at("productId"), 5);
    const std::string generalCode = general.at("couponCode");
    const json inShop = discount({{"ProductId", "5"}, {"BeaconId", beacon}});
    const std::string shopCode = inShop.at("couponCode");
    EXPECT_NE(generalCode, shopCode);
    EXPECT_EQ(backend.Scalar("SELECT shop_id FROM discount_codes WHERE code = '" + shopCode + "'"), shopId);
    // Shop id 0 marks a code that is tied to no shop.
    EXPECT_EQ(backend.Scalar("SELECT shop_id FROM discount_codes WHERE code = '" + generalCode + "'"), 0);

    // Asking again gives the same codes; a beacon we do not know gets the general one,
    // and the comparison is exact (the app compares addresses as exact text too).
    EXPECT_EQ(discount({{"ProductId", "5"}, {"BeaconId", beacon}}).at("couponCode"), shopCode);
    EXPECT_EQ(discount({{"ProductId", "5"}, {"BeaconId", "00:11:22:33:44:55"}}).at("couponCode"),
              generalCode);
    // Lowering the letters makes a different text as long as the beacon id contains a capital, so
    // no shop matches and the general code comes back.
    std::string lower = beacon;
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(discount({{"ProductId", "5"}, {"BeaconId", lower}}).at("couponCode"), generalCode);

    // Another user gets codes of their own.
    const auto other = backend.NewAccount("irini", "Secret123");
    auto theirs = Body(backend.PostForm("/api/v2/discount/create", {{"ProductId", "5"}}, other.access));
    EXPECT_NE(theirs.at("couponCode"), generalCode);

    // An unknown product gives 404, while a missing product id gives 400.
    EXPECT_EQ(backend.PostForm("/api/v2/discount/create", {{"ProductId", "404"}}, token)->status, 404);
    EXPECT_EQ(backend.PostForm("/api/v2/discount/create", {}, token)->status, 400);
}
