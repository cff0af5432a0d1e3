// The Base64 alphabet the library holds for its encoders (inside utilvex only).
#pragma once

extern const char kBase64Alphabet[65];
