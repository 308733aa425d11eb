#pragma once

#include "Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zentrel::Backend {

// What signed-in users do with products: stories, game results, viewed
// products and the discount codes they were given.
class EngagementService {
public:
    struct Story {
        std::int64_t id = 0, accountId = 0, productId = 0;
        std::string caption, fileName, contentType;
        std::vector<unsigned char> data;
    };

    explicit EngagementService(Database& db) : m_Db(db) {}

    std::int64_t AddStory(std::int64_t accountId, std::int64_t productId, const std::string& caption,
                          const std::string& fileName, const std::string& contentType,
                          const std::string& data, std::int64_t now);
    // Every story kept, oldest first.
    std::vector<Story> Stories();
    // Adds the points to the account in the same transaction as the result.
    void AddAchievement(std::int64_t accountId, std::int64_t productId, std::int64_t playTime,
                        std::int64_t points, std::int64_t now);
    void LogAction(std::int64_t accountId, std::int64_t productId, const std::string& action,
                   std::int64_t now);
    // A user asking twice for the same product in the same shop gets the same
    // code; shopId 0 is the general code of the product.
    std::string DiscountCode(std::int64_t accountId, std::int64_t productId, std::int64_t shopId,
                             std::int64_t now);

private:
    Database& m_Db;
};

} // namespace Zentrel::Backend
