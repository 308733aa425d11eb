/*
 * Checks two JSON readers with opposite attitudes: one matches keys exactly and is strict about
 * types, the other accepts keys in any letter case and converts between text and numbers. Most
 * tests are tables in which a row gives a body, whether it should decode and a check on the
 * result; a loop decodes each body and demands an error text whenever nothing comes back. The
 * whole-number conversion is tested separately at the limits of its integer types.
 */
#include "data/CaseInsensitiveJsonReader.h"
#include "data/JsonManager.h"
#include "data/JsonValueKind.h"
#include "data/Product.h"
#include "data/ProductInfo.h"
#include "data/Shop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace {

using namespace Zentrel::Framework::Data;
using Vextan::Utils::CaseInsensitiveJsonReader;
using Vextan::Utils::JsonManager;

// Rows that must fail leave check empty. Calling an empty std::function throws, so the loop may
// only run it once a record was decoded.
struct ExactCase {
    const char* name;
    const char* body;
    bool decodes;
    std::function<void(const Product&)> check;
};

TEST(ExactReaderTest, ProductBodies) {
    // Keys must match to the letter, including the spelling cretorContactInfo; the spelling
    // creatorContactInfo counts as unknown and is ignored. Values are strict as well: 5.0 is taken
    // as 5, but 1.5, the text "5" and 4294967296 (2^32, too big for 32 bits) each fail the whole
    // body.
    const ExactCase cases[] = {
        {"exact keys fill",
         R"({"id":3,"title":"Vase","cretorContactInfo":"c@x","markerWidth":12,"template":2})", true,
         [](const Product& p) {
             EXPECT_EQ(p.id, 3);
             EXPECT_EQ(p.title, "Vase");
             EXPECT_EQ(p.cretorContactInfo, "c@x");
             EXPECT_EQ(p.markerWidth, 12);
             EXPECT_EQ(p.template_, 2);
         }},
        {"letter case differs: ignored", R"({"Title":"Vase","MarkerWidth":9,"creatorContactInfo":"c"})", true,
         [](const Product& p) {
             EXPECT_EQ(p.title, "");
             EXPECT_EQ(p.markerWidth, 0);
             EXPECT_EQ(p.cretorContactInfo, "");
         }},
        {"no asset list: none, not empty", R"({"id":1})", true,
         [](const Product& p) { EXPECT_FALSE(p.productAssets); }},
        {"asset type by name and by number",
         R"({"productAssets":[{"id":1,"type":"video","hasAudio":true},{"id":2,"type":1},{"id":3,"type":"model"}]})",
         true,
         [](const Product& p) {
             ASSERT_TRUE(p.productAssets);
             ASSERT_EQ(p.productAssets->size(), 3u);
             EXPECT_EQ((*p.productAssets)[0].type, AssetType::video);
             EXPECT_TRUE((*p.productAssets)[0].hasAudio);
             EXPECT_EQ((*p.productAssets)[1].type, AssetType::video);
             EXPECT_EQ((*p.productAssets)[2].type, AssetType::model);
         }},
        {"null resets to default", R"({"id":null,"title":null,"productAssets":null})", true,
         [](const Product& p) {
             EXPECT_EQ(p.id, 0);
             EXPECT_EQ(p.title, "");
             EXPECT_FALSE(p.productAssets);
         }},
        {"unknown keys ignored", R"({"id":4,"colour":"blue","nested":{"a":[1,2]}})", true,
         [](const Product& p) { EXPECT_EQ(p.id, 4); }},
        {"whole float fills an integer", R"({"id":5.0})", true, [](const Product& p) { EXPECT_EQ(p.id, 5); }},
        {"enum name in another case fails", R"({"productAssets":[{"type":"Video"}]})", false, {}},
        {"undefined enum number fails", R"({"productAssets":[{"type":7}]})", false, {}},
        {"string for a number fails", R"({"id":"5"})", false, {}},
        {"number for a text fails", R"({"title":5})", false, {}},
        {"object for a text fails", R"({"title":{}})", false, {}},
        {"fraction for an integer fails", R"({"id":1.5})", false, {}},
        {"out of range fails", R"({"id":4294967296})", false, {}},
        {"number for a bool fails", R"({"productAssets":[{"hasAudio":1}]})", false, {}},
        {"top level array fails", R"([{"id":1}])", false, {}},
        {"malformed fails", R"({"id":1,)", false, {}},
        {"empty fails", "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto product = JsonManager::DeserializedJson<Product>(c.body, &error);
        // A fatal check: on a mismatch the test ends here and later rows do not run, which keeps
        // check from being applied to a result the row did not expect.
        ASSERT_EQ(product.has_value(), c.decodes) << error;
        if (product)
            c.check(*product);
        else
            EXPECT_FALSE(error.empty());
    }
}

TEST(ExactReaderTest, FillsTheGivenRecordAndWritesBackWhatItReads) {
    Product start;
    start.title = "kept";
    start.id = 9;
    // This overload starts from the given record, so the title, which the body does not mention,
    // stays "kept" while id goes from 9 to 10.
    auto filled = JsonManager::DeserializedJson(start, R"({"id":10})");
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->title, "kept");
    EXPECT_EQ(filled->id, 10);

    Product product;
    product.productAssets =
        std::vector<ProductAsset>{ProductAsset{7, "u", "t", "d", AssetType::video, 3, {}, "a", true}};
    // A round trip: what is written must read back to the same asset. The enum has to be written
    // in a form the strict reader accepts, whether by name or by number.
    auto text = JsonManager::SerializedObject(product);
    ASSERT_TRUE(text);
    // The field is called template_ because template is a C++ keyword; the JSON key must not carry
    // the underscore.
    EXPECT_NE(text->find(R"("template":0)"), std::string::npos);
    auto back = JsonManager::DeserializedJson<Product>(*text);
    // Both the record and its optional asset list are checked before the lines below dereference
    // them.
    ASSERT_TRUE(back && back->productAssets);
    EXPECT_EQ((*back->productAssets)[0].id, 7);
    EXPECT_EQ((*back->productAssets)[0].type, AssetType::video);
    EXPECT_EQ((*back->productAssets)[0].audioPath, "a");

    // The bytes FF and FE never occur in valid UTF-8, so this title cannot be written as JSON. The
    // writer must return nothing and fill the error instead of letting an exception out.
    product.title = std::string("\xff\xfe");
    std::string error;
    EXPECT_FALSE(JsonManager::SerializedObject(product, &error));
    EXPECT_FALSE(error.empty());
}

