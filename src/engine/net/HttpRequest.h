#pragma once

#include "engine/net/MultipartSection.h"
#include "engine/net/ResponseHandler.h"
#include "engine/net/UploadBody.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

// One HTTP exchange: what to send, and (once sent) its progress and response. Requests are
// shared between the sender and the client that carries them, so a finished request stays
// readable for as long as anybody holds it.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // The URL is kept (and sent) with what a URL cannot hold percent-encoded.
    explicit HttpRequest(std::string url, std::string method = "GET");

    static std::shared_ptr<HttpRequest> Get(const std::string& url);
    // URL-encoded fields in the given order; no fields gives an empty body.
    static std::shared_ptr<HttpRequest> PostForm(const std::string& url, const Fields& fields);
    static std::shared_ptr<HttpRequest> PostMultipart(const std::string& url,
                                                      std::vector<MultipartSection> parts);

    const std::string& url() const { return m_Url; }
    const std::string& method() const { return m_Method; }
    void SetMethod(std::string method) { m_Method = std::move(method); }

    // One value per name (names compare without letter case); an explicit "Content-Type" wins
    // over the body's own.
    void SetRequestHeader(const std::string& name, const std::string& value);
    std::optional<std::string> GetRequestHeader(const std::string& name) const;
    const Fields& requestHeaders() const { return m_Headers; }

    // Replaces any form or multipart body.
    void SetUploadBody(UploadBody body);
    const std::optional<UploadBody>& uploadBody() const { return m_Body; }
    const std::vector<MultipartSection>& multipartSections() const { return m_Multipart; }

    // How the transfer is bounded in time (see HttpSettings): a call by an overall
    // deadline, a media download by a minimum rate.
    enum class Kind { Call, Media };
    void SetKind(Kind kind) { m_Kind = kind; }
    Kind kind() const { return m_Kind; }
    // A body larger than this ends the transfer with an error; 0 is no limit.
    void SetMaxResponseBytes(std::uint64_t bytes) { m_MaxResponseBytes = bytes; }
    std::uint64_t maxResponseBytes() const { return m_MaxResponseBytes; }
    // Off for requests that carry credentials: a redirect would send them (and
    // the form) to wherever it points. A redirect answer then ends the request.
    void SetFollowRedirects(bool follow) { m_FollowRedirects = follow; }
    bool IsFollowingRedirects() const { return m_FollowRedirects; }

    void SetResponseHandler(ResponseHandlerPtr handler) { m_Handler = std::move(handler); }
    const ResponseHandlerPtr& responseHandler() const { return m_Handler; }

    // Hands the request to the engine's HTTP client; it advances once per frame. A request is
    // sent once; a second call does nothing.
    void Send();
    // Ends a transfer in flight with the error "Request aborted".
    void Abort();
    // Aborts when in flight and drops the body buffers.
    void Dispose();

    bool IsSent() const { return m_Sent; }
    bool IsDone() const { return m_Done; }
    // 0 when no complete response arrived.
    long responseCode() const { return m_ResponseCode; }
    const std::map<std::string, std::string>& responseHeaders() const { return m_ResponseHeaders; }
    // The client's error text: the transport failure, or the status line of an answer of 400
    // or above ("HTTP/1.1 404 Not Found"); empty otherwise.
    const std::string& error() const { return m_Error; }
    bool IsNetworkError() const { return m_NetworkError; }

    float uploadProgress() const;
    float downloadProgress() const;
    std::uint64_t uploadedBytes() const { return m_UploadedBytes; }
    std::uint64_t downloadedBytes() const { return m_DownloadedBytes; }
    std::uint64_t expectedDownloadBytes() const { return m_ExpectedDownload; }
    std::uint64_t expectedUploadBytes() const { return m_ExpectedUpload; }

private:
    friend class CurlHttpClient;
    friend class ModuleHttpClient;

    std::string m_Url;
    std::string m_Method;
    Fields m_Headers;
    std::optional<UploadBody> m_Body;
    std::vector<MultipartSection> m_Multipart;
    ResponseHandlerPtr m_Handler;
    Kind m_Kind = Kind::Call;
    std::uint64_t m_MaxResponseBytes = 0;
    bool m_FollowRedirects = true;

    bool m_Sent = false;
    bool m_Done = false;
    bool m_NetworkError = false;
    long m_ResponseCode = 0;
    std::string m_StatusLine;
    std::map<std::string, std::string> m_ResponseHeaders;
    std::string m_Error;
    std::uint64_t m_UploadedBytes = 0;
    std::uint64_t m_DownloadedBytes = 0;
    std::uint64_t m_ExpectedUpload = 0;
    std::uint64_t m_ExpectedDownload = 0;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

} // namespace Engine
