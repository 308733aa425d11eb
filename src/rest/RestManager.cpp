/*
 * Turns backend operations into HTTP requests, and their answers into typed values or errors
 * handed to callbacks. Most calls build a WebRequestBuilder and go through Queue to the one
 * RestUtil; those that read a value use Fetch, which pairs a request factory with a reader. The
 * tokens live on the single RestManager: StoreTokens fills them, addAuthHeader reads them for each
 * request and interceptError renews them after a 401. What a failure does depends on the wrapper
 * put round onError: Report, Retry, Direct or none. Marker pictures and story uploads bypass the
 * queue. Awake has to claim the instance first, or Queue answers with an error at once.
 */
#include "rest/RestManager.h"

#include "core/AppEngine.h"
#include "data/CaseInsensitiveJsonReader.h"
#include "data/JsonManager.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/media/AudioResponseHandler.h"
#include "engine/media/ImageDecoder.h"
#include "engine/media/TextureResponseHandler.h"
#include "engine/net/FileResponseHandler.h"
#include "engine/net/UrlEncoding.h"
#include "engine/storage/PreferenceStore.h"
#include "rest/AccessTokenResponse.h"
#include "rest/ContentTypes.h"
#include "rest/LogRedactor.h"
#include "rest/VideoWriter.h"

#include <cctype>
#include <map>
#include <string_view>

