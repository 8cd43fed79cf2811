/* The query library's C interface, the only symbols libQuorixQuery exports.
 *
 * The server hands the library its database folder once at start-up, and
 * for every query request the query buffer exactly as the client sent it,
 * with its length, and the names of the machine record files of the folder
 * joined by ";". The library answers with the names of the machines whose
 * records satisfy every criterion the query applies.
 *
 * Several queries may run at once on different threads. No call throws. */
#ifndef QUORIXQUERY_WRAPPER_H
#define QUORIXQUERY_WRAPPER_H

#include <stdint.h>

#if defined(QUORIXQUERY_BUILDING)
#define QUORIXQUERY_API __attribute__((visibility("default")))
#else
#define QUORIXQUERY_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Keeps a private copy of the database folder for the later queries (a "\"
 * in it is taken as "/"); a second call replaces it. Returns 0, or -1 when
 * the folder is null or the copy cannot be allocated (no folder is kept). */
QUORIXQUERY_API int QuorixQueryInitialize(const char* databaseFolder);

/* Evaluates the query in `queryBuffer` (`queryLength` bytes) over the
 * machines named in `machineList` (NUL-terminated, names joined by ";",
 * any length).
 *
 * Returns:
 * - `machineList` itself, unchanged, when the query applies no criterion
 *   and no software pattern;
 * - otherwise the names of the matching machines joined by ";", in list
 *   order, without a trailing ";"; "" when none matches. A machine whose
 *   record file is missing, unreadable or damaged does not match (and is
 *   reported on standard error); it does not fail the query;
 * - NULL when the query cannot be run: a null argument, a buffer shorter
 *   than the query format, no database folder, or memory exhausted. The
 *   failure is reported on standard error.
 *
 * A returned text other than `machineList` belongs to the library: it stays
 * valid until the same thread calls QuorixQueryMachineInfo again or ends,
 * and is never to be freed or changed. Copy it before either. Each thread
 * keeps one such text, so queries leave nothing behind. */
QUORIXQUERY_API const char* QuorixQueryMachineInfo(const uint8_t* queryBuffer, uint32_t queryLength,
                                                   const char* machineList);

/* The machines that the calling thread's last QuorixQueryMachineInfo left
 * out because their record file was missing, unreadable or damaged: one
 * line "<name>: <why>\n" each, in list order; "" when none was (or the
 * thread has run no query). Valid until the thread's next query. */
QUORIXQUERY_API const char* QuorixQuerySkippedMachines(void);

/* Releases the stored folder; returns 0. Queries running at that moment
 * finish with the folder they started with; later ones fail until the next
 * QuorixQueryInitialize. */
QUORIXQUERY_API int QuorixQueryCleanup(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORIXQUERY_WRAPPER_H */
