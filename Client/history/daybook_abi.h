/* The history component's interface, as the Chronivo library drives it and
 * as the component "Orvane.Daybook" answers it. The component is a shared
 * object created by its registered name (Platform/files/components.h): its one
 * exported function DaybookCreateInstance makes an instance that answers
 * the calls below and ends with release. Everything an instance hands out
 * (byte arrays, text lists, texts) is freed by the same instance's free
 * calls, never by the caller's allocator.
 *
 * Each call is named after the dispatch id it stands for. Results are
 * 32-bit: a count (negative on failure), or for fetchItem a status whose
 * value -406 means success. */
#ifndef QUORIX_DAYBOOK_ABI_H
#define QUORIX_DAYBOOK_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DAYBOOK_PROG_ID "Orvane.Daybook"
#define DAYBOOK_ENTRY "DaybookCreateInstance"

/* One entry of a server's database list: 446 bytes, the database name a
 * NUL-terminated text at offset 50. */
#define DAYBOOK_DATABASE_RECORD_SIZE 446
#define DAYBOOK_DATABASE_NAME_OFFSET 50
/* One history item: 308 bytes; item id u32 (little-endian) at 0, a text at
 * 110 (the heading) and a text at 200 (the line after the date). A text ends
 * at its first NUL and at the latest at the end of its field. */
#define DAYBOOK_ITEM_RECORD_SIZE 308
#define DAYBOOK_ITEM_TEXT_AT_110 110
#define DAYBOOK_ITEM_TEXT_AT_200 200
/* fetchItem's status for success. */
#define DAYBOOK_FETCH_OK (-406)

typedef struct DaybookInstance DaybookInstance;

typedef struct DaybookBytes {
  uint8_t* data;
  uint32_t size;
} DaybookBytes;

typedef struct DaybookTexts {
  char** texts;
  int32_t count;
} DaybookTexts;

typedef struct DaybookCalls {
  uint32_t size; /* sizeof(DaybookCalls) of the component's build */
  void (*release)(DaybookInstance* self);
  void (*putServerName)(DaybookInstance* self, const char* server);    /* 0x2E */
  void (*putPort)(DaybookInstance* self, int32_t port);                /* 0x2F */
  int32_t (*listServers)(DaybookInstance* self, DaybookTexts* names);  /* 0x35 */
  int32_t (*listDatabases)(DaybookInstance* self, const char* name, const char* password,
                           const char* password2, DaybookBytes* records); /* 0x12 */
  int32_t (*queryItems)(DaybookInstance* self, const char* database, const char* user, const char* password,
                        const char* filter, int32_t filterLength, DaybookBytes* records); /* 0x41 */
  int32_t (*fetchItem)(DaybookInstance* self, const char* database, const char* user, const char* password,
                       int32_t itemId, char** text1, char** text2, char** text3); /* 0x1D */
  void (*freeBytes)(DaybookInstance* self, DaybookBytes* bytes);
  void (*freeTexts)(DaybookInstance* self, DaybookTexts* texts);
  void (*freeText)(DaybookInstance* self, char* text);
} DaybookCalls;

struct DaybookInstance {
  const DaybookCalls* calls;
};

/* dataFolder: where the component keeps its data (its loader names it). */
typedef DaybookInstance* (*DaybookCreateInstanceFunction)(const char* dataFolder);

#ifdef __cplusplus
}
#endif

#endif