namespace Vextan::Rest {
namespace {

using Error = RestUtil::RestCallError;
using ErrorCallback = RestManager::ErrorCallback;
using Vextan::Utils::CaseInsensitiveJsonReader;
using Vextan::Utils::JsonManager;
using Zentrel::Framework::Data::Account;
using Zentrel::Framework::Data::ApiErrorResponse;
using Zentrel::Framework::Data::Product;
using Zentrel::Framework::Data::ProductDiscount;
using Zentrel::Framework::Data::ProductInfo;
using Zentrel::Framework::Data::Shop;
using Zentrel::Framework::Data::StoryLimits;

// Only Response is filled in, so a caller that looks at Code, Error or Description finds their
// defaults here.
Error MessageOnly(const std::string& message) {
    Error error;
    error.Response = ApiErrorResponse{0, message, {}};
    return error;
}

// A 200 whose body is not what the operation reads; `raw` is left out where it may hold
// credentials.
Error Undecodable(const std::string& raw, const std::string& why) {
    Error error;
    error.Raw = raw;
    // The request itself succeeded, so the code stays 200 and the failure shows only in the Error
    // text. It is therefore never taken for a 401, and no refresh follows from it.
    error.Code = RestUtil::HTTP_OK;
    error.Error = "The answer could not be read: " + why;
    error.Response = ApiErrorResponse{};
    return error;
}

// Callers may pass no error callback; sending errors through here is what makes an empty one
// harmless.
void Deliver(const ErrorCallback& onError, const Error& error) {
    if (onError) onError(error);
}

// Refresh then report: a 401 renews the tokens, and the caller still gets this call's error.
ErrorCallback Report(ErrorCallback onError) {
    // The callback is captured by value because the answer comes frames later, when the caller's
    // arguments are gone. Exactly one of the two paths reports: this call's own error after a
    // successful refresh, or whatever interceptError delivers when the refresh fails or cannot be
    // tried.
    return [onError](const Error& error) {
        RestManager::interceptError(
            error, [onError, error] { Deliver(onError, error); }, onError);
    };
}

ErrorCallback Direct(ErrorCallback onError) {
    return [onError](const Error& error) { Deliver(onError, error); };
}

// Retry: a 401 renews the tokens and repeats the operation, at most `repeatsLeft` more times.
ErrorCallback Retry(ErrorCallback onError, int repeatsLeft, std::function<void()> repeat) {
    // With repeatsLeft at 1, the first 401 refreshes and repeats the call with 0 left; a second
    // 401 then goes straight to the caller. This count is what stops a server that refuses even
    // fresh tokens from causing an endless loop.
    return [onError, repeatsLeft, repeat](const Error& error) {
        if (repeatsLeft > 0)
            RestManager::interceptError(error, repeat, onError);
        else
            Deliver(onError, error);
    };
}

// A direct operation: a 401 goes to the caller as it came, with no refresh and no repeat.
constexpr int NoRepeats = 0;

// For operations where success itself is the answer: the body is ignored, whatever it holds.
RestUtil::CompletionCallback Done(RestManager::Callback onCompletion) {
    return [onCompletion](const Engine::ResponseHandlerPtr&) {
        if (onCompletion) onCompletion();
    };
}

// A JSON answer read by `decode`; the raw text goes with the error for the log.
template <typename T> auto FromJson(std::optional<T> (*decode)(std::string_view, std::string*)) {
    // This is the reader contract Fetch relies on: return a value, or return an empty optional and
    // fill in `failure`. An empty optional with `failure` untouched would reach the caller as a
    // blank error.
    return [decode](const Engine::ResponseHandlerPtr& handler, Error& failure) {
        std::string why;
        auto value = decode(handler->text(), &why);
        if (!value) failure = Undecodable(handler->text(), why);
        return value;
    };
}

// A picture or sound that `Media` decoded, or nothing with the reason its decoder gave; `raw`
// stays empty, as the body is binary and tells a log reader nothing.
template <typename Media, typename Value> auto FromMedia(Value (Media::*decode)(), const char* nothing) {
    return
        [decode, nothing](const Engine::ResponseHandlerPtr& handler, Error& failure) -> std::optional<Value> {
            // The cast gives null when the request was built with another kind of handler; only
            // then is the text in `nothing` used. Otherwise the reason comes from the decoder's
            // own error().
            auto* media = dynamic_cast<Media*>(handler.get());
            Value value = media ? (media->*decode)() : nullptr;
            if (!value) {
                failure = Undecodable({}, media ? media->error() : nothing);
                return std::nullopt;
            }
            return value;
        };
}

// Built when each attempt starts, so it carries the token held at that moment.
WebRequestBuilder WithBearer(const std::string& url) {
    // Call this inside a request factory, not before it. A builder made once and reused would
    // repeat the call with the token that had just been refused.
    WebRequestBuilder builder;
    builder.Url(url);
    RestManager::addAuthHeader(builder);
    return builder;
}

// The token answer leaves `raw` out of its error: it would hold the tokens themselves.
RestUtil::CompletionCallback StoreTokens(RestManager::Callback onCompletion, ErrorCallback onError) {
    return [onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
        std::string why;
        auto token = CaseInsensitiveJsonReader::Decode<AccessTokenResponse>(handler->text(), &why);
        if (!token) return Deliver(onError, Undecodable({}, why));
        // "{}" reads as a token record with nothing in it; signing in on it would leave
        // every later call without a bearer.
        if (token->AccessToken.empty())
            return Deliver(onError, Undecodable({}, "the answer holds no access token"));
        // The client may have been destroyed while the answer was on its way, so the instance is
        // looked up now and not captured when the request is made.
        if (RestManager::Instance()) {
            RestManager::Instance()->accessToken = token->AccessToken;
            RestManager::Instance()->refreshToken = token->RefreshToken;
            // Without a lifetime the token is taken to last the hour such tokens usually do.
            RestManager::Instance()->accessTokenExpiry =
                Engine::Time::unscaledTime() +
                static_cast<double>(token->ExpiresIn > 0 ? token->ExpiresIn : 3600);
        }
        // Runs after the tokens are stored, and that order matters: after a refresh this callback
        // is the repeat of the refused call, which reads accessToken while building its request.
        if (onCompletion) onCompletion();
    };
}

// Read afresh at each redaction, so tokens renewed a moment ago are covered too. Entries may be
// empty before sign-in; the redactor skips values shorter than three characters.
std::vector<std::string> HeldSecrets() {
    std::vector<std::string> secrets;
    if (RestManager::Instance()) {
        secrets.push_back(RestManager::Instance()->accessToken);
        secrets.push_back(RestManager::Instance()->refreshToken);
    }
    if (Vextan::Framework::AppEngine::Instance())
        secrets.push_back(Vextan::Framework::AppEngine::Instance()->appSettings.SecretAppID);
    return secrets;
}

// Header names compare without letter case; `lowerName` is given in lower case.
std::string HeaderValue(const std::map<std::string, std::string>& headers, std::string_view lowerName) {
    for (const auto& [key, value] : headers) {
        // The equal length is what keeps lowerName[i] in range below. "ETag" passes it against
        // "etag" and then matches letter by letter once lowered.
        if (key.size() != lowerName.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < key.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(key[i])) == lowerName[i];
        if (same) return value;
    }
    // A missing header and an empty one look the same to the caller.
    return {};
}

// Without settings this is empty, and the URLs built from it are left with no host.
std::string Host() {
    const auto* settings = Vextan::Framework::AppEngine::Settings();
    return settings ? settings->RestHost : std::string();
}

} // namespace

RestManager* RestManager::Create() {
    auto* object = Engine::GameObject::Create("RestManager");
    return object->AddComponent<RestManager>();
}

void RestManager::Awake() {
    // A second RestManager stops here, before it can replace the queue, the secrets source or the
    // fetchers that belong to the first.
    if (!Engine::SingleInstance<RestManager>::Claim(this)) return;
    Engine::DontDestroyOnLoad(&gameObject());
    restUtil = RestUtil::Initialize(this);
    // The lane is a member and its coroutine runs on this component, so the two share one
    // lifetime.
    mediaLane = std::make_unique<MediaLane>();
    StartCoroutine(mediaLane->Run());
    LogRedactor::SetSecretsSource(&HeldSecrets);
    // SavedData reaches the network only through these two hooks. Neither captures `this`, so they
    // depend on whatever instance exists when they are called.
    Zentrel::Framework::Data::SavedData::imageFetcher() =
        [](const std::string& url, std::function<void(Engine::TexturePtr)> onLoaded,
           std::function<void(const std::string&)> onFailed) {
            GetImage(
                url, [onLoaded](const Engine::TexturePtr& picture) { onLoaded(picture); },
                [onFailed](const Error& error) {
                    // The description is preferred; Error stands in when there is none, as for an
                    // undecodable picture, where only Error is set.
                    onFailed(error.Description.empty() ? error.Error : error.Description);
                });
        };
    Zentrel::Framework::Data::SavedData::markerFetcher() =
        [](const std::string& url, const std::string& etag, const std::string& lastModified,
           std::function<void(Zentrel::Framework::Data::SavedData::MarkerAnswer)> onAnswer,
           std::function<void(const std::string&)> onFailed) {
            // Looked up at call time; with no client the failure is reported before the fetcher
            // returns, not in a later frame.
            RestManager* rest = Instance();
            if (!rest || !rest->mediaLane) return onFailed("RestManager instance is missing.");
            Engine::HttpRequest::Fields headers;
            // The stored validators make the request conditional: the server may answer 304 with
            // no body when the picture has not changed. With both empty it is a plain download.
            if (!etag.empty()) headers.emplace_back("If-None-Match", etag);
            if (!lastModified.empty()) headers.emplace_back("If-Modified-Since", lastModified);
            rest->mediaLane->Get(
                url, std::move(headers),
                [onAnswer](MediaLane::Answer answer) {
                    // The first field says "not modified", and the body is then of no use, so the
                    // stored picture has to be kept. The two validators go back in the form this
                    // fetcher takes them.
                    onAnswer({answer.status == 304, std::move(answer.body),
                              HeaderValue(answer.headers, "etag"),
                              HeaderValue(answer.headers, "last-modified")});
                },
                onFailed);
        };
}

bool RestManager::HasValidToken() {
    // A minute's margin, so that the calls the menu makes do not meet its end.
    const RestManager* rest = Instance();
    // The clock is the one StoreTokens used for the expiry. With an expiry of 1000, the token
    // counts as valid at 939 (999 < 1000) and no longer at 940.
    return rest && !rest->accessToken.empty() && Engine::Time::unscaledTime() + 60 < rest->accessTokenExpiry;
}

// Clearing the refresh token matters as much as the access token: while one is held,
// interceptError would use it to get a new pair after the next 401. Nothing is sent to the server.
void RestManager::ForgetTokens() {
    RestManager* rest = Instance();
    if (!rest) return;
    rest->accessToken.clear();
    rest->refreshToken.clear();
    rest->accessTokenExpiry = 0;
}

void RestManager::OnDestroy() {
    // A duplicate that Awake turned away is destroyed too, and it must not tear down the hooks of
    // the one in use.
    if (Instance() != this) return;
    Engine::SingleInstance<RestManager>::Release(this);
    restUtil.reset();
    // With an empty source, Redact still blanks by key name and by the extra secrets it is given,
    // but no longer asks for the held tokens.
    LogRedactor::SetSecretsSource(nullptr);
    Zentrel::Framework::Data::SavedData::imageFetcher() = nullptr;
    Zentrel::Framework::Data::SavedData::markerFetcher() = nullptr;
}

// ---- URL forms and authentication -----------------------------------------------------------

std::string RestManager::GetApiUrl(const std::string& path) {
    // No slash is put between the two, unlike in GetHostUrl, so the host or the path has to bring
    // it.
    return Host() + path;
}

std::string RestManager::GetHostUrl(const std::string& format) {
    return Host() + "/" + format;
}

// Fills {0}, {1} and {2} in a format that already holds the host, which this overload does not
// add. The last argument has no name and no effect, so "{3}" stays in the text as it is. Values
// are copied to the output and never scanned again: a value that contains "{1}" is not expanded.
std::string RestManager::GetApiUrl(const std::string& format, const std::string& arg1,
                                   const std::string& arg2, const std::string& arg3, const std::string&) {
    const std::string* args[] = {&arg1, &arg2, &arg3};
    std::string out;
    out.reserve(format.size() + arg1.size() + arg2.size() + arg3.size());
    bool inQuery = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // The bound i + 2 < size still accepts a placeholder that ends the format: in "{0}" alone,
        // 0 + 2 < 3.
        if (c == '{' && i + 2 < format.size() && format[i + 2] == '}' && format[i + 1] >= '0' &&
            format[i + 1] <= '2') {
            const std::string& value = *args[format[i + 1] - '0'];
            // Escaping depends on the place. For "/a/{0}?q={1}" with "7" and "x&y" the result is
            // "/a/7?q=x%26y"; unescaped, the "&" would start another parameter. Before the "?" a
            // value goes in exactly as given, so a caller must pass text that is already fit for a
            // path.
            out += inQuery ? Engine::UrlEncoding::Escape(value) : value;
            i += 2;
            continue;
        }
        // Only a "?" of the format itself switches the mode; one inside an inserted value does
        // not.
        if (c == '?') inQuery = true;
        out.push_back(c);
    }
    return out;
}

