/*
 * Chooses which trusted roots curl checks the server against and sets exactly one source, folder
 * or bundle. ApplySystemTrust takes the places from the test override or from curl itself, and
 * HasLookupLinks decides between them by scanning the folder. Both options are written on each
 * path, so curl's built-in default for the other source does not stay in force.
 */
#include "report/system_trust.h"

#include <dirent.h>

#include <cstring>

namespace tolvex::report {

namespace {

std::optional<TTrustPlaces>& TestPlaces() {
  static std::optional<TTrustPlaces> places;
  return places;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// "<8 lower-case hex digits>.<one or more digits>": a root's lookup link.
bool IsLookupLinkName(const char* name) {
  // A short name ends in a NUL, which is no hex digit, so the loop stops before reading past it.
  // "0a1b2c3d.0" passes; "0A1B2C3D.0" does not.
  for (int i = 0; i < 8; ++i)
    if (!IsHexDigit(name[i])) return false;
  if (name[8] != '.' || name[9] == '\0') return false;
  for (const char* p = name + 9; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// curl's built-in places (the ones its library was built with); empty when unknown.
TTrustPlaces BuiltInPlaces(CURL* curl) {
  TTrustPlaces places;
  char* folder = nullptr;
  char* bundle = nullptr;
  // A place curl cannot name stays empty, which HasLookupLinks later answers with false.
  if (curl_easy_getinfo(curl, CURLINFO_CAPATH, &folder) == CURLE_OK && folder != nullptr) places.folder = folder;
  if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &bundle) == CURLE_OK && bundle != nullptr) places.bundle = bundle;
  return places;
}

}  // namespace

bool HasLookupLinks(const std::string& folder) {
  if (folder.empty()) return false;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir))
    if (std::strlen(entry->d_name) >= 10 && IsLookupLinkName(entry->d_name)) {
      found = true;
      break;
    }
  closedir(dir);
  return found;
}

CURLcode ApplySystemTrust(CURL* curl) {
  const TTrustPlaces places = TestPlaces() ? *TestPlaces() : BuiltInPlaces(curl);
  if (HasLookupLinks(places.folder)) {
    // A null bundle keeps curl from parsing the whole bundle before each handshake.
    const CURLcode code = curl_easy_setopt(curl, CURLOPT_CAINFO, static_cast<char*>(nullptr));
    return code != CURLE_OK ? code : curl_easy_setopt(curl, CURLOPT_CAPATH, places.folder.c_str());
  }
  const CURLcode code = curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  return code != CURLE_OK
             ? code
             : curl_easy_setopt(curl, CURLOPT_CAINFO, places.bundle.empty() ? nullptr : places.bundle.c_str());
}

void SetSystemTrustPlacesForTest(std::optional<TTrustPlaces> places) { TestPlaces() = std::move(places); }

}  // namespace tolvex::report
