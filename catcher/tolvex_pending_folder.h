/* The folder of the user's pending reports (reports whose upload failed in a way that may
 * pass, kept to be sent later), in one place for the catcher, which looks whether it holds
 * anything when a product starts, and for Tolvex, which keeps and sends them:
 *   1. $XDG_STATE_HOME/Tolvex/pending when $XDG_STATE_HOME is an absolute path, else
 *      $HOME/.local/state/Tolvex/pending when $HOME is one; used when that state folder
 *      is a folder of the effective user that neither group nor others may write and the
 *      user can write and enter, or, while it does not exist yet, when $HOME is such a
 *      folder (Tolvex then makes it);
 *   2. else kvPending in the user's temporary folder (tolvex_user_temp.h).
 * Plain C, no allocation. */
#ifndef TOLVEX_PENDING_FOLDER_H
#define TOLVEX_PENDING_FOLDER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The name of the folder inside the state folder and inside the temporary folder. */
#define TOLVEX_PENDING_STATE_NAME "Tolvex/pending"
#define TOLVEX_PENDING_TEMP_NAME "kvPending"

/* How a pending report's record ends; the catcher's look counts only these, so a stray
 * file or folder left in the pending folder never starts a sender. */
#define TOLVEX_PENDING_RECORD_SUFFIX ".kvpending"

/* Writes the pending folder, ending in "/", into out (size bytes), and the state folder
 * that must exist above it (ending in "/"; empty for the temporary-folder case) into
 * state (state_size bytes). Creates nothing but what the temporary-folder rule creates.
 * Returns 0, or -1 with errno. */
int tolvex_pending_folder(char* out, size_t size, char* state, size_t state_size);

#ifdef __cplusplus
}
#endif

#endif