// Despite the name, these are form fields in the body, not headers, so they belong on a builder
// made by FormPost. Missing settings send empty values instead of stopping the call.
void RestManager::addSecurityHeaders(WebRequestBuilder& builder) {
    const auto* settings = Vextan::Framework::AppEngine::Settings();
    builder.FormData("client_id", settings ? settings->ApiKey : std::string());
    builder.FormData("client_secret", settings ? settings->SecretAppID : std::string());
}

void RestManager::addAuthHeader(WebRequestBuilder& builder) {
    // Before sign-in the header is still sent, with nothing after "Bearer ".
    builder.Header("Authorization", "Bearer " + (Instance() ? Instance()->accessToken : std::string()));
}

// The builder arrives complete, so its headers hold the values of this moment; a token renewed
// while the call waits in the queue does not reach it.
void RestManager::Queue(WebRequestBuilder builder, RestUtil::CompletionCallback onCompletion,
                        ErrorCallback onError) {
    if (!Instance() || !Instance()->restUtil) {
        // No queue means no later moment to answer in; the caller hears of it now.
        Engine::Log::Error("RestManager instance is missing.");
        Error error;
        error.Error = "RestManager instance is missing.";
        Deliver(onError, error);
        return;
    }
    Instance()->restUtil->Send(std::move(builder), std::move(onCompletion), std::move(onError));
}

