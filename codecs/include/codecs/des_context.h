// DES and triple DES over caller-owned key contexts: the fast, table-driven path.
//
// The round keys are computed once per context; the block functions only read the context, so
// one context may serve several threads at once. Keys are 8 bytes whose parity bits are
// ignored. Triple DES is encrypt-decrypt-encrypt (K1, K2, K3; with two keys K3 = K1).
// These functions do not check their arguments beyond what is said below.
#pragma once

#include <cstdint>

#include "codecs/codecs_api.h"

struct des_context {
    uint32_t esk[32];  // encryption round keys, two words per round
    uint32_t dsk[32];  // the same words in reverse round order, for deciphering
};

struct des3_context {
    uint32_t esk[96];  // E(K1), D(K2), E(K3)
    uint32_t dsk[96];  // D(K3), E(K2), D(K1)
};

// Fill the context; always 0.
CODECS_API int des_set_key(des_context* ctx, const unsigned char key[8]);
// One 8-byte block; `input` and `output` may be the same.
CODECS_API void des_encrypt(const des_context* ctx, const unsigned char input[8], unsigned char output[8]);
CODECS_API void des_decrypt(const des_context* ctx, const unsigned char input[8], unsigned char output[8]);

// CBC with padding: appends N bytes of value N (1..8; a full block of 8s when `length` is a
// multiple of 8), enciphers, and returns the output length, length - length % 8 + 8. `output`
// needs room for that and may be the same buffer as `input`. The starting value is not changed.
// A negative length or a null pointer (other than a null input of length 0) returns 0 and
// writes nothing.
CODECS_API int des_cbc_encrypt(const des_context* ctx, const unsigned char* input, int length,
                               unsigned char* output, const unsigned char iv[8]);
// CBC deciphering of `length` bytes (a multiple of 8), last block first, so `output` may be the
// same buffer as `input`. When the last byte N is 1..8 and the last N bytes all equal N, they
// are cleared to zero and length - N is returned; otherwise length. A length that is negative
// or not a multiple of 8, or a null pointer, returns 0 and writes nothing.
CODECS_API int des_cbc_decrypt(const des_context* ctx, const unsigned char* input, int length,
                               unsigned char* output, const unsigned char iv[8]);

// Fill the context with K1, K2, K1 / K1, K2, K3; always 0.
CODECS_API int des3_set_2keys(des3_context* ctx, const unsigned char k1[8], const unsigned char k2[8]);
CODECS_API int des3_set_3keys(des3_context* ctx, const unsigned char k1[8], const unsigned char k2[8],
                              const unsigned char k3[8]);
CODECS_API void des3_encrypt(const des3_context* ctx, const unsigned char input[8], unsigned char output[8]);
CODECS_API void des3_decrypt(const des3_context* ctx, const unsigned char input[8], unsigned char output[8]);
