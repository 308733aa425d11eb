#include "rest/RestManager.h"

#include "core/AppEngine.h"
#include "data/CaseInsensitiveJsonReader.h"
#include "data/JsonManager.h"
#include "data/SavedData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/media/AudioResponseHandler.h"
#include "engine/media/TextureResponseHandler.h"
#include "engine/net/UrlEncoding.h"
#include "engine/storage/PreferenceStore.h"
#include "rest/AccessTokenResponse.h"
#include "rest/ContentTypes.h"
#include "rest/LogRedactor.h"
#include "rest/VideoWriter.h"

namespace Vextan::Rest {
namespace {

using Error = RestUtil::RestCallError;
using ErrorCallback = RestManager::ErrorCallback;
using Zentrel::Framework::Data::ApiErrorResponse;
using Vextan::Utils::CaseInsensitiveJsonReader;
using Vextan::Utils::JsonManager;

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
    error.Code = RestUtil::HTTP_OK;
    error.Error = "The answer could not be read: " + why;
    error.Response = ApiErrorResponse{};
    return error;
}

void Deliver(const ErrorCallback& onError, const Error& error) {
    if (onError) onError(error);
}

// Refresh then report: a 401 renews the tokens, and the caller still gets this call's error.
ErrorCallback Report(ErrorCallback onError) {
    return [onError](const Error& error) {
        RestManager::interceptError(error, [onError, error] { Deliver(onError, error); }, onError);
    };
}

ErrorCallback Direct(ErrorCallback onError) {
    return [onError](const Error& error) { Deliver(onError, error); };
}

// Retry: a 401 renews the tokens and repeats the operation, at most `repeatsLeft` more times.
ErrorCallback Retry(ErrorCallback onError, int repeatsLeft, std::function<void()> repeat) {
    return [onError, repeatsLeft, repeat](const Error& error) {
        if (repeatsLeft > 0) RestManager::interceptError(error, repeat, onError);
        else Deliver(onError, error);
    };
}

std::vector<std::string> HeldSecrets() {
    std::vector<std::string> secrets;
    if (RestManager::instance) {
        secrets.push_back(RestManager::instance->accessToken);
        secrets.push_back(RestManager::instance->refreshToken);
    }
    if (Vextan::Framework::AppEngine::instance)
        secrets.push_back(Vextan::Framework::AppEngine::instance->appSettings.SecretAppID);
    return secrets;
}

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
    if (instance) {
        Engine::Destroy(&gameObject());
        return;
    }
    instance = this;
    Engine::DontDestroyOnLoad(&gameObject());
    restUtil = RestUtil::Initialize(this);
    LogRedactor::SetSecretsSource(&HeldSecrets);
    Zentrel::Framework::Data::SavedData::imageFetcher = [](const std::string& url,
                                                           std::function<void(Engine::TexturePtr)> onLoaded,
                                                           std::function<void(const std::string&)> onFailed) {
        GetImage(url, [onLoaded](const Engine::TexturePtr& picture) { onLoaded(picture); },
                 [onFailed](const Error& error) { onFailed(error.Description.empty() ? error.Error : error.Description); });
    };
}

void RestManager::OnDestroy() {
    if (instance != this) return;
    instance = nullptr;
    restUtil.reset();
    LogRedactor::SetSecretsSource(nullptr);
    Zentrel::Framework::Data::SavedData::imageFetcher = nullptr;
}

// ---- URL forms and authentication -----------------------------------------------------------

std::string RestManager::GetApiUrl(const std::string& path) { return Host() + path; }

std::string RestManager::GetHostUrl(const std::string& format) { return Host() + "/" + format; }

std::string RestManager::GetApiUrl(const std::string& format, const std::string& arg1, const std::string& arg2,
                                   const std::string& arg3, const std::string&) {
    const std::string* args[] = {&arg1, &arg2, &arg3};
    std::string out;
    out.reserve(format.size() + arg1.size() + arg2.size() + arg3.size());
    bool inQuery = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '{' && i + 2 < format.size() && format[i + 2] == '}' && format[i + 1] >= '0' && format[i + 1] <= '2') {
            const std::string& value = *args[format[i + 1] - '0'];
            out += inQuery ? Engine::UrlEncoding::Escape(value) : value;
            i += 2;
            continue;
        }
        if (c == '?') inQuery = true;
        out.push_back(c);
    }
    return out;
}

