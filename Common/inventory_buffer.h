// The InventoryBuffer: the serialised inventory of one PC that the client
// sends after SYSTEM_INFO, the server stores as the machine's record, the
// query library filters and the system-information views parse. This is
// its one writer; inventory_reader.h is its one reader.
//
// Layout (little-endian, byte-packed; str = u16 length and that many bytes):
//   u16 item count (2)
//   u16 L1, hardware item (L1 bytes):
//     str processor identifier, str speed text, str vendor, u16 processors,
//     f32 memory MB, str OS name, u32 major, u32 minor, u32 build,
//     str service pack, str ProductId, str ProductKey,
//     str RegisteredOrganization, str RegisteredOwner, str IP address,
//     str computer name, str user name,
//     u8 D, D x (str name, f32 total GB, f32 free GB, str type),
//     u8 P, P x (str name, str port, u8 attribute, str location, str status),
//     str up time,
//     u8 K, K x (str class name, u8 N, N x (str DeviceDesc, str FriendlyName,
//                str Manufacturer, u32 problem, u32 status))
//   u16 L2, software item (L2 bytes): u16 S, S x str name
//
// Limits: the whole buffer (6 + L1 + L2) is at most 65,535 bytes, because the
// server stores and sends it with a u16 length; drive, printer, class and
// per-class device counts are u8, the program count u16. A report that does
// not fit is cut, never wrapped: entries beyond a count's maximum are left
// out, and when the whole would pass 65,535 bytes the writer leaves out whole
// trailing entries, in buffer order, from the first entry that does not fit
// (in practice the tail of a long software list). Every count equals the
// entries that follow it and every length the bytes it covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common/inventory_report.h"

namespace quorix {

inline constexpr std::size_t kMaxInventoryBufferBytes = 0xFFFF;
inline constexpr std::uint16_t kInventoryItemCount = 2;
// Each item's length is a u16.
inline constexpr std::size_t kMaxInventoryItemBytes = 0xFFFF;
// Count fields: drives, printers, classes and devices per class are u8,
// programs u16.
inline constexpr std::size_t kMaxInventoryListCount = 0xFF;
inline constexpr std::size_t kMaxInventoryProgramCount = 0xFFFF;

enum class InventoryWriteResult {
  Complete,  // every entry of the report was written
  Trimmed,   // entries were left out to respect the limits above
  TooLarge,  // the single-value fields alone pass the limit; nothing written
  OutOfMemory,  // no memory for the buffer; nothing written
};

// Serialises the report into out (replacing its contents). On TooLarge, out
// is left empty.
InventoryWriteResult writeInventoryBuffer(const InventoryReport& report, std::vector<std::uint8_t>& out);

}  // namespace quorix
