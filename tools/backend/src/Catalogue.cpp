/*
 * Loads shops, products and their media references from a JSON seed file into SQLite, and answers
 * catalogue queries from those tables as JSON. Seed() checks each entry while inserting it, and
 * must have run before the queries find its data. The tables hold bare media file names; full URLs
 * are put together on each read from the public URL, so SetPublicUrl() has to come before the
 * first query whose links matter. Texts live in separate tables keyed by culture, and the list and
 * detail queries join on the exact culture string, such as one returned by ResolveCulture().
 */
#include "Catalogue.h"

#include "MarkerGenerator.h"

#include <fstream>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace Zentrel::Backend {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Each shop, product and asset in the seed must have texts for all of these. The strings are
// stored as they stand and matched by the joins, so they must agree with what ResolveCulture()
// returns.
const char* const kCultures[] = {"en-GB", "el-GR"};
// Far above any seed asset id.
constexpr std::int64_t kGeneratedAssetIds = 100'000'000;

// Changes ASCII letters alone, whatever the locale; the bytes of a multi-byte character pass
// through untouched.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("seed: " + what);
}

// Seed media names end up in URLs and in paths under the media folder, so
// they are kept to a plain alphabet: no escaping needed, no way out of the folder.
void CheckMedia(const std::filesystem::path& mediaDir, const std::string& file, const std::string& where) {
    // An empty name means the entry has no such file, which is accepted here; a caller that needs
    // the file has to test for that itself.
    if (file.empty()) return;
    for (char c : file)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
            Fail(where + ": media name '" + file + "' may hold only a-z, 0-9, '-', '_' and '.'");
    // The alphabet above bars slashes but lets dots through, so this test is what refuses "." and
    // "..". A name like "a..b" still passes, as it cannot climb out of the folder.
    if (file.front() == '.') Fail(where + ": media name '" + file + "' starts with a dot");
    if (!std::filesystem::is_regular_file(mediaDir / file))
        Fail(where + ": " + (mediaDir / file).string() + " is missing");
}

// Returns a reference into the entry, so the entry must outlive its use. A missing culture is
// reported with the entry's name, while a missing "texts" object surfaces as a json exception.
const json& Texts(const json& entry, const char* culture, const std::string& where) {
    const json& texts = entry.at("texts");
    if (!texts.contains(culture)) Fail(where + " has no " + culture + " texts");
    return texts.at(culture);
}

// An absent key gives an empty string, which makes the field optional. A key that is present with
// a null or a number still throws a json exception.
std::string Str(const json& j, const char* key) {
    return j.contains(key) ? j.at(key).get<std::string>() : std::string();
}

// Every seed entry carries its texts once per culture. `sql` takes the owner's id and the
// culture first, then the texts named by `keys`, in that order.
void InsertTexts(Database::Connection& c, const char* sql, std::int64_t ownerId, const json& entry,
                 const std::string& where, std::initializer_list<const char*> keys) {
    for (const char* culture : kCultures) {
        const json& t = Texts(entry, culture, where);
        Statement st = c.Prepare(sql);
        st.Bind(1, ownerId).Bind(2, culture);
        // Parameters 1 and 2 are taken by the owner and the culture. With the two asset keys, the
        // title goes to 3 and the description to 4, so the number of keys must match the
        // placeholders left in the SQL.
        int index = 3;
        for (const char* key : keys)
            st.Bind(index++, Str(t, key));
        st.Run();
    }
}

