// One DES known answer checked through every interface: CDES, the single-DES context, and triple
// DES with the one key three times or twice (which is single DES). Shared by the tests of the
// static library and those through utilvex.dll, which compile it against their own codec code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/des.h"
#include "codecs/des_context.h"
#include "hex.h"
#include "known_answers.h"

inline void ExpectDesKnownAnswer(const DesVector& v) {
    SCOPED_TRACE(v.key + std::string(" ") + v.plain);
    const std::vector<unsigned char> key = FromHex(v.key), plain = FromHex(v.plain);
    unsigned char out[8], back[8];

    CDES des;
    ASSERT_EQ(des.CDesEnter(plain.data(), out, 8, key.data(), 0), 1);
    EXPECT_EQ(ToHex(out, 8), v.cipher);
    ASSERT_EQ(des.CDesEnter(out, back, 8, key.data(), 1), 1);
    EXPECT_EQ(ToHex(back, 8), v.plain);

    des_context ctx;
    EXPECT_EQ(des_set_key(&ctx, key.data()), 0);
    des_encrypt(&ctx, plain.data(), out);
    EXPECT_EQ(ToHex(out, 8), v.cipher);
    des_decrypt(&ctx, out, back);
    EXPECT_EQ(ToHex(back, 8), v.plain);

    // Triple DES with one key three times, or two equal keys, is single DES.
    des3_context ctx3;
    EXPECT_EQ(des3_set_3keys(&ctx3, key.data(), key.data(), key.data()), 0);
    des3_encrypt(&ctx3, plain.data(), out);
    EXPECT_EQ(ToHex(out, 8), v.cipher);
    des3_decrypt(&ctx3, out, back);
    EXPECT_EQ(ToHex(back, 8), v.plain);
    EXPECT_EQ(des3_set_2keys(&ctx3, key.data(), key.data()), 0);
    des3_encrypt(&ctx3, plain.data(), out);
    EXPECT_EQ(ToHex(out, 8), v.cipher);
}
