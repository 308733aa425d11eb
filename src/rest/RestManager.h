#pragma once

#include "engine/core/SingleInstance.h"

#include "data/Account.h"
#include "data/Product.h"
#include "data/ProductDiscount.h"
#include "data/ProductInfo.h"
#include "data/Shop.h"
#include "data/StoryLimits.h"
#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/media/AudioClip.h"
#include "engine/render/Texture.h"
#include "rest/RestUtil.h"
#include "rest/WebRequestBuilder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vextan::Rest {

// The backend client: one component for the whole run, hosting the call queue and holding the
// OAuth2 tokens in memory. Every operation is static and answers later, on the main thread,
// through exactly one of its two callbacks; an absent callback is skipped.
class RestManager : public Engine::Component {
public:
    using ErrorCallback = std::function<void(const RestUtil::RestCallError&)>;
    using Callback = std::function<void()>;
    template <typename T> using ResultCallback = std::function<void(const T&)>;

    // The running engine's one, or null.
    static RestManager* Instance() { return Engine::SingleInstance<RestManager>::Current(); }
    std::unique_ptr<RestUtil> restUtil;
    std::string accessToken;
    std::string refreshToken;

    static constexpr const char* GET_ACCESS_TOKEN = "/oauth/v2/token";
    static constexpr const char* REGISTER = "/api/v2/account/register";
    static constexpr const char* CONFIRM = "/api/v2/account/confirm";
    static constexpr const char* REMINDUSERNAME = "api/v2/account/remindusername?email={0}";
    static constexpr const char* RESETPASSWORD = "/api/v2/account/resetpassword?username={0}";
    static constexpr const char* NEWPASSWORD = "/api/v2/account/resetpassword";
    static constexpr const char* CHANGEPASSWORD = "/api/v2/account/changepassword";
    static constexpr const char* GET_ACCOUNT = "/api/v2/account/info/{0}";
    static constexpr const char* DELETE_ACCOUNT = "/api/v2/account/delete";
    static constexpr const char* GET_PRODUCTINFOS = "/api/v2/products/{0}";
    static constexpr const char* GET_SHOPS = "/api/v2/shops/{0}";
    static constexpr const char* GET_PRODUCT = "/api/v2/product/{0}/{1}";
    static constexpr const char* POST_STORY =
        "api/v2/gamification/product/story/create?productId={0}&caption={1}";
    static constexpr const char* GET_STORY_LIMITS = "/api/v2/gamification/product/story/limits";
    static constexpr const char* POST_GAME = "/api/v2/gamification/product/gameachievement/create";
    static constexpr const char* LOG_ACTION = "/api/v2/analytics/log/create";
    static constexpr const char* GET_DISCOUNT = "/api/v2/discount/create";

    // A retry-kind operation that meets 401 again after a refresh is repeated this many times
    // at most; after that the error goes to the caller.
    static constexpr int MaxRepeatsAfterRefresh = 1;

    // The start-up scene's way to make the component: an object "RestManager" that survives
    // scene changes.
    static RestManager* Create();

    static std::string GetApiUrl(const std::string& path);
    static std::string GetHostUrl(const std::string& format);
    // Fills {0}, {1}, {2}; values after the '?' are percent-encoded as query values, path
    // values are placed as they are. `arg4` is accepted and never used.
    static std::string GetApiUrl(const std::string& format, const std::string& arg1,
                                 const std::string& arg2 = {}, const std::string& arg3 = {},
                                 const std::string& arg4 = {});

    static void addSecurityHeaders(WebRequestBuilder& builder);
    static void addAuthHeader(WebRequestBuilder& builder);

    static void GetAccessToken(const std::string& username, const std::string& password,
                               Callback onCompletion, ErrorCallback onError);
    static void RefreshAccesToken(Callback onCompletion, ErrorCallback onError);
    static void interceptError(const RestUtil::RestCallError& error, Callback onSuccess,
                               ErrorCallback defaultOnError);

