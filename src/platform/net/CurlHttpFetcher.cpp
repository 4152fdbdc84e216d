#include "CurlHttpFetcher.h"

#include <curl/curl.h>

#include <memory>

namespace net
{

namespace
{

// libcurl wants its global set-up once per process, before any handle.
void ensureCurlInitialised()
{
    static const bool initialised = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)initialised;
}

struct Transfer {
    QByteArray body;
    qint64 maxBodyBytes = 0;
    bool tooLarge = false;
};

size_t collectBody(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t bytes = size * count;
    if (transfer->body.size() + qint64(bytes) > transfer->maxBodyBytes) {
        transfer->tooLarge = true;
        return 0; // aborts the transfer with CURLE_WRITE_ERROR
    }
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

struct EasyHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct MultiHandleDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};

// How long one wait for the network lasts before the caller is asked whether to go on: short
// enough that the window it keeps live never stalls noticeably.
constexpr int kWaitSliceMs = 10;
// Without a caller to ask, waits only end on activity or on one of the transfer's own limits.
constexpr int kIdleSliceMs = 1000;

struct Run {
    CURLcode result = CURLE_OK;
    bool stopped = false;
};

// Drives one easy handle through a multi handle, so that the wait happens in slices between
// which keepWaiting runs; the transfer's own time-outs and limits apply as with a plain
// perform.
Run perform(CURL* curl, const KeepWaiting& keepWaiting)
{
    std::unique_ptr<CURLM, MultiHandleDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK)
        return { CURLE_FAILED_INIT, false };
    Run run;
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            run.result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0)
            break;
        if (keepWaiting && !keepWaiting()) {
            run.stopped = true;
            break;
        }
        if (curl_multi_poll(
                multi.get(), nullptr, 0, keepWaiting ? kWaitSliceMs : kIdleSliceMs, nullptr)
            != CURLM_OK) {
            run.result = CURLE_FAILED_INIT;
            break;
        }
    }
    if (!run.stopped && running == 0) {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
                run.result = message->data.result;
        }
    }
    curl_multi_remove_handle(multi.get(), curl);
    return run;
}

bool isUnreachable(CURLcode result)
{
    return result == CURLE_OPERATION_TIMEDOUT || result == CURLE_COULDNT_CONNECT
        || result == CURLE_COULDNT_RESOLVE_HOST;
}

} // namespace

HttpResponse CurlHttpFetcher::get(const QString& url)
{
    return getWaiting(url, KeepWaiting());
}

HttpResponse CurlHttpFetcher::getWaiting(const QString& url, const KeepWaiting& keepWaiting)
{
    HttpResponse response;
    ensureCurlInitialised();
    std::unique_ptr<CURL, EasyHandleDeleter> handle(curl_easy_init());
    if (!handle) {
        response.error = QStringLiteral("The transfer could not be set up.");
        return response;
    }
    CURL* curl = handle.get();
    const QByteArray address = url.toUtf8();
    Transfer transfer;
    transfer.maxBodyBytes = mLimits.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // The address comes from a cell: never let it reach file://, ftp:// and the like, not even
    // through a redirect, and read an address without a scheme as http.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_DEFAULT_PROTOCOL, "http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(mLimits.maxRedirects));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(mLimits.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(mLimits.totalTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(mLimits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

    const Run run = perform(curl, keepWaiting);
    if (run.stopped) {
        response.stopped = true;
        response.error = QStringLiteral("The download was stopped.");
        return response;
    }
    const CURLcode result = run.result;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;

    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        response.error
            = QStringLiteral("The answer is larger than %1 bytes.").arg(mLimits.maxBodyBytes);
        return response;
    }
    if (result != CURLE_OK) {
        response.hostUnreachable = isUnreachable(result);
        response.error = errorText[0] ? QString::fromUtf8(errorText)
                                      : QString::fromUtf8(curl_easy_strerror(result));
        return response;
    }
    if (status < 200 || status > 299) {
        response.error = QStringLiteral("The server answered with status %1.").arg(status);
        return response;
    }
    response.ok = true;
    response.body = std::move(transfer.body);
    return response;
}

} // namespace net
