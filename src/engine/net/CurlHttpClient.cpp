/*
 * Carries HTTP requests with libcurl, many at a time, without blocking. `Start` turns a request
 * into an easy handle with its options and adds it to the multi handle; `Pump` advances them all,
 * while the callbacks write headers and progress into the request and pass the body to its
 * handler. A transfer that ends goes through `Finish`, which settles the outcome, and `Release`,
 * which frees its lists and keeps or closes the handle. `transfers` shares ownership of each
 * request in flight, so its buffers outlive the transfer. The shared state has no lock, so calls
 * belong on one thread.
 */
#include "engine/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <string_view>

namespace Engine {
namespace {

std::string Trim(std::string s) {
    // Takes an unsigned char because `std::isspace` is undefined for negative values, which a
    // plain char above 127 can give.
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // `base()` of the reverse search lies just past the last character to keep, so "a b\r\n"
    // becomes "a b".
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

} // namespace

struct CurlHttpClient::Impl {
    // What libcurl points into during a transfer. It lives on the heap so these addresses hold,
    // and its two lists are freed by `Release`, not by a destructor.
    struct Transfer {
        HttpRequestPtr request;
        curl_slist* headers = nullptr;
        curl_mime* mime = nullptr;
        char errorText[CURL_ERROR_SIZE] = {};
        bool tooLarge = false;
    };

    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
    // Handles ready for reuse, at most 8; `Release` detaches them from `multi` before they get
    // here.
    std::vector<CURL*> idle;
    HttpSettings settings;

    Impl() {
        // The global setup of libcurl is per process, so it runs once however many clients are
        // made.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
    }

    ~Impl() {
        // Easy handles must leave the multi handle before it is cleaned up, so transfers go first,
        // then the idle handles, then `multi`.
        while (!transfers.empty())
            Release(transfers.begin()->first);
        for (CURL* easy : idle)
            curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }

    // Any return value other than the byte count makes libcurl end the transfer with a write
    // error; `tooLarge` tells `Finish` that the size limit was the cause.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        auto& r = *t->request;
        // Checked as bytes arrive: a chunked body announces no length to refuse up front.
        if (r.m_MaxResponseBytes > 0 && r.m_DownloadedBytes + n > r.m_MaxResponseBytes) {
            t->tooLarge = true;
            // The handler still gets what fits: with a limit of 1000 and 900 bytes counted, a
            // piece of 300 delivers 100 and ends the transfer.
            const auto room = static_cast<size_t>(r.m_MaxResponseBytes - r.m_DownloadedBytes);
            if (r.m_Handler) r.m_Handler->Receive(data, room);
            r.m_DownloadedBytes += room;
            return 0; // ends the transfer
        }
        if (r.m_Handler) r.m_Handler->Receive(data, n);
        r.m_DownloadedBytes += n;
        return n;
    }