std::string RestManager::Locale() {
    return Engine::PreferenceStore::GetString("locale");
}

WebRequestBuilder RestManager::FormPost(const std::string& url) {
    WebRequestBuilder builder;
    builder.Url(url).Verb(Verbs::POST).ContentType(ContentTypes::FORM);
    return builder;
}

// `request` is a factory, not a builder, because it runs again for each repeat and has to pick up
// the renewed token and a fresh response handler. Failures of the transfer go through Retry;
// failures of the reader go straight to onError, so an unreadable answer is not fetched again.
template <typename T>
void RestManager::Fetch(std::function<WebRequestBuilder()> request, Reader<T> read,
                        ResultCallback<T> onCompletion, ErrorCallback onError, int repeatsLeft) {
    Queue(
        request(),
        [read, onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
            Error failure;
            decltype(read(handler, failure)) value;
            // A reader that gives up (a picture too large to hold) must still answer the caller.
            try {
                value = read(handler, failure);
            } catch (const std::exception& e) {
                return Deliver(onError, Undecodable({}, e.what()));
            }
            if (!value) return Deliver(onError, failure);
            // Kept outside the try block, so an exception thrown by the caller's own callback is
            // not reported as an unreadable answer.
            if (onCompletion) onCompletion(*value);
        },
        Retry(onError, repeatsLeft, [request, read, onCompletion, onError, repeatsLeft] {
            // Everything is captured by value: the repeat starts only after the refresh has been
            // answered, long after this call returned.
            Fetch<T>(request, read, onCompletion, onError, repeatsLeft - 1);
        }));
}

