/*
 * Runs queued backend requests one after another from a coroutine and passes a finished answer to
 * one of two callbacks. Send only appends a call; Run moves the front one into currentCall, builds
 * and sends its request, waits, and lets Finish choose between completion and error. The progress
 * getters read that same currentCall, so they have nothing to report between calls. A call also
 * carries the alive flag of the owner scope it was queued in, which Run checks before sending and
 * while waiting.
 */
#include "rest/RestUtil.h"

#include "data/JsonManager.h"
#include "data/OauthErrorResponse.h"
#include "engine/core/Log.h"
#include "rest/LogRedactor.h"

namespace Vextan::Rest {
namespace {

// The call's own credentials, blanked in whatever the queue logs about it.
std::vector<std::string> CallSecrets(const WebRequestBuilder& builder) {
    std::vector<std::string> secrets;
    for (const auto& [name, value] : builder.formData)
        if (LogRedactor::IsSensitiveName(name)) secrets.push_back(value);
    for (const auto& [name, value] : builder.requestHeaders) {
        if (LogRedactor::IsSensitiveName(name)) {
            auto space = value.find(' ');
            // Drops a scheme word so that the token alone is matched: "Bearer abc" yields "abc",
            // while a value without a space is kept whole.
            secrets.push_back(space == std::string::npos ? value : value.substr(space + 1));
        }
    }
    return secrets;
}

std::string Describe(const std::exception_ptr& failure) {
    try {
        // An exception_ptr gives no direct access to its object, so it is rethrown and caught by
        // type. The pointer must not be null.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

// What the log shows of an error answer: its status and the start of its body. Redacted over a
// wider window before it is cut, so a secret that crosses the cut is still recognised whole.
std::string LogExcerpt(const Engine::HttpRequest& request, const std::string& body,
                       const std::vector<std::string>& secrets) {
    constexpr std::size_t kShown = 300;
    constexpr std::size_t kRedactedWindow = 4096;
    std::string shown = LogRedactor::Redact(std::string_view(body).substr(0, kRedactedWindow), secrets);
    const bool cut = shown.size() > kShown || body.size() > kRedactedWindow;
    if (shown.size() > kShown) {
        // shown[end] is the first byte to be dropped. If it continues a character, the cut moves
        // back to that character's lead byte: a two-byte character at 299 and 300 moves end from
        // 300 to 299, and both bytes go.
        std::size_t end = kShown;
        while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80)
            --end; // not in the middle of a UTF-8 sequence
        shown.resize(end);
    }
    std::string status = "status " + std::to_string(request.responseCode());
    if (!request.error().empty()) status += " (" + LogRedactor::Redact(request.error(), secrets) + ")";
    if (body.empty()) return status + ", no body";
    return status + ", " + std::to_string(body.size()) + " bytes: " + shown + (cut ? "…" : "");
}

} // namespace

// The previous owner is saved before the body replaces it, so scopes must end in reverse order of
// their creation: with B inside A, calls belong to A, then B, then A again.
RestUtil::OwnerScope::OwnerScope(const Engine::Object& owner) : m_Previous(s_CurrentOwner) {
    s_CurrentOwner = owner.AliveFlag();
}

RestUtil::OwnerScope::~OwnerScope() {
    s_CurrentOwner = m_Previous;
}

std::string RestUtil::RestCallError::Summary() const {
    if (!Description.empty()) return Description;
    if (Response && !Response->Message.empty()) return Response->Message;
    if (!Error.empty()) return Code > 0 ? Error + " (status " + std::to_string(Code) + ")" : Error;
    return Code > 0 ? "status " + std::to_string(Code) : "no answer";
}

RestUtil::~RestUtil() {
    // The task goes first, since its coroutine uses this object and must not resume during the
    // teardown. Only then is the running request aborted.
    m_Task.Stop();
    if (currentCall && currentCall->Request) currentCall->Request->Abort();
    if (CallProgressSource::Get() == this) CallProgressSource::Set(nullptr);
}

std::unique_ptr<RestUtil> RestUtil::Initialize(Engine::Component* hostComponent) {
    std::unique_ptr<RestUtil> queue(new RestUtil());
    queue->hostComponent = hostComponent;
    // Without a host no task is started: Send still accepts calls, but they stay in the queue.
    if (hostComponent) queue->m_Task = hostComponent->StartCoroutine(queue->Run());
    CallProgressSource::Set(queue.get());
    return queue;
}

std::int32_t RestUtil::Send(WebRequestBuilder builder, CompletionCallback onCompletion,
                            ErrorCallback onError) {
    // The owner flag is taken now, because the sender's scope may have ended by the time Run
    // reaches the call. Outside a scope it is null and the call has no owner.
    callQueue.push_back(Call{std::make_shared<WebRequestBuilder>(std::move(builder)), std::move(onCompletion),
                             std::move(onError), nullptr, s_CurrentOwner});
    return callCounter++;
}

// Null between calls and until Run has built the request. The pointer is borrowed and must not be
// kept across frames, as Run lets go of the call once it is done.
Engine::HttpRequest* RestUtil::CurrentRequest() const {
    return currentCall && currentCall->Request ? currentCall->Request.get() : nullptr;
}

bool RestUtil::uploading() const {
    auto* request = CurrentRequest();
    return request && request->method() == "POST";
}

float RestUtil::Progress() const {
    auto* request = CurrentRequest();
    if (!request) return 0;
    return uploading() ? request->uploadProgress() : request->downloadProgress();
}

std::uint64_t RestUtil::TransmitedBytes() const {
    auto* request = CurrentRequest();
    if (!request) return 0;
    return uploading() ? request->uploadedBytes() : request->downloadedBytes();
}

std::optional<Zentrel::Framework::CallProgress> RestUtil::CurrentCall() const {
    auto* request = CurrentRequest();
    if (!request) return std::nullopt;
    Zentrel::Framework::CallProgress progress;
    progress.url = request->url();
    progress.uploadProgress = request->uploadProgress();
    progress.downloadProgress = request->downloadProgress();
    progress.bytesSent = request->uploadedBytes();
    progress.bytesReceived = request->downloadedBytes();
    progress.bytesExpected = request->expectedDownloadBytes();
    return progress;
}

RestUtil::RestCallError RestUtil::MakeError(const Engine::HttpRequest& request) {
    RestCallError error;
    const std::string body = request.responseHandler() ? request.responseHandler()->text() : std::string();
    error.Raw = body;
    error.Code = request.responseCode();
    error.Headers = request.responseHeaders();
    // An empty body, one that is not JSON, or JSON of another shape carries no OAuth error.
    auto oauth =
        Vextan::Utils::JsonManager::DeserializedJson<Zentrel::Framework::Data::OauthErrorResponse>(body);
    if (!oauth || oauth->Error.empty()) {
        auto api =
            Vextan::Utils::JsonManager::DeserializedJson<Zentrel::Framework::Data::ApiErrorResponse>(body);
        error.Response = api.value_or(Zentrel::Framework::Data::ApiErrorResponse{});
        // The transport's error text fills Error only in this branch; an OAuth error takes its
        // place below.
        error.Error = request.error();
    } else {
        error.Error = oauth->Error;
        error.Description = oauth->Description;
    }
    return error;
}

void RestUtil::Finish(Call& call) {
    const auto& request = *call.Request;
    const auto secrets = CallSecrets(*call.Builder);
    Engine::Log::Info("Call completed with status {0}", request.responseCode());
    // Other 2xx codes count as failures too: a 204 ends in OnError.
    if (request.responseCode() == HTTP_OK) {
        if (!call.OnCompletion) return;
        try {
            call.OnCompletion(request.responseHandler());
        } catch (...) {
            // The completion was this call's one outcome; its own failure must not stop the queue.
            Engine::Log::Error("The completion of the call to {0} failed: {1}",
                               LogRedactor::Redact(request.url(), secrets),
                               Describe(std::current_exception()));
        }
        return;
    }
    const std::string body = request.responseHandler() ? request.responseHandler()->text() : std::string();
    Engine::Log::Info("Called: {0}\nResponse: {1}", LogRedactor::Redact(request.url(), secrets),
                      LogExcerpt(request, body, secrets));
    RestCallError error;
    try {
        error = MakeError(request);
    } catch (...) {
        // If making the record throws, the caller still gets the raw body, status, transport error
        // and headers, with an empty Response.
        error = RestCallError{body, request.responseCode(),    request.error(),
                              {},   request.responseHeaders(), Zentrel::Framework::Data::ApiErrorResponse{}};
    }
    if (!call.OnError) return;
    try {
        call.OnError(error);
    } catch (...) {
        Engine::Log::Error("The error handling of the call to {0} failed: {1}",
                           LogRedactor::Redact(request.url(), secrets), Describe(std::current_exception()));
    }
}

Engine::Task RestUtil::Run() {
    while (true) {
        // Each pass, including those cut short by a continue below, comes through this wait, so an
        // empty queue does not spin and two calls never start in one frame.
        co_await Engine::EndOfFrame{};
        if (callQueue.empty()) continue;
        // The call leaves the queue before anything runs, so a callback may Send more without
        // disturbing it. The reference below points into currentCall and is dead after its reset.
        currentCall = std::move(callQueue.front());
        callQueue.pop_front();
        Call& call = *currentCall;
        if (call.OwnerAlive && !*call.OwnerAlive) {
            Engine::Log::Info("Call dropped: the object that sent it is gone");
            currentCall.reset();
            continue;
        }
        try {
            call.Request = call.Builder->Build();
        } catch (...) {
            // A failed build is the call's answer: OnError gets code 0 and this text, and the
            // queue goes on with the next call.
            const std::string why = "The request could not be built: " + Describe(std::current_exception());
            Engine::Log::Error(why);
            if (call.OnError) {
                try {
                    call.OnError(
                        RestCallError{{}, 0, why, {}, {}, Zentrel::Framework::Data::ApiErrorResponse{}});
                } catch (...) {
                    Engine::Log::Error("The error handling of a call failed: {0}",
                                       Describe(std::current_exception()));
                }
            }
            currentCall.reset();
            continue;
        }
        Engine::Log::Info("Making call to: {0}",
                          LogRedactor::Redact(call.Request->url(), CallSecrets(*call.Builder)));
        call.Request->Send();
        // These copies keep the request and the flag alive through the wait, whatever happens to
        // currentCall; the predicate below refers to them.
        auto request = call.Request;
        auto owner = call.OwnerAlive;
        co_await Engine::Until([&request, &owner] { return request->IsDone() || (owner && !*owner); });
        if (!request->IsDone()) {
            request->Abort();
            Engine::Log::Info("Call aborted: the object that sent it is gone");
            currentCall->Builder->Dispose();
            currentCall.reset();
            continue;
        }
        Finish(call);
        // Released only now: the callbacks read the body through the request's handler.
        if (currentCall) currentCall->Builder->Dispose();
        currentCall.reset();
    }
}

} // namespace Vextan::Rest
