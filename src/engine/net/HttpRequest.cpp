/*
 * Builds requests and hands them to the running engine's HTTP client, which fills in their
 * results. `Send` passes a shared pointer to the request itself, so the client can keep it alive;
 * a request that cannot be sent is marked done with an error instead of throwing.
 */
#include "engine/net/HttpRequest.h"

#include "engine/core/Engine.h"
#include "engine/net/BufferResponseHandler.h"
#include "engine/net/HttpClient.h"
#include "engine/net/UrlEncoding.h"

#include <algorithm>
#include <cctype>

namespace Engine {
namespace {

// Sizes are compared first, which also keeps `std::equal` from reading past the end of `b`.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

HttpRequest::HttpRequest(std::string url, std::string method)
    : m_Url(UrlEncoding::EncodeUrl(url)), m_Method(std::move(method)),
      m_Handler(std::make_shared<BufferResponseHandler>()) {}

std::shared_ptr<HttpRequest> HttpRequest::Get(const std::string& url) {
    return std::make_shared<HttpRequest>(url);
}

std::shared_ptr<HttpRequest> HttpRequest::PostForm(const std::string& url, const Fields& fields) {
    auto request = std::make_shared<HttpRequest>(url, "POST");
    std::string encoded = UrlEncoding::EncodeForm(fields);
    // Without fields the body is empty but still present, so the form content type is sent.
    request->m_Body = UploadBody{std::vector<std::uint8_t>(encoded.begin(), encoded.end()),
                                 "application/x-www-form-urlencoded"};
    return request;
}

std::shared_ptr<HttpRequest> HttpRequest::PostMultipart(const std::string& url,
                                                        std::vector<MultipartSection> parts) {
    auto request = std::make_shared<HttpRequest>(url, "POST");
    request->m_Multipart = std::move(parts);
    return request;
}

void HttpRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // Overwriting in place keeps the header's position and the spelling of its first name.
    for (auto& [n, v] : m_Headers) {
        if (SameName(n, name)) {
            v = value;
            return;
        }
    }
    m_Headers.emplace_back(name, value);
}

std::optional<std::string> HttpRequest::GetRequestHeader(const std::string& name) const {
    for (const auto& [n, v] : m_Headers)
        if (SameName(n, name)) return v;
    return std::nullopt;
}

void HttpRequest::SetUploadBody(UploadBody body) {
    m_Body = std::move(body);
    // The client looks at sections before the body, so any left here would be sent instead.
    m_Multipart.clear();
}

void HttpRequest::Send() {
    if (m_Sent) return;
    // Set before the checks below, so a request that fails them cannot be sent again.
    m_Sent = true;
    // Gives null for a request on the stack or in a `unique_ptr`, which no client could share.
    auto self = weak_from_this().lock();
    if (!self) {
        m_Done = true;
        m_NetworkError = true;
        m_Error = "A request must be held by a shared pointer to be sent";
        return;
    }
    if (!Engine::Instance()) {
        m_Done = true;
        m_NetworkError = true;
        m_Error = "No engine is running to carry the request";
        return;
    }
    HttpClient::Instance().Start(self);
}

void HttpRequest::Abort() {
    if (!m_Sent || m_Done) return;
    // Only a client that exists can be carrying it (none is made for this during teardown).
    if (Engine* engine = Engine::Instance())
        if (auto* client = engine->services().Find<HttpClient>()) client->Abort(this);
}

void HttpRequest::Dispose() {
    // Must come before the buffers go, because curl reads the body in place while the transfer
    // runs.
    Abort();
    m_Body.reset();
    m_Multipart.clear();
}

// 50 of 200 expected bytes gives 0.25. With no known total it stays 0 until the request is done,
// then jumps to 1, even when it failed.
float HttpRequest::uploadProgress() const {
    if (m_ExpectedUpload > 0) return std::min(1.0f, static_cast<float>(m_UploadedBytes) / m_ExpectedUpload);
    return m_Done ? 1.0f : 0.0f;
}

float HttpRequest::downloadProgress() const {
    if (m_ExpectedDownload > 0)
        return std::min(1.0f, static_cast<float>(m_DownloadedBytes) / m_ExpectedDownload);
    return m_Done ? 1.0f : 0.0f;
}

} // namespace Engine