void RestManager::addSecurityHeaders(WebRequestBuilder& builder) {
    const auto* settings = Vextan::Framework::AppEngine::Settings();
    builder.FormData("client_id", settings ? settings->ApiKey : std::string());
    builder.FormData("client_secret", settings ? settings->SecretAppID : std::string());
}

void RestManager::addAuthHeader(WebRequestBuilder& builder) {
    builder.Header("Authorization", "Bearer " + (instance ? instance->accessToken : std::string()));
}

void RestManager::Queue(WebRequestBuilder builder, RestUtil::CompletionCallback onCompletion, ErrorCallback onError) {
    if (!instance || !instance->restUtil) {
        // No queue means no later moment to answer in; the caller hears of it now.
        Engine::Log::Error("RestManager instance is missing.");
        Error error;
        error.Error = "RestManager instance is missing.";
        Deliver(onError, error);
        return;
    }
    instance->restUtil->Send(std::move(builder), std::move(onCompletion), std::move(onError));
}

std::string RestManager::Locale() { return Engine::PreferenceStore::GetString("locale"); }

WebRequestBuilder RestManager::FormPost(const std::string& url) {
    WebRequestBuilder builder;
    builder.Url(url).Verb(Verbs::POST).ContentType(ContentTypes::FORM);
    return builder;
}

// ---- tokens -----------------------------------------------------------------------------------

void RestManager::GetAccessToken(const std::string& username, const std::string& password, Callback onCompletion,
                                 ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(GET_ACCESS_TOKEN));
    builder.FormData("grant_type", "password").FormData("username", username).FormData("password", password);
    addSecurityHeaders(builder);
    Queue(
        std::move(builder),
        [onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
            std::string why;
            auto token = CaseInsensitiveJsonReader::Decode<AccessTokenResponse>(handler->text(), &why);
            if (!token) return Deliver(onError, Undecodable({}, why));
            if (instance) {
                instance->accessToken = token->AccessToken;
                instance->refreshToken = token->RefreshToken;
            }
            if (onCompletion) onCompletion();
        },
        Report(onError));
}

void RestManager::RefreshAccesToken(Callback onCompletion, ErrorCallback onError) {
    Engine::Log::Info("Refresh access");
    auto builder = FormPost(GetApiUrl(GET_ACCESS_TOKEN));
    builder.FormData("grant_type", "refresh_token").FormData("refresh_token", instance ? instance->refreshToken : "");
    addSecurityHeaders(builder);
    Queue(
        std::move(builder),
        [onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
            std::string why;
            auto token = CaseInsensitiveJsonReader::Decode<AccessTokenResponse>(handler->text(), &why);
            if (!token) return Deliver(onError, Undecodable({}, why));
            if (instance) {
                instance->accessToken = token->AccessToken;
                instance->refreshToken = token->RefreshToken;
            }
            if (onCompletion) onCompletion();
        },
        onError);
}

void RestManager::interceptError(const Error& error, Callback onSuccess, ErrorCallback defaultOnError) {
    if (error.Error == "invalid_grant" || error.Code == 401) {
        if (instance && !instance->refreshToken.empty()) {
            RefreshAccesToken(std::move(onSuccess), std::move(defaultOnError));
            return;
        }
        Deliver(defaultOnError, MessageOnly(error.Description));
        return;
    }
    Deliver(defaultOnError, error);
}

// ---- account ----------------------------------------------------------------------------------

void RestManager::RegisterAccount(const std::string& username, const std::string& password, const std::string& email,
                                  const std::string& name, Callback onCompletion, ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(REGISTER));
    builder.FormData("username", username).FormData("password", password).FormData("email", email).FormData("name", name);
    addSecurityHeaders(builder);
    Queue(
        std::move(builder),
        [onCompletion, password](const Engine::ResponseHandlerPtr& handler) {
            Engine::Log::Info(LogRedactor::Redact(handler->text(), {password}));
            if (onCompletion) onCompletion();
        },
        Report(onError));
}

void RestManager::ConfirmAccount(const std::string& username, const std::string& password, const std::string& token,
                                 Callback onCompletion, ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(CONFIRM));
    builder.FormData("username", username).FormData("password", password).FormData("token", token);
    addSecurityHeaders(builder);
    Queue(
        std::move(builder), [onCompletion](const Engine::ResponseHandlerPtr&) { if (onCompletion) onCompletion(); },
        Report(onError));
}

void RestManager::GetAccount(ResultCallback<Zentrel::Framework::Data::Account> onCompletion, ErrorCallback onError) {
    GetAccountAttempt(std::move(onCompletion), std::move(onError), MaxRepeatsAfterRefresh);
}