// Whole floats at the edges of the integer range: the largest integer converted to a double
// rounds up to a value that does not fit, which must be refused rather than cast.
TEST(JsonValueKindTest, WholeFloatsAtTheEdgesOfTheRange) {
    using nlohmann::json;
    using Vextan::Utils::JsonValueKind;
    // An empty optional means the value must be refused for that width.
    struct Case {
        const char* text;
        std::optional<std::int64_t> asInt64;
        std::optional<std::int32_t> asInt32;
    };
    // Doubles of size 2^63 and above are 2048 apart, so the third row, -2^63 - 2048, is the first
    // one below the 64-bit range. -2^63 itself is exact and must be accepted, while +2^63 is one
    // past the maximum and must not. The same limits show at 2^31: 2147483648 fits 64 bits but not
    // 32, whereas -2147483648 fits both.
    const Case cases[] = {
        {"9223372036854775808.0", std::nullopt, std::nullopt},
        {"-9223372036854775808.0", INT64_MIN, std::nullopt},
        {"-9223372036854777856.0", std::nullopt, std::nullopt},
        {"1e30", std::nullopt, std::nullopt},
        {"2147483648.0", 2147483648LL, std::nullopt},
        {"2147483647.0", 2147483647LL, 2147483647},
        {"-2147483648.0", -2147483648LL, INT32_MIN},
        {"-2147483649.0", -2147483649LL, std::nullopt},
        {"3.5", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = json::parse(c.text);
        // The same parsed value goes through both widths, so a range check written for one type
        // and reused for the other would show up.
        EXPECT_EQ(JsonValueKind::WholeNumber<std::int64_t>(v), c.asInt64);
        EXPECT_EQ(JsonValueKind::WholeNumber<std::int32_t>(v), c.asInt32);
    }
}

// The counterpart of ExactCase for whole lists; here too check is empty in rows that must fail.
struct ListCase {
    const char* name;
    const char* body;
    bool decodes;
    std::function<void(const std::vector<ProductInfo>&)> check;
};

TEST(CaseInsensitiveReaderTest, ProductListBodies) {
    // This reader converts single values both ways: "7" becomes 7 and 42 becomes "42". Conversion
    // has limits: "12a" is refused rather than read as 12, and objects or arrays never stand in
    // for a single value. Null depends on the target, giving empty text or an empty list but
    // failing for a number. One bad entry rejects the whole list, as with the null discount that
    // follows a good first product.
    const ListCase cases[] = {
        {"exact and other-case keys", R"([{"productid":12,"NAME":"Cup","markerWidth":20,"storeIds":[1,2]}])",
         true,
         [](const auto& list) {
             ASSERT_EQ(list.size(), 1u);
             EXPECT_EQ(list[0].productId, 12);
             EXPECT_EQ(list[0].name, "Cup");
             EXPECT_EQ(list[0].MarkerWidth, 20);
             EXPECT_EQ(list[0].storeIds, (std::vector<std::int32_t>{1, 2}));
         }},
        {"exact key wins over another case", R"([{"Name":"other","name":"exact"}])", true,
         [](const auto& list) { EXPECT_EQ(list[0].name, "exact"); }},
        {"strings for numbers, numbers for text",
         R"([{"productId":"7","discount":"-15","name":42,"info":1.5}])", true,
         [](const auto& list) {
             EXPECT_EQ(list[0].productId, 7);
             EXPECT_EQ(list[0].discount, -15);
             EXPECT_EQ(list[0].name, "42");
             EXPECT_EQ(list[0].info, "1.5");
         }},
        {"null text is empty, null list is empty", R"([{"cover":null,"storeIds":null}])", true,
         [](const auto& list) {
             EXPECT_EQ(list[0].cover, "");
             EXPECT_TRUE(list[0].storeIds.empty());
         }},
        {"unknown keys ignored, empty list", R"([])", true,
         [](const auto& list) { EXPECT_TRUE(list.empty()); }},
        {"null for a number fails", R"([{"productId":1},{"discount":null}])", false, {}},
        {"non-number string fails", R"([{"productId":"12a"}])", false, {}},
        {"object for a single value fails", R"([{"name":{"x":1}}])", false, {}},
        {"array for a single value fails", R"([{"discount":[1]}])", false, {}},
        {"object at the top fails for a list", R"({"productId":1})", false, {}},
        {"entry that is not an object fails", R"([1])", false, {}},
        {"malformed fails", R"([{"productId":1})", false, {}},
        {"empty fails", "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto list = CaseInsensitiveJsonReader::DecodeList<ProductInfo>(c.body, &error);
        // Also fatal, so a row that decodes against expectation stops before its empty check could
        // be called.
        ASSERT_EQ(list.has_value(), c.decodes) << error;
        if (list)
            c.check(*list);
        else
            EXPECT_FALSE(error.empty());
    }
}

TEST(CaseInsensitiveReaderTest, ShopKeysAreReadAsTheBackendSpellsThem) {
    // The key longtitude is part of the data format, so correcting its spelling in the record
    // would stop it from being read. Coordinates stay as text, exactly as received, and beaconid
    // still finds beaconId because only the case differs.
    auto shops = CaseInsensitiveJsonReader::DecodeList<Shop>(
        R"([{"shopId":3,"longtitude":"21.7","LATITUDE":"38.2","beaconid":"b-1","googleMapUrl":""}])");
    ASSERT_TRUE(shops);
    EXPECT_EQ((*shops)[0].shopId, 3);
    EXPECT_EQ((*shops)[0].longtitude, "21.7");
    EXPECT_EQ((*shops)[0].latitude, "38.2");
    EXPECT_EQ((*shops)[0].beaconId, "b-1");
    // Fails because "x" is not a number for shopId; the key longitude is merely unknown. The call
    // passes no error string, so the reader must cope with a failure it has nowhere to describe.
    EXPECT_FALSE(CaseInsensitiveJsonReader::DecodeList<Shop>(R"([{"longitude":"1","shopId":"x"}])"));
}

} // namespace
