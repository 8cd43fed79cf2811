/* Chronivo, the history-of-the-day library: one exported pair.
 *
 * GetTodayChronivo fills the four text pointers with one item of history of
 * today and returns 1; otherwise it returns 0 and allocates nothing (after a
 * failed fetch of the chosen item the four pointers are set to null, else
 * they are left as they were). The texts belong to the caller until it
 * gives them back to FreeTodayChronivo, which frees every text whose pointer
 * is not null with the library's own allocator, sets that pointer to null
 * (so a second call on the same pointers frees nothing) and returns 1.
 *
 * When the history component cannot be created, the library shows a box
 * "Chronivo" with the system's text for the error through the message boxes
 * of the program it is loaded into (see Platform/desktop/host_message_boxes.h). */
#ifndef QUORIX_CHRONIVO_H
#define QUORIX_CHRONIVO_H

/* What the client asks for, and what the installer fills: the history
 * servers' port, the database, its user and password. */
#define CHRONIVO_PORT 6900
#define CHRONIVO_DATABASE "history__"
#define CHRONIVO_USER "quorix"
#define CHRONIVO_PASSWORD "kelpor"

#ifdef __cplusplus
extern "C" {
#endif

int GetTodayChronivo(char** text1, char** text2, char** text3, char** text4, int port, const char* database,
                     const char* user, const char* password);
int FreeTodayChronivo(char** text1, char** text2, char** text3, char** text4);

#ifdef __cplusplus
}
#endif

#endif