void RestManager::GetAccountAttempt(ResultCallback<Zentrel::Framework::Data::Account> onCompletion,
                                    ErrorCallback onError, int repeatsLeft) {
    WebRequestBuilder builder;
    builder.Url(GetApiUrl(GetHostUrl(GET_ACCOUNT), Locale()));
    addAuthHeader(builder);
    Queue(
        std::move(builder),
        [onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
            std::string why;
            auto account = CaseInsensitiveJsonReader::Decode<Zentrel::Framework::Data::Account>(handler->text(), &why);
            if (!account) return Deliver(onError, Undecodable(handler->text(), why));
            if (onCompletion) onCompletion(*account);
        },
        Retry(onError, repeatsLeft,
              [onCompletion, onError, repeatsLeft] { GetAccountAttempt(onCompletion, onError, repeatsLeft - 1); }));
}

void RestManager::DeleteAccount(Callback onCompletion, ErrorCallback onError) {
    WebRequestBuilder builder;
    builder.Url(GetApiUrl(DELETE_ACCOUNT)).Verb(Verbs::POST);
    addAuthHeader(builder);
    Queue(
        std::move(builder), [onCompletion](const Engine::ResponseHandlerPtr&) { if (onCompletion) onCompletion(); },
        std::move(onError));
}

void RestManager::ChangePassword(const std::string& password, const std::string& newPassword, Callback onCompletion,
                                 ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(CHANGEPASSWORD));
    builder.FormData("password", password).FormData("newpassword", newPassword);
    addSecurityHeaders(builder);
    addAuthHeader(builder);
    Queue(
        std::move(builder), [onCompletion](const Engine::ResponseHandlerPtr&) { if (onCompletion) onCompletion(); },
        Report(onError));
}

void RestManager::RemindUsername(const std::string& email, Callback onCompletion, ErrorCallback onError) {
    WebRequestBuilder builder;
    builder.Url(GetApiUrl(GetHostUrl(REMINDUSERNAME), email)).Verb(Verbs::GET);
    addAuthHeader(builder);
    Queue(
        std::move(builder), [onCompletion](const Engine::ResponseHandlerPtr&) { if (onCompletion) onCompletion(); },
        Direct(onError));
}

void RestManager::ResetPassword(const std::string& username, Callback onCompletion, ErrorCallback onError) {
    WebRequestBuilder builder;
    builder.Url(GetApiUrl(GetHostUrl(RESETPASSWORD), username)).Verb(Verbs::GET);
    addAuthHeader(builder);
    Queue(
        std::move(builder), [onCompletion](const Engine::ResponseHandlerPtr&) { if (onCompletion) onCompletion(); },
        Direct(onError));
}

void RestManager::NewPassword(const std::string& username, const std::string& password, const std::string& token,
                              Callback onCompletion, ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(NEWPASSWORD));
    builder.FormData("username", username).FormData("newpassword", password).FormData("token", token);
    addSecurityHeaders(builder);
    Queue(
        std::move(builder), [onCompletion](const Engine::ResponseHandlerPtr&) { if (onCompletion) onCompletion(); },
        Report(onError));
}

// ---- catalogue and media ----------------------------------------------------------------------

void RestManager::GetProductInfos(ResultCallback<std::vector<Zentrel::Framework::Data::ProductInfo>> onCompletion,
                                  ErrorCallback onError) {
    GetProductInfosAttempt(std::move(onCompletion), std::move(onError), MaxRepeatsAfterRefresh);
}

void RestManager::GetProductInfosAttempt(
    ResultCallback<std::vector<Zentrel::Framework::Data::ProductInfo>> onCompletion, ErrorCallback onError,
    int repeatsLeft) {
    WebRequestBuilder builder;
    builder.Url(GetApiUrl(GetHostUrl(GET_PRODUCTINFOS), Locale()));
    addAuthHeader(builder);
    Queue(
        std::move(builder),
        [onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
            std::string why;
            auto list =
                CaseInsensitiveJsonReader::DecodeList<Zentrel::Framework::Data::ProductInfo>(handler->text(), &why);
            if (!list) return Deliver(onError, Undecodable(handler->text(), why));
            if (onCompletion) onCompletion(*list);
        },
        Retry(onError, repeatsLeft,
              [onCompletion, onError, repeatsLeft] { GetProductInfosAttempt(onCompletion, onError, repeatsLeft - 1); }));
}

