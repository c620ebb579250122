// A proxy setting of the product's settings store and its decoder. The setting is one
// pipe-delimited text: "|ID_PROXY|ID_AUTHENTICATION|server|port|user|password|type|kind|".
#pragma once

#include <cstdint>
#include <string>

namespace tolvex::report {

enum TKvProxyType : int32_t { kvptHttp = 0, kvptSocks = 1 };
enum TKvProxyCustomKind : int32_t { kvpckStandard = 0, kvpckNorvaRelay = 1 };

struct TProxy {
  bool UseProxy = false;
  std::string ServerName;
  uint16_t Port = 0;
  bool Authentication = false;
  std::string UserName;
  std::string Password;
  // Stored as read: numbers other than the named ones make the uploader use no proxy.
  int32_t ProxyType = kvptHttp;
  int32_t ProxyCustomKind = kvpckStandard;
};

// The record a setting text describes; an empty or blank setting gives the empty record.
TProxy DecodeProxySetting(const std::string& setting);

// Drops everything up to and including the first "|" of remaining and returns the text
// before the next "|" (which stays at the front of remaining); empty when there is none.
std::string ExtractNextField(std::string& remaining);

}  // namespace tolvex::report
