// The system's trusted roots for the uploader's TLS. Where the system keeps its roots in
// a hashed folder (one file per root, found through lookup links named by the subject's
// hash), the folder is used alone: a handshake then reads only the roots it needs
// instead of parsing the whole bundle on every connection. Where the folder has no
// lookup links, the bundle is used as before. Both hold the same roots on a system whose
// roots are managed by its tools, so the same certificates are trusted either way.
#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>

namespace tolvex::report {

// Where the system keeps its roots: the hashed folder and the bundle file.
struct TTrustPlaces {
  std::string folder;
  std::string bundle;
};

// True when folder holds at least one lookup link ("<8 hex digits>.<digits>").
bool HasLookupLinks(const std::string& folder);

// Gives curl the system's roots: the folder alone where it has lookup links, else the
// bundle alone. The places are curl's built-in ones unless a test set its own.
CURLcode ApplySystemTrust(CURL* curl);

// Test seam: the places ApplySystemTrust uses instead of curl's built-in ones
// (nothing restores them).
void SetSystemTrustPlacesForTest(std::optional<TTrustPlaces> places);

}  // namespace tolvex::report
