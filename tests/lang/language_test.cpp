#include "lang/language.h"

#include "host/settings_store.h"
#include "lang/language_code.h"
#include "lang/skin_branding.h"
#include "lang_files.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QObject>

#include <gtest/gtest.h>

// Stand-ins for the controls of a window: what counts is their Qt properties and class names.
class CaptionObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
 public:
  CaptionObject(QObject* parent, const QString& name, const QString& caption) : QObject(parent), caption_(caption) {
    // The object name is what ties a control to its text: it must equal a key in the form's
    // section, such as "btnSend".
    setObjectName(name);
  }
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption) { caption_ = caption; }

 private:
  QString caption_;
};

// Q_OBJECT gives the subclass a meta-object of its own, so its class name reads TLinkLabel and not
// CaptionObject. Without the macro the two could not be told apart by name.
class TLinkLabel : public CaptionObject {
  Q_OBJECT
 public:
  using CaptionObject::CaptionObject;
};

class TLabel : public CaptionObject {
  Q_OBJECT
 public:
  using CaptionObject::CaptionObject;
};

// Has a Hint property and no Caption, so its text can only arrive through Hint.
class TKvInfoTip : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
 public:
  TKvInfoTip(QObject* parent, const QString& name, const QString& hint) : QObject(parent), hint_(hint) {
    setObjectName(name);
  }
  QString Hint() const { return hint_; }
  void SetHint(const QString& hint) { hint_ = hint; }

 private:
  QString hint_;
};

namespace tolvex::lang {
namespace {

using test::EnvGuard;
using test::TempDir;
using test::Utf16LE;
using test::WriteFileBytes;

// A product folder with language files; the user's locale comes from LANG alone.
class ProductFolder {
 public:
  // LC_ALL and LC_MESSAGES rank before LANG, so both are emptied; a value left over from the
  // machine running the tests would otherwise decide the language.
  explicit ProductFolder(const std::string& lang)
      : lc_all_("LC_ALL", ""), lc_messages_("LC_MESSAGES", ""), lang_("LANG", lang) {}
  void Write(const QString& code, const QString& text, bool mark = true) {
    // The folder is made on the first write only. A product without any Write therefore has no
    // Languages folder at all, which the first case of the language choice test relies on.
    QDir().mkpath(dir_.File("Languages"));
    WriteFileBytes(dir_.File("Languages/" + code + ".lng"), Utf16LE(text, mark));
  }
  // A patch has the same file name as the language file it changes but lies under Skins, and it is
  // always written with a mark.
  void WritePatch(const QString& code, const QString& text) {
    QDir().mkpath(dir_.File("Skins/Languages"));
    WriteFileBytes(dir_.File("Skins/Languages/" + code + ".lng"), Utf16LE(text, true));
  }
  const QString& Path() const { return dir_.Path(); }

