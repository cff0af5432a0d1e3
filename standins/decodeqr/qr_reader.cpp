#include "qr_reader.h"

#include <zbar.h>

// Compiled as C++, zbar.h declares its C interface inside namespace zbar.
using namespace zbar;

namespace {

// zbar objects released at the end of their scope.
struct ScannerHolder {
    zbar_image_scanner_t* p = zbar_image_scanner_create();
    ~ScannerHolder() {
        if (p) zbar_image_scanner_destroy(p);
    }
};
struct ImageHolder {
    zbar_image_t* p = zbar_image_create();
    ~ImageHolder() {
        if (p) zbar_image_destroy(p);
    }
};

}  // namespace

bool ReadFirstQrCode(const GreyPicture& picture, std::string& text) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        return false;
    ScannerHolder scanner;
    ImageHolder image;
    if (!scanner.p || !image.p) return false;

    // QR codes only; their bytes untouched: zbar would otherwise guess a character set for
    // codes that name none and hand back its UTF-8 conversion.
    zbar_image_scanner_set_config(scanner.p, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.p, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner.p, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);

    zbar_image_set_format(image.p, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.p, static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height));
    // Borrowed: the picture outlives the image; no clean-up handler.
    zbar_image_set_data(image.p, picture.pixels.data(), picture.pixels.size(), nullptr);

    if (zbar_scan_image(scanner.p, image.p) <= 0) return false;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.p); symbol;
         symbol = zbar_symbol_next(symbol)) {
        if (zbar_symbol_get_type(symbol) != ZBAR_QRCODE) continue;
        text.assign(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
        return true;
    }
    return false;
}