    // Called once per header line, line ending included. The blank line that closes the headers
    // has no colon and is passed over.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string line = Trim(std::string(data, n));
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response begins (after a redirect or an interim 100): forget the last one.
            t->request->m_StatusLine = line;
            t->request->m_ResponseHeaders.clear();
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            // Splits at the first colon only, so "X-Time: 10:30" keeps "10:30" whole. When a name
            // comes twice, the later value replaces the earlier one.
            t->request->m_ResponseHeaders[Trim(line.substr(0, colon))] = Trim(line.substr(colon + 1));
        }
        return n;
    }

    static int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow) {
        auto* t = static_cast<Transfer*>(user);
        auto& r = *t->request;
        // libcurl gives a total of 0 while the size is unknown, so zeros are not stored as sizes.
        if (dlTotal > 0) r.m_ExpectedDownload = static_cast<std::uint64_t>(dlTotal);
        if (ulTotal > 0) r.m_ExpectedUpload = static_cast<std::uint64_t>(ulTotal);
        r.m_UploadedBytes = static_cast<std::uint64_t>(ulNow);
        // `OnBody` counts the same bytes, so the larger figure is kept and the progress does not
        // step back.
        if (dlNow > 0) r.m_DownloadedBytes = std::max(r.m_DownloadedBytes, static_cast<std::uint64_t>(dlNow));
        return 0;
    }

    // Marks a transport failure: the code becomes 0 even if a status had arrived. The transfer
    // itself stays in `transfers` until the caller releases it.
    void Fail(HttpRequest& r, std::string text) {
        r.m_Done = true;
        r.m_NetworkError = true;
        r.m_ResponseCode = 0;
        r.m_Error = std::move(text);
    }

    void Start(const HttpRequestPtr& request) {
        CURL* easy = nullptr;
        if (!idle.empty()) {
            easy = idle.back();
            idle.pop_back();
            // Clears the options of the last request but keeps what the handle has cached.
            curl_easy_reset(easy);
        } else {
            easy = curl_easy_init();
        }
        if (!easy) {
            Fail(*request, "Could not create a transfer");
            return;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->request = request;
        // Stays valid when the unique_ptr moves into `transfers` below, since only the pointer
        // moves. The callbacks and the error buffer depend on that.
        Transfer* t = transfer.get();
        HttpRequest& r = *request;
        const HttpSettings& s = settings;

        curl_easy_setopt(easy, CURLOPT_URL, r.m_Url.c_str());
        // libcurl may be built with other schemes, such as file, so the list is narrowed to these
        // two.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // A request that started encrypted never follows a redirect into the clear, where a
        // re-sent form would carry a password or the client secret.
        const bool secure = r.m_Url.rfind("https:", 0) == 0;
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.m_FollowRedirects ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        // Keeps libcurl from using signals for its timeouts, which would not suit a process with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 demands that the certificate's name match the host; 1 above only has the chain
        // checked.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!s.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, s.caFile.c_str());
        // At least 1 ms, because 0 would select libcurl's own default of 300 seconds.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::max(1.0, s.connectTimeoutSeconds * 1000.0)));
        // The rate limits count whole seconds; a shorter setting still waits one second.
        const bool media = r.m_Kind == HttpRequest::Kind::Media;
        // Below this rate for the whole window, libcurl gives the transfer up. A call asks for
        // just 1 byte per second, so it fails only when practically silent. The window is rounded
        // up: 2.5 s becomes 3.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, media ? std::max(1L, s.mediaMinBytesPerSecond) : 1L);
        curl_easy_setopt(
            easy, CURLOPT_LOW_SPEED_TIME,
            static_cast<long>(std::max(1.0, std::ceil(media ? s.mediaRateWindowSeconds : s.stallSeconds))));
        // Media gets no overall limit, so a long download may go on while its rate holds. A
        // setting of 0 leaves calls without a deadline too.
        if (!media && s.callDeadlineSeconds > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(s.callDeadlineSeconds * 1000.0));
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
        // Progress reports are off by default; without this line `OnProgress` is never called.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t);

        const std::string& method = r.m_Method;
        // Read here rather than through HttpRequest: the module links none of the engine.
        const bool explicitType = std::any_of(r.m_Headers.begin(), r.m_Headers.end(), [](const auto& header) {
            const std::string_view type = "content-type";
            return header.first.size() == type.size() &&
                   std::equal(type.begin(), type.end(), header.first.begin(), [](char a, char b) {
                       return a == std::tolower(static_cast<unsigned char>(b));
                   });
        });
        if (!r.m_Multipart.empty()) {
            // The form is tied to this easy handle and must stay alive until the transfer is over;
            // `Release` frees it.
            t->mime = curl_mime_init(easy);
            for (const auto& section : r.m_Multipart) {
                curl_mimepart* part = curl_mime_addpart(t->mime);
                curl_mime_data(part, reinterpret_cast<const char*>(section.data.data()), section.data.size());
                if (!section.name.empty()) curl_mime_name(part, section.name.c_str());
                if (!section.fileName.empty()) curl_mime_filename(part, section.fileName.c_str());
                if (!section.contentType.empty()) curl_mime_type(part, section.contentType.c_str());
            }
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, t->mime);
            // MIMEPOST already makes the request a POST, so only another method needs its name
            // set.
            if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        } else if (r.m_Body) {
            static const char kEmpty[] = "";
            const auto& bytes = r.m_Body->data;
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
            // libcurl does not copy these bytes: they stay in the request, which the transfer
            // keeps alive. An empty vector may give a null pointer, which libcurl would take as a
            // call to read the body elsewhere, hence the static stand-by.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                             bytes.empty() ? kEmpty : reinterpret_cast<const char*>(bytes.data()));
            if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
            if (!explicitType && !r.m_Body->contentType.empty())
                t->headers =
                    curl_slist_append(t->headers, ("Content-Type: " + r.m_Body->contentType).c_str());
            else if (!explicitType)
                t->headers = curl_slist_append(t->headers, "Content-Type:");
        } else if (method == "HEAD") {
            // Tells libcurl that no body follows the headers; with just the method name changed it
            // would wait for one.
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
            if (method == "POST") {
                // A POST without a body still has to announce a length of 0, so an empty one is
                // set.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
            }
        }
        // Waiting for "100 Continue" costs a round trip on every upload for nothing.
        t->headers = curl_slist_append(t->headers, "Expect:");
        for (const auto& [name, value] : r.m_Headers) {
            // libcurl reads "Name:" as a header to remove, so an empty value is written "Name;",
            // which sends the header with nothing in it.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t->headers = curl_slist_append(t->headers, line.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);

        // Entered before the handle is added, so that `Release` finds it and frees its lists if
        // adding fails.
        transfers.emplace(easy, std::move(transfer));
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            Fail(r, "Could not start the transfer");
            Release(easy);
        }
    }

    // Ends libcurl's use of a transfer and frees it. This may drop the last reference to the
    // request, so callers must be done with it; an unknown handle is ignored.
    void Release(CURL* easy) {
        auto it = transfers.find(easy);
        if (it == transfers.end()) return;
        // Detached first and then stripped of its pointers, so that nothing in a kept handle
        // refers to the lists and error buffer freed below.
        curl_multi_remove_handle(multi, easy);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, nullptr);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
        if (it->second->headers) curl_slist_free_all(it->second->headers);
        if (it->second->mime) curl_mime_free(it->second->mime);
        transfers.erase(it);
        // Up to 8 handles are kept; the ninth is closed.
        if (idle.size() < 8)
            idle.push_back(easy);
        else
            curl_easy_cleanup(easy);
    }

    // Settles the request from libcurl's result. The final byte counts replace the running ones,
    // and `Release` comes last because `t` and `r` live in the entry it erases.
    void Finish(CURL* easy, CURLcode result) {
        auto it = transfers.find(easy);
        if (it == transfers.end()) return;
        Transfer& t = *it->second;
        HttpRequest& r = *t.request;
        curl_off_t up = 0, down = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
        r.m_UploadedBytes = static_cast<std::uint64_t>(up);
        r.m_DownloadedBytes = static_cast<std::uint64_t>(down);
        // This covers a 404 as well: any complete answer counts as success for libcurl, so
        // `IsNetworkError()` stays false and only the error text is set.
        if (result == CURLE_OK) {
            long code = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
            r.m_ResponseCode = code;
            if (code >= 400)
                r.m_Error = r.m_StatusLine.empty() ? "HTTP " + std::to_string(code) : r.m_StatusLine;
            else if (code >= 300 && code < 400 && !r.m_FollowRedirects)
                r.m_Error = (r.m_StatusLine.empty() ? "HTTP " + std::to_string(code) : r.m_StatusLine) +
                            ": a redirect is not followed for this request";
            r.m_Done = true;
        } else if (long code = 0; t.tooLarge &&
                                  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK &&
                                  code >= 400) {
            // An error answer is still the server's answer: its status stands, its body is cut.
            r.m_ResponseCode = code;
            r.m_Error = (r.m_StatusLine.empty() ? "HTTP " + std::to_string(code) : r.m_StatusLine) +
                        " (body cut at " + std::to_string(r.m_MaxResponseBytes) + " bytes)";
            r.m_Done = true;
        } else if (t.tooLarge) {
            // A cut body with a status below 400 is a failure, since a part could pass for the
            // whole. The handler keeps the bytes it was given.
            Fail(r, "The response is larger than the " + std::to_string(r.m_MaxResponseBytes) +
                        " bytes allowed");
            r.m_Done = true;
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            Fail(r, r.m_Kind == HttpRequest::Kind::Media
                        ? "The download became too slow: " + std::string(t.errorText)
                        : "The call did not end within its deadline: " + std::string(t.errorText));
        } else {
            // The buffer has the more detailed text but may be empty; libcurl's general text for
            // the code then stands in.
            Fail(r, t.errorText[0] ? std::string(t.errorText) : std::string(curl_easy_strerror(result)));
        }
        Release(easy);
    }

    void Pump() {
        if (transfers.empty()) return;
        int running = 0;
        // Does what can be done at once on every transfer and returns; the callbacks run inside
        // this call.
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            // `Finish` detaches the handle, after which `msg` is no longer valid. Both values are
            // passed by copy, and the loop fetches a fresh message each time.
            if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
        }
    }

    // A request that is not in flight is left untouched, so aborting one that has finished keeps
    // its result.
    void Abort(HttpRequest* request) {
        for (auto& [easy, t] : transfers) {
            if (t->request.get() == request) {
                Fail(*request, "Request aborted");
                Release(easy);
                // `Release` has erased the entry the loop stands on, so the loop must not go on.
                return;
            }
        }
    }

    void AbortAll(const std::string& reason) {
        // Takes the first entry again each time, because `Release` erases it. The error is written
        // before that, while the entry still holds the request.
        while (!transfers.empty()) {
            auto it = transfers.begin();
            Fail(*it->second->request, reason);
            Release(it->first);
        }
    }
};

