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

} // namespace

HttpResponse CurlHttpFetcher::get(const QString& url)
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

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;

    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        response.error
            = QStringLiteral("The answer is larger than %1 bytes.").arg(mLimits.maxBodyBytes);
        return response;
    }
    if (result != CURLE_OK) {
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