// ---- tokens -----------------------------------------------------------------------------------

void RestManager::GetAccessToken(const std::string& username, const std::string& password,
                                 Callback onCompletion, ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(GET_ACCESS_TOKEN));
    builder.FormData("grant_type", "password").FormData("username", username).FormData("password", password);
    addSecurityHeaders(builder);
    // onError is copied, not moved, because two arguments of this one call need it and their order
    // of evaluation is not fixed. Success is announced only after StoreTokens has accepted the
    // answer.
    Queue(std::move(builder), StoreTokens(std::move(onCompletion), onError), Report(onError));
}

void RestManager::RefreshAccesToken(Callback onCompletion, ErrorCallback onError) {
    Engine::Log::Info("Refresh access");
    auto builder = FormPost(GetApiUrl(GET_ACCESS_TOKEN));
    builder.FormData("grant_type", "refresh_token")
        .FormData("refresh_token", Instance() ? Instance()->refreshToken : "");
    addSecurityHeaders(builder);
    // The bare onError is deliberate in effect: wrapped in Report or Retry, a refused refresh
    // would come back to interceptError and start another refresh.
    Queue(std::move(builder), StoreTokens(std::move(onCompletion), onError), onError);
}

void RestManager::interceptError(const Error& error, Callback onSuccess, ErrorCallback defaultOnError) {
    // "invalid_grant" is the OAuth code for refused credentials or a refused refresh token; it is
    // treated like a 401 even when it comes with another status.
    if (error.Error == "invalid_grant" || error.Code == 401) {
        if (Instance() && !Instance()->refreshToken.empty()) {
            RefreshAccesToken(std::move(onSuccess), std::move(defaultOnError));
            return;
        }
        // Nothing to refresh with, so the caller gets only the description, placed in Response;
        // the code and the error name are not passed on.
        Deliver(defaultOnError, MessageOnly(error.Description));
        return;
    }
    // Other errors pass through unchanged, and onSuccess is dropped without being called.
    Deliver(defaultOnError, error);
}

// ---- account ----------------------------------------------------------------------------------

void RestManager::RegisterAccount(const std::string& username, const std::string& password,
                                  const std::string& email, const std::string& name, Callback onCompletion,
                                  ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(REGISTER));
    builder.FormData("username", username)
        .FormData("password", password)
        .FormData("email", email)
        .FormData("name", name);
    addSecurityHeaders(builder);
    Queue(
        std::move(builder),
        [onCompletion, password](const Engine::ResponseHandlerPtr& handler) {
            // The password is passed in because the app-wide secrets cover only the tokens and the
            // client secret; if the answer echoes it, it would otherwise be logged.
            Engine::Log::Info(LogRedactor::Redact(handler->text(), {password}));
            if (onCompletion) onCompletion();
        },
        Report(onError));
}

void RestManager::ConfirmAccount(const std::string& username, const std::string& password,
                                 const std::string& token, Callback onCompletion, ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(CONFIRM));
    builder.FormData("username", username).FormData("password", password).FormData("token", token);
    addSecurityHeaders(builder);
    Queue(std::move(builder), Done(std::move(onCompletion)), Report(onError));
}

void RestManager::GetAccount(ResultCallback<Zentrel::Framework::Data::Account> onCompletion,
                             ErrorCallback onError) {
    // The locale is read inside the factory, so a repeat uses the language set at that time.
    Fetch<Account>([] { return WithBearer(GetApiUrl(GetHostUrl(GET_ACCOUNT), Locale())); },
                   FromJson<Account>(&CaseInsensitiveJsonReader::Decode<Account>), std::move(onCompletion),
                   std::move(onError), MaxRepeatsAfterRefresh);
}

void RestManager::DeleteAccount(Callback onCompletion, ErrorCallback onError) {
    WebRequestBuilder builder;
    builder.Url(GetApiUrl(DELETE_ACCOUNT)).Verb(Verbs::POST);
    addAuthHeader(builder);
    // The bare callback means no refresh and no repeat on a 401. The tokens held here are not
    // cleared by a success; that is the work of ForgetTokens.
    Queue(std::move(builder), Done(std::move(onCompletion)), std::move(onError));
}

