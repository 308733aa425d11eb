#pragma once

#include "engine/net/HttpRequest.h"
#include "engine/net/ResponseHandler.h"
#include "engine/net/UploadBody.h"
#include "rest/Verbs.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vextan::Rest {

// Describes one backend request; `Build` turns it into an HTTP request. Setters chain.
class WebRequestBuilder {
public:
    WebRequestBuilder();

    // Largest answers each kind of call takes; a bigger one fails the call.
    static constexpr std::uint64_t MaxJsonBytes = 4u << 20;
    static constexpr std::uint64_t MaxPictureBytes = 32u << 20;
    static constexpr std::uint64_t MaxAudioBytes = 32u << 20;
    static constexpr std::uint64_t MaxVideoBytes = 512u << 20;

    Engine::HttpRequestPtr webRequest;
    std::string url;
    std::string verb = "GET";
    std::map<std::string, std::string> requestHeaders;
    // One value per name, in the order of first insertion.
    std::vector<std::pair<std::string, std::string>> formData;
    Engine::ResponseHandlerPtr downloadHandler;
    std::optional<Engine::UploadBody> uploadHandler;
    Engine::HttpRequest::Kind kind = Engine::HttpRequest::Kind::Call;
    std::uint64_t maxResponseBytes = MaxJsonBytes;

    WebRequestBuilder& Url(std::string value);
    WebRequestBuilder& Verb(Verbs value);
    WebRequestBuilder& Header(const std::string& name, const std::string& value);
    WebRequestBuilder& Headers(const std::map<std::string, std::string>& headers);
    WebRequestBuilder& ContentType(const std::string& type);
    WebRequestBuilder& FormData(const std::string& name, const std::string& value);
    // Keeps an existing upload body's bytes and only changes its type.
    WebRequestBuilder& Data(std::vector<std::uint8_t> bytes, const std::string& mimeType = {});
    WebRequestBuilder& Data(const std::string& text, const std::string& mimeType = {});
    WebRequestBuilder& Handler(Engine::ResponseHandlerPtr responseHandler);
    WebRequestBuilder& UploadHandler(Engine::UploadBody body);
    // A download of pictures, sound or video: bounded by its rate, not a deadline, and by `limit`.
    WebRequestBuilder& Media(std::uint64_t limit);

    // POST (and CREATE) send the form; GET sends no body; PUT, PATCH, DELETE and HEAD go out
    // with their own method and no form. An upload body replaces the form; explicit headers
    // are set last, so an explicit "Content-Type" wins. A request that carries a
    // password, a secret or a bearer token follows no redirect.
    Engine::HttpRequestPtr Build();
    void Dispose();
};

} // namespace Vextan::Rest
