/* The inventory library: facts about the PC it runs on, handed to the caller
 * in byte-packed records and singly linked lists.
 *
 * Ownership: the caller owns every record and list head it passes; the
 * library owns every string and node it puts there and releases them only
 * through the matching Free function. Each Free function releases all that
 * its Get twin allocated and sets every released pointer to null, so a second
 * call on the same record does nothing. A Get function overwrites the
 * pointers it fills without releasing what they held: release a filled record
 * before passing it again. Zero-fill records and list heads before the first
 * Get call, so that a failed Get leaves nulls behind.
 *
 * Every function takes one pointer; a null pointer is answered with a failure
 * result (or nothing) and touches nothing. All may run on any thread.
 *
 * What cannot change without an event the library watches (the devices and
 * processors until a device event, the drives until a mount or a device
 * event, the printers until the print service's files change, the address
 * of the host name until the network, the name or the resolver's files
 * change) or without a file of its own changing (the package database, the
 * hardware id lists, os-release, the machine id, the user's name in the
 * password file) is kept from one call to the next until that happens; the
 * running kernel's release and the clock rate are taken once per run.
 * Everything else (memory, free room, up time, the host name) is read at
 * every call.
 */
#ifndef QUORIX_HARDWARE_H
#define QUORIX_HARDWARE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define HARDWARE_API __attribute__((visibility("default")))
#else
#define HARDWARE_API
#endif

#pragma pack(push, 1)

typedef struct ProcessorDetails {
  char* identifier;             /* family/model/stepping text, or null */
  char* speed;                  /* 15-byte "%d MHz" text, or null */
  char* vendor;                 /* vendor text, or null */
  uint32_t numberOfProcessors;  /* logical processors */
} ProcessorDetails;

typedef struct WindowsDetails {
  char name[25];            /* operating system name, NUL-terminated */
  uint32_t majorVersion;
  uint32_t minorVersion;
  uint32_t buildNumber;
  char servicePack[135];    /* at most 127 characters, NUL-terminated */
  char* ProductId;          /* library strings, or null */
  char* ProductKey;
  char* RegisteredOrganization;
  char* RegisteredOwner;
} WindowsDetails;

typedef struct ComputerUserDetails {
  char* computerName;  /* library buffer, or null */
  char* userName;      /* library buffer, or null */
} ComputerUserDetails;

typedef struct PcInfo {
  char* processorIdentifier;
  char* processorSpeed;
  char* processorVendor;
  uint32_t numberOfProcessors;
  float memoryMB;
  char* windowsName;
  uint32_t majorVersion;
  uint32_t minorVersion;
  uint32_t buildNumber;
  char* servicePack;
  char* ProductId;
  char* ProductKey;
  char* RegisteredOrganization;
  char* RegisteredOwner;
  char* ipAddress;
  char* computerName;
  char* userName;
} PcInfo;

typedef struct DriveDetails {
  char name[5];       /* "C:" */
  float totalGB;      /* bytes / 2^30 */
  float freeGB;
  char type[20];      /* "Floppy Drive", "Hard Drive" or "CD-ROM Drive" */
  struct DriveDetails* next;
} DriveDetails;

typedef struct PrinterDetails {
  char* name;
  char* port;
  uint32_t reserved;  /* never set by the library: always 0 */
  char location[10];  /* "Network", "Local" or empty */
  char status[15];    /* "Ready", "Busy", "Error", "Not Available", "Initializing", "Unknown" */
  struct PrinterDetails* next;
} PrinterDetails;

typedef struct DeviceNode {
  char* FriendlyName;   /* possibly empty */
  char* DeviceDesc;     /* never empty */
  char* Manufacturer;   /* possibly empty */
  uint32_t Problem;     /* 0, or the reason the device does not work */
  uint32_t Status;      /* state flags */
  struct DeviceNode* next;
} DeviceNode;

typedef struct DeviceClassNode {
  char* className;        /* possibly empty */
  DeviceNode* devices;    /* sorted by DeviceDesc */
  struct DeviceClassNode* next;
} DeviceClassNode;

typedef struct SoftwareNode {
  char* name;
  struct SoftwareNode* next;
} SoftwareNode;

#pragma pack(pop)

/* Nonzero on success; 0 when an allocation failed. The first call of a run
 * blocks about 1.1 s while it measures the clock rate; later calls give
 * that rate again at once. */
HARDWARE_API int GetProcessorDetails(ProcessorDetails* details);
HARDWARE_API void FreeProcessorDetails(ProcessorDetails* details);

/* Physical memory in MB, rounded up to the next power of two. */
HARDWARE_API void GetMemoryDetails(float* memoryMB);

/* Writes the dotted IPv4 address of the local host name into a buffer of at
 * least 16 bytes; leaves it empty when the name does not resolve. */
HARDWARE_API void GetIpAddress(char* buffer);

/* 0 on success; the error number when the registration cannot be read (the
 * four strings then stay null); ENOMEM when an allocation failed. */
HARDWARE_API int GetWindowsDetails(WindowsDetails* details);
HARDWARE_API void FreeWindowsDetails(WindowsDetails* details);

/* Nonzero when the user name was read; 0 otherwise. */
HARDWARE_API int GetComputerUser(ComputerUserDetails* details);
HARDWARE_API void FreeComputerUser(ComputerUserDetails* details);

/* Stores a library text "%2d Days, %2d Hours, %2d Minutes" (null when the
 * allocation failed). */
HARDWARE_API void GetSystemUpTime(char** upTime);
HARDWARE_API void FreeSystemUpTime(char** upTime);

/* 1 on success; 0 when an allocation failed (fields filled so far stay). */
HARDWARE_API int GetPcInfo(PcInfo* info);
HARDWARE_API void FreePcInfo(PcInfo* info);

/* Number of listed drives; 0 when an allocation failed (head stays null). */
HARDWARE_API int GetDriveDetails(DriveDetails** head);
HARDWARE_API void FreeDriveDetails(DriveDetails** head);

/* Number of listed printers; 0 when none or an allocation failed. */
HARDWARE_API int GetPrintersDetails(PrinterDetails** head);
HARDWARE_API void FreePrintersDetails(PrinterDetails** head);

/* Nonzero when the list was stored (possibly empty); 0 when an allocation
 * failed (head stays null). */
HARDWARE_API int GetDevicesDetails(DeviceClassNode** head);
HARDWARE_API void FreeDevicesDetails(DeviceClassNode** head);

/* The installed programs sorted by name; the head stays null when an
 * allocation failed. */
HARDWARE_API void GetSoftwareInfo(SoftwareNode** head);
HARDWARE_API void FreeSoftwareInfo(SoftwareNode** head);

#ifdef __cplusplus
}
#endif

#endif /* QUORIX_HARDWARE_H */
