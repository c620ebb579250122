// The language manager: picks the language from the user's locale and the language
// files in <folder>/Languages/, keeps the message table of one section, answers
// look-ups (table, then the current language's file, then the English file), localizes
// a window's components and runs the markup processing over the texts it hands out.
//
// A window is a Qt object tree: a component's name is its objectName, its caption the
// Qt property "Caption" (declared or dynamic); labels, link labels and info tips are told
// by their class names ("TLabel", "TLinkLabel", "TKvInfoTip") in any namespace.
// Each object is used by the thread that created it.
#pragma once

#include "lang/markup.h"
#include "lang/safe_ini.h"
#include "platform/text_format.h"

#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <map>
#include <memory>

namespace tolvex::lang {

inline constexpr char kEnglishCode[] = "en-us";

// One message; name and text are fixed at creation.
class TMessagesItem {
 public:
  TMessagesItem(QString name, QString text) : name_(std::move(name)), text_(std::move(text)) {}
  const QString& Name() const { return name_; }
  const QString& Text() const { return text_; }

 private:
  const QString name_;
  const QString text_;
};

// The sections that carry built-in defaults.
enum class TLngSectionType {
  lstNone,
  lstScanReport,
  lstLogSearch,
  lstGeneral,
  lstSubscription,
  lstAboutCommon,
  lstMessageBox
};
TLngSectionType SectionTypeFromName(const QString& section);

struct TLngSectionDefaultsRec {
  TLngSectionType SectionType;
  const char16_t* MsgID;
  const char16_t* MsgText;
};

class TLanguage : public INorvaParserSource {
 public:
  // `owner` is the window whose components LocalForm localizes (may be null).
  TLanguage(QObject* owner, bool disable_settings_store, const QString& section);
  ~TLanguage() override;
  TLanguage(const TLanguage&) = delete;
  TLanguage& operator=(const TLanguage&) = delete;

  const QString& Local() const { return current_local_; }
  const QString& Folder() const { return working_dir_; }
  // Another folder holding "Languages" chooses the language anew; the table stays.
  void SetFolder(const QString& folder);
  const QString& Section() const { return section_; }

  // Chooses the language; with `only_if_changed`, does nothing (false) when it is the same.
  // Otherwise closes the files, empties the table and applies the section's defaults.
  virtual bool Reset(bool only_if_changed);
  // Reads section `form_name` into the table and the owner's components; `code` empty
  // chooses automatically. False when the language file is missing or unreadable.
  bool LocalForm(const QString& form_name, const QString& code);

  QString GetMessage(const QString& name, bool try_files = true, bool parse = true,
                     TParseReplacements* replaced = nullptr);
  // The message formatted with the arguments; the message itself when they do not fit.
  QString GetMessageFmt(const QString& name, std::initializer_list<platform::FormatArg> args, bool try_files = true);
  bool SetMessage(const QString& name, const QString& text, bool only_when_empty = false);
  // `file` null: the current language's file. Falls back to the English file.
  QString GetCustomString(const QString& section, const QString& ident, const QString& def, TLngFile* file,
                          bool is_link, bool parse, TParseReplacements* replaced = nullptr);
  QString ParseText(const QString& text, bool is_link, TParseReplacements* replaced = nullptr);
  QString GetParseReplacementValue(TParseReplacement placeholder) override;
  QString GetProductDisplayName();
  bool IsEnUs() const;
  // Closes both cached language files.
  void ClearCaches();

  // The cached files, opened on first use; null when the file cannot be opened.
  TLngFile* enIniFile();
  TLngFile* loIniFile();

  // The language for `code` (empty: automatic) given the files in Folder().
  QString GetLanguage(const QString& code);

 protected:
  virtual void SetDefaultMessages();
  // The language the user chose in the product; none while the settings store is off.
  virtual QString GetUserLanguage();

 private:
  struct CaseInsensitiveLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
  };
  std::unique_ptr<TLngFile> OpenLanguageFile(const QString& code) const;
  // The file of `code` in `cache`, opened on the first call only (`tried` remembers it).
  TLngFile* CachedLanguageFile(std::unique_ptr<TLngFile>& cache, bool& tried, const QString& code);

  std::map<QString, std::unique_ptr<TMessagesItem>, CaseInsensitiveLess> lstMessages;
  // One re-entrant lock stands for the table, file and alternative-section locks: each
  // object stays on one thread and only nested use has to be ordered.
  QRecursiveMutex lock_;
  QString current_local_;
  QString working_dir_;
  QString section_;
  QPointer<QObject> lControl;
  std::unique_ptr<TLngFile> FenIniFile;
  std::unique_ptr<TLngFile> FloIniFile;
  bool en_tried_ = false;
  bool lo_tried_ = false;
  bool FDisableSettingsStore;
};

}  // namespace tolvex::lang
