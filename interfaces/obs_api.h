/*
 * Object-storage upload library "KVAppObsManager.dll": puts files of this computer
 * into the object store from which the phone fetches them, and finds files already stored there.
 *
 * Exported with C linkage and the __cdecl convention (undecorated names). Self-contained: include
 * it alone. Programs that load the library at run time use the *_fn pointer types.
 *
 * Texts are zero-terminated bytes of the process's ANSI code page, JSON objects. The library reads
 * the member "srcPath" (path of the file on this computer) and, for the object's name, "resName"
 * (else the file name of "srcPath"); every other member is ignored.
 *
 * Calls return a text owned by the library, valid until the next call on the same thread:
 * {"nResult":1} or {"nResult":0,"szMsg":...}.
 *
 * Upload callback (RegUploadAdbFileCallback), on a thread of the library, one upload at a time
 * per call of UploadAdbFile, with {"nUploadState":n,"nUploadProcessIndex":percent,"obsUrl":text}:
 *   2   progress, percent of the bytes sent so far (several times, ending with 100)
 *   1   finished; "obsUrl" is the stored object's address
 *   0   the store refused or could not be reached
 *   -1  the file could not be read (missing "srcPath", no such file, too large)
 * An upload stopped with CancelUploadAdbFile ends without any further callback.
 */
#ifndef VIDLOMO_INTERFACES_OBS_API_H
#define VIDLOMO_INTERFACES_OBS_API_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(OBS_BUILD_DLL)
#define OBS_API __declspec(dllexport)
#else
#define OBS_API __declspec(dllimport)
#endif
#define OBS_CALL __cdecl

#define OBS_DLL_NAME "KVAppObsManager.dll"
#define OBS_URL_BUFFER_SIZE 1024

typedef void(OBS_CALL* obs_upload_callback)(const char* text);

typedef void(OBS_CALL* obs_reg_upload_fn)(obs_upload_callback callback);
typedef const char*(OBS_CALL* obs_text_fn)(const char* text);
typedef const char*(OBS_CALL* obs_url_fn)(const char* text, char* out);

/* Sets the upload callback (NULL removes it). */
OBS_API void OBS_CALL RegUploadAdbFileCallback(obs_upload_callback callback);

/* Starts uploading "srcPath" in the background; the outcome comes through the callback. */
OBS_API const char* OBS_CALL UploadAdbFile(const char* text);

/* Writes {"obsUrl":address} into `out` (OBS_URL_BUFFER_SIZE bytes, always zero-terminated):
 * the address of an object with the content of "srcPath", or "" when the store holds none, the
 * file cannot be read or the store cannot be reached. */
OBS_API const char* OBS_CALL GetAdbFileUrl(const char* text, char* out);

/* Stops the running upload that was started with the same text; nothing when none runs. */
OBS_API const char* OBS_CALL CancelUploadAdbFile(const char* text);

#ifdef __cplusplus
}
#endif

#endif /* VIDLOMO_INTERFACES_OBS_API_H */