// The first `count` products: the seed's own, then copies of them that differ in id, name and
// marker picture (each its own generated one), with their assets renumbered to stay unique.
json GeneratedProducts(const json& seedProducts, int count) {
    // This also keeps the remainder by seedCount below from dividing by zero.
    if (seedProducts.empty()) Fail("a generated catalogue needs at least one seed product");
    json products = json::array();
    const int seedCount = static_cast<int>(seedProducts.size());
    // The count is the final size, not the number of extra products: with 4 seed products, a count
    // of 3 keeps the first 3 and a count of 6 adds 2 copies.
    for (int i = 0; i < count; ++i) {
        if (i < seedCount) {
            products.push_back(seedProducts[static_cast<std::size_t>(i)]);
            continue;
        }
        // A copy by value, so the edits below leave the seed product as it was. With 4 seed
        // products, i = 5 copies the one at index 1 and gives it id 6.
        json product = seedProducts[static_cast<std::size_t>(i % seedCount)];
        // Copies take the ids from seedCount + 1 up to count. The seed's own ids have to stay out
        // of that range, or the insert meets a repeated id.
        const std::int64_t id = i + 1;
        product["id"] = id;
        product["image"] = MarkerGenerator::MediaName(id);
        // Tells Seed() not to look for this picture in the media folder. The copy's other media
        // names are still checked.
        product["generatedMarker"] = true;
        for (auto& [culture, texts] : product.at("texts").items())
            for (const char* key : {"name", "title"})
                if (texts.contains(key))
                    texts[key] = texts[key].get<std::string>() + " " + std::to_string(id);
        int position = 0;
        // Each product gets a block of ten ids: product 6 has 100000060 to 100000069, and product
        // 7 starts at 100000070. Blocks stay apart as long as a product has at most ten assets.
        for (auto& asset : product.at("assets"))
            asset["id"] = kGeneratedAssetIds + id * 10 + position++;
        products.push_back(std::move(product));
    }
    return products;
}

} // namespace

void Catalogue::SetPublicUrl(std::string publicUrl) {
    m_PublicUrl = std::move(publicUrl);
    while (!m_PublicUrl.empty() && m_PublicUrl.back() == '/')
        m_PublicUrl.pop_back();
}

std::string Catalogue::ResolveCulture(std::string_view requested) {
    const std::string lower = Lower(requested);
    // The hyphen is part of the prefix test, so "EL-cy" gives el-GR but "ell" does not. Everything
    // else, an empty request included, falls back to en-GB.
    if (lower == "el" || lower.rfind("el-", 0) == 0) return "el-GR";
    return "en-GB";
}

std::string Catalogue::MediaUrl(const std::string& file) const {
    // An empty name stays empty, so a record without a file does not get a link to the bare media
    // folder.
    return file.empty() ? std::string() : m_PublicUrl + "/media/" + file;
}

