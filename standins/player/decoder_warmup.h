// Readies the picture decoder in the background (see decoder_warmup.cpp).
#pragma once

namespace player {

void WarmUpDecoder();

}  // namespace player
