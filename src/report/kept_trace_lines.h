// Trace lines that must stay byte for byte, misspellings included: they are kept for the
// log readers and support tools that match them. Do not correct them.
#pragma once

namespace tolvex::report {

// Before the settings store is started, right before the upload.
inline constexpr char16_t kTraceInitializingSettingsStore[] = u"Initializaing settings store";
// After an upload that one connection way delivered.
inline constexpr char16_t kTraceSentSuccessfully[] = u"Sent succesfully";
// The server's answer to a delivered upload; %s is the response body.
inline constexpr char16_t kTraceServerResponse[] = u"Server responce = %s";

}  // namespace tolvex::report
