// How an account error body becomes the pop-up's text.
#include "ui/panels/AccountErrorText.h"

#include <gtest/gtest.h>

namespace {

using Vextan::Rest::RestUtil;
using Zentrel::Framework::UI::AccountErrorText;

// Fills in only the raw body and the status and decodes nothing. Response and Description stay at
// their defaults unless a test sets them.
RestUtil::RestCallError Body(std::string raw, std::int64_t code = 400) {
    RestUtil::RestCallError e;
    e.Raw = std::move(raw);
    e.Code = code;
    return e;
}

TEST(AccountErrorText, MessageThenEveryModelStateTextInBodyOrder) {
    // The key "z" stands before "a" on purpose: "one", "two", "three" is the order of the body,
    // while sorting by key would put "three" first. In the last case the empty message and the
    // empty text are both skipped, which leaves "x" without blank lines.
    const struct {
        const char* raw;
        const char* text;
    } cases[] = {
        {R"({"message":"Refused.","modelState":{"z":["one","two"],"a":["three"]}})",
         "Refused.\none\ntwo\nthree"},
        {R"({"message":"Refused."})", "Refused."},
        {R"({"message":"Refused.","modelState":{}})", "Refused."},
        // No message: the lines alone, without an empty first line.
        {R"({"modelState":{"password":["Too short."],"email":["Not valid."]}})", "Too short.\nNot valid."},
        {R"({"message":"","modelState":{"a":["","x"]}})", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountErrorText::From(Body(c.raw)), c.text) << c.raw;
}

TEST(AccountErrorText, AnythingElseFallsBackToTheCallsOwnMessage) {
    auto api = Body(R"({"Code":401,"Message":"The access token is missing.","Tag":"invalid_token"})", 401);
    api.Response =
        Zentrel::Framework::Data::ApiErrorResponse{401, "The access token is missing.", "invalid_token"};
    EXPECT_EQ(AccountErrorText::From(api), "The access token is missing.");

    auto oauth = Body(R"({"error":"invalid_grant","error_description":"Bad credentials."})");
    // Set by hand, because Body does not read the description out of the JSON.
    oauth.Description = "Bad credentials.";
    EXPECT_EQ(AccountErrorText::From(oauth), "Bad credentials.");

    // A model state of the wrong shape is no account error either.
    auto wrongShape = Body(R"({"message":"Refused.","modelState":["a"]})");
    // Differs from the message in the raw body, so the expectation shows which of the two was
    // used.
    wrongShape.Response = Zentrel::Framework::Data::ApiErrorResponse{0, "From the call.", ""};
    EXPECT_EQ(AccountErrorText::From(wrongShape), "From the call.");
}

} // namespace
