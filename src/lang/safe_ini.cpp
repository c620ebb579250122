/*
 * Turns INI text into sections held in memory and answers look-ups from them. Construction does
 * the loading: LoadFile reads the bytes, settles the encoding and decodes them, then ParseLines
 * either appends the entries (main file) or edits existing ones by name (patch file). The encoding
 * settled for the main file stays in encoding_ and also decodes the patch, so the main file has to
 * load first. Names go through Key both when stored and when looked up, which makes the comparison
 * ignore case.
 */
#include "lang/safe_ini.h"

#include "platform/ascii_text.h"
#include "platform/file_io.h"
#include "platform/paths.h"

#include <QStringDecoder>

#include <cstdint>
#include <optional>

namespace tolvex::lang {

namespace {

QString Key(const QString& name) { return name.toUpper(); }

// Adds up in 64 bits so that the range check sees the value before it could wrap: "FFFFFFFF"
// passes, "100000000" is refused at its ninth digit. An empty text is no number.
std::optional<uint32_t> ParseHexDigits(QStringView digits) {
  if (digits.isEmpty()) return std::nullopt;
  uint64_t value = 0;
  for (QChar c : digits) {
    const int d = c.isDigit() && c.unicode() < 128               ? c.unicode() - u'0'
                  : (c.toLower() >= u'a' && c.toLower() <= u'f') ? c.toLower().unicode() - u'a' + 10
                                                                 : -1;
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<uint64_t>(d);
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// An integer value of a language file: an optional sign, then decimal digits or "$" and
// hexadecimal digits; 32 bits.
std::optional<int> ParseInteger(QStringView text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  const QStringView rest = text.mid(i);
  if (rest.startsWith(u'$')) {
    const auto hex = ParseHexDigits(rest.mid(1));
    if (!hex) return std::nullopt;
    // The 32 bits are taken as a signed number, so "$FFFFFFFF" gives -1.
    const auto value = static_cast<int32_t>(*hex);
    // Negated as unsigned, because negating INT32_MIN as a signed number would overflow: "-$1F"
    // gives -31, "-$80000000" stays INT32_MIN.
    return negative ? static_cast<int>(0u - static_cast<uint32_t>(value)) : value;
  }
  if (rest.isEmpty()) return std::nullopt;
  int64_t value = 0;
  for (QChar c : rest) {
    if (c.unicode() < u'0' || c.unicode() > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
    // The sign is not applied yet, so one more than INT32_MAX may pass here: "-2147483648" is
    // valid, while "2147483648" fails the range check below. Stopping early also keeps a long row
    // of digits from overflowing the 64 bits.
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

struct Mark {
  TextEncoding encoding;
  QByteArrayView bytes;
};
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LEMark[] = "\xFF\xFE";
constexpr char kUtf16BEMark[] = "\xFE\xFF";
const Mark kMarks[] = {
    {TextEncoding::Utf8, QByteArrayView(kUtf8Mark, 3)},
    {TextEncoding::Utf16LE, QByteArrayView(kUtf16LEMark, 2)},
    {TextEncoding::Utf16BE, QByteArrayView(kUtf16BEMark, 2)},
};

QStringConverter::Encoding ConverterEncoding(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return QStringConverter::Utf8;
    case TextEncoding::Utf16LE:
      return QStringConverter::Utf16LE;
    case TextEncoding::Utf16BE:
      return QStringConverter::Utf16BE;
    // LoadFile replaces Detect before it decodes, so of these two only System reaches this
    // function from there.
    case TextEncoding::Detect:
    case TextEncoding::System:
      break;
  }
  return QStringConverter::System;
}

}  // namespace

// One section with its lines in file order. The index holds positions rather than pointers, so it
// survives the growth of the vector, but removing a line shifts the positions and calls for
// Reindex. Repeated names all stay in the lines; look-ups see the first.
struct TSafeIni::Section {
  struct Line {
    QString name;  // empty for a line without "="
    QString value;
    bool has_equals = false;
  };
  QString name;
  std::vector<Line> lines;
  QHash<QString, qsizetype> index;  // upper-cased name -> first line of that name

  const Line* Find(const QString& ident) const {
    const auto it = index.constFind(Key(ident));
    return it == index.constEnd() ? nullptr : &lines[static_cast<size_t>(*it)];
  }
  void Append(Line line) {
    if (line.has_equals) {
      const QString key = Key(line.name);
      // The position is the size before the push below, so this must run first.
      if (!index.contains(key)) index.insert(key, static_cast<qsizetype>(lines.size()));  // the first wins
    }
    lines.push_back(std::move(line));
  }
  // Rebuilds the index after a removal. With a=1, b=2, a=3, taking out the first line leaves b at
  // position 0 and a at position 1, which then answers 3.
  void Reindex() {
    index.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!lines[i].has_equals) continue;
      const QString key = Key(lines[i].name);
      if (!index.contains(key)) index.insert(key, static_cast<qsizetype>(i));
    }
  }
};

TSafeIni::TSafeIni(const QString& file_name) : TSafeIni(file_name, TextEncoding::Detect) {}

TSafeIni::TSafeIni(const QString& file_name, TextEncoding encoding, const QString& patch_file_name,
                   TSectionsFilterCallback sections_filter)
    : file_name_(file_name),
      encoding_(encoding),
      patch_file_name_(patch_file_name),
      sections_filter_(std::move(sections_filter)) {
  // Without the main file the patch has nothing to amend.
  if (file_name_.isEmpty() || !platform::FileExists(file_name_.toStdString())) return;
  // The main file comes first, since the patch is applied to the sections it leaves.
  LoadFile(file_name_, false);
  if (!patch_file_name_.isEmpty() && platform::FileExists(patch_file_name_.toStdString()))
    LoadFile(patch_file_name_, true);
}

// Defined here because destroying the unique_ptr elements needs the complete Section type, which
// the header only declares.
TSafeIni::~TSafeIni() = default;

// Both go together: the index holds bare pointers to sections that sections_ owns.
void TSafeIni::Clear() {
  section_index_.clear();
  sections_.clear();
}

void TSafeIni::LoadFile(const QString& path, bool merge) {
  // Never blocks (a FIFO) and never reads without bound: anything but a plain file of
  // sane size counts as unreadable.
  platform::InputFile file = platform::ReadInputFile(path.toStdString(), platform::InputFileOptions{});
  if (!file.ok()) {
    // An unreadable main file leaves the reader empty; an unreadable patch changes nothing.
    if (!merge) {
      Clear();
      load_error_ = QString::fromStdString(file.Why());
    }
    return;
  }
  const QByteArray bytes = QByteArray::fromStdString(file.bytes);
  if (bytes.isEmpty()) {
    // A zero-byte main file is an empty reader. A zero-byte patch file carries no
    // changes, so the main file's entries stay.
    if (!merge) Clear();
    return;
  }
  QByteArrayView body(bytes);
  if (encoding_ == TextEncoding::Detect) {
    // Stays in force when no mark matches. As this overwrites Detect, a later patch load does not
    // detect again.
    encoding_ = TextEncoding::System;
    for (const Mark& mark : kMarks) {
      if (body.startsWith(mark.bytes)) {
        encoding_ = mark.encoding;
        break;
      }
    }
  }
  // Only the mark of the encoding in use is cut. The decoder below is told to convert a leading
  // mark instead of dropping it, so one left here would become the first character of the text and
  // keep a header on the first line from being recognised.
  for (const Mark& mark : kMarks) {
    if (mark.encoding == encoding_ && body.startsWith(mark.bytes)) body = body.sliced(mark.bytes.size());
  }
  QStringDecoder decoder(ConverterEncoding(encoding_), QStringConverter::Flag::ConvertInitialBom);
  const QString text = decoder.decode(body);
  ParseLines(text, merge);
}

// The filter receives this reader while it is still loading, so it can query only what has been
// parsed so far.
bool TSafeIni::KeepSection(const QString& name) const {
  if (!sections_filter_) return true;
  try {
    return sections_filter_(*this, name);
  } catch (...) {
    return true;
  }
}

TSafeIni::Section* TSafeIni::FindSection(const QString& name) const { return section_index_.value(Key(name), nullptr); }

// A repeated header continues the section that exists, in any letter case; the name keeps the
// spelling of the first header.
TSafeIni::Section* TSafeIni::FindOrAddSection(const QString& name) {
  if (Section* existing = FindSection(name)) return existing;
  auto section = std::make_unique<Section>();
  section->name = name;
  // Stays valid when sections_ grows, because only the owning pointers move, not the Section
  // objects.
  Section* raw = section.get();
  sections_.push_back(std::move(section));
  section_index_.insert(Key(name), raw);
  return raw;
}

// Walks the text line by line, with `current` as the section that receives entries. It is null
// before the first header and within a section the filter refused, and lines met then are dropped.
void TSafeIni::ParseLines(const QString& text, bool merge) {
  if (!merge) Clear();
  Section* current = nullptr;
  const qsizetype n = text.size();
  qsizetype start = 0;
  while (start <= n) {
    qsizetype end = start;
    while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
    const QString line = QString::fromStdString(
        platform::TrimControls(QStringView(text).mid(start, end - start).toUtf8().toStdString()));
    // CR LF counts as one break: in "a=1\r\nb=2" the end moves from 3 to 4 and the next line
    // starts at 5. A lone CR or LF also ends a line.
    if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ++end;
    start = end + 1;

    // A semicolon starts a comment only at the beginning of a line; in "a=1;x" it belongs to the
    // value.
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']')) {
      const QString name = QString::fromStdString(
          platform::TrimControls(QStringView(line).mid(1, line.size() - 2).toUtf8().toStdString()));
      current = KeepSection(name) ? FindOrAddSection(name) : nullptr;
      continue;
    }
    if (!current) continue;

    // The first "=" splits the line, so "a=b=c" gives the name "a" and the value "b=c".
    const qsizetype eq = line.indexOf(u'=');
    Section::Line entry;
    if (eq >= 0) {
      entry.has_equals = true;
      entry.name = QString::fromStdString(platform::TrimControls(QStringView(line).left(eq).toUtf8().toStdString()));
      entry.value =
          QString::fromStdString(platform::TrimControls(QStringView(line).mid(eq + 1).toUtf8().toStdString()));
    }
    if (!merge) {
      current->Append(std::move(entry));
      continue;
    }
    // A patch line: an empty value (or a bare name) removes the name, a value replaces it.
    const QString name = eq >= 0 ? entry.name : line;
    const auto it = current->index.constFind(Key(name));
    if (entry.value.isEmpty()) {
      if (it != current->index.constEnd()) {
        current->lines.erase(current->lines.begin() + *it);
        // Needed before the next patch line, since the lines after the removed one have moved. It
        // also invalidates `it`.
        current->Reindex();
      }
    } else if (it != current->index.constEnd()) {
      // The line keeps its place and takes the patch's spelling of the name. The upper-cased key
      // is the same, so the index remains right.
      current->lines[static_cast<size_t>(*it)] = std::move(entry);
    } else {
      current->Append(std::move(entry));
    }
  }
}

// An entry that exists with an empty value returns that empty value, not `def`.
QString TSafeIni::ReadString(const QString& section, const QString& ident, const QString& def) const {
  const Section* s = FindSection(section);
  if (!s) return def;
  const Section::Line* line = s->Find(ident);
  return line ? line->value : def;
}

int TSafeIni::ReadInteger(const QString& section, const QString& ident, int def) const {
  // A missing entry reads as empty text, which ParseInteger refuses, so it ends in `def` too.
  const QString text = ReadString(section, ident, QString());
  // No sign may precede "0x": "-0x1F" goes to ParseInteger, fails at the "x" and gives `def`.
  if (text.size() > 2 && text.startsWith(u"0x", Qt::CaseInsensitive)) {
    const auto hex = ParseHexDigits(QStringView(text).mid(2));
    return hex ? static_cast<int32_t>(*hex) : def;
  }
  return ParseInteger(text).value_or(def);
}

void TSafeIni::ReadSection(const QString& section, QStringList& list) const {
  list.clear();
  const Section* s = FindSection(section);
  if (!s) return;
  // Taken from the lines and not from the index, so a repeated name is listed each time.
  for (const auto& line : s->lines) list.append(line.name);
}

bool TSafeIni::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

}  // namespace tolvex::lang
