// The library's static objects, constructed at load and destroyed at unload.
//
// A build on the Windows class library would also hold its application object and the module
// state of a dynamically loaded module here; this library does not use that framework, so there
// is nothing to set up at load: no window, no thread, no start-up work.
// The JSON library's null-value singletons come with its archive (see JsonExport.cmake).
#include "frame/base64_alphabet.h"

const char kBase64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