// Replaces the whole catalogue rather than merging into it. Reading, parsing and generating come
// before the write, so a failure in any of them leaves the tables untouched. A generatedProducts
// of zero or less keeps the seed's own product list.
void Catalogue::Seed(const std::filesystem::path& seedFile, const std::filesystem::path& mediaDir,
                     int generatedProducts) {
    std::ifstream in(seedFile);
    if (!in) Fail("cannot read " + seedFile.string());
    json seed;
    try {
        seed = json::parse(in);
    } catch (const json::exception& e) {
        Fail(seedFile.string() + ": " + e.what());
    }
    if (generatedProducts > 0) {
        try {
            // The new list is complete before it replaces the one it was built from.
            seed["products"] = GeneratedProducts(seed.at("products"), generatedProducts);
        } catch (const json::exception& e) {
            Fail(seedFile.string() + ": " + e.what());
        }
    }

    try {
        m_Db.Write([&](Database::Connection& c) {
            // Children go with their parents (ON DELETE CASCADE).
            c.Prepare("DELETE FROM products").Run();
            c.Prepare("DELETE FROM shops").Run();

            // Shops are inserted before products, so that each product's storeIds can be checked
            // against the ids gathered here.
            std::set<std::int64_t> shopIds;
            // Positions record the order in the seed file, and the list queries sort by them; ids
            // do not affect the order.
            int position = 0;
            for (const json& shop : seed.at("shops")) {
                const std::int64_t id = shop.at("shopId").get<std::int64_t>();
                const std::string where = "shop " + std::to_string(id);
                // In the seed, a shop's "url" is a media file name. It is stored in the image
                // column, and ShopList() sends it out as a full link under "url" again.
                CheckMedia(mediaDir, Str(shop, "url"), where);
                c.Prepare("INSERT INTO shops (id, position, image, longtitude, latitude, beacon_id, map_url, "
                          "phone) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                    .Bind(1, id)
                    .Bind(2, position++)
                    .Bind(3, Str(shop, "url"))
                    .Bind(4, Str(shop, "longtitude"))
                    .Bind(5, Str(shop, "latitude"))
                    .Bind(6, Str(shop, "beaconId"))
                    .Bind(7, Str(shop, "googleMapUrl"))
                    .Bind(8, Str(shop, "phone"))
                    .Run();
                InsertTexts(
                    c,
                    "INSERT INTO shop_texts (shop_id, culture, name, description, address, working_hours, "
                    "category) VALUES (?, ?, ?, ?, ?, ?, ?)",
                    id, shop, where, {"name", "description", "address", "workingHours", "category"});
                shopIds.insert(id);
            }

            position = 0;
            for (const json& product : seed.at("products")) {
                const std::int64_t id = product.at("id").get<std::int64_t>();
                const std::string where = "product " + std::to_string(id);
                for (const char* key : {"image", "cover", "creatorImage", "creatorVideo"})
                    if (!(key == std::string_view("image") && product.value("generatedMarker", false)))
                        CheckMedia(mediaDir, Str(product, key), where);
                // CheckMedia() lets an empty name pass, so the one picture a product must have is
                // tested separately.
                if (Str(product, "image").empty()) Fail(where + " has no marker image");
                // Fields read with at() are required and fail the seeding when absent; those read
                // with value() or Str() fall back to 0 or an empty string.
                c.Prepare("INSERT INTO products (id, position, template, presentation_template, "
                          "marker_width, image, "
                          "cover, discount, creator_image, creator_video, creator_contact) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .Bind(1, id)
                    .Bind(2, position++)
                    .Bind(3, product.value("template", 0))
                    .Bind(4, product.at("presentationTemplate").get<std::int64_t>())
                    .Bind(5, product.at("markerWidth").get<std::int64_t>())
                    .Bind(6, Str(product, "image"))
                    .Bind(7, Str(product, "cover"))
                    .Bind(8, product.value("discount", 0))
                    .Bind(9, Str(product, "creatorImage"))
                    .Bind(10, Str(product, "creatorVideo"))
                    .Bind(11, Str(product, "cretorContactInfo"))
                    .Run();
                // The keys must stand in the order of the columns. Two swapped keys would raise no
                // error and store each text in the other's column.
                InsertTexts(c,
                            "INSERT INTO product_texts (product_id, culture, name, title, description, info, "
                            "creator_name, creator_description) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                            id, product, where,
                            {"name", "title", "description", "info", "creatorName", "creatorDescription"});
                int shopPosition = 0;
                // Without storeIds the product is simply linked to no shop.
                for (const json& shopId : product.value("storeIds", json::array())) {
                    if (!shopIds.count(shopId.get<std::int64_t>()))
                        Fail(where + " names unknown shop " + shopId.dump());
                    c.Prepare("INSERT INTO product_shops (product_id, shop_id, position) VALUES (?, ?, ?)")
                        .Bind(1, id)
                        .Bind(2, shopId.get<std::int64_t>())
                        .Bind(3, shopPosition++)
                        .Run();
                }
                int assetPosition = 0;
                for (const json& asset : product.at("assets")) {
                    const std::int64_t assetId = asset.at("id").get<std::int64_t>();
                    const std::string assetWhere = where + " asset " + std::to_string(assetId);
                    const std::string type = asset.at("type").get<std::string>();
                    // These numbers are stored and later used by Product() as indexes into its
                    // kTypes array, so the two must change together.
                    const int typeValue = type == "image"   ? 0
                                          : type == "video" ? 1
                                          : type == "model" ? 2
                                                            : -1;
                    if (typeValue < 0) Fail(assetWhere + " has unknown type " + type);
                    CheckMedia(mediaDir, Str(asset, "file"), assetWhere);
                    CheckMedia(mediaDir, Str(asset, "audio"), assetWhere);
                    c.Prepare("INSERT INTO assets (id, product_id, position, type, file, duration, audio) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)")
                        .Bind(1, assetId)
                        .Bind(2, id)
                        .Bind(3, assetPosition++)
                        .Bind(4, typeValue)
                        .Bind(5, Str(asset, "file"))
                        .Bind(6, asset.at("duration").get<std::int64_t>())
                        .Bind(7, Str(asset, "audio"))
                        .Run();
                    InsertTexts(
                        c,
                        "INSERT INTO asset_texts (asset_id, culture, title, description) VALUES (?, ?, ?, ?)",
                        assetId, asset, assetWhere, {"title", "description"});
                }
            }
        });
    } catch (const json::exception& e) {
        // Missing required keys and values of the wrong type, met while inserting, end up here and
        // are reported with the file's name.
        Fail(seedFile.string() + ": " + e.what());
    } catch (const DatabaseError& e) {
        // Most likely a repeated id: the primary keys refuse it.
        Fail(seedFile.string() + ": " + e.what());
    }
}

// Runs one query for the products and one for all shop links, then joins them in memory, instead
// of one shop query per product. A culture without stored texts gives an empty list.
ordered_json Catalogue::ProductList(const std::string& culture) {
    return m_Db.Read([&](Database::Connection& c) {
        ordered_json list = ordered_json::array();
        // Where each product sits in the list, so that its shops are found at once in a
        // catalogue of thousands.
        std::unordered_map<std::int64_t, std::size_t> at;
        auto st = c.Prepare("SELECT p.id, t.name, p.discount, p.image, p.cover, t.info, p.marker_width "
                            "FROM products p JOIN product_texts t ON t.product_id = p.id AND t.culture = ? "
                            "ORDER BY p.position");
        st.Bind(1, culture);
        while (st.Step()) {
            ordered_json entry;
            entry["productId"] = st.Int(0);
            entry["name"] = st.Text(1);
            entry["discount"] = st.Int(2);
            entry["image"] = MediaUrl(st.Text(3));
            entry["cover"] = MediaUrl(st.Text(4));
            entry["info"] = st.Text(5);
            entry["storeIds"] = ordered_json::array();
            // Capitalised here but "markerWidth" in Product(). JSON keys are case-sensitive, so a
            // reader of one cannot use the other's spelling.
            entry["MarkerWidth"] = st.Int(6);
            // The size is taken before the push, so it equals the index the entry is about to get:
            // 0 for the first.
            at.emplace(st.Int(0), list.size());
            list.push_back(std::move(entry));
        }
        // Sorting by position within a product makes the appends below follow the order of its
        // storeIds in the seed. Links of products that are not in the list are skipped.
        auto shops = c.Prepare("SELECT product_id, shop_id FROM product_shops ORDER BY product_id, position");
        while (shops.Step())
            if (auto product = at.find(shops.Int(0)); product != at.end())
                list[product->second]["storeIds"].push_back(shops.Int(1));
        return list;
    });
}

ordered_json Catalogue::ShopList(const std::string& culture) {
    return m_Db.Read([&](Database::Connection& c) {
        ordered_json list = ordered_json::array();
        // Columns are read by number from 0 in the order selected here, while bound parameters
        // count from 1. Adding a column in the middle shifts every later index below.
        auto st = c.Prepare(
            "SELECT s.id, t.name, t.description, t.address, t.working_hours, s.image, s.longtitude, "
            "s.latitude, s.beacon_id, s.map_url, s.phone, t.category "
            "FROM shops s JOIN shop_texts t ON t.shop_id = s.id AND t.culture = ? "
            "ORDER BY s.position");
        st.Bind(1, culture);
        while (st.Step()) {
            ordered_json entry;
            entry["shopId"] = st.Int(0);
            entry["name"] = st.Text(1);
            entry["description"] = st.Text(2);
            entry["address"] = st.Text(3);
            entry["workingHours"] = st.Text(4);
            entry["url"] = MediaUrl(st.Text(5));
            entry["longtitude"] = st.Text(6);
            entry["latitude"] = st.Text(7);
            entry["beaconId"] = st.Text(8);
            entry["googleMapUrl"] = st.Text(9);
            entry["phone"] = st.Text(10);
            entry["category"] = st.Text(11);
            list.push_back(std::move(entry));
        }
        return list;
    });
}

// Gives no value when the id is unknown or the product has no texts in this culture, since the
// join then yields no row.
std::optional<ordered_json> Catalogue::Product(std::int64_t id, const std::string& culture) {
    return m_Db.Read([&](Database::Connection& c) -> std::optional<ordered_json> {
        auto st = c.Prepare(
            "SELECT p.id, t.title, p.template, t.description, t.creator_name, t.creator_description, "
            "p.creator_contact, p.creator_image, p.creator_video, p.presentation_template, "
            "p.marker_width FROM products p "
            "JOIN product_texts t ON t.product_id = p.id AND t.culture = ? WHERE p.id = ?");
        st.Bind(1, culture).Bind(2, id);
        if (!st.Step()) return std::nullopt;
        ordered_json product;
        product["id"] = st.Int(0);
        product["title"] = st.Text(1);
        product["template"] = st.Int(2);
        product["description"] = st.Text(3);
        product["creatorName"] = st.Text(4);
        product["creatorDescription"] = st.Text(5);
        product["cretorContactInfo"] = st.Text(6);
        product["creatorImage"] = MediaUrl(st.Text(7));
        product["creatorVideo"] = MediaUrl(st.Text(8));
        // Added empty at this point because ordered_json writes keys in the order of insertion;
        // the assets are filled in further down without moving the key.
        product["productAssets"] = ordered_json::array();
        product["presentationTemplate"] = st.Int(9);
        product["markerWidth"] = st.Int(10);

        auto assets = c.Prepare("SELECT a.id, a.file, t.title, t.description, a.type, a.duration, a.audio "
                                "FROM assets a JOIN asset_texts t ON t.asset_id = a.id AND t.culture = ? "
                                "WHERE a.product_id = ? ORDER BY a.position");
        assets.Bind(1, culture).Bind(2, id);
        // Indexed by the stored type, for which Seed() writes 0, 1 or 2. Any other value would
        // read outside the array.
        static const char* const kTypes[] = {"image", "video", "model"};
        while (assets.Step()) {
            ordered_json asset;
            asset["id"] = assets.Int(0);
            asset["url"] = MediaUrl(assets.Text(1));
            asset["title"] = assets.Text(2);
            asset["description"] = assets.Text(3);
            asset["type"] = kTypes[assets.Int(4)];
            asset["duration"] = assets.Int(5);
            asset["presentationTemplate"] = 0;
            // The bare name is kept because both the link and the hasAudio flag are derived from
            // it.
            const std::string audio = assets.Text(6);
            asset["audioPath"] = MediaUrl(audio);
            asset["hasAudio"] = !audio.empty();
            product["productAssets"].push_back(std::move(asset));
        }
        return product;
    });
}

// Looks at the product row alone, so the answer does not depend on a culture.
bool Catalogue::ProductExists(std::int64_t id) {
    return m_Db.Read([&](Database::Connection& c) {
        auto st = c.Prepare("SELECT 1 FROM products WHERE id = ?");
        st.Bind(1, id);
        return st.Step();
    });
}

std::optional<std::int64_t> Catalogue::ShopForBeacon(std::string_view beaconId) {
    return m_Db.Read([&](Database::Connection& c) -> std::optional<std::int64_t> {
        // Shops without a beacon are stored with an empty beacon_id, so the second condition keeps
        // an empty request from matching one of them. If several shops share a beacon, the first
        // in seed order wins.
        auto st = c.Prepare("SELECT id FROM shops WHERE beacon_id = ? AND beacon_id <> '' ORDER BY position");
        st.Bind(1, beaconId);
        if (st.Step()) return st.Int(0);
        return std::nullopt;
    });
}

} // namespace Zentrel::Backend
