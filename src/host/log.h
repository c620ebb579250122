// The debug log facade: trace lines go to the product's logging module "logging.so"
// next to the executable, bound on the first write while logging is on. Every call is
// a no-op when logging is off or the module is missing. Any thread may write. Texts are
// UTF-8; the module receives them as UTF-16.
#pragma once

#include "platform/module_loader.h"
#include "platform/text_format.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex::host {

using platform::FormatArg;

void LogTrace(std::string_view text);
// "%s" text, "%d" integer; Booleans arrive as "True"/"False".
void LogTraceFmt(std::string_view format, std::initializer_list<FormatArg> args);
// The exception block (class name, message, call stack) after the place name.
void LogException(const std::exception* error, std::string_view place);
// Inside a catch block: the exception being handled as LogException writes it (a
// std::exception with its block, anything else with the place name only).
void LogCurrentException(std::string_view place);
// "<text>; LastError = <code>(<English text>)"; the code is errno unless given. Returns it.
int LogLastError(std::string_view text, std::optional<int> code = std::nullopt);
// The errno text in English, without trailing blanks, control characters and full stops.
std::string EnglishErrorText(int code);

void LockDebugLogging();
void UnlockDebugLogging();

// LockDebugLogging for the life of the object, UnlockDebugLogging on every way out.
class DebugLoggingLock {
 public:
  DebugLoggingLock() { LockDebugLogging(); }
  ~DebugLoggingLock() { UnlockDebugLogging(); }
  DebugLoggingLock(const DebugLoggingLock&) = delete;
  DebugLoggingLock& operator=(const DebugLoggingLock&) = delete;
};

void SetLoggingEnabled(bool enable, bool announce);
bool IsLoggingEnabled();
// 0 passes every entry; any other value passes only entries of that channel.
void SetChannelFilter(int64_t filter);
int64_t ChannelFilter();
// Test seam: one entry on another channel than 0 (the program itself writes only on 0).
void LogTraceOnChannelForTest(std::string_view text, int64_t channel);

// The start-up switch: reads "GenerateDebugOutput" and "ServiceTestMode" from the
// HKEY_LOCAL_MACHINE registry file and sets the switch and the filter.
void ApplyLoggingSwitchFromRegistry();
// The start-up step: the switch, then the header block and "OsUnit.Initialization finished".
// The header leaves out the executable's hash: reading the whole executable serves only
// the log and must not delay the dump; LogDeferredApplicationHash writes it later.
void InitializeLogging();

// The header block: OS, user, command line, hash and version of the executable, parent.
// With `defer_hash` the hash lines are left out and kept for LogDeferredApplicationHash.
void LogApplicationCommonInfo(bool defer_hash = false);
// Writes the hash lines a header left out ("-> TLbSHA1.HashFile(...)", its result and
// "App.hash(SHA1): ..."), once; nothing when none were left out or logging is off.
void LogDeferredApplicationHash();

// Loads a run-time module with the restricted search, writing its trace lines.
platform::ModuleHandle LoadLibrarySecured(const std::string& name);

// Test seam: the raw loads LoadLibrarySecured performs: the restricted search, and the
// usual load it falls back to for the rest of the run when the restricted search is
// refused as such (kSearchFlagsRejected).
struct SecuredLoaderHooks {
  platform::ModuleLoadResult (*restricted)(const std::string& name) = nullptr;
  platform::ModuleLoadResult (*usual)(const std::string& name) = nullptr;
};
void SetSecuredLoaderHooksForTest(const SecuredLoaderHooks& hooks);
// The code that means "the restricted search is refused as such".
inline constexpr int kSearchFlagsRejected = 22;  // EINVAL
bool SecuredSearchModeForTest();
void ResetSecuredSearchModeForTest();

// Frees the module (used at process end and by tests that switch modules).
void UnloadLoggingModule();

}  // namespace tolvex::host
