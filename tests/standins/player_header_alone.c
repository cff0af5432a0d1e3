/* player_api.h compiles on its own, as C. */
#include "interfaces/player_api.h"

int player_header_alone_check(void) {
    return PLAYER_PARAM_DRAW_RECT == 0x1012;
}
