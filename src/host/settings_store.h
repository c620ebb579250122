// The facade over the product's framework module "qxframework.so": the settings-store
// reads (RegistryWorks) and the framework calls (FrameworkInterface). Each of the two
// binds the module by itself on its first call and keeps it loaded; while the module
// is missing every read gives the empty text and the framework calls do nothing.
#pragma once

#include "platform/module_loader.h"

#include <string>

namespace tolvex::host {

inline constexpr char kFrameworkModuleName[] = "qxframework.so";

// The module by file name: a bare name is looked for beside the executable, then as
// given; null without loading anything when no file exists at the candidate.
platform::ModuleHandle LoadProductModule(const std::string& name);

// Copies a string the module returned and hands it back to the module (FreeLocalString).
// Null gives the empty text and releases nothing.
std::string TakeModuleString(const char16_t* module_string);

// The stored value (empty when not set), with "->"/"<-" trace lines around the call.
std::string stReadString(const std::string& section, const std::string& ident);
std::string stReadSection(const std::string& section, const std::string& ident);

// A connection setting of section "Settings": the stored text when it is empty or both
// begins and ends with "|", else the empty text.
std::string ReadSettings(const std::string& ident);

// The installed product's code; derived from the executable's name, the system and the
// two arguments when the module gives none.
std::string GetProductID(bool flag, int number);

void AllowDirectCalls();
void SetPortable(bool value);
// Both of the above, as a report run starts the store; a failure is written to the trace
// as `caller`'s exception and the run goes on without the product's settings.
void StartStoreForRun(const std::string& caller);

// A connection setting as a trace line may show it: the password field written as "***".
std::string MaskConnectionSetting(const std::string& value);

// Test seams: the module file both bindings load (a path is loaded as given), and
// forgetting both bindings so the next call binds anew.
void SetFrameworkModuleForTest(const std::string& name_or_path);
void ResetSettingsStoreForTest();

}  // namespace tolvex::host
