#pragma once

#include "core/CallProgressSource.h"
#include "data/ApiErrorResponse.h"
#include "data/JsonMember.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/TaskHandle.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/ResponseHandler.h"
#include "rest/WebRequestBuilder.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Vextan::Rest {

// The app's one call queue: runs backend requests strictly one at a time, in the order sent,
// starting at most one per frame from a task on its host component. Success is status 200
// and nothing else; every other outcome reaches the error callback as a `RestCallError`.
class RestUtil : public Zentrel::Framework::CallProgressSource {
public:
    static constexpr std::int64_t HTTP_OK = 200;

    struct RestCallError {
        std::string Raw;
        std::int64_t Code = 0;
        std::string Error;
        std::string Description;
        std::map<std::string, std::string> Headers;
        // Present whenever the body carried no OAuth error; all empty when it did not decode.
        std::optional<Zentrel::Framework::Data::ApiErrorResponse> Response;

        // One line for the log: the OAuth description, else the API message, the transport
        // error or the status, so an answer that was not JSON still says what happened.
        std::string Summary() const;
    };

    struct RestAccountCallError {
        std::string message;
        nlohmann::ordered_map<std::string, std::vector<std::string>> modelState;

        static constexpr auto JsonMembers() {
            using Vextan::Utils::Member;
            return std::tuple{Member("message", &RestAccountCallError::message),
                              Member("modelState", &RestAccountCallError::modelState)};
        }
    };

    struct RestLoginError {
        std::string error;
        std::string error_description;

        static constexpr auto JsonMembers() {
            using Vextan::Utils::Member;
            return std::tuple{Member("error", &RestLoginError::error),
                              Member("error_description", &RestLoginError::error_description)};
        }
    };

    using CompletionCallback = std::function<void(const Engine::ResponseHandlerPtr&)>;
    using ErrorCallback = std::function<void(const RestCallError&)>;

    struct Call {
        std::shared_ptr<WebRequestBuilder> Builder;
        CompletionCallback OnCompletion;
        ErrorCallback OnError;
        Engine::HttpRequestPtr Request;
        // Set for calls sent inside an `OwnerScope`: once it reads false the call is dropped
        // unanswered (aborted when running), since nobody is left to take its answer.
        std::shared_ptr<bool> OwnerAlive;
    };

    // While one lives, every call sent (by any operation) belongs to `owner`: a scene object
    // whose answers must not outlive it. Main thread only; scopes nest.
    class OwnerScope {
    public:
        explicit OwnerScope(const Engine::Object& owner);
        ~OwnerScope();
        OwnerScope(const OwnerScope&) = delete;
        OwnerScope& operator=(const OwnerScope&) = delete;

    private:
        std::shared_ptr<bool> m_Previous;
    };

    ~RestUtil() override;
    RestUtil(const RestUtil&) = delete;
    RestUtil& operator=(const RestUtil&) = delete;

    // Starts the queue's task on `hostComponent` at once; the queue runs until that component
    // is destroyed or the queue itself is.
    static std::unique_ptr<RestUtil> Initialize(Engine::Component* hostComponent);

    // Queues the call and returns its number (0, 1, 2 ...); never runs it here.
    std::int32_t Send(WebRequestBuilder builder, CompletionCallback onCompletion, ErrorCallback onError);

    Engine::HttpRequest* CurrentRequest() const;
    bool uploading() const;
    float Progress() const;
    std::uint64_t TransmitedBytes() const;

    std::optional<Zentrel::Framework::CallProgress> CurrentCall() const override;

    // The error record the queue makes from a finished request that was not a 200.
    static RestCallError MakeError(const Engine::HttpRequest& request);

    Engine::Ref<Engine::Component> hostComponent;
    std::int32_t callCounter = 0;
    std::deque<Call> callQueue;
    std::optional<Call> currentCall;

private:
    RestUtil() = default;
    Engine::Task Run();
    void Finish(Call& call);

    Engine::TaskHandle m_Task;
    static inline std::shared_ptr<bool> s_CurrentOwner;
};

} // namespace Vextan::Rest
