#include "rest/LogRedactor.h"

#include <gtest/gtest.h>

using Vextan::Rest::LogRedactor;

namespace {

// A field error names the password field but holds no password: it must stay readable, while
// every secret value is blanked in whichever encoding it travels.
TEST(LogRedactorTest, BlanksSecretValuesInEveryEncodingButKeepsFieldErrorsReadable) {
    const std::string password = "Pa\"55 w\\\xC3\xB6rd/9"; // Pa"55 w\örd/9
    struct Case {
        const char* what;
        std::string text;
        std::string kept;    // must survive
        std::string blanked; // must be gone
    };
    const Case cases[] = {
        {"field error of the password field",
         R"({"message":"The request is invalid.","modelState":{"password":["The password must contain a digit"]}})",
         "The password must contain a digit", ""},
        {"field error that repeats the typed password",
         R"({"modelState":{"Password":["Pa\"55 w\\\u00f6rd/9 is too common"]}})", "is too common",
         "Pa\\\"55"},
        {"token answer", R"({"access_token":"AT-1234","refresh_token":"RT-5678","expires_in":3600})",
         "expires_in", "AT-1234"},
        {"password echoed in a JSON string", "{\"echo\":" + std::string("\"Pa\\\"55 w\\\\\xC3\xB6rd/9\"}"),
         "echo", "55 w"},
        {"password echoed with \\u escapes", R"(raw: "Pa\"55 w\\\u00f6rd/9")", "raw:", "55 w"},
        {"password in a form, upper-case hex", "username=ann&password=Pa%2255%20w%5C%C3%B6rd%2F9",
         "username=ann", "55%20w"},
        {"password in a form, lower-case hex and +", "password=Pa%2255+w%5c%c3%b6rd%2f9&x=1", "&x=1", "55+w"},
        {"client secret in a basic authorisation header",
         "Authorization: Basic emVudHJlbC1kZW1vLWFwcDp6ZW50cmVsLWRlbW8tc2VjcmV0", "Authorization: Basic",
         "ZW1vLXNlY3JldA"},
    };
    for (const Case& c : cases) {
        const std::string out = LogRedactor::Redact(c.text, {password, "zentrel-demo-secret"});
        EXPECT_NE(out.find(c.kept), std::string::npos) << c.what << ": " << out;
        if (!c.blanked.empty()) {
            EXPECT_EQ(out.find(c.blanked), std::string::npos) << c.what << ": " << out;
            EXPECT_NE(out.find("***"), std::string::npos) << c.what << ": " << out;
        }
    }
}

// An answer's nesting is the server's choice: a deep one is neither walked by recursion nor shown,
// and one as deep as a real answer may be is still taken apart.
TEST(LogRedactorTest, DeeplyNestedAnswersAreNotShownAndShallowerOnesAreStillScrubbed) {
    auto nested = [](std::size_t levels) {
        return std::string(levels - 1, '[') + R"({"access_token":"AT-1234","note":"kept"})" +
               std::string(levels - 1, ']');
    };
    const std::string deep = nested(100'000);
    const std::string out = LogRedactor::Redact(deep, {"RT-5678"});
    EXPECT_EQ(out, "(" + std::to_string(deep.size()) + " bytes nested 100000 levels deep, not shown)");
    // Even the summary holds no known secret, such as one its size happens to spell (found by
    // the fuzz target: a secret "124" and a text of 1,244 bytes).
    const std::string size = std::to_string(deep.size());
    EXPECT_EQ(LogRedactor::Redact(deep, {size}).find(size), std::string::npos);

    const std::string shallow = LogRedactor::Redact(nested(64));
    EXPECT_EQ(shallow.find("AT-1234"), std::string::npos) << shallow;
    EXPECT_NE(shallow.find(R"("note":"kept")"), std::string::npos) << shallow;
    // Brackets inside strings are text, not nesting.
    const std::string quoted = R"({"password":"x","text":")" + std::string(200, '[') + R"("})";
    EXPECT_NE(LogRedactor::Redact(quoted).find(std::string(200, '[')), std::string::npos);
}

} // namespace
