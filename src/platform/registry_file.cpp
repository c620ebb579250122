#include "platform/registry_file.h"

#include "platform/file_io.h"

#include <QFile>
#include <QStringDecoder>

#include <cstdlib>

namespace tolvex::platform {

namespace {

QString DecodeText(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xFE")) {
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    return decoder.decode(bytes.mid(2));
  }
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  return QString::fromUtf8(bytes);
}

QString StripRoot(const QString& path, bool* ok) {
  static const char* const kRoots[] = {"HKEY_LOCAL_MACHINE",
                                       "HKEY_CURRENT_USER",
                                       "HKEY_CLASSES_ROOT",
                                       "HKEY_USERS",
                                       "HKEY_CURRENT_CONFIG",
                                       "HKLM",
                                       "HKCU"};
  for (const char* root : kRoots) {
    const QString r = QString::fromLatin1(root);
    if (path.compare(r, Qt::CaseInsensitive) == 0) {
      *ok = true;
      return {};
    }
    if (path.startsWith(r + u'\\', Qt::CaseInsensitive)) {
      *ok = true;
      return path.mid(r.size() + 1);
    }
  }
  *ok = false;
  return {};
}

// Reads a quoted string starting at text[pos] == '"'; returns the position after the
// closing quote or -1. Escapes are \\ and \".
qsizetype ReadQuoted(const QString& text, qsizetype pos, QString* out) {
  out->clear();
  for (qsizetype i = pos + 1; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\\') {
      if (i + 1 >= text.size()) return -1;
      out->append(text[++i]);
    } else if (c == u'"') {
      return i + 1;
    } else {
      out->append(c);
    }
  }
  return -1;
}

bool ParseData(const QString& data, RegValue* value) {
  if (data.startsWith(u'"')) {
    QString text;
    const qsizetype end = ReadQuoted(data, 0, &text);
    if (end != data.size()) return false;
    value->type = RegValue::Type::String;
    value->text = text;
    return true;
  }
  if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
    const QString hex = data.mid(6);
    bool ok = false;
    const qulonglong n = hex.toULongLong(&ok, 16);
    if (!ok || hex.size() != 8) return false;
    value->type = RegValue::Type::Dword;
    value->dword = static_cast<uint32_t>(n);
    return true;
  }
  if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive) || data == u'-') {
    value->type = RegValue::Type::Other;
    return true;
  }
  return false;
}

}  // namespace

RegistryFile RegistryFile::Parse(const QByteArray& bytes) {
  // A malformed line costs only itself: a bad value line is skipped alone, a bad key
  // line makes the values under it (up to the next good key line) be skipped, since
  // they would otherwise land under the key before it.
  RegistryFile hive;
  const QString text = DecodeText(bytes);
  QStringList lines = text.split(u'\n');
  QString current;
  bool in_key = false;
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QString line = lines[n];
    if (line.endsWith(u'\r')) line.chop(1);
    // Long hex values continue on the next line after a trailing backslash.
    while (line.endsWith(u'\\') && n + 1 < lines.size()) {
      line.chop(1);
      QString next = lines[++n];
      if (next.endsWith(u'\r')) next.chop(1);
      line += next.trimmed();
    }
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';')) continue;
    if (!in_key && (t.startsWith(QLatin1String("Windows Registry Editor")) || t == QLatin1String("REGEDIT4"))) continue;
    if (t.startsWith(u'[')) {
      in_key = false;
      if (!t.endsWith(u']')) continue;
      const QString path = t.mid(1, t.size() - 2);
      if (path.startsWith(u'-')) continue;  // a deletion entry names no values of its own
      bool ok = false;
      const QString key = StripRoot(path, &ok).toLower();
      if (!ok) continue;
      current = key;
      in_key = true;
      hive.keys_[current];
      continue;
    }
    if (!in_key) continue;
    QString name;
    qsizetype pos = 0;
    if (t.startsWith(u'@')) {
      pos = 1;
    } else if (t.startsWith(u'"')) {
      pos = ReadQuoted(t, 0, &name);
      if (pos < 0) continue;
    } else {
      continue;
    }
    while (pos < t.size() && t[pos].isSpace()) ++pos;
    if (pos >= t.size() || t[pos] != u'=') continue;
    const QString data = t.mid(pos + 1).trimmed();
    RegValue value;
    if (!ParseData(data, &value)) continue;
    hive.keys_[current].insert(name.toLower(), value);
  }
  return hive;
}

RegistryFile RegistryFile::Load(const QString& path) {
  // Read without blocking and only when it is a plain file of sane size: anything else
  // (a FIFO, a device, a huge file) is an empty hive, like a missing file.
  const InputFile file = ReadInputFile(path, InputFileOptions{});
  if (!file.ok()) return {};
  return Parse(file.bytes);
}

QString RegistryFile::HiveFilePath(RegHiveId hive) {
  if (hive == RegHiveId::LocalMachine) {
    const char* env = std::getenv("NORVA_HKLM_FILE");
    return (env && *env) ? QFile::decodeName(env) : QStringLiteral("/etc/norva/registry.reg");
  }
  const char* env = std::getenv("NORVA_HKCU_FILE");
  if (env && *env) return QFile::decodeName(env);
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config) return QFile::decodeName(config) + QStringLiteral("/norva/registry.reg");
  const char* home = std::getenv("HOME");
  return QFile::decodeName(home ? home : "") + QStringLiteral("/.config/norva/registry.reg");
}

RegistryFile RegistryFile::LoadHive(RegHiveId hive) { return Load(HiveFilePath(hive)); }

std::optional<RegValue> RegistryFile::Value(const QString& key, const QString& name) const {
  const auto k = keys_.constFind(key.toLower());
  if (k == keys_.constEnd()) return std::nullopt;
  const auto v = k->constFind(name.toLower());
  if (v == k->constEnd()) return std::nullopt;
  return *v;
}

bool RegistryFile::HasKey(const QString& key) const { return keys_.contains(key.toLower()); }

std::optional<uint32_t> ReadRegistryDword(RegHiveId hive, const QString& key, const QString& name) {
  const auto value = RegistryFile::LoadHive(hive).Value(key, name);
  if (!value || value->type != RegValue::Type::Dword) return std::nullopt;
  return value->dword;
}

std::optional<QString> ReadRegistryString(RegHiveId hive, const QString& key, const QString& name) {
  const auto value = RegistryFile::LoadHive(hive).Value(key, name);
  if (!value || value->type != RegValue::Type::String) return std::nullopt;
  return value->text;
}

}  // namespace tolvex::platform
