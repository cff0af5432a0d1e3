// Finds the QR codes of a grey picture with zbar's image scanner.
#pragma once

#include <string>

#include "grey_picture.h"

// The bytes of the first QR code zbar reports in `picture`, exactly as the code holds them (no
// character-set conversion); false when the picture has no readable QR code.
bool ReadFirstQrCode(const GreyPicture& picture, std::string& text);
