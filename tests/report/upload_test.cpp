// One upload attempt against the real HTTPS collector on loopback: the request on the
// wire, byte for byte, the work events, and the answers that must count as failures.
#include "report/upload.h"

#include "host/file_version.h"
#include "support/log_file.h"
#include "support/upload_peers.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tolvex::report {
namespace {

using test::Collector;
using test::CollectorOptions;

// Adds to PeersTest what the cases below share. Its Report() hides the base version, so reports
// built in these tests carry an exception code unless a test changes it.
class Upload : public test::PeersTest {
 protected:
  TReportData Report(qint64 archive_size = 200000) const {
    TReportData r = PeersTest::Report(archive_size);
    // In decimal this is 3221225477, above the signed 32-bit maximum of 2147483647. Printed as a
    // signed number it would come out negative, and the ExceptionCode check in the wire test would
    // fail.
    r.ExCode = 0xC0000005u;
    return r;
  }
  // The host is given by name because the certificate is checked against it; the case with a
  // certificate for another host relies on that.
  static QString Server(uint16_t port) { return QStringLiteral("localhost:%1").arg(port); }
};

// Requests count from 1. Bytes that do not parse as a JSON object give an empty object, so a bad
// file shows up as failed comparisons in the caller and not as a crash.
QJsonObject RequestInfo(const Collector& c, int n) {
  return QJsonDocument::fromJson(test::ReadFileBytes(c.RequestFolder(n) + "request.json")).object();
}

// The headers of a request or part as "Name: value" lines.
QStringList Headers(const QJsonArray& headers) {
  QStringList out;
  for (const auto& h : headers) out << h.toArray()[0].toString() + ": " + h.toArray()[1].toString();
  return out;
}

// HTTP header names ignore case, so the comparison does too. The first match wins, and "(absent)"
// keeps a missing header apart from one sent with an empty value.
QString Header(const QJsonArray& headers, const QString& name) {
  for (const auto& h : headers)
    if (h.toArray()[0].toString().compare(name, Qt::CaseInsensitive) == 0) return h.toArray()[1].toString();
  return QStringLiteral("(absent)");
}

TEST_F(Upload, RequestOnTheWireCarriesEveryHeaderAndPartExactly) {
  Collector collector(dir.File(QStringLiteral("out")), Options());
  test::UploadEnvironment env(dir.Path(), Server(collector.port()), certs_->ca);
  TReportData report = Report();
  // One text covers every way a character can go: U+00C4 fits Latin-1 and stays one byte, the euro
  // sign and the two CJK characters become "?" each, CR, LF and tab pass, and the escape character
  // becomes "?". The expected bytes stand in text_parts below.
  report.Description = "\xC3\x84rger mit \xE2\x82\xAC und \xE6\x97\xA5\xE6\x9C\xAC\r\nZeile 2\t\x1B[2J";
  report.EMail = std::string();  // empty parts are sent all the same

  test::RecordingWorker worker;
  // The DateTime part holds the time of sending, which no test can know exactly. Two readings of
  // the same helper around the call give the range it must fall in.
  const int64_t before = LocalWallClockAsUtcSeconds(std::time(nullptr));
  ASSERT_TRUE(SendReport(report, &worker, nullptr)) << env.Log().join('\n').toStdString();
  const int64_t after = LocalWallClockAsUtcSeconds(std::time(nullptr));

  // Received() counts a request only once its "done" file exists, so this has to hold before the
  // stored files are read.
  ASSERT_EQ(collector.Received(), 1);
  const QJsonObject info = RequestInfo(collector, 1);
  EXPECT_EQ(info["method"].toString(), QStringLiteral("POST"));
  EXPECT_EQ(info["path"].toString(), QStringLiteral("/support/faultdumps"));
  EXPECT_EQ(info["version"].toString(), QStringLiteral("HTTP/1.1"));
  const QJsonArray headers = info["headers"].toArray();
  EXPECT_EQ(Header(headers, "User-Agent"),
            QStringLiteral("Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                           "Chrome/59.0.3071.115 Safari/537.36"));
  EXPECT_EQ(Header(headers, "Auth-Key"), QLatin1String(test::kTestUploadKey));
  EXPECT_EQ(Header(headers, "Api-Version"), QStringLiteral("2.5"));
  EXPECT_EQ(Header(headers, "Host"), Server(collector.port()));
  EXPECT_TRUE(Header(headers, "Content-Type").startsWith(QLatin1String("multipart/form-data; boundary=")));
  EXPECT_NE(Header(headers, "Content-Length"), QStringLiteral("(absent)"));
  EXPECT_FALSE(info.contains("parse_error")) << info["parse_error"].toString().toStdString();

  const QJsonArray parts = info["parts"].toArray();
  // One file part, five text parts and the date. A wrong count ends the test here, since the
  // checks below pick parts by position.
  ASSERT_EQ(parts.size(), 7);
  const QJsonObject file = parts[0].toObject();
  EXPECT_EQ(Headers(file["headers"].toArray()),
            QStringList({"Content-Disposition: form-data; name=\"File\"; filename=\"report.kvrep\"",
                         "Content-Type: multipart/form-data", "Content-Transfer-Encoding: binary"}));
  EXPECT_EQ(test::ReadFileBytes(collector.RequestFolder(1) + "part-1.bin"),
            test::ReadFileBytes(QString::fromStdString(report.FileName)));

  const QByteArray version = QString::fromStdString(host::GetFileVersionString(report.ExeName, 4)).toLatin1();
  const struct {
    const char* name;
    QByteArray bytes;
  } text_parts[] = {
      {"IssueDescription", QByteArray("\xC4rger mit ? und ??\r\nZeile 2\t?[2J")},
      {"UserEmail", QByteArray()},
      {"ExceptionCode", QByteArray("3221225477")},
      {"BinaryName", QString::fromStdString(report.ExeName).toLatin1()},
      {"BinaryVersion", version},
  };
  // Part 0 is the archive and part 6 the date, so the text parts are 1 to 5 and text_parts[i]
  // belongs to parts[i + 1]. The order on the wire is thereby checked as well.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(text_parts[i].name);
    const QJsonObject part = parts[i + 1].toObject();
    EXPECT_EQ(Headers(part["headers"].toArray()),
              QStringList({QStringLiteral("Content-Disposition: form-data; name=\"%1\"").arg(text_parts[i].name),
                           "Content-Type: text/plain", "Content-Transfer-Encoding: binary"}));
    EXPECT_EQ(test::ReadFileBytes(collector.RequestFolder(1) + part["file"].toString()), text_parts[i].bytes);
  }
  const QJsonObject date = parts[6].toObject();
  EXPECT_EQ(date["name"].toString(), QStringLiteral("DateTime"));
  // Text that is not a number converts to 0, which lies below the lower bound and so fails as it
  // must.
  const qint64 sent = test::ReadFileBytes(collector.RequestFolder(1) + date["file"].toString()).toLongLong();
  EXPECT_GE(sent, before);
  EXPECT_LE(sent, after);

  // Work events: the status text, then the upload against its own maximum.
  EXPECT_EQ(worker.texts, std::vector<QString>{QStringLiteral("Sending test...")});
  ASSERT_FALSE(worker.maxima.empty());
  // The maximum is the length of the whole body, with boundaries and part headers, and not just
  // the size of the archive.
  EXPECT_EQ(worker.maxima.front(), Header(headers, "Content-Length").toInt());
  // Progress must hit the maximum exactly at some point. It need not be the last value, because
  // the response reports its own progress afterwards.
  EXPECT_NE(std::find(worker.progress.begin(), worker.progress.end(), worker.maxima.front()), worker.progress.end());
  // Then the response ("Report accepted") against a maximum of its own.
  EXPECT_EQ(worker.maxima, std::vector<int32_t>({worker.maxima.front(), 15}));
  // "Report accepted" is 15 bytes long, so the last event says the answer was read to its end and
  // no late upload event came after it.
  EXPECT_EQ(worker.progress.back(), 15);

  const QStringList log = env.Log();
  EXPECT_GE(test::FindEntry(log, QStringLiteral("Server responce = Report accepted")), 0);
  // The key does travel in the Auth-Key header, but no log entry may repeat it.
  for (const QString& entry : log) EXPECT_FALSE(entry.contains(QLatin1String(test::kTestUploadKey)));
}

// An archive whose path is not UTF-8 (a folder named in a Latin-1 locale) is read from
// the very bytes of its path, and its name goes out with "?" for the foreign byte.
TEST_F(Upload, AnArchivePathThatIsNotUtf8IsSentAsItIs) {
  Collector collector(dir.File(QStringLiteral("out")), Options());
  test::UploadEnvironment env(dir.Path(), Server(collector.port()), certs_->ca);
  TReportData report = Report();
  // Neither byte forms a UTF-8 sequence here: 0xE9 is followed by "j" and 0xE0 by "/". A QString
  // made from this path would not give the same bytes back, so the test stays with std::string and
  // the system calls.
  const std::string folder = dir.File(QStringLiteral("d")).toStdString() + "\xE9j\xE0";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string path = folder + "/r\xE9port.kvrep";
  // The finished archive is moved, not rebuilt, so its content stays the same and only the path is
  // new.
  ASSERT_EQ(::rename(report.FileName.c_str(), path.c_str()), 0);
  report.FileName = path;

  ASSERT_TRUE(SendReport(report, nullptr, nullptr)) << env.Log().join('\n').toStdString();
  ASSERT_EQ(collector.Received(), 1);
  const QJsonArray parts = RequestInfo(collector, 1)["parts"].toArray();
  ASSERT_FALSE(parts.isEmpty());
  // Only the last component of the path is sent, so the folder's foreign bytes do not appear, and
  // the single 0xE9 in the file name turns into one "?".
  EXPECT_EQ(Header(parts[0].toObject()["headers"].toArray(), "Content-Disposition"),
            QStringLiteral("form-data; name=\"File\"; filename=\"r?port.kvrep\""));
  // Opened through the raw bytes for the same reason, to compare the stored part with the file the
  // upload had to read.
  std::ifstream sent(path, std::ios::binary);
  const std::string archive{std::istreambuf_iterator<char>(sent), std::istreambuf_iterator<char>()};
  EXPECT_EQ(test::ReadFileBytes(collector.RequestFolder(1) + "part-1.bin").toStdString(), archive);
}

TEST_F(Upload, AnswersAndPeersThatMustFail) {
  // The outcome depends on how far the attempt gets. Failing to connect, to agree on TLS or to get
  // an answer is kNoConnection; 408, 429, 500 and 503 are kServerBusy; 302, 400 and 401 are
  // kRefused. A new status belongs in this table with the group it should fall in.
  const struct {
    const char* name;
    const char* mode;
    bool tls13_only;
    int cert;  // 0 localhost, 1 other host name, 2 untrusted
    bool closed;
    const char* reason;    // in the logged error
    TSendOutcome outcome;  // whether a later attempt may succeed
  } cases[] = {
      {"TLS 1.3 only", "ok", true, 0, false, "SSL", TSendOutcome::kNoConnection},
      {"certificate for another host", "ok", false, 1, false, "subject name", TSendOutcome::kNoConnection},
      {"untrusted certificate", "ok", false, 2, false, "certificate", TSendOutcome::kNoConnection},
      {"302 is not followed", "302", false, 0, false, "status 302", TSendOutcome::kRefused},
      {"500", "500", false, 0, false, "status 500", TSendOutcome::kServerBusy},
      {"503", "503", false, 0, false, "status 503", TSendOutcome::kServerBusy},
      {"408", "408", false, 0, false, "status 408", TSendOutcome::kServerBusy},
      {"429", "429", false, 0, false, "status 429", TSendOutcome::kServerBusy},
      {"400", "400", false, 0, false, "status 400", TSendOutcome::kRefused},
      {"401", "401", false, 0, false, "status 401", TSendOutcome::kRefused},
      {"closed port", "ok", false, 0, true, "connect", TSendOutcome::kNoConnection},
      {"server stops answering", "silence", false, 0, false, "Timeout", TSendOutcome::kNoConnection},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir run;
    CollectorOptions o = Options(QString::fromLatin1(c.mode));
    o.tls13_only = c.tls13_only;
    // Certificate and key form a pair and must be replaced together, or the collector could not
    // serve TLS with them.
    if (c.cert == 1) o.cert = certs_->other_host_cert, o.key = certs_->other_host_key;
    if (c.cert == 2) o.cert = certs_->untrusted_cert, o.key = certs_->untrusted_key;
    Collector collector(run.File(QStringLiteral("out")), o);
    // For the closed port the collector still runs, but the upload is pointed at another port.
    const uint16_t port = c.closed ? test::FreePort() : collector.port();
    test::UploadEnvironment env(run.Path(), Server(port), certs_->ca);
    // The silent server is given up only when this limit runs out, so the value also sets how long
    // that case takes.
    env.SetTolvexSetting(QLatin1String(kTestOnlyTimeoutSetting), QStringLiteral("2"));
    QElapsedTimer clock;
    clock.start();
    // Called in place of SendReport because it returns the kind of failure and not just success or
    // not. Without a deadline, kOutOfTime cannot be the expected result here.
    EXPECT_EQ(SendFormBefore(UploadFormOf(Report()), nullptr, nullptr, std::nullopt), c.outcome);
    EXPECT_LT(clock.elapsed(), 30000);
    const QStringList log = env.Log();
    // The error is logged under the heading "SendReport" even when SendFormBefore is called
    // directly. The search must find an entry before it is dereferenced, hence the ASSERT that
    // follows.
    const auto failure =
        std::find_if(log.begin(), log.end(), [](const QString& e) { return e.startsWith("SendReport\r\n"); });
    ASSERT_NE(failure, log.end()) << log.join('\n').toStdString();
    EXPECT_TRUE(failure->contains(QLatin1String(c.reason), Qt::CaseInsensitive)) << failure->toStdString();
    EXPECT_EQ(test::FindEntry(log, QStringLiteral("Server responce = Report accepted")), -1);
    // The redirect target is never asked for: one request only.
    if (QLatin1String(c.mode) == QLatin1String("302")) {
      EXPECT_EQ(collector.Received(), 1);
    }
  }
}

// A server that answers a byte now and then never trips the silence limit; the deadline
// ends the transfer, and that is told apart from a silent server however close to the
// deadline the client's timer fires.
TEST_F(Upload, ADeadlineEndsADrippingTransferAsOutOfTime) {
  Collector collector(dir.File(QStringLiteral("out")), Options(QStringLiteral("drip")));
  test::UploadEnvironment env(dir.Path(), Server(collector.port()), certs_->ca);
  env.SetTolvexSetting(QLatin1String(kTestOnlyTimeoutSetting), QStringLiteral("2"));
  // Built once and sent in each round, so an attempt that was broken off must leave the form
  // usable for the next.
  const TUploadForm form = UploadFormOf(Report());
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    QElapsedTimer clock;
    clock.start();
    // The deadlines are 1500, 1537, 1574 and 1611 ms ahead. The uneven steps move the point where
    // the deadline meets the client's timer, so a result that hangs on rounding would show in one
    // of the rounds. The steady clock keeps changes of the system time out of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500 + 37 * i);
    EXPECT_EQ(SendFormBefore(form, nullptr, nullptr, deadline), TSendOutcome::kOutOfTime);
    EXPECT_LT(clock.elapsed(), 10000);
  }
  // A deadline already past allows no attempt.
  EXPECT_EQ(SendFormBefore(form, nullptr, nullptr, std::chrono::steady_clock::now()), TSendOutcome::kOutOfTime);
}

TEST_F(Upload, MissingOrBadSettingsFailWithTheirName) {
  // One working collector serves all cases, so nothing but the changed setting can stop an upload,
  // and the count after the loop covers them together.
  Collector collector(dir.File(QStringLiteral("out")), Options());
  const struct {
    const char* setting;
    const char* value;
    const char* reason;
  } cases[] = {
      {"ReportServer", "", "ReportServer is missing"},
      {"ReportServer", "localhost:1/elsewhere?", "ReportServer is not a host name"},
      {"UploadKey", "", "UploadKey is missing"},
      {"ScrambleTable", "", "ScrambleTable"},
      {"TrustedCAFile", "/nonexistent/roots.pem", "TrustedCAFile cannot be read"},
      {"TrustedCAFile", "/dev/zero", "TrustedCAFile cannot be read"},  // endless: refused, not read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    test::TempDir run;
    test::UploadEnvironment env(run.Path(), Server(collector.port()), certs_->ca);
    // Replaces a single value in an otherwise working environment, so the logged reason must name
    // that setting.
    env.SetTolvexSetting(QLatin1String(c.setting), QLatin1String(c.value));
    EXPECT_FALSE(SendReport(Report(), nullptr, nullptr));
    const QStringList log = env.Log();
    const auto failure =
        std::find_if(log.begin(), log.end(), [](const QString& e) { return e.startsWith("SendReport\r\n"); });
    ASSERT_NE(failure, log.end());
    EXPECT_TRUE(failure->contains(QLatin1String(c.reason))) << failure->toStdString();
  }
  // The settings have to be rejected before a request is completed, even where the server's
  // address itself is good.
  EXPECT_EQ(collector.Received(), 0);
}

// Noon on 2023-05-23 counted as UTC is 1684843200. In CEST, two hours ahead, that local noon comes
// 7200 seconds earlier, and in EDT, four hours behind, 14400 seconds later; all three moments must
// give the same number.
TEST(UploadHelpers, DateTimeIsTheLocalWallClockCountedAsUtc) {
  const char* old = std::getenv("TZ");
  // Copied at once, because setenv may invalidate the text getenv points to. Afterwards the old
  // pointer serves only to tell an unset TZ from an empty one.
  const std::string saved = old ? old : "";
  const struct {
    const char* zone;
    std::time_t moment;  // 2023-05-23 12:00:00 local in that zone
  } cases[] = {{"UTC0", 1684843200},
               {"CET-1CEST,M3.5.0,M10.5.0/3", 1684843200 - 7200},
               {"EST5EDT,M3.2.0,M11.1.0", 1684843200 + 4 * 3600}};
  for (const auto& c : cases) {
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    EXPECT_EQ(LocalWallClockAsUtcSeconds(c.moment), 1684843200) << c.zone;
  }
  // TZ belongs to the whole process, so it is put back for the tests that run later; a variable
  // that was not set is removed again and not left empty.
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

// U+00FF is the last character that fits in one byte and U+0100 the first that does not. The
// explicit lengths are needed because the text holds a zero byte: 17 bytes go in and 16 come out,
// since U+0080 takes two bytes in UTF-8 and one in Latin-1.
TEST(UploadHelpers, FormFieldsAreOneBytePerCharacter) {
  // A character beyond the 16-bit range (a surrogate pair) is one character: one "?".
  EXPECT_EQ(FormFieldBytes("a\xC3\xBF\xC4\x80\xF0\x9F\x98\x80z"), std::string("a\xFF??z"));
  EXPECT_EQ(FormFieldBytes(""), std::string());
  // Control characters other than tab, line feed and carriage return are "?" too; the
  // rest of Latin-1 (DEL and above) passes.
  EXPECT_EQ(FormFieldBytes(std::string("a\0b\x1B]0;x\x07\t\r\n\x1F\x7F\xC2\x80 ", 17)),
            std::string("a?b?]0;x?\t\r\n?\x7F\x80 ", 16));
  EXPECT_EQ(GetApiVersion(), "2.5");
}

// Text that is not UTF-8 (a file name in a Latin-1 locale, a cut-off sequence) gives one
// "?" for each byte that begins no complete sequence, never a dropped or a raw byte.
TEST(UploadHelpers, FormFieldsOfBytesThatAreNotUtf8) {
  // The last case shows that a bad run does not swallow what follows: F4 90 80 80 and FF give five
  // "?", then C3 A9 is a complete sequence and becomes the single byte E9.
  const struct {
    std::string text;
    std::string bytes;
  } cases[] = {
      {"r\xE9sum\xE9.kvrep", "r?sum?.kvrep"},         // Latin-1 bytes
      {"a\xE2\x82", "a??"},                           // a sequence cut off at the end
      {"\xE2\x82z", "??z"},                           // ... and in the middle
      {"\xC0\xAF\xED\xA0\x80", "?????"},              // overlong form, an encoded surrogate
      {"\xF4\x90\x80\x80\xFF\xC3\xA9", "?????\xE9"},  // beyond U+10FFFF, a stray byte
  };
  for (const auto& c : cases) EXPECT_EQ(FormFieldBytes(c.text), c.bytes) << c.text;
}

TEST(UploadHelpers, ApplyHttpProxyCopiesOnlyWhatIsSet) {
  // The flags decide, not the texts. With the first flag off nothing is copied although host and
  // user are filled in; with the second off only host and port are; with both on, basic
  // authentication is switched on even when the texts are empty.
  const struct {
    TProxy proxy;
    THttpProxyParams expected;
  } cases[] = {
      {{false, "h", 3128, true, "u", "p", kvptHttp, kvpckStandard}, {"", 0, "", "", false}},
      {{true, "h", 3128, false, "u", "p", kvptHttp, kvpckStandard}, {"h", 3128, "", "", false}},
      {{true, "h", 3128, true, "u", "p", kvptHttp, kvpckStandard}, {"h", 3128, "u", "p", true}},
      {{true, "", 0, true, "", "", kvptHttp, kvpckStandard}, {"", 0, "", "", true}},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that a field left alone shows its default and not a value from the
    // case before.
    THttpProxyParams p;
    ApplyHttpProxy(p, c.proxy);
    EXPECT_EQ(p.ProxyServer, c.expected.ProxyServer);
    EXPECT_EQ(p.ProxyPort, c.expected.ProxyPort);
    EXPECT_EQ(p.ProxyUsername, c.expected.ProxyUsername);
    EXPECT_EQ(p.ProxyPassword, c.expected.ProxyPassword);
    EXPECT_EQ(p.BasicAuthentication, c.expected.BasicAuthentication);
  }
}

}  // namespace
}  // namespace tolvex::report
