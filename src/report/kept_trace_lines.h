// Trace lines that must stay byte for byte, misspellings included: they are kept for the
// log readers and support tools that match them. Do not correct them.
#pragma once

namespace tolvex::report {

// Before the settings store is started, right before the upload.
inline constexpr char kTraceInitializingSettingsStore[] = "Initializaing settings store";
// After an upload that one connection way delivered.
inline constexpr char kTraceSentSuccessfully[] = "Sent succesfully";
// The server's answer to a delivered upload; %s is the response body.
inline constexpr char kTraceServerResponse[] = "Server responce = %s";

}  // namespace tolvex::report
