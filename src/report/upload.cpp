/*
 * Posts one crash report as an HTTPS multipart form and tells what kind of failure stopped it.
 * SendFormBefore makes one attempt: Post sets up a Transfer, which owns the curl handle, the form
 * and the headers, performs it, and turns curl's code or the server's status into an outcome.
 * Failures are raised as exceptions that carry no kind, so the outcome travels beside them in a
 * reference and is set before raising. While curl runs, it calls back into the Transfer for the
 * answer, extra roots and work events, through which a cancel arrives.
 */
#include "report/upload.h"

#include "host/file_version.h"
#include "host/log.h"
#include "host/tolvex_settings.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text_fields.h"
#include "platform/text_format.h"
#include "report/descrambler.h"
#include "report/kept_trace_lines.h"
#include "report/progress_text.h"
#include "report/server_answer.h"
#include "report/system_trust.h"
#include "report/work_events.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <chrono>
#include <ctime>
#include <string>

namespace tolvex::report {

namespace {

constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/59.0.3071.115 "
    "Safari/537.36";
constexpr char kUploadPath[] = "/support/faultdumps";
constexpr char kRelayUserName[] = "kdm.proxy.user";
// Bounds both the connecting and a silence during the transfer, and is the unit UploadTimeBound
// counts in.
constexpr long kTimeoutSeconds = 60;
// The roots file of the setting TrustedCAFile is read whole; a system's whole bundle is a
// few hundred KiB.
constexpr int64_t kMaxRootsFileBytes = 16 * 1024 * 1024;

[[noreturn]] void Fail(const std::string& message, const char* class_name = "EUploadError") {
  throw Error(message, class_name);
}

void Check(CURLcode code, const char* what) {
  if (code != CURLE_OK) Fail(std::string(what) + ": " + curl_easy_strerror(code));
}

// Host names and ports only: anything else would change what the address means.
bool IsPlainHost(const std::string& text) {
  // Colon and brackets are let through for a port or an IPv6 address, as in "[::1]:8443". A slash,
  // "@" or "?" is refused, since it would move the host's end when the text is put into the
  // address. An empty name is refused too.
  if (text.empty()) return false;
  for (const char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return true;
}

// The connection of one attempt; the work-event receiver may break it.
class Transfer : public IWorkConnection {
 public:
  Transfer() : curl_(curl_easy_init()) {
    if (!curl_) Fail("The HTTP client cannot be created");
  }
  ~Transfer() override {
    // Either pointer is still null when the setup raised before it was made.
    if (headers_) curl_slist_free_all(headers_);
    if (mime_) curl_mime_free(mime_);
    curl_easy_cleanup(curl_);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Only sets a flag: the transfer ends when OnProgress next returns it to curl.
  void Disconnect() override { disconnected_ = true; }
  // The worker the work events go to from now on (none: the transfer raises none).
  void SetWorker(ISendReportWorker* worker) { worker_ = worker; }

  CURL* curl() const { return curl_; }
  curl_mime*& mime() { return mime_; }
  curl_slist*& headers() { return headers_; }
  std::string& response() { return response_; }
  std::string& extra_roots() { return extra_roots_; }

  template <typename T>
  void Set(CURLoption option, T value, const char* what) {
    Check(curl_easy_setopt(curl_, option, value), what);
  }

  // The work events: work-begin and work while the body goes out, then again while the
  // response comes in, each against its own maximum.
  int OnProgress(curl_off_t down_total, curl_off_t down_now, curl_off_t up_total, curl_off_t up_now) {
    if (worker_ && !disconnected_) {
      const bool reading = down_total > 0 || down_now > 0;
      const TWorkMode mode = reading ? wmRead : wmWrite;
      const int64_t total = reading ? down_total : up_total;
      const int64_t now = reading ? down_now : up_now;
      // A new maximum is announced on the first event, on the turn from sending to reading, and
      // when a known total changes. With 5000 bytes to send and an answer of 120, the receiver
      // gets a write begin with 5000, then a read begin with 120. An answer of unknown length
      // begins with 0 and begins again if its length becomes known.
      if (mode != mode_ || !begun_ || (total > 0 && total != total_)) {
        // While sending, a total of 0 means the size is not known yet, so the begin waits for a
        // later call.
        if (total > 0 || reading) {
          begun_ = true;
          mode_ = mode;
          total_ = total;
          SendWorkBegin(*worker_, *this, mode, total);
        }
      }
      // A stalled transfer still asks about a cancel a few times a second.
      const auto clock = std::chrono::steady_clock::now();
      // last_count_ starts at -1, so the first call reports even a count of 0.
      if (now != last_count_ || clock - last_event_ >= std::chrono::milliseconds(200)) {
        last_count_ = now;
        last_event_ = clock;
        SendWork(*worker_, *this, mode, now);
      }
    }
    // Read after the events went out, so a Disconnect made by the receiver during this very call
    // already stops the transfer.
    return disconnected_ ? 1 : 0;
  }

 private:
  CURL* curl_;
  curl_mime* mime_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::string response_;
  std::string extra_roots_;
  bool disconnected_ = false;
  ISendReportWorker* worker_ = nullptr;
  bool begun_ = false;
  TWorkMode mode_ = wmWrite;
  int64_t total_ = -1;
  int64_t last_count_ = -1;
  std::chrono::steady_clock::time_point last_event_{};
};

// Nothing may unwind through the HTTP client: an error in a handler ends the transfer.
int TransferInfo(void* self, curl_off_t dt, curl_off_t dn, curl_off_t ut, curl_off_t un) {
  try {
    return static_cast<Transfer*>(self)->OnProgress(dt, dn, ut, un);
  } catch (...) {
    // Curl reports this like a disconnect, as CURLE_ABORTED_BY_CALLBACK, so Post gives kCancelled
    // for it.
    return 1;
  }
}

// Curl takes a return other than the byte count as a write error, which IsLocalFailure counts as
// local. A body beyond the kept limit is still answered with its full size, so a long answer does
// not end the transfer.
size_t KeepResponse(char* data, size_t size, size_t count, void* self) {
  const size_t bytes = size * count;
  return KeepServerAnswer(static_cast<Transfer*>(self)->response(), data, bytes) ? bytes : 0;
}

// Adds the roots of the "TrustedCAFile" setting to the system's roots.
CURLcode AddExtraRoots(CURL* /*curl*/, void* ssl_ctx, void* self) {
  const std::string& pem = static_cast<Transfer*>(self)->extra_roots();
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  // The BIO reads the text in place without a copy, so extra_roots() must not change while it is
  // in use. The read limit of 16 MiB keeps the length within an int.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio || !store) {
    BIO_free(bio);
    return CURLE_SSL_CACERT_BADFILE;
  }
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    // The store holds a reference of its own to a root it took, so ours is released either way.
    X509_free(cert);
  }
  BIO_free(bio);
  ERR_clear_error();  // the end of the text leaves a "no start line" error behind
  // A file that yields no root fails the connection instead of quietly going on with the system's
  // roots alone.
  return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

void AddTextPart(curl_mime* mime, const char* name, const std::string& value) {
  curl_mimepart* part = curl_mime_addpart(mime);
  if (!part) Fail("The form cannot be built");
  const std::string bytes = FormFieldBytes(value);
  Check(curl_mime_name(part, name), "form part name");
  // Curl copies the data, so the local string may go when this function returns.
  Check(curl_mime_data(part, bytes.data(), bytes.size()), "form part data");
  Check(curl_mime_type(part, "text/plain"), "form part type");
  // The "binary" encoder passes the bytes on unchanged, including those above 127 that
  // FormFieldBytes makes.
  Check(curl_mime_encoder(part, "binary"), "form part encoding");
}

void BuildBody(Transfer& t, const TUploadForm& form) {
  // Handed to the Transfer at once, so its destructor frees the form when a later step raises.
  t.mime() = curl_mime_init(t.curl());
  if (!t.mime()) Fail("The form cannot be built");
  curl_mimepart* file = curl_mime_addpart(t.mime());
  if (!file) Fail("The form cannot be built");
  Check(curl_mime_name(file, "File"), "form part name");
  // Streamed from the disk while it is sent, never read whole.
  if (!platform::FileExists(form.Archive) || curl_mime_filedata(file, form.Archive.c_str()) != CURLE_OK)
    Fail("The report archive cannot be read: " + form.Archive);
  // Must follow curl_mime_filedata, which sets the part's file name from the path on disk and
  // would overwrite this one.
  Check(curl_mime_filename(file, FormFieldBytes(form.ArchiveName).c_str()), "form file name");
  Check(curl_mime_type(file, "multipart/form-data"), "form part type");
  Check(curl_mime_encoder(file, "binary"), "form part encoding");

  AddTextPart(t.mime(), "IssueDescription", form.IssueDescription);
  AddTextPart(t.mime(), "UserEmail", form.UserEmail);
  AddTextPart(t.mime(), "ExceptionCode", form.ExceptionCode);
  AddTextPart(t.mime(), "BinaryName", form.BinaryName);
  AddTextPart(t.mime(), "BinaryVersion", form.BinaryVersion);
  AddTextPart(t.mime(), "DateTime", form.DateTime);
  t.Set(CURLOPT_MIMEPOST, t.mime(), "form");
}

std::string RequiredSetting(const char* name) {
  const std::string value = host::ReadTolvexSetting(name);
  if (value.empty()) Fail(std::string("The setting ") + name + " is missing");
  return value;
}

// Starts from a direct connection and changes it only for a proxy in use. A SOCKS entry with
// UseProxy off, or an HTTP entry that gives no server name, therefore stays direct.
void ApplyProxy(Transfer& t, const TProxy* proxy) {
  // Never a proxy from the environment: the direct way is direct.
  t.Set(CURLOPT_PROXY, "", "proxy");
  // An empty list also overrides the environment's no_proxy, which could otherwise send the
  // request past the chosen proxy.
  t.Set(CURLOPT_NOPROXY, "", "proxy exceptions");
  if (!proxy) return;
  auto use_server = [&](const std::string& server, uint16_t port, curl_proxytype type) {
    if (!IsPlainHost(server)) Fail("The proxy server name is not a host name: " + server);
    t.Set(CURLOPT_PROXY, server.c_str(), "proxy");
    // Port 0 means none was given, and curl then uses a port in the server text or its own
    // default.
    if (port != 0) t.Set(CURLOPT_PROXYPORT, static_cast<long>(port), "proxy port");
    t.Set(CURLOPT_PROXYTYPE, static_cast<long>(type), "proxy type");
  };
  if (proxy->ProxyType == kvptSocks && proxy->UseProxy) {
    // With this type the proxy resolves the report server's name, so this machine needs no DNS
    // answer for it.
    use_server(proxy->ServerName, proxy->Port, CURLPROXY_SOCKS5_HOSTNAME);
    // User and password or nothing: no other method (the system's Kerberos tickets) is offered.
    long methods = CURLAUTH_NONE;
    // The relay takes a fixed user and the password from the settings; the entry's own user and
    // password are not used.
    if (proxy->ProxyCustomKind == kvpckNorvaRelay) {
      t.Set(CURLOPT_PROXYUSERNAME, kRelayUserName, "proxy user");
      t.Set(CURLOPT_PROXYPASSWORD, RequiredSetting("RelayPassword").c_str(), "proxy password");
      methods = CURLAUTH_BASIC;
    } else if (proxy->Authentication) {
      t.Set(CURLOPT_PROXYUSERNAME, proxy->UserName.c_str(), "proxy user");
      t.Set(CURLOPT_PROXYPASSWORD, proxy->Password.c_str(), "proxy password");
      methods = CURLAUTH_BASIC;
    }
    t.Set(CURLOPT_SOCKS5_AUTH, methods, "proxy authentication");
  } else if (proxy->ProxyType == kvptHttp) {
    THttpProxyParams params;
    ApplyHttpProxy(params, *proxy);
    if (params.ProxyServer.empty()) return;
    use_server(params.ProxyServer, params.ProxyPort, CURLPROXY_HTTP);
    // Asks the proxy for a CONNECT tunnel, so TLS runs from end to end with the report server.
    t.Set(CURLOPT_HTTPPROXYTUNNEL, 1L, "proxy tunnel");
    if (params.BasicAuthentication) {
      t.Set(CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC), "proxy authentication");
      t.Set(CURLOPT_PROXYUSERNAME, params.ProxyUsername.c_str(), "proxy user");
      t.Set(CURLOPT_PROXYPASSWORD, params.ProxyPassword.c_str(), "proxy password");
    }
  }
}

long TimeoutSeconds() {
  int64_t test_value = 0;
  const bool ok = platform::ParseTrimmedDecimal(host::ReadTolvexSetting(kTestOnlyTimeoutSetting), &test_value);
  // The test setting can only shorten the limit: 5 gives 5 seconds, while 0, 60, 600 or text that
  // is no number gives 60.
  return ok && test_value >= 1 && test_value < kTimeoutSeconds ? static_cast<long>(test_value) : kTimeoutSeconds;
}

// Curl's answers that say nothing about the network: the request could not even be made.
bool IsLocalFailure(CURLcode code) {
  switch (code) {
    case CURLE_FAILED_INIT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_NOT_BUILT_IN:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_READ_ERROR:
    case CURLE_WRITE_ERROR:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_FUNCTION_NOT_FOUND:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_FILESIZE_EXCEEDED:
      return true;
    default:
      return false;
  }
}

// 503 is a busy server and may pass later; 404 is a refusal. A redirect such as 302 is a refusal
// too, because Configure turns following off.
TSendOutcome OutcomeOfStatus(long status) {
  if (status >= 200 && status <= 299) return TSendOutcome::kSent;
  if (status == 408 || status == 429 || (status >= 500 && status <= 599)) return TSendOutcome::kServerBusy;
  return TSendOutcome::kRefused;
}

void Configure(Transfer& t) {
  // Keeps curl from using signals for its time-outs, which would disturb a program with several
  // threads.
  t.Set(CURLOPT_NOSIGNAL, 1L, "signals");
  t.Set(CURLOPT_USERAGENT, kUserAgent, "user agent");
  t.Set(CURLOPT_PROTOCOLS_STR, "https", "protocols");
  t.Set(CURLOPT_FOLLOWLOCATION, 0L, "redirects");
  t.Set(CURLOPT_SSLVERSION, (long)CURL_SSLVERSION_TLSv1_0 | (long)CURL_SSLVERSION_MAX_TLSv1_2, "TLS versions");
  t.Set(CURLOPT_SSL_VERIFYPEER, 1L, "peer verification");
  t.Set(CURLOPT_SSL_VERIFYHOST, 2L, "host verification");
  Check(ApplySystemTrust(t.curl()), "system roots");
  const std::string extra_roots = host::ReadTolvexSetting("TrustedCAFile");
  if (!extra_roots.empty()) {
    platform::InputFileOptions options;
    options.max_bytes = kMaxRootsFileBytes;
    platform::InputFile file = platform::ReadInputFile(extra_roots, options);
    if (!file.ok()) Fail("The file of the setting TrustedCAFile cannot be read: " + extra_roots);
    // Kept in the Transfer because AddExtraRoots reads it only later, during curl_easy_perform.
    t.extra_roots() = std::move(file.bytes);
    t.Set(CURLOPT_SSL_CTX_FUNCTION, &AddExtraRoots, "trusted roots");
    t.Set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&t), "trusted roots");
  }
  const long timeout = TimeoutSeconds();
  t.Set(CURLOPT_CONNECTTIMEOUT, timeout, "connect time-out");
  // Silence while the request is under way: less than one byte a second for that long.
  t.Set(CURLOPT_LOW_SPEED_LIMIT, 1L, "read time-out");
  // Together with the limit above, this ends a stalled transfer but not a slow one that keeps
  // moving; the deadline bounds that.
  t.Set(CURLOPT_LOW_SPEED_TIME, timeout, "read time-out");
  t.Set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1), "HTTP version");
  t.Set(CURLOPT_WRITEFUNCTION, &KeepResponse, "response");
  t.Set(CURLOPT_WRITEDATA, static_cast<void*>(&t), "response");
  // Curl does not call the progress function unless this is 0, and without that call no cancel
  // could reach the transfer.
  t.Set(CURLOPT_NOPROGRESS, 0L, "work events");
  t.Set(CURLOPT_XFERINFOFUNCTION, &TransferInfo, "work events");
  t.Set(CURLOPT_XFERINFODATA, static_cast<void*>(&t), "work events");
}