void RestManager::GetShops(ResultCallback<std::vector<Zentrel::Framework::Data::Shop>> onCompletion,
                           ErrorCallback onError) {
    GetShopsAttempt(std::move(onCompletion), std::move(onError), MaxRepeatsAfterRefresh);
}

void RestManager::GetShopsAttempt(ResultCallback<std::vector<Zentrel::Framework::Data::Shop>> onCompletion,
                                  ErrorCallback onError, int repeatsLeft) {
    WebRequestBuilder builder;
    builder.Url(GetApiUrl(GetHostUrl(GET_SHOPS), Locale()));
    addAuthHeader(builder);
    Queue(
        std::move(builder),
        [onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
            std::string why;
            auto list = CaseInsensitiveJsonReader::DecodeList<Zentrel::Framework::Data::Shop>(handler->text(), &why);
            if (!list) return Deliver(onError, Undecodable(handler->text(), why));
            if (onCompletion) onCompletion(*list);
        },
        Retry(onError, repeatsLeft,
              [onCompletion, onError, repeatsLeft] { GetShopsAttempt(onCompletion, onError, repeatsLeft - 1); }));
}

void RestManager::GetProduct(std::int32_t productID, ResultCallback<Zentrel::Framework::Data::Product> onCompletion,
                             ErrorCallback onError) {
    const std::string url = GetApiUrl(GetHostUrl(GET_PRODUCT), std::to_string(productID), Locale());
    Engine::Log::Info(url);
    WebRequestBuilder builder;
    builder.Url(url).Verb(Verbs::GET);
    addAuthHeader(builder);
    Queue(
        std::move(builder),
        [onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
            std::string why;
            auto product = JsonManager::DeserializedJson<Zentrel::Framework::Data::Product>(handler->text(), &why);
            if (!product) return Deliver(onError, Undecodable(handler->text(), why));
            if (onCompletion) onCompletion(*product);
        },
        Direct(onError));
}

void RestManager::GetImage(const std::string& imageUrl, ResultCallback<Engine::TexturePtr> onCompletion,
                           ErrorCallback onError) {
    WebRequestBuilder builder;
    builder.Url(imageUrl).Verb(Verbs::GET).Handler(std::make_shared<Engine::TextureResponseHandler>());
    Queue(
        std::move(builder),
        [onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
            auto* pictures = dynamic_cast<Engine::TextureResponseHandler*>(handler.get());
            Engine::TexturePtr decoded = pictures ? pictures->texture() : nullptr;
            if (!decoded) return Deliver(onError, Undecodable({}, pictures ? pictures->error() : "no picture"));
            auto copy = std::make_shared<Engine::Texture>(decoded->width(), decoded->height(), decoded->name);
            copy->pixels() = decoded->pixels();
            copy->GenerateMipChain();
            if (onCompletion) onCompletion(copy);
        },
        Direct(onError));
}

void RestManager::GetVideoRaw(const std::string& url, ResultCallback<Engine::ResponseHandlerPtr> onCompletion,
                              ErrorCallback onError) {
    GetVideoRawAttempt(url, std::move(onCompletion), std::move(onError), MaxRepeatsAfterRefresh);
}

void RestManager::GetVideoRawAttempt(const std::string& url, ResultCallback<Engine::ResponseHandlerPtr> onCompletion,
                                     ErrorCallback onError, int repeatsLeft) {
    WebRequestBuilder builder;
    builder.Url(url);
    Queue(
        std::move(builder),
        [onCompletion](const Engine::ResponseHandlerPtr& handler) { if (onCompletion) onCompletion(handler); },
        Retry(onError, repeatsLeft, [url, onCompletion, onError, repeatsLeft] {
            GetVideoRawAttempt(url, onCompletion, onError, repeatsLeft - 1);
        }));
}

void RestManager::GetVideo(std::int32_t id, const std::string& url, ResultCallback<std::string> onCompletion,
                           ErrorCallback onError) {
    GetVideoRaw(
        url,
        [id, url, onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
            std::optional<std::string> path;
            try {
                // Checked before writing, so an empty answer never replaces a good stored video.
                if (!handler || handler->data().empty()) return Deliver(onError, MessageOnly("error_unsupported_video_type"));
                path = VideoWriter::GetVideoPathFromBytes(handler->data(), "Video" + std::to_string(id) + ".mp4");
            } catch (const std::exception& e) {
                Engine::Log::Info(e.what());
            }
            if (!path) return Deliver(onError, MessageOnly("error fetching video " + url));
            if (onCompletion) onCompletion(*path);
        },
        onError);
}

