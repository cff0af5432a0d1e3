// The cipher of the enterprise service's data: the "data" parameter (or body) of every request and
// the "Data" text of every answer.
//
//   text form = upper-case hexadecimal digits, two per byte, no separators
//   bytes     = Blowfish in ECB mode (codecs/blowfish.h) under the key's bytes (at most 56 used)
//               over the plaintext, one zero byte, then zero bytes up to a multiple of 8
//
// The plaintext is UTF-8 JSON, which holds no zero byte; deciphering takes the bytes up to the
// first zero byte. The hexadecimal form needs no escaping in a URL (UrlEncode leaves it as it is).
// The key comes from config\service.ini (scripts/service_config.h); the stand-in service of
// standins/scriptservice speaks the same cipher.
#pragma once

#include <string>

// The data text of `plaintext` under `key`. An empty key cannot encipher: empty text.
// A plaintext holding a zero byte is enciphered up to that byte only (it would end there anyway).
std::string EncipherEnterpriseText(const std::string& key, const std::string& plaintext);

// The plaintext of a data text under `key`. Empty for an empty key and for every text that is not
// a whole number of 8-byte blocks in hexadecimal digits (either case): a cut or foreign answer
// reads as no answer instead of as a shortened one.
std::string DecipherEnterpriseText(const std::string& key, const std::string& dataText);