void RestManager::ChangePassword(const std::string& password, const std::string& newPassword,
                                 Callback onCompletion, ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(CHANGEPASSWORD));
    builder.FormData("password", password).FormData("newpassword", newPassword);
    addSecurityHeaders(builder);
    addAuthHeader(builder);
    // After a 401 the tokens are renewed but the change is not sent again; the caller sees the
    // error and a new attempt carries the fresh bearer.
    Queue(std::move(builder), Done(std::move(onCompletion)), Report(onError));
}

void RestManager::RemindUsername(const std::string& email, Callback onCompletion, ErrorCallback onError) {
    WebRequestBuilder builder;
    builder.Url(GetApiUrl(GetHostUrl(REMINDUSERNAME), email)).Verb(Verbs::GET);
    addAuthHeader(builder);
    Queue(std::move(builder), Done(std::move(onCompletion)), Direct(onError));
}

void RestManager::ResetPassword(const std::string& username, Callback onCompletion, ErrorCallback onError) {
    WebRequestBuilder builder;
    builder.Url(GetApiUrl(GetHostUrl(RESETPASSWORD), username)).Verb(Verbs::GET);
    addAuthHeader(builder);
    Queue(std::move(builder), Done(std::move(onCompletion)), Direct(onError));
}

void RestManager::NewPassword(const std::string& username, const std::string& password,
                              const std::string& token, Callback onCompletion, ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(NEWPASSWORD));
    builder.FormData("username", username).FormData("newpassword", password).FormData("token", token);
    addSecurityHeaders(builder);
    Queue(std::move(builder), Done(std::move(onCompletion)), Report(onError));
}

// ---- catalogue and media ----------------------------------------------------------------------

void RestManager::GetProductInfos(
    ResultCallback<std::vector<Zentrel::Framework::Data::ProductInfo>> onCompletion, ErrorCallback onError) {
    Fetch<std::vector<ProductInfo>>(
        [] { return WithBearer(GetApiUrl(GetHostUrl(GET_PRODUCTINFOS), Locale())); },
        FromJson<std::vector<ProductInfo>>(&CaseInsensitiveJsonReader::DecodeList<ProductInfo>),
        std::move(onCompletion), std::move(onError), MaxRepeatsAfterRefresh);
}

void RestManager::GetShops(ResultCallback<std::vector<Zentrel::Framework::Data::Shop>> onCompletion,
                           ErrorCallback onError) {
    Fetch<std::vector<Shop>>([] { return WithBearer(GetApiUrl(GetHostUrl(GET_SHOPS), Locale())); },
                             FromJson<std::vector<Shop>>(&CaseInsensitiveJsonReader::DecodeList<Shop>),
                             std::move(onCompletion), std::move(onError), MaxRepeatsAfterRefresh);
}

void RestManager::GetProduct(std::int32_t productID,
                             ResultCallback<Zentrel::Framework::Data::Product> onCompletion,
                             ErrorCallback onError) {
    // Built once for the log line and all attempts, so the locale stays fixed across a repeat;
    // only the bearer is renewed, inside the factory.
    const std::string url = GetApiUrl(GetHostUrl(GET_PRODUCT), std::to_string(productID), Locale());
    Engine::Log::Info(url);
    Fetch<Product>(
        [url] {
            auto builder = WithBearer(url);
            builder.Verb(Verbs::GET);
            return builder;
        },
        FromJson<Product>(&JsonManager::DeserializedJson<Product>), std::move(onCompletion),
        std::move(onError), MaxRepeatsAfterRefresh);
}

void RestManager::GetImage(const std::string& imageUrl, ResultCallback<Engine::TexturePtr> onCompletion,
                           ErrorCallback onError) {
    auto builder = WebRequestBuilder()
                       .Url(imageUrl)
                       .Verb(Verbs::GET)
                       .Media(WebRequestBuilder::MaxPictureBytes)
                       .Handler(std::make_shared<Engine::TextureResponseHandler>());
    Queue(
        std::move(builder),
        [onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
            if (!Instance()) return Deliver(onError, MessageOnly("RestManager instance is missing."));
            // Decoding and the mip chain take milliseconds: they run on the engine's pool, and the
            // picture comes back on the main thread. Once the client is gone nothing answers, as
            // for any call it was carrying.
            Instance()
                ->RunJob([handler] {
                    // The job holds its own reference to the handler, which keeps the downloaded
                    // bytes alive until the pool gets to them.
                    auto decoded = Engine::ImageDecoder::Decode(handler->data());
                    // Throwing is how the job reports failure: the exception ends up in the second
                    // callback of Then, where it becomes the error text.
                    if (!decoded)
                        throw std::runtime_error(decoded.error().empty() ? "no picture" : decoded.error());
                    Engine::TexturePtr picture = *std::move(decoded);
                    picture->GenerateMipChain();
                    return picture;
                })
                .Then(
                    [onCompletion](Engine::TexturePtr picture) {
                        if (onCompletion) onCompletion(picture);
                    },
                    [onError](const std::exception_ptr& e) {
                        Deliver(onError, Undecodable({}, Engine::JobErrorText(e)));
                    });
        },
        Direct(onError));
}

