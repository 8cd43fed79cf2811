// The licence table swinfo (licences/swinfo_file.h): the first part of the
// input is the file, the second a ";"-joined list of titles to update. The
// stored titles are read, the rows applied, and the table refreshed over an
// empty database: a refresh that wrote the file leaves one that reads back
// whole, in order, with every title it held.
#include "Server/Windows/QuorixServer/licences/software_table.h"
#include "Server/Windows/QuorixServer/licences/swinfo_file.h"
#include "Server/Windows/QuorixServer/licences/text_case.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/server_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::server;
  const quorix::fuzz::FuzzParts parts(data, size);
  quorix::fuzz::ServerFolder& folder = quorix::fuzz::serverFolder();
  ServerContext& context = folder.context();
  folder.writeServerFile(kSoftwareInfoFileName, parts.bytes(0));

  SoftwareList stored;
  const bool whole = ReadSoftwareInfoDb(context, stored) == 0;

  std::vector<SoftwareEntryUpdate> rows;
  std::string_view names = parts.text(1);
  while (!names.empty() && rows.size() < 8) {
    const std::size_t cut = names.find(';');
    rows.push_back({static_cast<std::uint8_t>(rows.size() & 1), std::string(names.substr(0, cut)),
                    static_cast<std::uint32_t>(rows.size()), 7});
    names = cut == std::string_view::npos ? std::string_view() : names.substr(cut + 1);
  }
  (void)ModifySoftwareInfoDatabase(context, rows);

  std::vector<std::uint8_t> written;
  const std::uint32_t refreshed = RefreshSoftwareTable(context, [&](const SoftwareList&, const std::vector<std::uint8_t>& file) {
    written = file;
    return true;
  });
  if (refreshed != 0) return 0;
  QX_FUZZ_CHECK(whole);
  SoftwareList again;
  QX_FUZZ_CHECK(ReadSoftwareInfoDb(context, again) == 0);
  QX_FUZZ_CHECK(encodeSoftwareInfo(again) == written);
  QX_FUZZ_CHECK(again.size() == stored.size());
  for (std::size_t i = 1; i < again.size(); ++i) QX_FUZZ_CHECK(compareNoCase(again[i - 1].name, again[i].name) <= 0);
  return 0;
}
