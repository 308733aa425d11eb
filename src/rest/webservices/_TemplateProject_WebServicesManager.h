#pragma once

#include "engine/core/SingleInstance.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "rest/webservices/HttpAction.h"
#include "rest/webservices/LoginData.h"
#include "rest/webservices/LoginResponse.h"
#include "rest/webservices/UserRole.h"
#include "rest/webservices/WebServiceResponseController.h"
#include "rest/webservices/WebServicesManager.h"
#include "rest/webservices/WebServicesSettings.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Vextan::WebServices {

// The older web-service API with session ids: signs in with user and organisation, runs
// session requests, signs in again once when a session is refused, and tells the user about
// failures in pop-ups. Every call gets exactly one answer.
class _TemplateProject_WebServicesManager : public Engine::Component {
public:
    using ErrorCallback = std::function<void(const std::string&)>;
    using FormFields = std::map<std::string, std::string>;

    static constexpr const char* LOGIN_ACTION = "login";
    static constexpr const char* USERNAME_PARAM_KEY = "username";
    static constexpr const char* PASSWORD_PARAM_KEY = "password";

    // The running engine's one, or null.
    static _TemplateProject_WebServicesManager* Instance() {
        return Engine::SingleInstance<_TemplateProject_WebServicesManager>::Current();
    }
    // The role of the last sign-in with the running engine; Unknown in each new engine, and a
    // `std::logic_error` without one.
    static UserRole& CurrentUserRole();

    WebServicesSettings webServicesSettings;
    Engine::Ref<WebServicesManager> manager;
    WebServiceResponseController responseController;
    LoginData m_loginData;
    std::string m_sessionId;

    static bool IsLoggedIn();
    static void Login(const LoginData& loginData, std::function<void(const LoginResponse&)> onSuccess,
                      std::function<void()> onUnauthorized, ErrorCallback onError);
    static void Logout();

    // A request in the current session: "{server}/{key}/{action}/{session}?{parameters}". A
    // refused session signs in again once and then runs `onSessionExpired`, where the caller
    // sends its request again; a request sent from there that is refused too gets the error.
    template <typename T>
    void addWebRequest(HttpAction httpAction, const std::string& action,
                       std::function<void(const T&)> onSuccess, std::function<void()> onSessionExpired,
                       ErrorCallback onError, const std::string& parameters = {},
                       std::optional<FormFields> postData = {}) {
        Engine::Ref<_TemplateProject_WebServicesManager> self = this;
        auto decode = [self, onSuccess, onError](const std::string& body) {
            if (!self) return AnswerError(onError, std::string("The web services are not running."));
            std::optional<T> value;
            try {
                value = self->responseController.template CreateResponseObject<T>(body);
            } catch (const std::exception& e) {
                return self->HandleError(200, e.what(), onError);
            }
            if (onSuccess) onSuccess(*value);
        };
        QueueSessionRequest(httpAction, webServicesSettings.GetSessionUrl(action, m_sessionId, parameters),
                            std::move(decode), std::move(onSessionExpired), std::move(onError),
                            std::move(postData));
    }

protected:
    void Awake() override;
    static void AnswerError(const ErrorCallback& onError, const std::string& message) {
        if (onError) onError(message);
    }
    void OnDestroy() override;

private:
    void QueueSessionRequest(HttpAction httpAction, std::string url,
                             std::function<void(const std::string&)> onBody,
                             std::function<void()> onSessionExpired, ErrorCallback onError,
                             std::optional<FormFields> postData);
    void Relogin(const std::string& message, std::function<void()> action, ErrorCallback onError);
    WebRequest LoginRequest(const LoginData& loginData) const;
    // The login answer read, or the reading error reported to `onError` and nothing.
    std::optional<LoginResponse> ParsedLogin(const std::string& body, const ErrorCallback& onError) const;
    // A request's failure handed on, to `onError` alone once the manager has gone.
    static std::function<void(std::int64_t, const std::string&)>
    ErrorAnswer(Engine::Ref<_TemplateProject_WebServicesManager> ref, ErrorCallback onError);
    void HandleError(std::int64_t status, const std::string& message, const ErrorCallback& onError) const;
    void Unauthorized(const ErrorCallback& onError) const;
    // The message without the password or the session id, whatever the server echoed.
    std::string Redacted(const std::string& text) const;

    // True while the action after a re-login runs: what it sends may not sign in again.
    bool m_AfterRelogin = false;
};

} // namespace Vextan::WebServices
