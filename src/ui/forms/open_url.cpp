/*
 * Builds the vendor's redirect address for a topic and opens addresses in a browser. A link that
 * doesn't name an existing file is turned into a query, the query is put into the configured
 * redirect address, and the result goes to the opener, which tries up to three ways in turn. The
 * look-ups block the caller for a bounded time, while the programs that show the page are started
 * detached. The only state shared between calls is the skin's refer value, cached behind a mutex.
 */
#include "ui/forms/open_url.h"

#include "host/file_version.h"
#include "host/log.h"
#include "host/settings_store.h"
#include "host/tolvex_settings.h"
#include "lang/language_code.h"
#include "platform/paths.h"
#include "ui/controls/style/skin_ini.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <mutex>
#include <optional>

namespace tolvex::forms {
namespace {

// Look-up commands that hang (a broken desktop set-up) do not hold up the window.
constexpr int kLookupTimeoutMs = 3000;

// Guards g_refer. The empty optional means "not read yet", which differs from a stored empty text.
std::mutex g_refer_lock;
std::optional<QString> g_refer;

// The lock is held during the read, so concurrent first callers wait and the ini is read once. A
// missing value is cached as empty text too, and QueryPair then leaves the pair out.
QString SkinRefer() {
  std::lock_guard<std::mutex> guard(g_refer_lock);
  if (!g_refer) g_refer = style::ReadSkinIniString(QStringLiteral("refer"), QStringLiteral("General"), QString());
  return *g_refer;
}

// "<name>=<encoded value>&", or nothing when the name or the value is blank.
QString QueryPair(const QString& name, const QString& value) {
  // Each pair brings its own trailing '&', so pairs can be joined without checking which ones are
  // empty. Encoding keeps a value from splitting the query: "a&b" for t gives "t=a%26b&".
  if (name.trimmed().isEmpty() || value.trimmed().isEmpty()) return {};
  return name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)) + u'&';
}

// The setting when it is an https address with exactly one "%s" and no other "%".
std::optional<QString> RedirectAddress() {
  const QString redirect = QString::fromStdString(host::ReadTolvexSetting("LinkRedirect")).trimmed();
  if (redirect.isEmpty()) {
    host::LogTrace("GetOpenURL: the setting LinkRedirect is missing");
    return std::nullopt;
  }
  const bool https = redirect.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
  if (!https || redirect.count(QLatin1String("%s")) != 1 || redirect.count(u'%') != 1) {
    host::LogTraceFmt(
        "GetOpenURL: the setting LinkRedirect is not an https address with one query "
        "placeholder: '%s'",
        {redirect.toStdString()});
    return std::nullopt;
  }
  return redirect;
}

// The trimmed standard output of a look-up command; empty when it is missing, fails or
// does not end in time.
QString LookupOutput(const QString& program, const QStringList& args) {
  if (QStandardPaths::findExecutable(program).isEmpty()) return {};
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  // With the null device as input, a command that tries to read gets end of file instead of
  // waiting for the user.
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, args);
  if (!process.waitForStarted(kLookupTimeoutMs)) return {};
  if (!process.waitForFinished(kLookupTimeoutMs)) {
    // After the kill a second bounded wait collects the process before the QProcess object is
    // destroyed.
    process.kill();
    process.waitForFinished(kLookupTimeoutMs);
    host::LogTraceFmt("OpenURL: %s did not answer in time", {program.toStdString()});
    return {};
  }
  // Output of a crashed or failed command is dropped, so an error can't pass for a browser name.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
  return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Any non-empty answer counts; the name itself is not used. The commands run one after another and
// stop at the first answer, so the worst case is three look-ups, each with its own time limits.
bool HasDefaultBrowser() {
  if (!LookupOutput(QStringLiteral("xdg-settings"), {QStringLiteral("get"), QStringLiteral("default-web-browser")})
           .isEmpty())
    return true;
  for (const char* scheme : {"x-scheme-handler/https", "x-scheme-handler/http"}) {
    if (!LookupOutput(QStringLiteral("xdg-mime"),
                      {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(scheme)})
             .isEmpty())
      return true;
  }
  return false;
}