    static void RegisterAccount(const std::string& username, const std::string& password,
                                const std::string& email, const std::string& name, Callback onCompletion,
                                ErrorCallback onError);
    static void ConfirmAccount(const std::string& username, const std::string& password,
                               const std::string& token, Callback onCompletion, ErrorCallback onError);
    static void GetAccount(ResultCallback<Zentrel::Framework::Data::Account> onCompletion,
                           ErrorCallback onError);
    static void DeleteAccount(Callback onCompletion, ErrorCallback onError);
    // Carries the bearer header as well, so the backend knows whose password changes.
    static void ChangePassword(const std::string& password, const std::string& newPassword,
                               Callback onCompletion, ErrorCallback onError);
    static void RemindUsername(const std::string& email, Callback onCompletion, ErrorCallback onError);
    static void ResetPassword(const std::string& username, Callback onCompletion, ErrorCallback onError);
    static void NewPassword(const std::string& username, const std::string& password,
                            const std::string& token, Callback onCompletion, ErrorCallback onError);

    static void
    GetProductInfos(ResultCallback<std::vector<Zentrel::Framework::Data::ProductInfo>> onCompletion,
                    ErrorCallback onError);
    static void GetShops(ResultCallback<std::vector<Zentrel::Framework::Data::Shop>> onCompletion,
                         ErrorCallback onError);
    static void GetProduct(std::int32_t productID,
                           ResultCallback<Zentrel::Framework::Data::Product> onCompletion,
                           ErrorCallback onError);
    // A new RGBA8 picture with a full mip chain.
    static void GetImage(const std::string& imageUrl, ResultCallback<Engine::TexturePtr> onCompletion,
                         ErrorCallback onError);
    static void GetVideoRaw(const std::string& url, ResultCallback<Engine::ResponseHandlerPtr> onCompletion,
                            ErrorCallback onError);
    // The path of "Video<id>.mp4" in the persistent data folder.
    static void GetVideo(std::int32_t id, const std::string& url, ResultCallback<std::string> onCompletion,
                         ErrorCallback onError);
    static void GetAudio(const std::string& audioUrl, ResultCallback<Engine::AudioClipPtr> onCompletion,
                         ErrorCallback onError);

    // Runs beside the queue: start the returned task on the calling component. Any status
    // below 400 counts as success; destroying that component ends the upload without a call.
    // `onProgress` hears the share of the body sent, 0 to 1, each frame the upload runs.
    static Engine::Task PostStory(std::int32_t productID, std::string text, std::vector<std::uint8_t> bytes,
                                  std::string filename, Callback onCompletion, ErrorCallback onError,
                                  std::function<void(float)> onProgress = {});
    static void GetStoryLimits(ResultCallback<Zentrel::Framework::Data::StoryLimits> onCompletion,
                               ErrorCallback onError);
    static void PostGame(std::int32_t productID, std::int32_t score, std::int32_t time, Callback onCompletion,
                         ErrorCallback onError);
    static void LogAction(std::int32_t productID, const std::string& action, Callback onCompletion,
                          ErrorCallback onError);
    static void DiscountCode(std::int32_t productID, const std::string& beaconID,
                             ResultCallback<Zentrel::Framework::Data::ProductDiscount> onCompletion,
                             ErrorCallback onError);
    // No backend operation lists beacons: the list is always empty, so this never calls back.
    static void GetBeacons(std::function<void(const std::vector<std::string>&)> onCompletion);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static void Queue(WebRequestBuilder builder, RestUtil::CompletionCallback onCompletion,
                      ErrorCallback onError);
    static std::string Locale();
    static WebRequestBuilder FormPost(const std::string& url);

    // How an operation reads a 200: its value, or nothing with `failure` saying why.
    template <typename T>
    using Reader =
        std::function<std::optional<T>(const Engine::ResponseHandlerPtr&, RestUtil::RestCallError& failure)>;

    // One attempt of an operation that answers with a value. The request is built afresh for
    // each attempt, so a repeat after a refresh carries the renewed token; a 401 renews the
    // tokens and repeats while `repeatsLeft` lasts, and with 0 the error goes to the caller as
    // it came.
    template <typename T>
    static void Fetch(std::function<WebRequestBuilder()> request, Reader<T> read,
                      ResultCallback<T> onCompletion, ErrorCallback onError, int repeatsLeft);
};

} // namespace Vextan::Rest