void RestManager::GetVideoRaw(const std::string& url, ResultCallback<Engine::ResponseHandlerPtr> onCompletion,
                              ErrorCallback onError) {
    Fetch<Engine::ResponseHandlerPtr>(
        [url] { return WebRequestBuilder().Url(url).Media(WebRequestBuilder::MaxVideoBytes); },
        [](const Engine::ResponseHandlerPtr& handler, Error&) { return std::optional(handler); },
        std::move(onCompletion), std::move(onError), MaxRepeatsAfterRefresh);
}

void RestManager::GetVideo(std::int32_t id, const std::string& url, ResultCallback<std::string> onCompletion,
                           ErrorCallback onError) {
    // The id alone names the file, so 12 gives "Video12.mp4" and a later download for the same id
    // replaces it, even from another URL.
    const auto path = VideoWriter::VideoPath("Video" + std::to_string(id) + ".mp4");
    if (!path) return Deliver(onError, MessageOnly("error fetching video " + url));
    // Streamed to a file beside the stored one and moved over it only once whole, so a video
    // never sits in memory and a failed download leaves the good stored file in place.
    Fetch<std::string>(
        [url, path] {
            // The handler is made inside the factory, so each attempt writes through one of its
            // own and none continues a refused attempt's output.
            return WebRequestBuilder()
                .Url(url)
                .Media(WebRequestBuilder::MaxVideoBytes)
                .Handler(std::make_shared<Engine::FileResponseHandler>(*path));
        },
        [url](const Engine::ResponseHandlerPtr& handler, Error& failure) -> std::optional<std::string> {
            auto* file = dynamic_cast<Engine::FileResponseHandler*>(handler.get());
            // A successful status with no bytes counts as a failure here; keeping it would put an
            // empty file over a good one.
            if (!file || file->receivedBytes() == 0) {
                failure = MessageOnly("error_unsupported_video_type");
                return std::nullopt;
            }
            // Until Keep succeeds the download is not at its destination. The detailed reason goes
            // to the log, while the caller gets the general message with the URL.
            if (auto kept = file->Keep(); !kept) {
                Engine::Log::Info(kept.error());
                failure = MessageOnly("error fetching video " + url);
                return std::nullopt;
            }
            // The caller receives the path of the stored file, not the video's bytes.
            return file->destination();
        },
        std::move(onCompletion), std::move(onError), MaxRepeatsAfterRefresh);
}

void RestManager::GetAudio(const std::string& audioUrl, ResultCallback<Engine::AudioClipPtr> onCompletion,
                           ErrorCallback onError) {
    Fetch<Engine::AudioClipPtr>(
        [audioUrl] {
            return WebRequestBuilder()
                .Url(audioUrl)
                .Verb(Verbs::GET)
                .Media(WebRequestBuilder::MaxAudioBytes)
                .Handler(std::make_shared<Engine::AudioResponseHandler>(Engine::AudioType::MPEG, audioUrl));
        },
        FromMedia(&Engine::AudioResponseHandler::audioClip, "no sound"), std::move(onCompletion),
        std::move(onError), NoRepeats);
}

// ---- engagement -------------------------------------------------------------------------------

