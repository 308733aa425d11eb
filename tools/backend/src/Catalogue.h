#pragma once

#include "Database.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Zentrel::Backend {

// Products and shops, loaded from the seed file into the database at every
// start (the catalogue is the vendor's, not the users'), and written out as
// the records the app decodes. Media URLs are absolute, made from the public
// URL of this run.
class Catalogue {
public:
    explicit Catalogue(Database& db) : m_Db(db) {}

    // Set once the server knows its address, before the first request.
    void SetPublicUrl(std::string publicUrl);

    // Replaces the catalogue with the seed file's. Throws std::runtime_error
    // naming the problem when the file is unusable or names missing media.
    // With `generatedProducts` above 0 the catalogue holds exactly that many products: the
    // seed's first, then copies of them, each with a generated marker picture of its own.
    void Seed(const std::filesystem::path& seedFile, const std::filesystem::path& mediaDir,
              int generatedProducts = 0);

    // "el-GR" for Greek requests ("el", "el-gr", "el-CY"), "en-GB" for the rest.
    static std::string ResolveCulture(std::string_view requested);

    nlohmann::ordered_json ProductList(const std::string& culture);
    nlohmann::ordered_json ShopList(const std::string& culture);
    std::optional<nlohmann::ordered_json> Product(std::int64_t id, const std::string& culture);
    bool ProductExists(std::int64_t id);
    // The shop whose beacon id equals `beaconId` exactly.
    std::optional<std::int64_t> ShopForBeacon(std::string_view beaconId);

private:
    std::string MediaUrl(const std::string& file) const;

    Database& m_Db;
    std::string m_PublicUrl;
};

} // namespace Zentrel::Backend