void SetHeaders(Transfer& t) {
  const std::string key = DescrambleString(RequiredSetting("UploadKey"), 2);
  if (key.empty()) Fail("The setting UploadKey gives no key");
  // Codes 33 to 126 are the visible ASCII characters. A space, line break or other control
  // character is refused, since a line break would start a new header.
  for (const char c : key)
    if (c < 33 || c > 126) Fail("The setting UploadKey gives an unusable key");
  const std::string auth = "Auth-Key: " + key;
  const std::string api = "Api-Version: " + GetApiVersion();
  // "Expect:" with no value removes the header curl may add by itself, so the body goes out
  // without waiting for a "100 Continue".
  for (const std::string& line : {auth, api, std::string("Expect:")}) {
    // A failed append returns null and leaves the old list alone, so the result is checked before
    // it replaces the list the Transfer will free.
    curl_slist* next = curl_slist_append(t.headers(), line.c_str());
    if (!next) Fail("The request headers cannot be built");
    t.headers() = next;
  }
  t.Set(CURLOPT_HTTPHEADER, t.headers(), "headers");
}

// The whole transfer ends at the deadline; a deadline already past allows no attempt.
void ApplyDeadline(Transfer& t, const TUploadDeadline& deadline, TSendOutcome& outcome) {
  if (!deadline) return;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now()).count();
  // Zero must not reach curl, where a time-out of 0 means no limit. Less than a millisecond left
  // is cut to 0 and ends here as well.
  if (left <= 0) {
    outcome = TSendOutcome::kOutOfTime;
    Fail("The time for the upload is over");
  }
  t.Set(CURLOPT_TIMEOUT_MS, static_cast<long>(left), "upload time bound");
}

