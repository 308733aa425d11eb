/*
 * Records what users do with products: stories, achievements, logged actions and discount codes.
 * Each change is one Write callback, so its statements are committed together or not at all, while
 * listing stories uses Read and can run beside a writer. The caller supplies the time, and it is
 * stored as given. The account must exist because the tables refer to it by foreign key, but
 * product and shop ids are plain numbers that the database does not check.
 */
#include "EngagementService.h"

#include "TokenCodec.h"

namespace Zentrel::Backend {

std::int64_t EngagementService::AddStory(std::int64_t accountId, std::int64_t productId,
                                         const std::string& caption, const std::string& fileName,
                                         const std::string& contentType, const std::string& data,
                                         std::int64_t now) {
    return m_Db.Write([&](Database::Connection& c) {
        c.Prepare("INSERT INTO stories (account_id, product_id, caption, file_name, content_type, data, "
                  "created_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)")
            .Bind(1, accountId)
            .Bind(2, productId)
            .Bind(3, caption)
            .Bind(4, fileName)
            .Bind(5, contentType)
            .BindBlob(6, data.data(), data.size())
            .Bind(7, now)
            .Run();
        // Read before the callback ends, while this connection is still ours and no other insert
        // can have replaced the value.
        return c.LastInsertId();
    });
}

// Loads every story with its complete data into memory, so the cost grows with the total size of
// the uploads.
std::vector<EngagementService::Story> EngagementService::Stories() {
    return m_Db.Read([](Database::Connection& c) {
        std::vector<Story> out;
        auto st = c.Prepare("SELECT id, account_id, product_id, caption, file_name, content_type, data FROM "
                            "stories ORDER BY id");
        while (st.Step()) {
            Story s;
            // Columns count from 0 in the order of the SELECT, whereas Bind counts from 1; a
            // change to the column list must be matched here.
            s.id = st.Int(0);
            s.accountId = st.Int(1);
            s.productId = st.Int(2);
            s.caption = st.Text(3);
            s.fileName = st.Text(4);
            s.contentType = st.Text(5);
            s.data = st.Blob(6);
            out.push_back(std::move(s));
        }
        return out;
    });
}

// The row and the account's total change in one transaction, so the total cannot miss an
// achievement that was stored.
void EngagementService::AddAchievement(std::int64_t accountId, std::int64_t productId, std::int64_t playTime,
                                       std::int64_t points, std::int64_t now) {
    m_Db.Write([&](Database::Connection& c) {
        c.Prepare("INSERT INTO achievements (account_id, product_id, play_time, points, created_at) "
                  "VALUES (?, ?, ?, ?, ?)")
            .Bind(1, accountId)
            .Bind(2, productId)
            .Bind(3, playTime)
            .Bind(4, points)
            .Bind(5, now)
            .Run();
        // The addition is done in SQL on the current value, so no total read earlier can overwrite
        // a newer one: 120 plus 30 points gives 150.
        c.Prepare("UPDATE accounts SET achievement_points = achievement_points + ? WHERE id = ?")
            .Bind(1, points)
            .Bind(2, accountId)
            .Run();
    });
}

// Nothing is merged, so repeating the same action adds another row.
void EngagementService::LogAction(std::int64_t accountId, std::int64_t productId, const std::string& action,
                                  std::int64_t now) {
    m_Db.Write([&](Database::Connection& c) {
        c.Prepare("INSERT INTO action_logs (account_id, product_id, action, created_at) VALUES (?, ?, ?, ?)")
            .Bind(1, accountId)
            .Bind(2, productId)
            .Bind(3, action)
            .Bind(4, now)
            .Run();
    });
}

// Asking again for the same account, product and shop gives the same code, and the first creation
// time stays. A shop id of 0 stands for a general code and is stored as 0.
std::string EngagementService::DiscountCode(std::int64_t accountId, std::int64_t productId,
                                            std::int64_t shopId, std::int64_t now) {
    // The lookup needs the write transaction as well: with a separate read, two requests could
    // both find no code, and the second insert would break the UNIQUE rule.
    return m_Db.Write([&](Database::Connection& c) {
        auto existing = c.Prepare(
            "SELECT code FROM discount_codes WHERE account_id = ? AND product_id = ? AND shop_id = ?");
        existing.Bind(1, accountId).Bind(2, productId).Bind(3, shopId);
        if (existing.Step()) return existing.Text(0);
        // Shop codes carry the shop so the till can tell them apart from the
        // general ones; the random part makes them unguessable.
        const std::string prefix =
            "Z" + std::to_string(productId) + (shopId ? "-S" + std::to_string(shopId) : "-G");
        for (;;) {
            // Product 12 with shop 3 gives "Z12-S3-" and the random part; with shop 0 it starts
            // "Z12-G-".
            std::string code = prefix + "-" + TokenCodec::NewCouponPart(8);
            auto taken = c.Prepare("SELECT 1 FROM discount_codes WHERE code = ?");
            taken.Bind(1, code);
            // The code column is UNIQUE, so a code already in use is replaced by a new draw
            // instead of letting the insert fail.
            if (taken.Step()) continue;
            c.Prepare("INSERT INTO discount_codes (account_id, product_id, shop_id, code, created_at) "
                      "VALUES (?, ?, ?, ?, ?)")
                .Bind(1, accountId)
                .Bind(2, productId)
                .Bind(3, shopId)
                .Bind(4, code)
                .Bind(5, now)
                .Run();
            return code;
        }
    });
}

} // namespace Zentrel::Backend
