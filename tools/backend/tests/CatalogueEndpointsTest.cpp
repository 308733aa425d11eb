/*
 * Checks the catalogue records and the media files behind them through HTTP requests to a
 * TestBackend. The usual path is to list the products, follow each productId to its full record,
 * turn the absolute media URLs into paths and fetch those. Tests on the Catalogue fixture use a
 * backend with default options and one access token, while the plain tests build a backend with
 * the option they are about. SCOPED_TRACE adds the record, path or URL at hand to a failure inside
 * the loops.
 */
#include "TestBackend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

using nlohmann::json;

namespace {

// A request that got no response gives a null value, whose size is 0 and whose at() throws, so the
// test fails without dereferencing an empty result. A body that is not JSON throws from parse.
json Body(const httplib::Result& res) {
    return res ? json::parse(res->body) : json();
}

// The path of an absolute media URL on this backend; fails the test for any other host.
std::string MediaPath(const TestBackend& backend, const std::string& url) {
    const std::string prefix = backend.Server().BaseUrl() + "/media/";
    EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
    return url.substr(backend.Server().BaseUrl().size());
}

// GoogleTest builds a new fixture for each test, so nothing one test does to its backend reaches
// another. The token must stay declared after the backend, since members are initialised in that
// order and signing in needs the backend.
class Catalogue : public ::testing::Test {
protected:
    TestBackend backend;
    std::string token = backend.SignIn().access;
};

} // namespace

TEST_F(Catalogue, ProductListHasEveryRecordKeyInBothCultures) {
    auto en = Body(backend.Get("//api/v2/products/en-GB", token));
    auto el = Body(backend.Get("//api/v2/products/el-GR", token));
    ASSERT_GE(en.size(), 8u);
    // The loop below pairs the two lists by index, so unequal lengths have to stop the test here.
    ASSERT_EQ(en.size(), el.size());
    auto shops = Body(backend.Get("//api/v2/shops/en-GB", token));
    std::set<int> shopIds;
    for (const auto& shop : shops)
        shopIds.insert(shop.at("shopId").get<int>());

    for (std::size_t i = 0; i < en.size(); ++i) {
        SCOPED_TRACE(en[i].dump());
        for (const char* key :
             {"productId", "name", "discount", "image", "cover", "info", "storeIds", "MarkerWidth"})
            EXPECT_TRUE(en[i].contains(key)) << key;
        // The same position must hold the same product in both cultures. Name and info must
        // differ, so a Greek text that is missing and answered in English is caught.
        EXPECT_EQ(en[i].at("productId"), el[i].at("productId"));
        EXPECT_NE(en[i].at("name"), el[i].at("name"));
        EXPECT_NE(en[i].at("info"), el[i].at("info"));
        EXPECT_GT(en[i].at("MarkerWidth").get<int>(), 0);
        // Called for the check inside it; the returned path is not needed here.
        MediaPath(backend, en[i].at("image"));
        MediaPath(backend, en[i].at("cover"));
        // A store id that no shop in the shop list carries would leave the product pointing
        // nowhere.
        for (const auto& id : en[i].at("storeIds"))
            EXPECT_TRUE(shopIds.count(id.get<int>())) << id;
    }
    // Greek texts are Greek: the first product's name starts with a Greek capital.
    EXPECT_EQ(el[0].at("name").get<std::string>().substr(0, 2), "Α");
}

TEST_F(Catalogue, CultureFallsBackToEnglishAndGreekVariantsFindGreek) {
    const json en = Body(backend.Get("//api/v2/products/en-GB", token));
    const json el = Body(backend.Get("//api/v2/products/el-GR", token));
    struct Case {
        const char* path;
        const json* expected;
    };
    // An empty, unknown or bare "en" culture gives the English list, and "el" in any of these
    // spellings the Greek one. The last rows also show that one, two or three leading slashes
    // reach the same route.
    const Case cases[] = {
        {"//api/v2/products/", &en},       {"//api/v2/products/fr-FR", &en}, {"//api/v2/products/en", &en},
        {"//api/v2/products/el", &el},     {"//api/v2/products/EL-gr", &el}, {"/api/v2/products/el-GR", &el},
        {"///api/v2/products/el-GR", &el},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = backend.Get(c.path, token);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
        // Whole lists are compared, so a fallback that mixed the languages in a single record
        // would fail too.
        EXPECT_EQ(Body(res), *c.expected);
    }
}

