/*
 * Stream player: opens a phone's video stream over TCP, decodes it and draws it into a window.
 *
 * Exported from player.dll with C linkage and the __cdecl convention (undecorated names on
 * every Windows target). Self-contained: include it alone. A program that loads the library at
 * run time can use the *_fn pointer types below with GetProcAddress.
 *
 * Threads: the player receives and draws on threads of its own. The error and log callbacks
 * are called on those threads; they must not block for long.
 *
 * Messages posted to the drawing window (custom messages, read by the window's owner):
 *   PLAYER_MSG_FIRST_FRAME   (3068)  the first picture was drawn; wParam width, lParam height
 *   PLAYER_MSG_RECV_ERROR    (3096)  the stream broke; wParam the socket, lParam the last
 *                                    system (Winsock) error
 *   PLAYER_MSG_PLAY_STATE    (32769) wParam PLAYER_STATE_END ("END " as a big-endian
 *                                    number) and lParam 1: the phone ended the stream
 */
#ifndef VIDLOMO_INTERFACES_PLAYER_API_H
#define VIDLOMO_INTERFACES_PLAYER_API_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(PLAYER_BUILD_DLL)
#define PLAYER_API __declspec(dllexport)
#else
#define PLAYER_API __declspec(dllimport)
#endif
#define PLAYER_CALL __cdecl

/* File name of the library. */
#define PLAYER_DLL_NAME "player.dll"

/* Opaque handle of one open stream; 0 (NULL) = none. */
typedef struct player_stream* player_handle;

/* Parameter ids of player_getparam. */
#define PLAYER_PARAM_VIDEO_WIDTH 0x1002  /* int: width of the stream's pictures */
#define PLAYER_PARAM_VIDEO_HEIGHT 0x1003 /* int: height of the stream's pictures */
#define PLAYER_PARAM_DRAW_RECT                                                                  \
    0x1012                               /* int[4]: x, y, width, height of the drawn picture in \
                                            the window's client area */
#define PLAYER_PARAM_FRAMES_DRAWN 0x2001 /* int: pictures drawn since the stream opened */
#define PLAYER_PARAM_FRAMES_RECV 0x2002  /* int: pictures received since the stream opened */

/* Messages posted to the drawing window. */
#define PLAYER_MSG_FIRST_FRAME 3068
#define PLAYER_MSG_RECV_ERROR 3096
#define PLAYER_MSG_PLAY_STATE 32769
#define PLAYER_STATE_END 0x454E4420 /* "END " */

/* Error reports: (code, kind). kind PLAYER_KIND_STREAM with these codes: */
#define PLAYER_KIND_STREAM 0
#define PLAYER_ERR_PEER_CLOSED 0x21 /* the phone closed the stream without ending it */
#define PLAYER_ERR_RECV_FAILED 0x22 /* receiving failed (connection reset, network down) */
#define PLAYER_ERR_BAD_RECORD 0x23  /* a record header that is not ours, or oversized */
/* Other kinds: */
#define PLAYER_KIND_DECODER 8003       /* code 1: the picture decoder cannot be created */
#define PLAYER_KIND_FRAME_SKIPPED 8004 /* code 1: one picture could not be decoded; the stream goes on */
/* code 1: no picture for 10 s while the connection lives (once per stall) */
#define PLAYER_KIND_STALLED 8005
/* A fault record sent by the phone is reported with the code and kind it carries. */

typedef void(PLAYER_CALL* player_error_callback)(int code, int kind);
typedef void(PLAYER_CALL* player_log_callback)(const char* text);

/* Readies the library (Winsock, the picture decoder). 0 on success. Call once. */
PLAYER_API int PLAYER_CALL player_init(void);
/* Closes every open stream and releases the library. */
PLAYER_API void PLAYER_CALL player_destory(void);

/* Callbacks for all streams; NULL removes them. */
PLAYER_API void PLAYER_CALL player_set_error_callback(player_error_callback callback);
PLAYER_API void PLAYER_CALL player_set_log_callback(player_log_callback callback);

/* Connects to host ("host:port", also "tcp://host:port"), sends first_msg (may be NULL or
 * empty) and starts receiving. Pictures are drawn into window after player_play. Stores the
 * connection's socket number in *socket_out (0 on failure). Returns 0 when the host cannot be
 * reached within 5 s or an argument is bad. */
PLAYER_API player_handle PLAYER_CALL player_open_tcp(const char* host, HWND window, int* socket_out,
                                                     const char* first_msg);
/* Starts drawing. 0 on success, -1 for an unknown handle. */
PLAYER_API int PLAYER_CALL player_play(player_handle player);
/* Stops receiving and drawing and frees the handle. 0 on success, -1 for an unknown handle. */
PLAYER_API int PLAYER_CALL player_close(player_handle player);

/* The drawing area: (x, y, width, height) in the window's client area, in the stream's
 * unturned orientation (with rotated 1 the area is width x height before the quarter turn, so
 * a portrait window passes its height as width). The picture keeps its proportions, centred;
 * the rest of the area is black. layer and reserved must be 0. */
PLAYER_API int PLAYER_CALL player_setrect(player_handle player, int layer, int x, int y, int width,
                                          int height, int rotated, int reserved);
/* 0 draws the picture as it comes; any other value turns it a quarter clockwise. */
PLAYER_API int PLAYER_CALL player_setrotateflag(player_handle player, int rotation);
/* Writes the parameter into *value (an int, or int[4] for PLAYER_PARAM_DRAW_RECT). 0 on
 * success; -1 (value untouched) for an unknown handle or id, or before the first picture. */
PLAYER_API int PLAYER_CALL player_getparam(player_handle player, int id, void* value);

/* Pointer types for GetProcAddress. */
typedef int(PLAYER_CALL* player_init_fn)(void);
typedef void(PLAYER_CALL* player_destory_fn)(void);
typedef void(PLAYER_CALL* player_set_error_callback_fn)(player_error_callback);
typedef void(PLAYER_CALL* player_set_log_callback_fn)(player_log_callback);
typedef player_handle(PLAYER_CALL* player_open_tcp_fn)(const char*, HWND, int*, const char*);
typedef int(PLAYER_CALL* player_play_fn)(player_handle);
typedef int(PLAYER_CALL* player_close_fn)(player_handle);
typedef int(PLAYER_CALL* player_setrect_fn)(player_handle, int, int, int, int, int, int, int);
typedef int(PLAYER_CALL* player_setrotateflag_fn)(player_handle, int);
typedef int(PLAYER_CALL* player_getparam_fn)(player_handle, int, void*);

#ifdef __cplusplus
}
#endif

#endif /* VIDLOMO_INTERFACES_PLAYER_API_H */