// Raises on every failure, with `outcome` telling what kind of failure it was.
void Post(const TUploadForm& form, ISendReportWorker* worker, const TProxy* proxy, const TUploadDeadline& deadline,
          TSendOutcome& outcome) {
  // Runs once in the process; a failure is remembered, and each later attempt fails at the next
  // line.
  static const bool global_init = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!global_init) Fail("The HTTP client cannot be initialised");
  // The error buffer outlives the transfer handle that writes into it.
  char details[CURL_ERROR_SIZE] = {};
  Transfer t;
  Configure(t);
  // Comes before the proxy and the form, so an expired deadline ends the attempt without that
  // work. Until here `outcome` holds the caller's kFailed, which is also what a later setup error
  // leaves.
  ApplyDeadline(t, deadline, outcome);
  ApplyProxy(t, proxy);
  const std::string server = RequiredSetting("ReportServer");
  if (!IsPlainHost(server)) Fail("The setting ReportServer is not a host name: " + server);
  t.Set(CURLOPT_URL, ("https://" + server + kUploadPath).c_str(), "address");
  BuildBody(t, form);

  if (worker) {
    ShowProgressText(*worker, kMsgSending);
    // Set only now, so the worker gets no events before its text says the report is being sent.
    t.SetWorker(worker);
  }
  SetHeaders(t);

  t.Set(CURLOPT_ERRORBUFFER, details, "error text");
  const CURLcode code = curl_easy_perform(t.curl());
  if (code != CURLE_OK) {
    std::string message = curl_easy_strerror(code);
    if (code == CURLE_ABORTED_BY_CALLBACK) {
      outcome = TSendOutcome::kCancelled;
      message = "Connection closed by a cancel request";
    } else {
      outcome = IsLocalFailure(code) ? TSendOutcome::kFailed : TSendOutcome::kNoConnection;
      // The client's timer counts whole milliseconds on a clock of its own, so it may
      // end a little before the deadline by this clock: a time-out within a second of
      // the deadline is the deadline's.
      if (code == CURLE_OPERATION_TIMEDOUT && deadline &&
          std::chrono::steady_clock::now() + std::chrono::seconds(1) >= *deadline)
        outcome = TSendOutcome::kOutOfTime;
      // The buffer stays empty when curl has nothing to add to its general text.
      if (details[0]) message += std::string(": ") + details;
    }
    Fail(message, "EHttpClientError");
  }
  long status = 0;
  curl_easy_getinfo(t.curl(), CURLINFO_RESPONSE_CODE, &status);
  // Set before the next line, because ServerAnswerText raises for a status outside 200 to 299 and
  // the kind would be lost.
  outcome = OutcomeOfStatus(status);
  host::LogTraceFmt(kTraceServerResponse, {ServerAnswerText(status, t.response())});
}

}  // namespace

