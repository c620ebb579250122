/*
 * Chooses a language file and turns its entries into message texts and window captions.
 * GetLanguage settles the code from a request, the system locale and the files present, and that
 * code decides which file loIniFile opens and caches. LocalForm copies a section into the message
 * table and onto the owner's components, while GetMessage answers from the table first and from
 * the files after it. Texts with markup go through ParseText, which comes back to
 * GetParseReplacementValue for the placeholders. Whatever changes the folder or the language has
 * to drop the cached files as well.
 */
#include "lang/language.h"

#include "host/settings_store.h"
#include "lang/language_code.h"
#include "lang/skin_branding.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QVariant>

#include <set>

namespace tolvex::lang {

namespace {

const QString kEnglish = QString::fromLatin1(kEnglishCode);
// The product's own names where no skin gives them.
constexpr char16_t kSupportEmail[] = u"support@norvalis.com";
constexpr char16_t kCloudAppName[] = u"Norvalis Cloud";
constexpr char16_t kUpdateFeedName[] = u"Norvalis Update Service";

// The built-in defaults of the sections this program shows.
constexpr TLngSectionDefaultsRec kSectionDefaults[] = {
    {TLngSectionType::lstMessageBox, u"msgOK", u"OK"},
    {TLngSectionType::lstMessageBox, u"msgCancel", u"Cancel"},
    {TLngSectionType::lstMessageBox, u"msgSkip", u"Skip"},
    {TLngSectionType::lstMessageBox, u"msgYesToAll", u"Yes to all"},
    {TLngSectionType::lstMessageBox, u"msgNoToAll", u"No to all"},
    {TLngSectionType::lstMessageBox, u"msgReview", u"Review"},
    {TLngSectionType::lstMessageBox, u"msgSayThanks", u"Say thanks"},
    {TLngSectionType::lstMessageBox, u"msgMessageBoxOnPrgClose", u"On program close"},
    {TLngSectionType::lstMessageBox, u"msgMessageBoxRestart", u"Restart now"},
    {TLngSectionType::lstMessageBox, u"msgContinueAnyways", u"Continue anyways"},
    {TLngSectionType::lstMessageBox, u"msgDownloadHere", u"Download different edition here"},
    {TLngSectionType::lstMessageBox, u"msgConnectionDelayedTitle", u"[companyname] Protection"},
};

struct SectionName {
  TLngSectionType type;
  const char16_t* name;
};
constexpr SectionName kSectionNames[] = {
    {TLngSectionType::lstScanReport, u"Scan Report"},   {TLngSectionType::lstLogSearch, u"LogSearch"},
    {TLngSectionType::lstGeneral, u"General"},          {TLngSectionType::lstSubscription, u"Subscription"},
    {TLngSectionType::lstAboutCommon, u"About Common"}, {TLngSectionType::lstMessageBox, u"MessageBox"},
};

// A property added at run time is missing from the meta object, so both places are searched.
bool HasProperty(const QObject* object, const char* name) {
  return object->metaObject()->indexOfProperty(name) >= 0 || object->dynamicPropertyNames().contains(name);
}

// A label's text: its "Caption" when it has one, else Qt's "text".
const char* TextPropertyOf(const QObject* object) { return HasProperty(object, "Caption") ? "Caption" : "text"; }

// A window's caption: its "Caption" when it has one, else Qt's window title.
const char* WindowCaptionPropertyOf(const QObject* object) {
  if (HasProperty(object, "Caption")) return "Caption";
  // An object with neither property still gets "Caption": setProperty then adds it as a dynamic
  // property.
  return object->metaObject()->indexOfProperty("windowTitle") >= 0 ? "windowTitle" : "Caption";
}

// Prefers "Hint", then Qt's "toolTip"; with neither, writing "Hint" creates a dynamic property.
const char* HintPropertyOf(const QObject* object) {
  if (HasProperty(object, "Hint")) return "Hint";
  return object->metaObject()->indexOfProperty("toolTip") >= 0 ? "toolTip" : "Hint";
}

// A class name without its namespace ("tolvex::controls::TLabel" -> "TLabel").
QLatin1StringView UnqualifiedName(const QMetaObject* meta) {
  const QLatin1StringView name(meta->className());
  const qsizetype colon = name.lastIndexOf(QLatin1StringView("::"));
  return colon < 0 ? name : name.sliced(colon + 2);
}

// Whether the object's class, or a class it derives from, is named `name` in any namespace.
bool InheritsClassNamed(const QObject* object, const char* name) {
  // Walks up the superclasses by hand because QObject::inherits compares the full name, namespace
  // included.
  for (const QMetaObject* meta = object->metaObject(); meta != nullptr; meta = meta->superClass()) {
    if (UnqualifiedName(meta) == QLatin1StringView(name)) return true;
  }
  return false;
}

bool IsLabel(const QObject* object) { return object->inherits("QLabel") || InheritsClassNamed(object, "TLabel"); }
bool IsLinkLabel(const QObject* object) { return InheritsClassNamed(object, "TLinkLabel"); }
// Exactly an info tip (not a class derived from one), in any namespace.
bool IsInfoTip(const QObject* object) {
  return UnqualifiedName(object->metaObject()) == QLatin1StringView("TKvInfoTip");
}

}  // namespace

// Ignores case. An unknown section gives lstNone, which no row of kSectionDefaults carries, so
// such a section starts with an empty table.
TLngSectionType SectionTypeFromName(const QString& section) {
  for (const auto& entry : kSectionNames) {
    if (section.compare(QString::fromUtf16(entry.name), Qt::CaseInsensitive) == 0) return entry.type;
  }
  return TLngSectionType::lstNone;
}

TLanguage::TLanguage(QObject* owner, bool disable_settings_store, const QString& section)
    : working_dir_(QString::fromStdString(platform::ExecutableFolder())),
      section_(section),
      lControl(owner),
      FDisableSettingsStore(disable_settings_store) {
  // Needs working_dir_ and section_ already set. Being called from the constructor, it runs this
  // class's own GetUserLanguage and SetDefaultMessages, not the overrides of a derived class.
  Reset(false);
}

TLanguage::~TLanguage() = default;

void TLanguage::SetFolder(const QString& folder) {
  // With the delimiter added, "/opt/x" and "/opt/x/" count as the same folder, and subfolder names
  // can be appended directly.
  const QString dir = QString::fromStdString(platform::IncludeTrailingDelimiter(folder.toStdString()));
  if (dir == working_dir_) return;
  QMutexLocker lock(&lock_);
  working_dir_ = dir;
  // Files opened from the old folder must not answer for the new one.
  ClearCaches();
  // The choice depends on which files exist, so it is made again for the new folder.
  current_local_ = GetLanguage(QString());
}

QString TLanguage::GetUserLanguage() { return QString(); }

// Tries the exact file, then a file of the same language, then the system language, then English.
// For "de-at" with only "de-de.lng" present, the prefix search gives "de-de". With no German file
// it gives empty text and the system language gets its turn. The result may be "en-us" even when
// that file does not exist, so callers still have to handle a null file.
QString TLanguage::GetLanguage(const QString& code) {
  QString chosen = code.isEmpty() ? GetUserLanguage() : code.toLower();
  if (chosen.isEmpty()) chosen = SystemLanguageCode();
  if (!platform::FileExists(LanguageFilePath(working_dir_, chosen).toStdString())) {
    chosen = FindLanguageFileByPrefix(working_dir_, chosen);
  }
  if (chosen.isEmpty()) chosen = SystemLanguageCode();
  if (!chosen.isEmpty() && platform::FileExists(LanguageFilePath(working_dir_, chosen).toStdString())) return chosen;
  return kEnglish;
}

bool TLanguage::Reset(bool only_if_changed) {
  // ClearCaches and SetMessage take the same lock again below, which works only because the mutex
  // is recursive.
  QMutexLocker lock(&lock_);
  const QString code = GetLanguage(QString());
  if (only_if_changed && code.compare(current_local_, Qt::CaseInsensitive) == 0) return false;
  ClearCaches();
  lstMessages.clear();
  current_local_ = code;
  // Comes after the clearing, since the defaults would otherwise be wiped with the old messages.
  SetDefaultMessages();
  return true;
}

// Fills in the rows whose type matches the section, replacing entries of the same name. Section
// "MessageBox" gets all twelve rows; the other sections have none in the table.
void TLanguage::SetDefaultMessages() {
  const TLngSectionType type = SectionTypeFromName(section_);
  for (const auto& row : kSectionDefaults) {
    if (row.SectionType == type) SetMessage(QString::fromUtf16(row.MsgID), QString::fromUtf16(row.MsgText), false);
  }
}

std::unique_ptr<TLngFile> TLanguage::OpenLanguageFile(const QString& code) const {
  const QString path = LanguageFilePath(working_dir_, code);
  if (!platform::FileExists(path.toStdString())) return nullptr;
  // The second path becomes <folder>/Skins/Languages/<code>.lng, as LanguageFilePath adds the
  // "Languages/" part itself.
  auto file = std::make_unique<TLngFile>(path, LanguageFilePath(working_dir_ + QStringLiteral("Skins/"), code));
  // A file that cannot be read (or is not a plain file of sane size) counts as missing.
  if (!file->LoadError().isEmpty()) return nullptr;
  return file;
}

// A failed opening is remembered too, so a missing file is not looked for on every message. A file
// that appears later is noticed only after ClearCaches. The cache keeps ownership of the returned
// pointer.
TLngFile* TLanguage::CachedLanguageFile(std::unique_ptr<TLngFile>& cache, bool& tried, const QString& code) {
  QMutexLocker lock(&lock_);
  if (!tried) {
    tried = true;
    cache = OpenLanguageFile(code);
  }
  return cache.get();
}

TLngFile* TLanguage::loIniFile() { return CachedLanguageFile(FloIniFile, lo_tried_, current_local_); }

TLngFile* TLanguage::enIniFile() { return CachedLanguageFile(FenIniFile, en_tried_, kEnglish); }

// Pointers handed out by loIniFile and enIniFile become invalid here. The flags go back together
// with the files, or the next look-up would get null instead of opening them again.
void TLanguage::ClearCaches() {
  QMutexLocker lock(&lock_);
  FloIniFile.reset();
  FenIniFile.reset();
  lo_tried_ = false;
  en_tried_ = false;
}

bool TLanguage::IsEnUs() const { return current_local_.compare(kEnglish, Qt::CaseInsensitive) == 0; }

bool TLanguage::LocalForm(const QString& form_name, const QString& code) {
  QMutexLocker lock(&lock_);
  section_ = form_name;
  // The cached file belongs to the previous language, so it must go before loIniFile is asked for
  // the new one.
  ClearCaches();
  current_local_ = GetLanguage(code);

  // On this and the next false return, the section and the language have already changed, while
  // the table and the components are untouched.
  if (!QFileInfo(working_dir_ + QStringLiteral("Languages")).isDir()) return false;
  TLngFile* current = loIniFile();
  if (!current) return false;

  std::set<QString, CaseInsensitiveLess> names;
  const auto add_names = [&names, &form_name](const TLngFile& file) {
    QStringList list;
    file.ReadSection(form_name, list);
    for (const QString& name : list) {
      if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\')) continue;
      names.insert(name);  // the first spelling of a name stays
    }
  };
  add_names(*current);
  // Entries found only in the English file join the set, so an incomplete translation still fills
  // the table.
  if (!IsEnUs()) {
    TLngFile* english = enIniFile();
    if (english && english != current) add_names(*english);
  }

  // The QPointer gives null once the window is destroyed; the table is then filled without
  // touching any component.
  QObject* owner = lControl.data();
  if (owner && !names.empty()) {
    // findChildren goes through the whole tree, so components nested in panels are reached as
    // well.
    for (QObject* component : owner->findChildren<QObject*>()) {
      const QString component_name = component->objectName();
      if (component_name.isEmpty()) continue;
      if (HasProperty(component, "Caption")) {
        const bool is_link = IsLinkLabel(component);
        QString text = GetCustomString(form_name, component_name, QString(), current, is_link, true);
        if (text.isEmpty()) {
          if (TLngFile* english = enIniFile()) {
            text = GetCustomString(form_name, component_name, QString(), english, is_link, true);
          }
        }
        // Without a text the component keeps the caption it already had.
        if (!text.isEmpty()) component->setProperty("Caption", text);
      } else if (IsInfoTip(component)) {
        const QString text = GetCustomString(form_name, component_name, QString(), current, false, true);
        if (!text.isEmpty()) component->setProperty(HintPropertyOf(component), text);
      }
    }
  }

  for (const QString& name : names) {
    // Stored without parsing: GetMessage resolves the markup at each look-up, so its placeholders
    // take the values valid at that moment.
    const QString text = GetCustomString(form_name, name, QString(), current, false, false);
    // An entry left empty in every file keeps the built-in text instead of blanking it.
    if (text.isEmpty()) continue;
    if (name.compare(u"Caption", Qt::CaseInsensitive) == 0 && owner && IsLabel(owner)) {
      owner->setProperty(TextPropertyOf(owner), text);
    } else if (name.startsWith(u"lab", Qt::CaseInsensitive)) {
      // Label entries can also be looked up as messages: "labTitle" is stored as "msgTitle" here
      // and under its own name below.
      SetMessage(QStringLiteral("msg") + name.mid(3), text, false);
    }
    SetMessage(name, text, false);
  }

  // Runs after the component loop so that it sees the localized label. A text such as "About %s"
  // is formatted with an empty argument and becomes both the label's text and the window's
  // caption. If formatting fails, both stay as they are.
  if (owner) {
    if (QObject* caption = owner->findChild<QObject*>(QStringLiteral("labCaption"))) {
      const char* property = TextPropertyOf(caption);
      const QString text = caption->property(property).toString();
      if (text.contains(u"%s")) {
        // The product's own name would fill the gap; with the settings store off it is empty.
        if (const auto formatted = platform::TryFormatText(text.toStdString(), {std::string()})) {
          caption->setProperty(property, QString::fromStdString(*formatted));
          owner->setProperty(WindowCaptionPropertyOf(owner), QString::fromStdString(*formatted));
        }
      }
    }
  }
  return true;
}

QString TLanguage::GetCustomString(const QString& section, const QString& ident, const QString& def, TLngFile* file,
                                   bool is_link, bool parse, TParseReplacements* replaced) {
  QMutexLocker lock(&lock_);
  TLngFile* source = file ? file : loIniFile();
  QString value = source ? source->ReadString(section, ident, def) : def;
  // An empty value counts like a missing one and leads to the English file. Comparing with `file`
  // avoids reading the same file twice when the caller passed the English one.
  if (value.isEmpty() && !IsEnUs()) {
    TLngFile* english = enIniFile();
    if (english && english != file) value = english->ReadString(section, ident, def);
  }
  // Markup starts with "[", so plain texts skip the parser.
  if (parse && value.contains(u'[')) value = ParseText(value, is_link, replaced);
  return value;
}

QString TLanguage::GetMessage(const QString& name, bool try_files, bool parse, TParseReplacements* replaced) {
  QMutexLocker lock(&lock_);
  const auto it = lstMessages.find(name);
  // A table entry wins even when its text is empty; the files are asked only when the name is
  // absent.
  if (it != lstMessages.end()) {
    const QString text = it->second->Text();
    return parse && text.contains(u'[') ? ParseText(text, true, replaced) : text;
  }
  if (try_files) return GetCustomString(section_, name, QString(), nullptr, false, parse, replaced);
  return QString();
}

// Markup is resolved before the arguments go in, so brackets inside an argument stay literal.
QString TLanguage::GetMessageFmt(const QString& name, std::initializer_list<platform::FormatArg> args, bool try_files) {
  return QString::fromStdString(platform::FormatText(GetMessage(name, try_files, true).toStdString(), args));
}

bool TLanguage::SetMessage(const QString& name, const QString& text, bool only_when_empty) {
  QMutexLocker lock(&lock_);
  // The check covers the files as well as the table, so a text in a language file also blocks the
  // new one. The result is true either way.
  if (only_when_empty && !GetMessage(name, true, true).isEmpty()) return true;
  // emplace would leave an existing entry alone, and a message cannot be altered, so the old one
  // is removed first.
  lstMessages.erase(name);
  lstMessages.emplace(name, std::make_unique<TMessagesItem>(name, text));
  return true;
}

QString TLanguage::ParseText(const QString& text, bool is_link, TParseReplacements* replaced) {
  return ParseMarkup(text, this, is_link, replaced);
}

QString TLanguage::GetProductDisplayName() {
  // A skin decides the name even when its own product name is empty.
  if (const auto skin = CurrentSkinBranding()) return skin->product_name;
  // With the settings store off there is no other source: the name stays empty.
  if (FDisableSettingsStore) return QString();
  return QString::fromStdString(host::stReadString("CustomerCare", "CustomProductName"));
}

QString TLanguage::GetParseReplacementValue(TParseReplacement placeholder) {
  const auto skin = CurrentSkinBranding();
  // Takes the skin's field only when a skin exists and the field is filled, otherwise the built-in
  // text.
  const auto skin_or = [&skin](QString SkinBranding::*field, const char16_t* fallback) {
    return skin && !((*skin).*field).isEmpty() ? (*skin).*field : QString::fromUtf16(fallback);
  };
  const QString company = skin_or(&SkinBranding::company_name_lng, kMakerName);
  switch (placeholder) {
    case TParseReplacement::prProductName:
      return GetProductDisplayName();
    case TParseReplacement::prCompanyName:
      return company;
    case TParseReplacement::prConsoleName:
      return QStringLiteral("Norvalis Management Console");
    case TParseReplacement::prCloudConsoleName:
      // Follows the skin: company "Acme" gives "Acme Management Console". The console name above
      // is fixed.
      return company + QStringLiteral(" Management Console");
    case TParseReplacement::prWorkspaceName:
      return QString();
    case TParseReplacement::prSupportEmail:
      return skin_or(&SkinBranding::support_email, kSupportEmail);
    case TParseReplacement::prCloudApp:
      return skin_or(&SkinBranding::cloud_app_name, kCloudAppName);
    case TParseReplacement::prUpdateFeed:
      return QString::fromUtf16(kUpdateFeedName);
    case TParseReplacement::prBrandName: {
      const QString custom = QString::fromStdString(host::stReadString("CustomerCare", "CustomProductName"));
      return custom.isEmpty() ? company : CustomNameWithMaker(custom);
    }
  }
  return QString();
}

}  // namespace tolvex::lang
