/* The decoder library's header compiles alone, as C. */
#include "interfaces/decodeqr_api.h"

int decodeqr_header_alone_probe(void) {
    return (int)sizeof(decodeqr_writer);
}
