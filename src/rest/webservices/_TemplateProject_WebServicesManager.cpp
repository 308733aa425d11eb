/*
 * Signs a user in to the session-based web service, keeps the login data and session id, and sends
 * session calls through the queue of a WebServicesManager. The static calls reach the one claimed
 * component through Instance(), so Awake has to run before Login can send anything. Answers come
 * back through callbacks that hold an Engine::Ref and test it first, since the component may be
 * destroyed while a request waits. A session call refused with 401 goes to Relogin, which fetches
 * a new session id and then lets the caller send its request again.
 */
#include "rest/webservices/_TemplateProject_WebServicesManager.h"

#include "core/MessageType.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBus.h"
#include "engine/net/UrlEncoding.h"
#include "localisation/LocalisationManager.h"
#include "rest/LogRedactor.h"
#include "ui/widgets/PopUpMessage.h"

#include <fmt/format.h>

namespace Vextan::WebServices {

using Vextan::Localisation::LocalisationManager;

namespace {

// What a caller hears when its answer arrives after the web services have gone.
const std::string NotRunning = "The web services are not running.";

void ShowPopUp(const std::string& text) {
    std::make_shared<Vextan::PopUpUI::PopUpMessage>(text)->ShowMessage();
}

// Lets a caller leave out a callback: calling an empty std::function would throw
// std::bad_function_call, so an empty one is skipped.
template <typename F, typename... A> void Answer(const F& callback, A&&... args) {
    if (callback) callback(std::forward<A>(args)...);
}

} // namespace

// Returns a reference into state held by the engine, so that Login can assign the role through it.
// Do not keep the reference longer than that engine runs.
UserRole& _TemplateProject_WebServicesManager::CurrentUserRole() {
    struct SignedInRole {
        UserRole role = UserRole::Unknown;
    };
    return Engine::Engine::RunningState<SignedInRole>("_TemplateProject_WebServicesManager").role;
}

void _TemplateProject_WebServicesManager::Awake() {
    // A second one stays inert: the first keeps the session.
    if (Instance()) return;
    Engine::SingleInstance<_TemplateProject_WebServicesManager>::Claim(this);
    // An inert second component never gets this far: its manager stays null and no second queue is
    // started.
    manager = gameObject().AddComponent<WebServicesManager>()->StartManager();
}

void _TemplateProject_WebServicesManager::OnDestroy() {
    Engine::SingleInstance<_TemplateProject_WebServicesManager>::Release(this);
}

bool _TemplateProject_WebServicesManager::IsLoggedIn() {
    return Instance() && !Instance()->m_sessionId.empty();
}

// Requests already queued are not withdrawn. Because both the login data and the session id are
// emptied, a 401 that arrives afterwards finds nothing to sign in with, and Relogin ends that call
// with an error.
void _TemplateProject_WebServicesManager::Logout() {
    if (!Instance()) return;
    Instance()->m_sessionId.clear();
    Instance()->m_loginData = LoginData{};
}

std::string _TemplateProject_WebServicesManager::Redacted(const std::string& text) const {
    std::vector<std::string> secrets;
    if (!m_loginData.Password.empty()) secrets.push_back(m_loginData.Password);
    if (!m_sessionId.empty()) secrets.push_back(m_sessionId);
    return Vextan::Rest::LogRedactor::Redact(text, secrets);
}

// The log and the pop-up get the redacted text, while onError gets the message as it came. For
// status 500 and the message "busy" the pop-up holds the translated heading, then "message:busy",
// then "status:500", each on its own line.
void _TemplateProject_WebServicesManager::HandleError(std::int64_t status, const std::string& message,
                                                      const ErrorCallback& onError) const {
    const std::string shown = Redacted(message);
    Engine::Log::Info("VextanWebServicesManager error, status {0}, message {1}", status, shown);
    ShowPopUp(fmt::format("{0}\nmessage:{1}\nstatus:{2}", LocalisationManager::T("WEBSERVICE_ERROR_MESSAGE"),
                          shown, status));
    Answer(onError, message);
}

void _TemplateProject_WebServicesManager::Unauthorized(const ErrorCallback& onError) const {
    const std::string text = LocalisationManager::T("UNAUTHORIZED_MESSAGE");
    ShowPopUp(text);
    Answer(onError, text);
}

std::optional<LoginResponse>
_TemplateProject_WebServicesManager::ParsedLogin(const std::string& body,
                                                 const ErrorCallback& onError) const {
    try {
        return responseController.CreateResponseObject<LoginResponse>(body);
    } catch (const std::exception& e) {
        // The status is 200 because the request itself succeeded and only its body could not be
        // read. This already answers onError, so a caller that gets nullopt must return without
        // answering again.
        HandleError(200, e.what(), onError);
        return std::nullopt;
    }
}

std::function<void(std::int64_t, const std::string&)>
_TemplateProject_WebServicesManager::ErrorAnswer(Engine::Ref<_TemplateProject_WebServicesManager> ref,
                                                 ErrorCallback onError) {
    return [ref, onError](std::int64_t status, const std::string& message) {
        if (!ref) return Answer(onError, message);
        ref->HandleError(status, message, onError);
    };
}

// Yields "{server}/{key}/login?username=...&password=...". Both values are escaped so that a "&"
// or "=" inside a password cannot split the query. The callbacks stay empty here; Login and
// Relogin each set their own.
WebRequest _TemplateProject_WebServicesManager::LoginRequest(const LoginData& loginData) const {
    WebRequest request;
    request.httpAction = HttpAction::Get;
    // The password travels in the query, as this API wants it; that URL is never logged.
    request.url = webServicesSettings.GetUrlWithParams(
        LOGIN_ACTION,
        fmt::format("{0}={1}&{2}={3}", USERNAME_PARAM_KEY, Engine::UrlEncoding::Escape(loginData.Username()),
                    PASSWORD_PARAM_KEY, Engine::UrlEncoding::Escape(loginData.Password)));
    return request;
}

void _TemplateProject_WebServicesManager::Login(const LoginData& loginData,
                                                std::function<void(const LoginResponse&)> onSuccess,
                                                std::function<void()> onUnauthorized, ErrorCallback onError) {
    if (!Instance() || !Instance()->manager) {
        Answer(onError, NotRunning);
        return;
    }
    auto* self = Instance();
    WebRequest request = self->LoginRequest(loginData);
    Engine::Ref<_TemplateProject_WebServicesManager> ref = self;
    // loginData is captured by copy, because the caller's object may be gone when the answer
    // arrives. Nothing is stored until the body has decoded, so a failed sign-in leaves the
    // previous session as it was.
    request.onSuccess = [ref, loginData, onSuccess, onError](const std::string& body) {
        if (!ref) return Answer(onError, NotRunning);
        auto response = ref->ParsedLogin(body, onError);
        if (!response) return;
        ref->m_loginData = loginData;
        ref->m_sessionId = response->SessionId;
        CurrentUserRole() = response->UserRole;
        ref->engine().messages().Post<UserRole>(Vextan::Framework::MessageType::SetPermissions,
                                                response->UserRole);
        // Comes last, so that onSuccess can send session requests at once: the session id and the
        // role are already in place.
        Answer(onSuccess, *response);
    };
    // Needs no ref, since nothing of the component is used: a refusal is reported even after the
    // component has gone.
    request.onUnauthorized = [onUnauthorized](const std::string&) {
        Answer(onUnauthorized);
        ShowPopUp(LocalisationManager::T("UNAUTHORIZED_MESSAGE"));
    };
    request.onError = ErrorAnswer(ref, onError);
    self->manager->AddWebRequestToQueue(std::move(request));
}

void _TemplateProject_WebServicesManager::QueueSessionRequest(HttpAction httpAction, std::string url,
                                                              std::function<void(const std::string&)> onBody,
                                                              std::function<void()> onSessionExpired,
                                                              ErrorCallback onError,
                                                              std::optional<FormFields> postData) {
    if (!manager) return Answer(onError, NotRunning);
    WebRequest request;
    request.httpAction = httpAction;
    request.url = std::move(url);
    request.data = std::move(postData);
    request.onSuccess = std::move(onBody);
    // Read now and captured by value. The flag is up only while the action of a re-login runs, and
    // is down again long before the answer to this request arrives.
    const bool mayRelogin = !m_AfterRelogin;
    Engine::Ref<_TemplateProject_WebServicesManager> ref = this;
    request.onUnauthorized = [ref, mayRelogin, onSessionExpired, onError](const std::string& body) {
        if (!ref) return Answer(onError, body);
        // Signed in again once already for this call: a server that keeps refusing gets no loop.
        if (!mayRelogin) {
            Engine::Log::Info("VextanWebServicesManager error, status {0}, message {1}", 401,
                              ref->Redacted(body));
            return ref->Unauthorized(onError);
        }
        ref->Relogin(body, onSessionExpired, onError);
    };
    request.onError = ErrorAnswer(ref, onError);
    manager->AddWebRequestToQueue(std::move(request));
}

void _TemplateProject_WebServicesManager::Relogin(const std::string& message, std::function<void()> action,
                                                  ErrorCallback onError) {
    // Both are empty after a Logout. The refused call then ends with the server's message instead
    // of an attempt to sign in without a name.
    if (m_loginData.empty() && m_sessionId.empty()) {
        Engine::Log::Info("onSessionExpired : {0}", Redacted(message));
        return Answer(onError, message);
    }
    WebRequest request = LoginRequest(m_loginData);
    Engine::Ref<_TemplateProject_WebServicesManager> ref = this;
    request.onSuccess = [ref, action, onError](const std::string& body) {
        if (!ref) return Answer(onError, NotRunning);
        auto response = ref->ParsedLogin(body, onError);
        if (!response) return;
        // Only the session id is replaced. The stored login data were used for this request and
        // stay as they are; the role and the SetPermissions message belong to Login.
        ref->m_sessionId = response->SessionId;
        if (!action) return;
        // Has to be set before the action runs. Traced: call A is refused, the login succeeds, the
        // action queues A again with mayRelogin false, and a second 401 goes to Unauthorized
        // instead of back here.
        ref->m_AfterRelogin = true;
        try {
            action();
        } catch (...) {
            // The flag must come down on an exception too, or later calls would lose their one
            // re-login.
            ref->m_AfterRelogin = false;
            throw;
        }
        // The action is the caller's code and may have destroyed the component, so the ref is
        // tested once more.
        if (ref) ref->m_AfterRelogin = false;
    };
    request.onUnauthorized = [ref, onError](const std::string&) {
        if (!ref) return Answer(onError, NotRunning);
        ref->Unauthorized(onError);
    };
    request.onError = ErrorAnswer(ref, onError);
    manager->AddWebRequestToQueue(std::move(request));
}

} // namespace Vextan::WebServices