TEST_F(Catalogue, ShopsCarryCardFieldsAndDistinctBeacons) {
    for (const char* culture : {"en-GB", "el-GR"}) {
        auto shops = Body(backend.Get(std::string("//api/v2/shops/") + culture, token));
        ASSERT_GE(shops.size(), 4u);
        std::set<std::string> beacons;
        for (const auto& shop : shops) {
            SCOPED_TRACE(shop.dump());
            // Reading each value as a string makes the test fail on a number as well as on a
            // missing key, so the coordinates must be sent as text.
            for (const char* key : {"name", "description", "address", "workingHours", "url", "longtitude",
                                    "latitude", "beaconId", "googleMapUrl", "phone", "category"})
                EXPECT_FALSE(shop.at(key).get<std::string>().empty()) << key;
            MediaPath(backend, shop.at("url"));
            beacons.insert(shop.at("beaconId"));
        }
        // A set drops repeats, so its size equals the number of shops only when no two share a
        // beaconId.
        EXPECT_EQ(beacons.size(), shops.size());
    }
}

TEST_F(Catalogue, ProductsCoverAllFiveTemplatesWithImagesVideosAndSound) {
    // These three gather over all products and both cultures and are judged after the loop, since
    // no single product has to cover every template or asset type.
    std::set<int> templates;
    std::set<std::string> assetTypes;
    int withAudio = 0;
    for (const auto& info : Body(backend.Get("//api/v2/products/en-GB", token))) {
        const int id = info.at("productId");
        for (const char* culture : {"en-GB", "el-GR"}) {
            auto res = backend.Get("//api/v2/product/" + std::to_string(id) + "/" + culture, token);
            ASSERT_EQ(res->status, 200);
            const json product = Body(res);
            SCOPED_TRACE(product.dump());
            EXPECT_EQ(product.at("id"), id);
            for (const char* key :
                 {"title", "description", "creatorName", "creatorDescription", "cretorContactInfo",
                  "creatorImage", "creatorVideo", "template", "markerWidth"})
                EXPECT_TRUE(product.contains(key)) << key;
            templates.insert(product.at("presentationTemplate").get<int>());
            ASSERT_FALSE(product.at("productAssets").empty());
            for (const auto& asset : product.at("productAssets")) {
                assetTypes.insert(asset.at("type"));
                EXPECT_GT(asset.at("duration").get<int>(), 0);
                MediaPath(backend, asset.at("url"));
                // The flag and the path must agree in both directions: a path without the flag
                // fails just as the flag without a path does.
                EXPECT_EQ(asset.at("hasAudio"), !asset.at("audioPath").get<std::string>().empty());
                if (asset.at("hasAudio")) {
                    MediaPath(backend, asset.at("audioPath"));
                    ++withAudio;
                }
            }
        }
    }
    // Equality asks for each of the five values and also refuses a sixth.
    EXPECT_EQ(templates, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(assetTypes, (std::set<std::string>{"image", "video"}));
    EXPECT_GT(withAudio, 0);

    // An id nobody has, one that is not a number, a negative one and one too large for 32 bits
    // (99999999999 against 2147483647) all get the same JSON 404.
    for (const char* path : {"//api/v2/product/999/en-GB", "//api/v2/product/abc/en-GB",
                             "//api/v2/product/-1/en-GB", "//api/v2/product/99999999999/en-GB"}) {
        SCOPED_TRACE(path);
        auto res = backend.Get(path, token);
        EXPECT_EQ(res->status, 404);
        EXPECT_EQ(Body(res).at("Code"), 404);
    }
    // An empty culture (the app after a sign-out) still finds the product.
    EXPECT_EQ(Body(backend.Get("//api/v2/product/1/", token)).at("id"), 1);
}

TEST_F(Catalogue, MediaAreServedWithoutAuthWithTypesAndRanges) {
    // A set, so that a file used by several products or assets is fetched once.
    std::set<std::string> urls;
    for (const auto& info : Body(backend.Get("//api/v2/products/en-GB", token))) {
        urls.insert(info.at("image"));
        urls.insert(info.at("cover"));
        const json product =
            Body(backend.Get("//api/v2/product/" + info.at("productId").dump() + "/en-GB", token));
        for (const auto& asset : product.at("productAssets")) {
            urls.insert(asset.at("url"));
            if (asset.at("hasAudio")) urls.insert(asset.at("audioPath"));
        }
    }
    std::set<std::string> markerBodies;
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        const std::string path = MediaPath(backend, url);
        // No token is passed, which is what shows that media need no sign-in.
        auto res = backend.Get(path);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        const std::string type = res->get_header_value("Content-Type");
        const std::string& body = res->body;
        if (path.ends_with(".jpg")) {
            EXPECT_EQ(type, "image/jpeg");
            EXPECT_EQ(body.substr(0, 3), "\xFF\xD8\xFF");
        } else if (path.ends_with(".mp4")) {
            EXPECT_EQ(type, "video/mp4");
            // An MP4 file opens with a box whose first four bytes are its size, so the type name
            // starts at offset 4.
            EXPECT_EQ(body.substr(4, 4), "ftyp");
        } else if (path.ends_with(".mp3")) {
            EXPECT_EQ(type, "audio/mpeg");
            // An MP3 starts either with an ID3 tag or directly with a frame, whose first byte is
            // 0xFF. The cast matters where char is signed: the byte would compare as -1 and never
            // equal 255.
            EXPECT_TRUE(body.substr(0, 3) == "ID3" || static_cast<unsigned char>(body[0]) == 0xFF);
        } else {
            ADD_FAILURE() << "unexpected media type";
        }
        // Collected by content and not by name, so two products with identical pictures under
        // different names would count once.
        if (path.find("/marker-") != std::string::npos) markerBodies.insert(body);
    }
    EXPECT_GE(markerBodies.size(), 8u); // every product has its own marker picture

    httplib::Client client = backend.Client();
    auto full = client.Get("/media/pour.mp4");
    // Both ends of a byte range are included, so 100-199 is 100 bytes and matches substr(100,
    // 100).
    auto part = client.Get("/media/pour.mp4", {{"Range", "bytes=100-199"}});
    ASSERT_EQ(part->status, 206);
    EXPECT_EQ(part->body, full->body.substr(100, 100));
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100-199/" + std::to_string(full->body.size()));
    // A range without a start counts from the end: the last 10 bytes of the file.
    auto tail = client.Get("/media/pour.mp4", {{"Range", "bytes=-10"}});
    EXPECT_EQ(tail->body, full->body.substr(full->body.size() - 10));

    // Climbing out of the media folder, written plainly or percent-encoded, is answered like a
    // file that does not exist.
    for (const char* path :
         {"/media/missing.jpg", "/media/../catalogue.json", "/media/%2e%2e/catalogue.json"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(client.Get(path)->status, 404);
    }
}

TEST(CataloguePublicUrl, MediaUrlsFollowThePublicUrlSetting) {
    // The setting ends in a slash and the expected URL has a single one before "media", so joining
    // the two must not double it.
    TestBackend backend([](auto& o) { o.publicUrl = "https://cdn.example.test/zentrel/"; });
    const auto list = json::parse(backend.Get("//api/v2/products/en-GB", backend.SignIn().access)->body);
    EXPECT_EQ(list[0].at("image"), "https://cdn.example.test/zentrel/media/marker-1.jpg");
}

TEST(CatalogueMedia, ConditionalRequestsAreAnsweredNotModifiedUntilThePictureChanges) {
    // Twelve products are enough for generated/marker-12.jpg to exist, so the loop covers both a
    // file from the media folder and a picture made on request.
    TestBackend backend([](auto& o) { o.generatedProducts = 12; });
    httplib::Client client = backend.Client();
    for (const std::string path : {"/media/marker-1.jpg", "/media/generated/marker-12.jpg"}) {
        SCOPED_TRACE(path);
        auto first = client.Get(path);
        ASSERT_EQ(first->status, 200);
        const std::string etag = first->get_header_value("ETag");
        const std::string modified = first->get_header_value("Last-Modified");
        ASSERT_FALSE(etag.empty());
        ASSERT_TRUE(modified.ends_with(" GMT")) << modified;

        struct Case {
            httplib::Headers headers;
            int status;
        };
        // The tag matches alone, within a list and in its weak W/ form. A date equal to
        // Last-Modified counts as unchanged, while one from 1970 is older than the picture and
        // brings it again.
        const Case cases[] = {
            {{{"If-None-Match", etag}}, 304},
            {{{"If-None-Match", "\"other\", " + etag}}, 304},
            {{{"If-None-Match", "W/" + etag}}, 304},
            {{{"If-None-Match", "\"other\""}}, 200},
            {{{"If-Modified-Since", modified}}, 304},
            {{{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200},
            // The tag wins over the date when both are sent.
            {{{"If-None-Match", "\"other\""}, {"If-Modified-Since", modified}}, 200},
        };
        for (const auto& c : cases) {
            auto res = client.Get(path, c.headers);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status) << c.headers.begin()->second;
            EXPECT_EQ(res->get_header_value("ETag"), etag);
            // A 304 carries the tag but no body; a 200 must repeat the first answer byte for byte.
            EXPECT_EQ(res->body, c.status == 304 ? std::string() : first->body);
        }
    }

    // A replaced file gets new validators, so the copy a client holds is sent again.
    const auto media = backend.Folder() / "media";
    // The files are copied first, so moving a time stamp does not touch the folder other tests
    // read. The second backend also keeps its requests out of the log counted at the end.
    std::filesystem::copy(backend.Server().Options().mediaDir, media);
    TestBackend copy([&](auto& o) { o.mediaDir = media; });
    const auto before = copy.Client().Get("/media/marker-1.jpg")->get_header_value("ETag");
    // Only the write time moves and the bytes stay the same, so the tag has to follow the time
    // stamp for the next request to be answered in full.
    std::filesystem::last_write_time(media / "marker-1.jpg",
                                     std::filesystem::last_write_time(media / "marker-1.jpg") +
                                         std::chrono::hours(1));
    auto changed = copy.Client().Get("/media/marker-1.jpg", {{"If-None-Match", before}});
    EXPECT_EQ(changed->status, 200);
    EXPECT_NE(changed->get_header_value("ETag"), before);

    const auto log = backend.Server().Requests();
    const auto notModified =
        std::count_if(log.begin(), log.end(), [](const auto& r) { return r.status == 304; });
    // Four of the seven cases expect a 304 and they run for two paths, which makes 8. Adding a
    // case or a path changes this number.
    EXPECT_EQ(notModified, 8);
    EXPECT_EQ(log.front().method, "GET");
    EXPECT_EQ(log.front().path, "/media/marker-1.jpg");
}

TEST(CatalogueGenerated, EveryProductHasItsOwnLastingMarkerPicture) {
    constexpr int kProducts = 30;
    TestBackend backend([](auto& o) { o.generatedProducts = kProducts; });
    const std::string token = backend.SignIn().access;
    const json list = Body(backend.Get("/api/v2/products/el-GR", token));
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kProducts));
    // Ids, names and whole picture bodies each go into a set; all three must end with 30 entries,
    // so one repeat anywhere makes a size fall short.
    std::set<std::int64_t> ids;
    std::set<std::string> names, pictures;
    for (const auto& info : list) {
        ids.insert(info.at("productId").get<std::int64_t>());
        names.insert(info.at("name").get<std::string>());
        auto picture = backend.Get(MediaPath(backend, info.at("image")));
        ASSERT_EQ(picture->status, 200) << info.at("image");
        EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
        EXPECT_EQ(picture->body.substr(0, 3), "\xFF\xD8\xFF");
        pictures.insert(picture->body);
    }
    EXPECT_EQ(ids.size(), list.size());
    EXPECT_EQ(names.size(), list.size());
    EXPECT_EQ(pictures.size(), list.size());
    // The first product still has its picture directly under /media/, not under generated/.
    EXPECT_EQ(list[0].at("image"), backend.Server().BaseUrl() + "/media/marker-1.jpg");

    // The same picture every time, and a generated product is complete down to its assets.
    const std::string url = list[kProducts - 1].at("image");
    // Fetched twice and compared, because clients may hold a picture under the same tag for as
    // long as it is drawn the same way.
    EXPECT_EQ(backend.Get(MediaPath(backend, url))->body, backend.Get(MediaPath(backend, url))->body);
    const json product = Body(backend.Get("/api/v2/product/" + std::to_string(kProducts) + "/en-GB", token));
    EXPECT_FALSE(product.at("productAssets").empty());
    // Shared by all products on purpose: insert reports false for an id seen before, so a copied
    // product that kept the asset ids of its source fails here.
    std::set<std::int64_t> assetIds;
    for (const auto& info : list) {
        // Named, not iterated in place: a loop over a member of a temporary outlives the temporary.
        const json record =
            Body(backend.Get("/api/v2/product/" + info.at("productId").dump() + "/en-GB", token));
        for (const auto& asset : record.at("productAssets"))
            EXPECT_TRUE(assetIds.insert(asset.at("id").get<std::int64_t>()).second);
    }

    // Valid numbers run from 1 to the size of the catalogue, so 31 and 0 are just outside at
    // either end and no picture is made for them.
    EXPECT_EQ(backend.Get("/media/generated/marker-" + std::to_string(kProducts + 1) + ".jpg")->status, 404);
    EXPECT_EQ(backend.Get("/media/generated/marker-0.jpg")->status, 404);
}
