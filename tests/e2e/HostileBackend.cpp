/*
 * Produces the canned replies of a loopback server. The constructor prepares the picture and both
 * long texts once, then installs Answer as the responder. Answer goes through its path checks from
 * top to bottom: sign-in, shops, products, account calls, then pictures, with a 404 for whatever
 * is left.
 */
#include "HostileBackend.h"

#include "engine/render/PngWriter.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace ZentrelTest {
namespace {

// Gets real PNG data by writing a small texture to a temporary file and reading it back. The
// process id in the name keeps programs running side by side from sharing the file. A failed write
// gives an empty string.
std::string PngBytes() {
    Engine::Texture picture(8, 8, "cover");
    for (auto& byte : picture.pixels())
        byte = 200;
    const auto path = std::filesystem::temp_directory_path() /
                      ("zentrel-hostile-cover-" + std::to_string(::getpid()) + ".png");
    if (!Engine::PngWriter::Write(path.string(), picture)) return {};
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::remove(path);
    return ss.str();
}

} // namespace

std::string HostileBackend::LongText(bool greek) {
    static const char* english[] = {"The",     "account", "could",  "not",  "be", "opened",
                                    "because", "the",     "server", "said", "so."};
    static const char* greekWords[] = {"Ο", "λογαριασμός", "δεν",      "άνοιξε", "επειδή",
                                       "ο", "διακομιστής", "απάντησε", "με",     "σφάλμα."};
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        if (i) text += ' ';
        // The index wraps around the word list, 10 words for Greek and 11 for English. The English
        // text stops at "server", since 1999 % 11 is 8, and the end marker follows.
        text += greek ? greekWords[i % 10] : english[i % 11];
    }
    return text + " END-OF-MESSAGE";
}

HostileBackend::HostileBackend()
    : m_Picture(PngBytes()), m_LongEnglish(LongText(false)), m_LongGreek(LongText(true)) {
    // Installed in the body, after the initialiser list has built the picture and texts that
    // Answer reads.
    m_Server.SetResponder([this](const RecordedRequest& r) { return Answer(r); });
}

Reply HostileBackend::Answer(const RecordedRequest& r) const {
    if (r.path == "/oauth/v2/token") {
        // Only the user name decides the outcome, and the password is not looked at. A name other
        // than the two special ones falls through to the tokens below.
        for (auto& [name, value] : r.FormFields()) {
            if (name == "username" && value == "slow") return Reply{200, "{}", "application/json", {}, 3600};
            if (name == "username" && value == "wordy")
                return Reply{400, nlohmann::json{{"error", "invalid_grant"},
                                                 {"error_description", m_Greek ? m_LongGreek : m_LongEnglish}}
                                      .dump()};
        }
        return Reply{200,
                     R"({"access_token":"AT-hostile-1","refresh_token":"RT-hostile-1","expires_in":3600})"};
    }
    if (r.path.find("/api/v2/shops/") != std::string::npos)
        return Reply{
            200,
            nlohmann::json::array({{{"shopId", 7}, {"name", "Summer"}, {"url", host() + CoverPath}}}).dump()};
    if (r.path.find("/api/v2/products/") != std::string::npos)
        return Reply{
            // MarkerPath mixes raw Greek letters with a space already written as %20. The picture
            // is found only if the letters get encoded and that %20 is left alone; encoding it
            // again would give %2520 and a 404.
            200, nlohmann::json::array({{{"productId", 3}, {"name", "Box"}, {"image", host() + MarkerPath}}})
                     .dump()};
    if (r.path.find("/account/") != std::string::npos)
        return Reply{400, nlohmann::json{{"message", "The request is invalid."},
                                         {"modelState", {{"password", {FieldError}}}}}
                              .dump()};
    // Only the encoded forms exist: a picture asked for with a raw space or raw UTF-8 is missing.
    if (r.target == "/covers/summer%20box.jpg" ||
        r.target == "/markers/%CE%9C%CE%AC%CF%81%CE%BA%CE%B5%CF%81%201.png")
        return Reply{200, m_Picture, "image/png"};
    return Reply{404, "{}"};
}

} // namespace ZentrelTest