// True means only that the program was started. Whether it later shows the page is unknown, so
// OpenURL tries no further way after it.
bool StartDetached(const QString& program, const QString& address) {
  const QString path = QStandardPaths::findExecutable(program);
  if (path.isEmpty()) return false;
  QProcess process;
  process.setProgram(path);
  process.setArguments({address});
  process.setStandardInputFile(QProcess::nullDevice());
  if (process.startDetached()) return true;
  host::LogTraceFmt("OpenURL: %s did not start", {program.toStdString()});
  return false;
}

}  // namespace

QString GetOpenURL(const QString& ui_language_code, const QString& topic) {
  const std::optional<QString> redirect = RedirectAddress();
  if (!redirect) return {};
  QString version = QString::fromStdString(host::GetFileVersionString(platform::ExecutablePath(), 2));
  if (version.isEmpty()) version = QStringLiteral("0.0");
  QString query = QueryPair(QStringLiteral("p"), QString::fromStdString(host::GetProductID(true, 0))) +
                  QueryPair(QStringLiteral("v"), version) +
                  QueryPair(QStringLiteral("l"), lang::NormalizeLanguageCode(ui_language_code)) +
                  QueryPair(QStringLiteral("t"), topic) + QueryPair(QStringLiteral("refer"), SkinRefer());
  // The last pair present leaves its '&' behind: with blank t and refer, "p=7&v=1.2&l=en&" becomes
  // "p=7&v=1.2&l=en".
  if (query.endsWith(u'&')) query.chop(1);
  QString address = *redirect;
  address.replace(QLatin1String("%s"), query);
  host::LogTraceFmt("GetOpenURL: '%s'", {address.toStdString()});
  return address;
}

TOpenWay OpenURL(const QString& address) {
  QString url = address.trimmed();
  if (url.isEmpty()) return TOpenWay::None;
  if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
      !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
    url.prepend(QLatin1String("https://"));
  // Blanks and control characters are encoded, so the browser gets one well-formed address.
  const QUrl parsed(url, QUrl::TolerantMode);
  if (!parsed.isValid()) {
    host::LogTraceFmt("OpenURL: not an address: '%s'", {url.toStdString()});
    return TOpenWay::None;
  }
  const QString encoded = parsed.toString(QUrl::FullyEncoded);
  // xdg-open is tried only after a default browser was found; if it is missing or doesn't start,
  // control falls through to the next way.
  if (HasDefaultBrowser() && StartDetached(QStringLiteral("xdg-open"), encoded)) return TOpenWay::DefaultBrowser;
  if (StartDetached(QStringLiteral("x-www-browser"), encoded)) return TOpenWay::LegacyBrowser;
  if (QDesktopServices::openUrl(parsed)) return TOpenWay::DesktopHandler;
  host::LogTraceFmt("OpenURL: no program opened '%s'", {encoded.toStdString()});
  return TOpenWay::None;
}

void OpenLinkTopic(const QString& ui_language_code, const QString& link_name) {
  QString name = link_name;
  // The size check keeps a lone quote character, which both starts and ends the text, from being
  // taken for a surrounding pair.
  if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) name = name.mid(1, name.size() - 2);
  if (!name.isEmpty() && platform::FileExists(name.toStdString())) {
    OpenURL(name);
    return;
  }
  const QString address = GetOpenURL(ui_language_code, link_name);
  if (!address.isEmpty()) OpenURL(address);
}

// Takes the same lock as SkinRefer; the next address built reads the skin ini again.
void ResetOpenUrlCachesForTest() {
  std::lock_guard<std::mutex> guard(g_refer_lock);
  g_refer.reset();
}

}  // namespace tolvex::forms
