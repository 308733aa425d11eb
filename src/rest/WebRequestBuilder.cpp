/*
 * Collects the parts of one backend request through chained setters and turns them into an HTTP
 * request in Build. Nothing is sent here. The builder keeps a share of the request it built, so
 * that Dispose can release it once the answer has been read.
 */
#include "rest/WebRequestBuilder.h"

#include "engine/net/BufferResponseHandler.h"
#include "rest/LogRedactor.h"

namespace Vextan::Rest {

WebRequestBuilder::WebRequestBuilder() : downloadHandler(std::make_shared<Engine::BufferResponseHandler>()) {}

WebRequestBuilder& WebRequestBuilder::Url(std::string value) {
    url = std::move(value);
    return *this;
}

WebRequestBuilder& WebRequestBuilder::Verb(Verbs value) {
    verb = VerbName(value);
    return *this;
}

WebRequestBuilder& WebRequestBuilder::Header(const std::string& name, const std::string& value) {
    // A repeated name replaces the earlier value. Names are compared with their case, so "accept"
    // and "Accept" are two entries.
    requestHeaders[name] = value;
    return *this;
}

WebRequestBuilder& WebRequestBuilder::Headers(const std::map<std::string, std::string>& headers) {
    for (const auto& [name, value] : headers)
        Header(name, value);
    return *this;
}

WebRequestBuilder& WebRequestBuilder::ContentType(const std::string& type) {
    return Header("Content-Type", type);
}

WebRequestBuilder& WebRequestBuilder::FormData(const std::string& name, const std::string& value) {
    for (auto& [n, v] : formData) {
        if (n == name) {
            // Replaced in place, so the field keeps its position: a=1, b=2, a=3 gives a=3, b=2.
            v = value;
            return *this;
        }
    }
    formData.emplace_back(name, value);
    return *this;
}

WebRequestBuilder& WebRequestBuilder::Data(std::vector<std::uint8_t> bytes, const std::string& mimeType) {
    if (!uploadHandler) uploadHandler = Engine::UploadBody{std::move(bytes), {}};
    uploadHandler->contentType = mimeType.empty() ? "application/octet-stream" : mimeType;
    return *this;
}

WebRequestBuilder& WebRequestBuilder::Data(const std::string& text, const std::string& mimeType) {
    // The type is settled before the byte overload sees it, so the binary default there is not
    // applied to text.
    return Data(std::vector<std::uint8_t>(text.begin(), text.end()),
                mimeType.empty() ? "text/plain" : mimeType);
}

WebRequestBuilder& WebRequestBuilder::Handler(Engine::ResponseHandlerPtr responseHandler) {
    downloadHandler = std::move(responseHandler);
    return *this;
}

WebRequestBuilder& WebRequestBuilder::UploadHandler(Engine::UploadBody body) {
    uploadHandler = std::move(body);
    return *this;
}

WebRequestBuilder& WebRequestBuilder::Media(std::uint64_t limit) {
    kind = Engine::HttpRequest::Kind::Media;
    maxResponseBytes = limit;
    return *this;
}

Engine::HttpRequestPtr WebRequestBuilder::Build() {
    Engine::HttpRequestPtr request;
    if (verb == "POST" || verb == "CREATE") {
        request = Engine::HttpRequest::PostForm(url, formData);
    } else {
        request = std::make_shared<Engine::HttpRequest>(url, verb == "GET" ? "GET" : verb);
    }
    // Handler accepts null, so a buffering handler fills the gap here.
    request->SetResponseHandler(downloadHandler ? downloadHandler
                                                : std::make_shared<Engine::BufferResponseHandler>());
    if (uploadHandler) request->SetUploadBody(*uploadHandler);
    for (const auto& [name, value] : requestHeaders)
        request->SetRequestHeader(name, value);
    request->SetKind(kind);
    request->SetMaxResponseBytes(maxResponseBytes);
    // A redirect would re-send the form, or the bearer, to wherever it points.
    bool credentials = false;
    // One sensitive name in the form or the headers is enough to turn redirects off; the values
    // are not looked at.
    for (const auto& [name, value] : formData)
        credentials = credentials || LogRedactor::IsSensitiveName(name);
    for (const auto& [name, value] : requestHeaders)
        credentials = credentials || LogRedactor::IsSensitiveName(name);
    request->SetFollowRedirects(!credentials);
    webRequest = request;
    return request;
}

void WebRequestBuilder::Dispose() {
    // A second call does nothing, since the pointer is cleared below. The request is disposed for
    // its other holders too, so callbacks must have finished reading by then.
    if (webRequest) webRequest->Dispose();
    webRequest.reset();
}

} // namespace Vextan::Rest