bool MayPassLater(TSendOutcome outcome) {
  return outcome == TSendOutcome::kNoConnection || outcome == TSendOutcome::kServerBusy ||
         outcome == TSendOutcome::kOutOfTime;
}

// Five limits for the connection and the answer, plus one for each started slice of 3,932,160
// bytes. With a limit of 60, an archive of 10,000,000 bytes has 3 slices and gets 300 + 180 = 480
// seconds; an empty or unknown size gets 300.
std::chrono::seconds UploadTimeBound(int64_t archive_bytes) {
  const long limit = TimeoutSeconds();
  constexpr int64_t kBytesPerLimit = 3840 * 1024;  // 64 KiB a second for 60 seconds
  const int64_t slices = archive_bytes > 0 ? (archive_bytes + kBytesPerLimit - 1) / kBytesPerLimit : 0;
  return std::chrono::seconds(5 * limit + slices * limit);
}

TUploadForm UploadFormOf(const TReportData& report) {
  TUploadForm form;
  form.Archive = report.FileName;
  // The server sees only the last part of the path, not the folder.
  form.ArchiveName = platform::FileNamePart(report.FileName);
  form.IssueDescription = report.Description;
  form.UserEmail = report.EMail;
  form.ExceptionCode = std::to_string(report.ExCode);
  form.BinaryName = report.ExeName;
  form.BinaryVersion = host::GetFileVersionString(report.ExeName, 4);
  form.DateTime = std::to_string(LocalWallClockAsUtcSeconds(std::time(nullptr)));
  return form;
}

