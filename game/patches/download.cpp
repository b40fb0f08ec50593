#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <algorithm>
#include <mutex>
#include <unistd.h>

#include <curl/curl.h>

#include "game/patches/install.h"
#include "game/patches/reader.h"

namespace patches {

namespace {

// A download reads at most this much, one byte past the limit, so a body
// over the limit is told apart from one exactly at it.
constexpr int64_t kDownloadReadLimit = kMaxArchiveBytes + 1;
// Requests of one download, the first included: at most four redirects.
constexpr int kMaxDownloadRequests = 5;

const vk::Error& unsafeRedirect() {
    static const vk::Error err = vk::Error::New("unsafe patch download redirect");
    return err;
}

bool startsWithHttps(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != scheme[i]) return false;
    }
    return true;
}

// One request's response as it streams in.
struct Exchange {
    const Context* ctx = nullptr;
    CURL* curl = nullptr;
    const std::string* dest = nullptr;
    const Progress* progress = nullptr;
    long status = 0;
    bool redirect = false;
    // The response being read named a next address.
    bool hasLocation = false;
    int fd = -1;
    int64_t received = 0;
    int64_t declared = -1;
    // Why a callback stopped the transfer (the response's own verdict, not
    // the client's).
    vk::Error stop;
    // The client failed because of this (kept as the cause).
    vk::Error clientCause;
};

// The headers are complete: decide what the body is for before any of it.
bool downloadHeadersDone(Exchange& x) {
    curl_easy_getinfo(x.curl, CURLINFO_RESPONSE_CODE, &x.status);
    if (x.status >= 300 && x.status < 400) {
        if (x.hasLocation) {
            x.redirect = true;
            return true;
        }
    }
    if (x.status != 200) {
        x.stop = vk::Errorf("patch download returned HTTP %d", static_cast<int64_t>(x.status));
        return false;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(x.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    x.declared = length < 0 ? -1 : static_cast<int64_t>(length);
    if (x.declared > kMaxArchiveBytes) {
        x.stop = vk::Error::New("patch download exceeds 512 MiB");
        return false;
    }
    x.fd = ::open(x.dest->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (x.fd < 0) {
        x.stop = PathError("open", *x.dest, errno);
        return false;
    }
    return true;
}

size_t downloadHeader(char* data, size_t size, size_t count, void* user) {
    Exchange& x = *static_cast<Exchange*>(user);
    const size_t n = size * count;
    const bool blank = (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
    constexpr std::string_view location = "location:";
    if (n > location.size() && std::equal(location.begin(), location.end(), data, [](char a, char b) {
            return a == ((b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : b);
        }))
        x.hasLocation = true;
    // An interim response (100 Continue) ends its headers too; only the
    // final one decides.
    if (blank) {
        long code = 0;
        curl_easy_getinfo(x.curl, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 200 && !downloadHeadersDone(x)) return 0;
    }
    return n;
}

bool writeAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, data, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

size_t downloadBody(char* data, size_t size, size_t count, void* user) {
    Exchange& x = *static_cast<Exchange*>(user);
    const size_t n = size * count;
    if (x.redirect) return n;
    if (x.ctx->Cancelled()) {
        x.stop = Canceled();
        return CURL_WRITEFUNC_ERROR;
    }
    if (x.fd < 0) return CURL_WRITEFUNC_ERROR;
    const size_t room = static_cast<size_t>(kDownloadReadLimit - x.received);
    const size_t take = n < room ? n : room;
    if (!writeAll(x.fd, data, take)) {
        x.stop = PathError("write", *x.dest, errno);
        return CURL_WRITEFUNC_ERROR;
    }
    x.received += static_cast<int64_t>(take);
    if (*x.progress) (*x.progress)("downloading", x.received, x.declared);
    if (take < n) {
        x.stop = vk::Error::New("patch download exceeds 512 MiB");
        return CURL_WRITEFUNC_ERROR;
    }
    return n;
}

int downloadTick(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    Exchange& x = *static_cast<Exchange*>(user);
    if (!x.ctx->Cancelled()) return 0;
    x.clientCause = Canceled();
    return 1;
}

void curlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlHandle {
    CURL* curl = curl_easy_init();
    ~CurlHandle() {
        if (curl != nullptr) curl_easy_cleanup(curl);
    }
};

// Runs one request; the body goes to the destination unless it redirects.
vk::Error downloadRequest(Exchange& x, const std::string& url, const Transport& transport, int64_t remainingMillis) {
    CURL* c = x.curl;
    curl_easy_reset(c);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Brimsal-Orvik/1.0");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!transport.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, transport.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(remainingMillis < 1 ? 1 : remainingMillis));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, downloadHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, downloadBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, downloadTick);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &x);
    const CURLcode code = curl_easy_perform(c);
    if (x.stop) return x.stop;
    if (code == CURLE_OK) return {};
    vk::Error cause = x.clientCause ? x.clientCause
                                    : vk::Error::New(errorText[0] != 0 ? errorText : curl_easy_strerror(code));
    return vk::Errorf("patch download failed: %w", cause);
}

vk::Error closeDownload(Exchange& x, vk::Error err) {
    if (x.fd < 0) return err;
    const int rc = ::close(x.fd);
    const int closeErrno = errno;
    x.fd = -1;
    if (!err && rc != 0) err = PathError("close", *x.dest, closeErrno);
    return err;
}

} // namespace

vk::Error download(const Context& ctx, const std::string& url, const std::string& dest, const Progress& progress,
                   const Transport& transport) {
    if (url.rfind("https://", 0) != 0) return vk::Error::New("patch download requires HTTPS");
    curlGlobalInit();
    CurlHandle handle;
    if (handle.curl == nullptr) return vk::Errorf("patch download failed: %w", vk::Error::New("cannot start the HTTP client"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(transport.timeoutMillis);
    std::string next = url;
    for (int request = 1;; ++request) {
        Exchange x;
        x.ctx = &ctx;
        x.curl = handle.curl;
        x.dest = &dest;
        x.progress = &progress;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return vk::Errorf("patch download failed: %w", vk::Error::New("timeout for the whole download reached"));
        vk::Error err = closeDownload(x, downloadRequest(x, next, transport, left.count()));
        if (err) return err;
        if (!x.redirect) {
            if (x.fd < 0 && x.status != 200) return vk::Errorf("patch download returned HTTP %d", static_cast<int64_t>(x.status));
            if (x.received > kMaxArchiveBytes) return vk::Error::New("patch download exceeds 512 MiB");
            return {};
        }
        char* location = nullptr;
        curl_easy_getinfo(handle.curl, CURLINFO_REDIRECT_URL, &location);
        next = location != nullptr ? location : "";
        if (request >= kMaxDownloadRequests || !startsWithHttps(next))
            return vk::Errorf("patch download failed: %w", unsafeRedirect());
    }
}

} // namespace patches
