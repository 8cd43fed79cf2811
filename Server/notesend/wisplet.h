/* Wisplet: posts one note to QuorixServer, as any program that is not a
 * Quorix client would. Exported by name; plain C interface. */
#ifndef QUORIX_WISPLET_H
#define QUORIX_WISPLET_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The caller's description of a note. A null text pointer counts as an empty
 * text. The lists are PC names joined by ";". Colours are 0x00BBGGRR. */
typedef struct NoteInfo {
  const char* subject;
  const char* to;
  const char* cc;
  const char* third;
  uint32_t frameColour;
  uint32_t clientColour;
  uint32_t titleTextColour;
  uint32_t priority; /* only the low byte is used: 0 low, 1 normal, 2 high */
  uint32_t stayOnTop;
  uint32_t showDate;
} NoteInfo;

/* Broadcasts API_FINDSERVER ten times, a second apart, and waits at most about
 * 11 s for API_SERVER_REPLY. Stores the answering server's IPv4 address in
 * network byte order (0 when none answered).
 * Returns 0 found, 1 none, -1 socket error, -2 bind error. */
int FindQuorixServer(uint32_t* address);

/* Posts one note to the server at `address` (IPv4, network byte order), TCP
 * port 6501, as API_MESSAGE. With isReady non-zero the body is exactly
 * `length` bytes of `text`; with isReady 0, `text` is a zero-terminated plain
 * text wrapped into a rich-text frame. Reads no reply.
 * Returns 0 sent, -3 null text or a block that cannot be built (also a string
 * or block too long for its length field), -1 no socket, -4 connection failed,
 * -5 a send failed. */
int SendQuorixNote(uint32_t address, const char* text, uint32_t length, int isReady, const NoteInfo* info);

#ifdef __cplusplus
}
#endif

#endif