void RestManager::GetAudio(const std::string& audioUrl, ResultCallback<Engine::AudioClipPtr> onCompletion,
                           ErrorCallback onError) {
    WebRequestBuilder builder;
    builder.Url(audioUrl).Verb(Verbs::GET).Handler(std::make_shared<Engine::AudioResponseHandler>(Engine::AudioType::MPEG, audioUrl));
    Queue(
        std::move(builder),
        [onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
            auto* sounds = dynamic_cast<Engine::AudioResponseHandler*>(handler.get());
            Engine::AudioClipPtr clip = sounds ? sounds->audioClip() : nullptr;
            if (!clip) return Deliver(onError, Undecodable({}, sounds ? sounds->error() : "no sound"));
            if (onCompletion) onCompletion(clip);
        },
        Direct(onError));
}

// ---- engagement -------------------------------------------------------------------------------

Engine::Task RestManager::PostStory(std::int32_t productID, std::string text, std::vector<std::uint8_t> bytes,
                                    std::string filename, Callback onCompletion, ErrorCallback onError) {
    std::vector<Engine::MultipartSection> parts;
    // Named "file": common multipart parsers drop the file name of a part without a field name.
    parts.push_back(Engine::MultipartSection{"file", filename.empty() ? "file.dat" : filename, ContentTypes::BINARY, std::move(bytes)});
    const std::string url = GetApiUrl(GetHostUrl(POST_STORY), std::to_string(productID), text);
    auto request = Engine::HttpRequest::PostMultipart(url, std::move(parts));
    request->SetRequestHeader("Authorization", "Bearer " + (instance ? instance->accessToken : std::string()));
    // Ends the transfer when the task is dropped before the answer (its component destroyed).
    struct AbortUnlessDone {
        Engine::HttpRequestPtr request;
        ~AbortUnlessDone() {
            if (request && !request->isDone()) request->Abort();
        }
    } guard{request};
    request->Send();
    co_await Engine::Until([&request] { return request->isDone(); });
    if (request->isNetworkError() || request->responseCode() >= 400) {
        Engine::Log::Info(LogRedactor::Redact(request->error()));
        Error error;
        error.Error = request->error();
        Deliver(onError, error);
        co_return;
    }
    if (onCompletion) onCompletion();
    Engine::Log::Info("Form upload complete!");
}

void RestManager::PostGame(std::int32_t productID, std::int32_t score, std::int32_t time, Callback onCompletion,
                           ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(POST_GAME));
    builder.FormData("ProductId", std::to_string(productID))
        .FormData("PlayTime", std::to_string(time))
        .FormData("AchievementPoints", std::to_string(score));
    addAuthHeader(builder);
    Queue(
        std::move(builder), [onCompletion](const Engine::ResponseHandlerPtr&) { if (onCompletion) onCompletion(); },
        std::move(onError));
}

void RestManager::LogAction(std::int32_t productID, const std::string& action, Callback onCompletion,
                            ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(LOG_ACTION));
    builder.FormData("ProductId", std::to_string(productID)).FormData("Action", action);
    addAuthHeader(builder);
    Queue(
        std::move(builder), [onCompletion](const Engine::ResponseHandlerPtr&) { if (onCompletion) onCompletion(); },
        std::move(onError));
}

void RestManager::DiscountCode(std::int32_t productID, const std::string& beaconID,
                               ResultCallback<Zentrel::Framework::Data::ProductDiscount> onCompletion,
                               ErrorCallback onError) {
    auto builder = FormPost(GetApiUrl(GET_DISCOUNT));
    builder.FormData("ProductId", std::to_string(productID));
    if (!beaconID.empty()) builder.FormData("BeaconId", beaconID);
    addAuthHeader(builder);
    Queue(
        std::move(builder),
        [onCompletion, onError](const Engine::ResponseHandlerPtr& handler) {
            std::string why;
            auto discount =
                JsonManager::DeserializedJson<Zentrel::Framework::Data::ProductDiscount>(handler->text(), &why);
            if (!discount) return Deliver(onError, Undecodable(handler->text(), why));
            if (onCompletion) onCompletion(*discount);
        },
        Direct(onError));
}

void RestManager::GetBeacons(std::function<void(const std::vector<std::string>&)> onCompletion) {
    std::vector<std::string> beacons;
    if (!beacons.empty() && onCompletion) onCompletion(beacons);
}

} // namespace Vextan::Rest