 private:
  TempDir dir_;
  EnvGuard lc_all_;
  EnvGuard lc_messages_;
  EnvGuard lang_;
};

// The last field is left empty on purpose: it lets a test see the built-in value step in for a
// skin that gives none.
std::optional<SkinBranding> TestSkin() { return SkinBranding{"Norvalis Guard", "Skinned Corp", "help@skin.test", ""}; }

// Takes the source away again in the destructor, so a test that leaves early through ASSERT does
// not pass its skin on to the next one.
class SkinGuard {
 public:
  SkinGuard() { SetSkinBrandingSource(&TestSkin); }
  ~SkinGuard() { SetSkinBrandingSource(nullptr); }
};

// The language part decides, so de_AT still gives de-de, except for Chinese, where the territory
// does: SG goes with zh-cn, HK and MO with zh-tw. Matching is case-sensitive, hence DE_de ends as
// en-us, and a language that is not listed does too.
TEST(LanguageCode, LocaleNamesMapToCodes) {
  const struct {
    const char* locale;
    const char* code;
  } cases[] = {
      {"de_DE.UTF-8", "de-de"},  {"de_AT", "de-de"},       {"fr_CA.UTF-8", "fr-fr"},
      {"pt_PT", "pt-br"},        {"ca_ES", "es-ca"},       {"sv_SE", "en-us"},
      {"bg_BG", "en-us"},        {"el_GR.UTF-8", "en-us"}, {"gr", "gr-gr"},
      {"zh_CN.UTF-8", "zh-cn"},  {"zh_SG", "zh-cn"},       {"zh_TW.UTF-8", "zh-tw"},
      {"zh_HK.Big5@x", "zh-tw"}, {"zh_MO", "zh-tw"},       {"C", "en-us"},
      {"C.UTF-8", "en-us"},      {"POSIX", "en-us"},       {"", "en-us"},
      {"DE_de", "en-us"},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageCodeForLocale(c.locale), c.code) << c.locale;
}

TEST(LanguageCode, SystemCodeTakesLcAllThenLcMessagesThenLang) {
  EnvGuard lang("LANG", "fr_FR.UTF-8");
  {
    EnvGuard all("LC_ALL", "");
    EnvGuard messages("LC_MESSAGES", "");
    EXPECT_EQ(SystemLanguageCode(), "fr-fr");
    // A second guard on the same variable covers the first. LANG stays French throughout, so each
    // change of result shows the higher variable winning.
    EnvGuard messages2("LC_MESSAGES", "it_IT");
    EXPECT_EQ(SystemLanguageCode(), "it-it");
    EnvGuard all2("LC_ALL", "ja_JP");
    EXPECT_EQ(SystemLanguageCode(), "ja-jp");
  }
}

// A usable code has "-" as its third character; "en", "de_de" and "x-yyyy" do not and become
// en-us. The rest is lower-cased and cut to six characters, so "ab-cdefgh" gives "ab-cde" and
// "pt-BR-x" gives "pt-br-".
TEST(LanguageCode, NormalizeLanguageCode) {
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {{"DE-AT", "de-at"}, {"es-419", "es-419"}, {"pt-BR-x", "pt-br-"}, {"en", "en-us"},
               {"", "en-us"},      {"de_de", "en-us"},   {"x-yyyy", "en-us"},   {"ab-cdefgh", "ab-cde"}};
  for (const auto& c : cases) EXPECT_EQ(NormalizeLanguageCode(c.code), c.expected) << c.code;
  EXPECT_EQ(LanguageFilePath("/opt/p", "de-de"), "/opt/p/Languages/de-de.lng");
}

// The code from the locale is tried as an exact file first, then by its language prefix, and en-us
// is the last resort even when no such file exists. With LANG de_DE and only De-AT on disk the
// answer is "De-AT"; with only fr-fr it is "en-us".
TEST(Language, ChoosesTheLanguageFromLocaleAndFiles) {
  const struct {
    const char* label;
    std::string lang;
    QStringList files;
    const char* expected;
  } cases[] = {
      {"no Languages folder", "de_DE.UTF-8", {}, "en-us"},
      {"exact file", "de_DE.UTF-8", {"de-de", "en-us"}, "de-de"},
      {"prefix search keeps the name as on disk", "de_DE.UTF-8", {"en-us", "De-AT"}, "De-AT"},
      {"other languages only", "de_DE.UTF-8", {"fr-fr"}, "en-us"},
      {"key not in the table", "el_GR.UTF-8", {"el-gr", "en-us"}, "en-us"},
      {"English by prefix", "C", {"en-gb"}, "en-gb"},
      {"Chinese territory", "zh_TW.UTF-8", {"zh-cn", "zh-tw"}, "zh-tw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ProductFolder product(c.lang);
    for (const QString& code : c.files) product.Write(code, "[x]\n");
    // No owner, the settings store switched off by the true, and no section.
    TLanguage lang(nullptr, true, QString());
    lang.SetFolder(product.Path());
    EXPECT_EQ(lang.Local(), c.expected);
    EXPECT_EQ(lang.Folder(), product.Path());
  }
  // A given code is lower-cased; a prefix file with a code without "-" is not searched.
  ProductFolder product("de_DE");
  product.Write("fr-fr", "[x]\n");
  TLanguage lang(nullptr, true, QString());
  lang.SetFolder(product.Path());
  EXPECT_EQ(lang.GetLanguage("FR-FR"), "fr-fr");
  EXPECT_EQ(FindLanguageFileByPrefix(product.Path(), "fr"), "");
  // Only the part up to "-" is compared, and without regard to case, so FR-be finds the fr-fr
  // file.
  EXPECT_EQ(FindLanguageFileByPrefix(product.Path(), "FR-be"), "fr-fr");
}

// Each key stands for one rule: labHint is empty and must fall back to English, labCaption carries
// a %s, msgOnlyGerman has no English twin, and the key with a slash must not become a message. The
// text ends inside [LabelForm], so anything appended needs a header of its own.
const QString kGerman = QStringLiteral(
    "[frmTest]\r\n"
    "labTitle=Absturz von [productname]\r\n"
    "btnSend=Jetzt senden\r\n"
    "lnkHelp=[url=cc]Kundendienst[/url]\r\n"
    "labHint=\r\n"
    "tipHelp=Hilfe\r\n"
    "labCaption=%s Fehler\r\n"
    "msgOnlyGerman=Nur deutsch\r\n"
    "/comment=not a message\r\n"
    "[LabelForm]\r\n"
    "Caption=Beschriftung\r\n");
// Holds text for the keys German leaves empty, and has btnCancel and msgLink, which German lacks.
// btnNone is in neither file.
const QString kEnglish = QStringLiteral(
    "[frmTest]\n"
    "labTitle=Crash of [productname]\n"
    "labHint=Hint in English\n"
    "btnCancel=Cancel\n"
    "msgEmptyInGerman=English text\n"
    "msgLink=See [url=cc]support[/url][eol]now\n");

// Fills a whole form once and checks each source a text can come from: patch, language file,
// English file, and the text already on the control.
TEST(Language, LocalFormFillsComponentsAndMessagesWithFallbacks) {
  SkinGuard skin;
  ProductFolder product("de_DE.UTF-8");
  // Opens [frmTest] a second time; the reader joins both parts, so the empty message counts as
  // part of the form's section.
  product.Write("de-de", kGerman + "[frmTest]\r\nmsgEmptyInGerman=\r\n");
  // Written without a mark, to show that a language file is read as UTF-16 either way.
  product.Write("en-us", kEnglish, false);
  // The first entry replaces the German text, the empty second one deletes the key.
  product.WritePatch("de-de", "[frmTest]\nbtnSend=Senden\ntipHelp=\n");

  CaptionObject form(nullptr, "frmTest", "form");
  auto* title = new CaptionObject(&form, "labTitle", "title");
  auto* panel = new QObject(&form);
  // The panel has neither caption nor entry. It is there so that btnSend is a grandchild, reached
  // only if the search goes deeper than direct children.
  panel->setObjectName("pnlMain");
  auto* send = new CaptionObject(panel, "btnSend", "send");
  auto* help = new TLinkLabel(&form, "lnkHelp", "help");
  auto* hint = new CaptionObject(&form, "labHint", "hint");
  auto* cancel = new CaptionObject(&form, "btnCancel", "cancel");
  auto* none = new CaptionObject(&form, "btnNone", "keep");
  auto* unnamed = new CaptionObject(&form, "", "unnamed");
  auto* tip = new TKvInfoTip(&form, "tipHelp", "tip");
  auto* caption = new CaptionObject(&form, "labCaption", "caption");

  TLanguage lang(&form, true, QString());
  lang.SetFolder(product.Path());
  // Set before LocalForm, to prove that loading the files leaves a message alone when they do not
  // mention it.
  lang.SetMessage("msgDefault", "built-in");
  ASSERT_TRUE(lang.LocalForm("frmTest", ""));
  EXPECT_EQ(lang.Local(), "de-de");
  EXPECT_EQ(lang.Section(), "frmTest");

  EXPECT_EQ(title->Caption(), "Absturz von Norvalis Guard");
  EXPECT_EQ(send->Caption(), "Senden");  // from the patch file, on a nested component
  // The link markup becomes an anchor, with the key "cc" as its target.
  EXPECT_EQ(help->Caption(), "<a href=\"cc\">Kundendienst</a>");
  EXPECT_EQ(hint->Caption(), "Hint in English");
  EXPECT_EQ(cancel->Caption(), "Cancel");
  EXPECT_EQ(none->Caption(), "keep");
  EXPECT_EQ(unnamed->Caption(), "unnamed");
  // English has no tipHelp either, so nothing is left to fall back to and the control keeps its
  // own text.
  EXPECT_EQ(tip->Hint(), "tip");  // the patch removed its text
  // The %s is dropped from a caption, as there is no argument to fill it: "%s Fehler" leaves "
  // Fehler" with its leading space.
  EXPECT_EQ(caption->Caption(), " Fehler");
  // labCaption serves twice: for the control of that name and for the caption of the form itself.
  EXPECT_EQ(form.Caption(), " Fehler");

  // The table holds the raw texts; look-ups process the markup with links as anchors.
  EXPECT_EQ(lang.GetMessage("labTitle", false, false), "Absturz von [productname]");
  // An entry whose name starts with "lab" also answers to the same name with "msg", in any case,
  // so labTitle is found as MSGTITLE.
  EXPECT_EQ(lang.GetMessage("MSGTITLE"), "Absturz von Norvalis Guard");
  EXPECT_EQ(lang.GetMessage("msgHint"), "Hint in English");
  EXPECT_EQ(lang.GetMessage("msgEmptyInGerman"), "English text");
  EXPECT_EQ(lang.GetMessage("msgOnlyGerman"), "Nur deutsch");
  EXPECT_EQ(lang.GetMessage("msgLink"), "See <a href=\"cc\">support</a>\rnow");
  EXPECT_EQ(lang.GetMessage("msgDefault"), "built-in");
  EXPECT_EQ(lang.GetMessage("/comment", false), "");
  EXPECT_EQ(lang.GetMessage("msgNowhere"), "");
}

// The section comes from the constructor and LocalForm is not called, so look-ups go to the files
// instead of a filled table. Links are then cut to their caption, where the look-ups after
// LocalForm give anchors.
TEST(Language, FileLookupsOnDemandGiveCaptionsAndFallBackToEnglish) {
  ProductFolder product("de_DE.UTF-8");
  product.Write("de-de", kGerman + "[frmTest]\r\nmsgEmptyInGerman=\r\n");
  product.Write("en-us", kEnglish);
  TLanguage lang(nullptr, true, "frmTest");
  lang.SetFolder(product.Path());
  EXPECT_EQ(lang.GetMessage("msgLink"), "See support\rnow");
  // The third argument turns markup processing off, so the text comes back as it stands in the
  // file.
  EXPECT_EQ(lang.GetMessage("msgLink", true, false), "See [url=cc]support[/url][eol]now");
  EXPECT_EQ(lang.GetMessage("msgEmptyInGerman"), "English text");
  // The second argument turns the English fallback off, and German has no msgLink.
  EXPECT_EQ(lang.GetMessage("msgLink", false), "");
  // The key exists in German only, but the English file is the one asked, so the default is
  // returned.
  EXPECT_EQ(lang.GetCustomString("frmTest", "msgOnlyGerman", "", lang.enIniFile(), false, false), "");
  EXPECT_EQ(lang.GetCustomString("frmTest", "absent", "fallback", nullptr, false, false), "fallback");

  // The owner being a label takes the section's "Caption".
  TLabel label(nullptr, "labOwner", "before");
  TLanguage label_lang(&label, true, QString());
  label_lang.SetFolder(product.Path());
  // The empty code means that the language is chosen from the locale, here de-de.
  ASSERT_TRUE(label_lang.LocalForm("LabelForm", ""));
  EXPECT_EQ(label.Caption(), "Beschriftung");
  EXPECT_EQ(label_lang.GetMessage("Caption"), "Beschriftung");
}

// With no file for the chosen language LocalForm returns false and leaves controls and messages as
// they were.
TEST(Language, LocalFormWithoutFilesKeepsBuiltInTexts) {
  ProductFolder product("de_DE.UTF-8");
  CaptionObject form(nullptr, "frmTest", "form");
  auto* send = new CaptionObject(&form, "btnSend", "Send now");
  TLanguage lang(&form, true, QString());
  lang.SetFolder(product.Path());
  lang.SetMessage("msgText1", "built-in text");
  EXPECT_FALSE(lang.LocalForm("frmTest", ""));
  EXPECT_EQ(lang.Local(), "en-us");
  EXPECT_EQ(send->Caption(), "Send now");
  EXPECT_EQ(lang.GetMessage("msgText1"), "built-in text");

  // Only another language's file: no file for the chosen code either.
  product.Write("fr-fr", "[frmTest]\nbtnSend=Envoyer\n");
  // The locale asks for German, which is not there, so the choice falls to en-us, which has no
  // file either. The French file is not taken in its place.
  EXPECT_FALSE(lang.LocalForm("frmTest", ""));
  // A code given explicitly is used when its file exists.
  EXPECT_TRUE(lang.LocalForm("frmTest", "FR-FR"));
  EXPECT_EQ(send->Caption(), "Envoyer");
}

TEST(Language, MessageTableDefaultsAndReset) {
  // The folder is never handed to box; the object is here for the LANG it sets.
  ProductFolder product("en_US.UTF-8");
  // The section name brings a set of built-in messages with it, ready without any file.
  TLanguage box(nullptr, true, "messagebox");
  EXPECT_EQ(box.GetMessage("msgOK"), "OK");
  EXPECT_EQ(box.GetMessage("MSGDOWNLOADHERE"), "Download different edition here");
  EXPECT_EQ(box.GetMessage("msgConnectionDelayedTitle"), "Norvalis Protection");
  EXPECT_TRUE(box.IsEnUs());

  EXPECT_TRUE(box.SetMessage("MsgOk", "Fine"));
  EXPECT_EQ(box.GetMessage("msgOK"), "Fine");
  // The third argument keeps a message that is already there. The call still returns true, so the
  // result does not tell whether the text was stored.
  EXPECT_TRUE(box.SetMessage("msgOK", "ignored", true));
  EXPECT_EQ(box.GetMessage("msgok"), "Fine");
  EXPECT_TRUE(box.SetMessage("msgNew", "added", true));
  EXPECT_EQ(box.GetMessage("msgNew"), "added");

  EXPECT_FALSE(box.Reset(true));  // the same language: nothing changes
  EXPECT_EQ(box.GetMessage("msgNew"), "added");
  // False forces the reset although the language is the same: added messages go and the changed
  // msgOK returns to its built-in text.
  EXPECT_TRUE(box.Reset(false));
  EXPECT_EQ(box.GetMessage("msgNew"), "");
  EXPECT_EQ(box.GetMessage("msgOK"), "OK");

  // Without a section there are no built-in messages, so even msgOK is empty.
  TLanguage worker(nullptr, true, QString());
  EXPECT_EQ(worker.GetMessage("msgOK"), "");
  EXPECT_EQ(SectionTypeFromName("Scan Report"), TLngSectionType::lstScanReport);
  EXPECT_EQ(SectionTypeFromName(""), TLngSectionType::lstNone);
}

TEST(Language, GetMessageFmtFallsBackToTheRawText) {
  ProductFolder product("en_US.UTF-8");
  TLanguage lang(nullptr, true, QString());
  lang.SetMessage("msgExByCode", "Code %x in %s");
  // %x gives upper-case digits, so 11 becomes "B".
  EXPECT_EQ(lang.GetMessageFmt("msgExByCode", {11, "libfoo.so"}), "Code B in libfoo.so");
  // One argument for two placeholders: the format fails as a whole and the text is returned with
  // nothing filled in.
  EXPECT_EQ(lang.GetMessageFmt("msgExByCode", {"libfoo.so"}), "Code %x in %s");
  EXPECT_EQ(lang.GetMessageFmt("msgExByCode", {}), "Code %x in %s");
  lang.SetMessage("msgBroken", "100% [eol]sure %");
  // A stray % cannot be formatted, but the fallback text has still been through the markup step,
  // so [eol] is a line break.
  EXPECT_EQ(lang.GetMessageFmt("msgBroken", {1}), "100% \rsure %");
}

// Goes through the sources of a placeholder value in turn: built-in names, the customer's settings
// file, then a skin. The file is rewritten between checks and the same TLanguage must see each new
// content.
TEST(Language, PlaceholderValuesFromSkinAndSettingsStore) {
  ProductFolder product("en_US.UTF-8");
  TempDir settings;
  EnvGuard settings_file("NORVA_SETTINGS_FILE", settings.File("settings.ini").toStdString());
  host::SetFrameworkModuleForTest(TOLVEX_PRODUCT_DIR "/qxframework.so");
  TLanguage lang(nullptr, true, QString());
  const auto value = [&lang](TParseReplacement p) { return lang.GetParseReplacementValue(p); };

  // The file exists but lacks the [CustomerCare] section, so only built-in values can come back.
  test::WriteFileBytes(settings.File("settings.ini"), "[Other]\nx=1\n");
  EXPECT_EQ(lang.GetProductDisplayName(), "");
  EXPECT_EQ(value(TParseReplacement::prCompanyName), "Norvalis");
  EXPECT_EQ(value(TParseReplacement::prBrandName), "Norvalis");
  EXPECT_EQ(value(TParseReplacement::prCloudConsoleName), "Norvalis Management Console");
  EXPECT_EQ(value(TParseReplacement::prConsoleName), "Norvalis Management Console");
  EXPECT_EQ(value(TParseReplacement::prWorkspaceName), "");

  test::WriteFileBytes(settings.File("settings.ini"), "[CustomerCare]\nCustomProductName=Acme Shield\n");
  EXPECT_EQ(lang.GetProductDisplayName(), "") << "the store is off: only a skin names the product";
  EXPECT_EQ(TLanguage(nullptr, false, QString()).GetProductDisplayName(), "Acme Shield");
  // The brand name takes the custom name even from an object whose store is off, and adds the
  // built-in brand after a slash.
  EXPECT_EQ(value(TParseReplacement::prBrandName), "Acme Shield/Norvalis");
  test::WriteFileBytes(settings.File("settings.ini"), "[CustomerCare]\nCustomProductName=Acme by NORVALIS\n");
  // The custom name already contains the brand, compared without regard to case, so it is not
  // added again.
  EXPECT_EQ(value(TParseReplacement::prBrandName), "Acme by NORVALIS");

  {
    SkinGuard skin;
    EXPECT_EQ(lang.GetProductDisplayName(), "Norvalis Guard");
    EXPECT_EQ(value(TParseReplacement::prCompanyName), "Skinned Corp");
    // The console name is put together from the company name, so a skin changes it without a field
    // of its own.
    EXPECT_EQ(value(TParseReplacement::prCloudConsoleName), "Skinned Corp Management Console");
    EXPECT_EQ(value(TParseReplacement::prSupportEmail), "help@skin.test");
    EXPECT_FALSE(value(TParseReplacement::prCloudApp).isEmpty());  // the skin's is empty: built-in
    EXPECT_EQ(lang.ParseText("[url=cc][productname][/url]", true), "<a href=\"cc\">Norvalis Guard</a>");
  }
  // The settings file lives in this test's temporary folder, so the store must not carry its state
  // over to later tests.
  host::ResetSettingsStoreForTest();
}

}  // namespace
}  // namespace tolvex::lang

#include "language_test.moc"
