// Web links of the windows: the vendor's redirect address with the query for a topic,
// and opening an address in the user's browser.
//
// The redirect address is the setting "LinkRedirect" (an https address with one "%s"
// for the query). Without a usable setting there is no address: GetOpenURL gives the
// empty text with a trace line, and OpenLinkTopic opens nothing.
#pragma once

#include <QString>

namespace tolvex::forms {

// The address for `topic`: the query "p=<product>&v=<major.minor>&l=<language>&t=<topic>
// &refer=<skin refer>" (pairs with an empty value left out, values percent-encoded as
// UTF-8) in place of the setting's "%s". Writes "GetOpenURL: '<address>'".
QString GetOpenURL(const QString& ui_language_code, const QString& topic);

// How OpenURL opened an address.
enum class TOpenWay {
  None,            // nothing could start
  DefaultBrowser,  // the user's default browser (xdg-open)
  LegacyBrowser,   // Debian's x-www-browser alternative
  DesktopHandler,  // the desktop's default handler (QDesktopServices)
};

// Trims the address and puts "https://" in front unless it starts with "http://" or
// "https://". Then opens it with xdg-open when xdg-settings or xdg-mime names a default
// browser, else with x-www-browser when it is on PATH, else with the desktop's handler.
// The look-ups are bounded in time; programs start without a shell and are not waited for.
TOpenWay OpenURL(const QString& address);

// A link of a window: a name that (without surrounding double quotes) names an existing
// file goes to OpenURL as it is; any other name is a topic for GetOpenURL.
void OpenLinkTopic(const QString& ui_language_code, const QString& link_name);

// Forgets the skin's "refer" value, which is otherwise read once per process.
void ResetOpenUrlCachesForTest();

}  // namespace tolvex::forms