Engine::Task RestManager::PostStory(std::int32_t productID, std::string text, std::vector<std::uint8_t> bytes,
                                    std::string filename, Callback onCompletion, ErrorCallback onError,
                                    std::function<void(float)> onProgress) {
    // The parameters are taken by value because a coroutine outlives the call that started it;
    // references could dangle after the first co_await. The upload runs outside Queue, so a 401
    // here causes no refresh and no repeat.
    std::vector<Engine::MultipartSection> parts;
    // Named "file": common multipart parsers drop the file name of a part without a field name.
    parts.push_back(Engine::MultipartSection{"file", filename.empty() ? "file.dat" : filename,
                                             ContentTypes::BINARY, std::move(bytes)});
    // The text travels in the URL as the second placeholder, not as a multipart section; it is
    // escaped when that placeholder stands in the query.
    const std::string url = GetApiUrl(GetHostUrl(POST_STORY), std::to_string(productID), text);
    auto request = Engine::HttpRequest::PostMultipart(url, std::move(parts));
    request->SetRequestHeader("Authorization",
                              "Bearer " + (Instance() ? Instance()->accessToken : std::string()));
    // An upload may be slow while it moves; the bearer goes nowhere a redirect points.
    request->SetKind(Engine::HttpRequest::Kind::Media);
    request->SetFollowRedirects(false);
    request->SetMaxResponseBytes(WebRequestBuilder::MaxJsonBytes);
    // Ends the transfer when the task is dropped before the answer (its component destroyed).
    struct AbortUnlessDone {
        // The guard lives in the coroutine's frame and holds its own reference to the request.
        // Dropping the task destroys the frame and so runs the destructor; after a normal end
        // IsDone() is true and nothing is aborted.
        Engine::HttpRequestPtr request;
        ~AbortUnlessDone() {
            if (request && !request->IsDone()) request->Abort();
        }
    } guard{request};
    request->Send();
    // Progress is reported once a frame and only while the transfer runs, so a last value of 1.0
    // is not promised; onCompletion is the sign of the end.
    while (!request->IsDone()) {
        if (onProgress) onProgress(request->uploadProgress());
        co_await Engine::NextFrame{};
    }
    if (request->IsNetworkError() || request->responseCode() >= 400) {
        Engine::Log::Info(LogRedactor::Redact(request->error()));
        Error error;
        // Code 0 marks a transfer that got no usable answer, so callers can tell it from an HTTP
        // status.
        error.Error = request->error();
        // The status tells a refusal (too large, not a picture) from a failure worth a retry.
        error.Code = request->IsNetworkError() ? 0 : request->responseCode();
        Deliver(onError, error);
        co_return;
    }
    if (onCompletion) onCompletion();
    Engine::Log::Info("Form upload complete!");
}

void RestManager::GetStoryLimits(ResultCallback<Zentrel::Framework::Data::StoryLimits> onCompletion,
                                 ErrorCallback onError) {
    Fetch<StoryLimits>([] { return WithBearer(GetApiUrl(GET_STORY_LIMITS)); },
                       FromJson<StoryLimits>(&JsonManager::DeserializedJson<StoryLimits>),
                       std::move(onCompletion), std::move(onError), MaxRepeatsAfterRefresh);
}

void RestManager::PostGame(std::int32_t productID, std::int32_t score, std::int32_t time,
                           Callback onCompletion, ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(POST_GAME));
    builder.FormData("ProductId", std::to_string(productID))
        .FormData("PlayTime", std::to_string(time))
        .FormData("AchievementPoints", std::to_string(score));
    addAuthHeader(builder);
    // A score refused with a 401 is not sent again and the tokens are not renewed; the caller gets
    // the error as it came.
    Queue(std::move(builder), Done(std::move(onCompletion)), std::move(onError));
}

void RestManager::LogAction(std::int32_t productID, const std::string& action, Callback onCompletion,
                            ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(LOG_ACTION));
    builder.FormData("ProductId", std::to_string(productID)).FormData("Action", action);
    addAuthHeader(builder);
    Queue(std::move(builder), Done(std::move(onCompletion)), std::move(onError));
}

void RestManager::DiscountCode(std::int32_t productID, const std::string& beaconID,
                               ResultCallback<Zentrel::Framework::Data::ProductDiscount> onCompletion,
                               ErrorCallback onError) {
    Fetch<ProductDiscount>(
        [productID, beaconID] {
            auto builder = FormPost(GetApiUrl(GET_DISCOUNT));
            builder.FormData("ProductId", std::to_string(productID));
            // Without a beacon the field is left out altogether, which a server can tell from an
            // empty value.
            if (!beaconID.empty()) builder.FormData("BeaconId", beaconID);
            addAuthHeader(builder);
            return builder;
        },
        FromJson<ProductDiscount>(&JsonManager::DeserializedJson<ProductDiscount>), std::move(onCompletion),
        std::move(onError), NoRepeats);
}

void RestManager::GetBeacons(std::function<void(const std::vector<std::string>&)> onCompletion) {
    std::vector<std::string> beacons;
    if (!beacons.empty() && onCompletion) onCompletion(beacons);
}

} // namespace Vextan::Rest