TSendOutcome SendFormBefore(const TUploadForm& form, ISendReportWorker* worker, const TProxy* proxy,
                            const TUploadDeadline& deadline) {
  // The value for an error that Post raises before it knows better.
  TSendOutcome outcome = TSendOutcome::kFailed;
  try {
    Post(form, worker, proxy, deadline, outcome);
    return TSendOutcome::kSent;
  } catch (...) {
    host::LogCurrentException("SendReport");
  }
  // An exception after a good status, for example while the answer is logged, leaves kSent in
  // `outcome`; the caller must not get that from a failed call.
  return outcome == TSendOutcome::kSent ? TSendOutcome::kFailed : outcome;
}

bool SendReport(const TReportData& report, ISendReportWorker* worker, const TProxy* proxy) {
  try {
    // UploadFormOf runs outside SendFormBefore's own handler, so the outer one is needed to turn
    // its errors into false.
    return SendFormBefore(UploadFormOf(report), worker, proxy, std::nullopt) == TSendOutcome::kSent;
  } catch (...) {
    host::LogCurrentException("SendReport");
  }
  return false;
}

// Overrides only what the proxy entry fills in: an empty text or port 0 leaves the value already
// in `params`. Authentication switches Basic on even when the user name is empty.
void ApplyHttpProxy(THttpProxyParams& params, const TProxy& proxy) {
  if (!proxy.UseProxy) return;
  if (!proxy.ServerName.empty()) params.ProxyServer = proxy.ServerName;
  if (proxy.Port != 0) params.ProxyPort = proxy.Port;
  if (proxy.Authentication) {
    if (!proxy.UserName.empty()) params.ProxyUsername = proxy.UserName;
    if (!proxy.Password.empty()) params.ProxyPassword = proxy.Password;
    params.BasicAuthentication = true;
  }
}

std::string GetApiVersion() { return platform::FormatText("%d.%d", {2, 5}); }

// Gives one byte for each character: its Latin-1 code, or "?" where it has none. U+00E9 becomes
// the byte 0xE9 and U+20AC becomes "?".
std::string FormFieldBytes(std::string_view text) {
  const std::u16string units = platform::Utf16Units(text);
  std::string bytes;
  bytes.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    // Skips the low half of a pair, so U+1F600 (D83D DE00) gives one "?" and not two. `u` still
    // holds the high half, which is above 255; a lone half ends as "?" the same way.
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) ++i;  // one character
    // Control characters other than tab and line ends would reach whatever prints the
    // field (a terminal escape sequence, a NUL cutting the text short).
    const bool control = u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    bytes.push_back(u <= 255 && !control ? static_cast<char>(u) : '?');
  }
  return bytes;
}

}  // namespace tolvex::report