CurlHttpClient::CurlHttpClient() : m_Impl(std::make_unique<Impl>()) {}

CurlHttpClient::~CurlHttpClient() {
    // Requests still in flight end with an error their owners can read; no callback runs here.
    m_Impl->AbortAll("The engine stopped");
}

void CurlHttpClient::SetSettings(const HttpSettings& settings) {
    // `Impl::Start` copies these values into each handle, so transfers already running keep their
    // old limits.
    m_Impl->settings = settings;
}

HttpSettings CurlHttpClient::settings() const {
    return m_Impl->settings;
}

// The request may be done by the time this returns, for instance when no handle could be made.
// Pumping also advances the other transfers, so they may finish here too.
void CurlHttpClient::Start(const HttpRequestPtr& request) {
    m_Impl->Start(request);
    // Sends the request bytes now rather than a frame later; this never waits.
    m_Impl->Pump();
}

void CurlHttpClient::Abort(HttpRequest* request) {
    m_Impl->Abort(request);
}

void CurlHttpClient::Pump() {
    m_Impl->Pump();
}

std::size_t CurlHttpClient::activeCount() const {
    // Idle handles are not counted, and a finished request leaves the count as soon as `Finish`
    // has handled it.
    return m_Impl->transfers.size();
}

// The kept connections belong to the multi handle, so replacing it closes them. That is done only
// with no transfer attached; idle easy handles are detached and work with the new one.
void CurlHttpClient::CloseIdleConnections() {
    if (!m_Impl->transfers.empty()) return;
    curl_multi_cleanup(m_Impl->multi);
    m_Impl->multi = curl_multi_init();
}

} // namespace Engine
