/*
 * Parses a dump held in memory by fixed offsets. The header and the stream directory are checked
 * first, and a failure there returns early with the problem named. The thread, memory, module and
 * exception streams are then looked up by type and unpacked into plain structs. Each field goes
 * through Get, which leaves the default value in place when the field would lie outside the bytes.
 */
#include "support/minidump_file.h"

#include <cstring>

namespace tolvex::test {

namespace {

template <typename T>
bool Get(const QByteArray& b, uint64_t offset, T* out) {
  if (offset + sizeof(T) > static_cast<uint64_t>(b.size())) return false;
  // Copied rather than cast, because an offset in the file need not be aligned for T.
  std::memcpy(out, b.constData() + offset, sizeof(T));
  return true;
}

// The text follows a 32-bit length given in bytes, so a length of 10 means 5 UTF-16 units. The
// 4ull makes the sum 64 bits wide, so a large rva cannot wrap round and pass the check.
QString GetString(const QByteArray& b, uint32_t rva) {
  uint32_t length = 0;
  if (!Get(b, rva, &length) || rva + 4ull + length > static_cast<uint64_t>(b.size())) return {};
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + rva + 4), length / 2);
}

}  // namespace

MinidumpFile ReadMinidump(const QByteArray& b) {
  MinidumpFile f;
  uint32_t signature = 0, version = 0, count = 0, dir = 0;
  if (!Get(b, 0, &signature) || signature != 0x504d444d) {
    f.problem = QStringLiteral("no MDMP signature");
    return f;
  }
  Get(b, 4, &version);
  Get(b, 8, &count);
  Get(b, 12, &dir);
  // Only the low 16 bits are compared; the high half may hold anything.
  if ((version & 0xffff) != 0xa793) {
    f.problem = QStringLiteral("wrong version");
    return f;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t type = 0, size = 0, rva = 0;
    // Directory entries are 12 bytes each: with `dir` at 32, entry 2 has its type at 56, its size
    // at 60 and its rva at 64.
    if (!Get(b, dir + i * 12ull, &type) || !Get(b, dir + i * 12ull + 4, &size) || !Get(b, dir + i * 12ull + 8, &rva)) {
      f.problem = QStringLiteral("directory outside the file");
      return f;
    }
    if (rva + static_cast<uint64_t>(size) > static_cast<uint64_t>(b.size())) {
      f.problem = QStringLiteral("stream %1 outside the file").arg(type, 0, 16);
      return f;
    }
    f.stream_types.push_back(type);
    // When a type occurs twice the later entry wins here, while stream_types keeps both.
    f.streams[type] = {rva, size};
  }
  // 0 can stand for an absent stream because offset 0 holds the signature.
  auto stream = [&](uint32_t type) { return f.streams.count(type) ? f.streams[type].first : 0u; };

  if (uint32_t at = stream(3)) {
    uint32_t n = 0;
    Get(b, at, &n);
    for (uint32_t i = 0; i < n; ++i) {
      // Entries of 48 bytes follow the 4-byte count, so thread 1 starts 52 bytes into the stream.
      const uint64_t t = at + 4ull + i * 48ull;
      DumpThread th;
      Get(b, t, &th.id);
      Get(b, t + 24, &th.stack.start);
      Get(b, t + 32, &th.stack.size);
      Get(b, t + 36, &th.stack.rva);
      uint32_t ctx_rva = 0;
      Get(b, t + 40, &th.context_size);
      Get(b, t + 44, &ctx_rva);
      // These three are read from the thread's context record, not from its list entry; the
      // offsets are those of the x64 layout.
      Get(b, ctx_rva + 48ull, &th.context_flags);
      Get(b, ctx_rva + 152ull, &th.rsp);
      Get(b, ctx_rva + 248ull, &th.rip);
      f.threads.push_back(th);
    }
  }
  if (uint32_t at = stream(5)) {
    uint32_t n = 0;
    Get(b, at, &n);
    for (uint32_t i = 0; i < n; ++i) {
      DumpRange r;
      const uint64_t d = at + 4ull + i * 16ull;
      Get(b, d, &r.start);
      Get(b, d + 8, &r.size);
      Get(b, d + 12, &r.rva);
      f.memory.push_back(r);
    }
  }
  if (uint32_t at = stream(4)) {
    uint32_t n = 0;
    Get(b, at, &n);
    for (uint32_t i = 0; i < n; ++i) {
      const uint64_t m = at + 4ull + i * 108ull;
      DumpModule mod;
      uint32_t name_rva = 0, cv_size = 0, cv_rva = 0;
      Get(b, m, &mod.base);
      Get(b, m + 8, &mod.size);
      Get(b, m + 20, &name_rva);
      Get(b, m + 76, &cv_size);
      Get(b, m + 80, &cv_rva);
      mod.name = GetString(b, name_rva);
      // The record is kept as raw bytes; mid() cuts it short at the end of the data.
      mod.cv_record = b.mid(cv_rva, cv_size);
      f.modules.push_back(mod);
    }
  }
  if (uint32_t at = stream(6)) {
    f.has_exception = true;
    Get(b, at, &f.exception_thread);
    Get(b, at + 8ull, &f.exception_code);
    Get(b, at + 24ull, &f.exception_address);
  }
  f.valid = true;
  return f;
}

}  // namespace tolvex::test
