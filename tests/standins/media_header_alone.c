/* media_api.h compiles on its own, as C. */
#include "interfaces/media_api.h"

int media_header_alone_check(void) {
    return sizeof(media_text_callback) == sizeof(void*);
}
